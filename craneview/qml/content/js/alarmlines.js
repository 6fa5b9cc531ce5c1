.pragma library
// How an alarm text from the bridge ("display part|flag") becomes a pop-up, a bottom-line
// text and a device-status record.

var started = "触发"
var stopped = "停止"

// Band of each bridge property: its record rank, the pop-up level (0 = none) and the mark
// appended to the display part.
var bands = {
    "fault":       { rank: 0, level: 1, mark: ".！！" },
    "violation":   { rank: 1, level: 1, mark: "！" },
    "alarm":       { rank: 2, level: 2, mark: "" },
    "remind":      { rank: 3, level: 3, mark: "" },
    "record":      { rank: 3, level: 0, mark: "" },
    // Reminders of the settings screens: a pop-up only, no record.
    "otherRemind": { rank: -1, level: 3, mark: "" }
}

// Splits "text|flag[|...]"; null when the value holds no "|".
function splitAlarmValue(value) {
    var text = String(value)
    var bar = text.indexOf("|")
    if (bar < 0)
        return null
    var rest = text.substring(bar + 1)
    var nextBar = rest.indexOf("|")
    var flagText = nextBar < 0 ? rest : rest.substring(0, nextBar)
    return { text: text.substring(0, bar), flag: Number(flagText) }
}

// What one alarm value does on screen, or null when the value is not an alarm text:
// { level, popupText, raised, rank, record, bottomLine } (record and bottomLine are empty
// for bands that keep no record).
function route(band, value, missing) {
    var parts = splitAlarmValue(value)
    var spec = bands[band]
    if (parts === null || spec === undefined)
        return null
    var raised = parts.flag !== 0
    var shown = parts.text + spec.mark
    var result = { level: spec.level, popupText: shown, raised: raised, rank: spec.rank,
                   record: "", bottomLine: "" }
    if (spec.rank >= 0) {
        result.record = (shown + "------" + (raised ? started : stopped)).replace(/[\r\n]/g, "")
        result.bottomLine = raised ? result.record : missing
    }
    return result
}
