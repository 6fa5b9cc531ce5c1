.pragma library
.import "inputcheck.js" as InputCheck
// Rules of the work-set and load-chart screen: the step buttons of its fields, what a field
// gives for saving, and the texts that go to the bridge.

var missing = "N/A"

function zero(decimals) {
    return (0).toFixed(decimals)
}

// The minus button: a number above 1 lowered by 1, anything else 0.
function stepDown(text, decimals) {
    if (!InputCheck.hasDigit(text))
        return zero(decimals)
    var value = Number(text)
    return value > 1 ? (value - 1).toFixed(decimals) : zero(decimals)
}

// The plus button: a number raised by 1; a text that is no number starts at 0.
function stepUp(text, decimals) {
    if (!InputCheck.hasDigit(text))
        return zero(decimals)
    return (Number(text) + 1).toFixed(decimals)
}

// What a field gives for saving: its text when that is a number, else the missing text.
function fieldValue(text) {
    return InputCheck.hasDigit(text) ? String(text) : missing
}

// What the reeving-rate field gives: its text when that is a number without a point, else
// "-1".
function rateValue(text) {
    return InputCheck.hasDigit(text) && String(text).indexOf(".") < 0 ? String(text) : "-1"
}

// Tower height shown for first section, section height and section count, or null while
// one of them gives no number.
function towerHeight(first, height, count) {
    if (first === missing || height === missing || count === missing)
        return null
    var value = Number(first) + Number(height) * Number(count)
    return isFinite(value) ? value.toFixed(2) : null
}

// The number fields of the work set by key, with what each accepts: the anti-collision
// daemon and the rated-load lookup divide by or compare with these, so only the rear jib and
// the jib width may be 0, and section count and reeving rate are whole numbers.
var numberFields = [
    { key: "armlen", label: "主臂长度：", unit: "米", decimals: 2, allowZero: false },
    { key: "reararm", label: "后臂长度：", unit: "米", decimals: 2, allowZero: true },
    { key: "armwidth", label: "主臂宽度：", unit: "米", decimals: 2, allowZero: true },
    { key: "maxmoment", label: "最大力矩：", unit: "吨.米", decimals: 2, allowZero: false },
    { key: "safelen", label: "安全距离：", unit: "米", decimals: 2, allowZero: false },
    { key: "maxweight", label: "最大吊重：", unit: "吨", decimals: 2, allowZero: false },
    { key: "fristsection", label: "首节高度：", unit: "米", decimals: 2, allowZero: false },
    { key: "sectionhigh", label: "节高：", unit: "米", decimals: 2, allowZero: false },
    { key: "sectionnum", label: "节数：", unit: "", decimals: 0, allowZero: false }
]

function fieldAccepts(field, text) {
    if (text === missing || !InputCheck.hasDigit(text))
        return false
    var value = Number(text)
    if (field.decimals === 0 && String(text).indexOf(".") >= 0)
        return false
    return field.allowZero ? value >= 0 : value > 0
}

// The "CfgWorkset" values joined by "|", or null when a value is refused. `values` maps the
// number keys and "rate" to what their fields give; the others are texts of the screen.
function worksetText(values, towerType, cameraType, heightZero) {
    for (var i = 0; i < numberFields.length; ++i) {
        if (!fieldAccepts(numberFields[i], values[numberFields[i].key]))
            return null
    }
    var rate = values["rate"]
    if (rate === "-1" || !fieldAccepts({ decimals: 0, allowZero: false }, rate))
        return null
    return [values["armlen"], values["fristsection"], values["sectionhigh"],
            values["sectionnum"], rate, towerType, values["armwidth"], values["safelen"],
            values["reararm"], values["maxweight"], values["maxmoment"], cameraType,
            heightZero].join("|")
}

// Load-chart columns of the keeper's list ("travel|load" items).
function momentColumns(list) {
    var columns = []
    for (var i = 0; i < list.length; ++i) {
        var text = String(list[i])
        var bar = text.indexOf("|")
        columns.push({ number: String(i + 1),
                       travel: InputCheck.shownValue(bar < 0 ? text : text.substring(0, bar), missing),
                       load: InputCheck.shownValue(bar < 0 ? "" : text.substring(bar + 1), missing) })
    }
    return columns
}

// The "CfgMoment" values (travel and load of each column, joined by "|"), or null when a
// column is empty, not a number, below 0, or not farther out than the column before it:
// the rated-load lookup reads the chart in order of travel.
function momentText(columns) {
    var values = []
    var lastTravel = -Infinity
    for (var i = 0; i < columns.length; ++i) {
        var travel = columns[i].travel
        var load = columns[i].load
        if (!InputCheck.hasDigit(travel) || !InputCheck.hasDigit(load))
            return null
        if (Number(travel) < 0 || Number(load) < 0 || Number(travel) <= lastTravel)
            return null
        lastTravel = Number(travel)
        values.push(travel, load)
    }
    return values.join("|")
}
