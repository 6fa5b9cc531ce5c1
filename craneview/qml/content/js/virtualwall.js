.pragma library
.import "inputcheck.js" as InputCheck
// Rules of the virtual-wall page: the point fields, their step buttons, the height of a wall
// and the jib length taken from the work set.

// Messages of the page.
var formatError = "数据格式错误！"
var heightFormatError = "数据格式错误！\n请检查！"
var limitReached = "数据超限！"
var pointRefused = "设置无效!"
var storeFailed = "图形保存失败，请检查！"
var heightError = "障碍物高度数据设置错误，请检查！"
var nothingSelected = "未选择删除目标，删除失败！"
var notSent = "虚拟墙未发送，连接恢复后自动重发！"
var linkDown = "障碍物服务未连接"
var waitingForStore = "正在读取障碍物数据，读取后才能修改"
var storeNotRead = "障碍物数据未读取，暂不能修改！"
var notStored = "虚拟墙尚未存入障碍物服务"
var absoluteBan = "绝对禁止"

// Radius and angle limits of the step buttons.
var radiusLimit = 300
var angleLimit = 360

// The text of a point field, or the missing-value text when it is no plain number.
function fieldValue(text, missing) {
    if (text === missing || !InputCheck.hasDigit(text))
        return missing
    return text
}

// A step of the minus (-1) or plus (+1) button on a field: the new text, or null when the
// value is at its limit or no number.
function stepped(text, step, limit, missing) {
    if (text === missing || text === "NaN" || text === "")
        return (0).toFixed(3)
    var value = Number(text)
    if (!(value < limit))
        return null
    if (step < 0)
        return value > 1 ? (value - 1).toFixed(3) : (0).toFixed(3)
    return (value + 1).toFixed(3)
}

// A wall that is not an absolute ban stands on a height above 0.
function isUsableHeight(text) {
    return InputCheck.hasDigit(text) && Number(text) > 0
}

// The height of a wall as the page shows it.
function heightText(height) {
    return String(height) === "Infinity" ? absoluteBan : String(height)
}

// The jib length of a work-set entry "armlen|50.00", or null for other entries.
function armLengthOf(entry) {
    var text = String(entry)
    if (text.indexOf("armlen") < 0)
        return null
    return Number(text.split("|")[1])
}

// A point of the list with three decimals, or the missing-value text.
function coordinateText(value, missing) {
    return isFinite(value) ? Number(value).toFixed(3) : missing
}

// What the page says about the store's link, or "" when the walls shown are the store's: a wall
// the store does not hold yet is told first, then why nothing can be changed.
function linkStatusText(linkConnected, synchronized, stored) {
    if (!linkConnected)
        return stored ? linkDown : linkDown + "，" + notStored
    if (!stored)
        return notStored
    return synchronized ? "" : waitingForStore
}
