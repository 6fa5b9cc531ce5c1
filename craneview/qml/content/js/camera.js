.pragma library
.import "inputcheck.js" as InputCheck
// Rules of the camera screens: calibration field steps and checks, playback times, the
// camera web page's addresses and the hook camera's mount record.

var missing = "N/A"

function isBlank(text) {
    return text === undefined || text === null || String(text) === "" || String(text) === missing
}

// One step down: a blank field starts at 0.00; past the lower limit it starts again at 0.00.
function stepDown(text, minValue, decimals) {
    if (isBlank(text))
        return (0).toFixed(decimals)
    var value = Number(text)
    return value > minValue ? (value - 0.01).toFixed(decimals) : (0).toFixed(decimals)
}

// One step up, the same way at the upper limit.
function stepUp(text, maxValue, decimals) {
    if (isBlank(text))
        return (0).toFixed(decimals)
    var value = Number(text)
    return value < maxValue ? (value + 0.01).toFixed(decimals) : (0).toFixed(decimals)
}

// The field's text when it is a number within the limits, else the missing-value text.
function fieldValue(text, minValue, maxValue) {
    if (isBlank(text))
        return missing
    var str = String(text)
    if (str.split(".").length > 2 || !InputCheck.hasDigit(str))
        return missing
    var value = Number(str)
    if (value > maxValue || value < minValue)
        return missing
    return str
}

var weekSeconds = 7 * 24 * 60 * 60

// The moment a playback slider position stands for: `value` seconds into the week before now.
function chosenMoment(now, value) {
    return new Date(now.getTime() - (weekSeconds - value) * 1000)
}

function twoDigits(number) {
    return (number < 10 ? "0" : "") + number
}

// A moment as the recorder wants it, in UTC: "yyyyMMdd-HHmmss " (trailing blank).
function recorderTime(moment) {
    return moment.getUTCFullYear() + twoDigits(moment.getUTCMonth() + 1)
            + twoDigits(moment.getUTCDate()) + "-" + twoDigits(moment.getUTCHours())
            + twoDigits(moment.getUTCMinutes()) + twoDigits(moment.getUTCSeconds()) + " "
}

// "yyyyMMdd-HHmmss " as sent: the first "-" becomes "t", the first blank "z".
function recorderStamp(text) {
    return String(text).replace("-", "t").replace(" ", "z")
}

// The host part of an address typed with or without "http://".
function hostOf(address) {
    var text = String(address).trim()
    var scheme = text.indexOf("://")
    if (scheme >= 0)
        text = text.substring(scheme + 3)
    var end = text.search(/[\/?#]/)
    if (end >= 0)
        text = text.substring(0, end)
    var at = text.lastIndexOf("@")
    if (at >= 0)
        text = text.substring(at + 1)
    var colon = text.indexOf(":")
    return colon >= 0 ? text.substring(0, colon) : text
}

// Whether the address names a camera on the crane's LAN: an IPv4 host in one of the given
// ranges ("10.0." or "192.168." for the go button, "10.0.0." or "192.168." for Return).
function isCameraHost(address, ranges) {
    var host = hostOf(address)
    if (!/^\d{1,3}(\.\d{1,3}){3}$/.test(host))
        return false
    var parts = host.split(".")
    for (var i = 0; i < 4; ++i)
        if (Number(parts[i]) > 255)
            return false
    for (var r = 0; r < ranges.length; ++r)
        if (host.indexOf(ranges[r]) === 0)
            return true
    return false
}

var goRanges = ["10.0.", "192.168."]
var returnRanges = ["10.0.0.", "192.168."]
var configPage = "/doc/page/config.asp"

// The page the go button opens, or "" when the address is not a camera's.
function goAddress(address) {
    var text = String(address).trim()
    if (!isCameraHost(text, goRanges))
        return ""
    return text.indexOf("http://") >= 0 ? text + configPage : "http://" + text + configPage
}

// The page the Return key opens, or "": an address with "http://" opens as typed.
function returnAddress(address) {
    var text = String(address).trim()
    if (!isCameraHost(text, returnRanges))
        return ""
    return text.indexOf("http://") >= 0 ? text : "http://" + text + configPage
}

var mountPositions = ["armheadpostion", "gantrypostion", "armendpostion"]

// 1, 2 or 3 for a "generic" position text that holds one of the three positions, else 0.
function mountPositionIndex(text) {
    var str = String(text)
    for (var i = 0; i < mountPositions.length; ++i)
        if (str.indexOf(mountPositions[i]) >= 0)
            return i + 1
    return 0
}

// "position|X|Y|Z|enlargement", or the missing-value text when a field is missing, not a
// number, or the enlargement is negative.
function mountRecord(position, x, y, z, enlargement) {
    var fields = [x, y, z, enlargement]
    for (var i = 0; i < fields.length; ++i)
        if (isBlank(fields[i]) || !InputCheck.hasDigit(fields[i]))
            return missing
    if (Number(enlargement) < 0)
        return missing
    return [position, x, y, z, enlargement].join("|")
}
