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
// { level, popupText, raised, rank, record, key } (record is empty for bands that keep no
// record; key names the alarm within its band, for matching its end to its beginning).
function route(band, value) {
    var parts = splitAlarmValue(value)
    var rule = bands[band]
    if (parts === null || rule === undefined)
        return null
    var raised = parts.flag !== 0
    var shown = parts.text + rule.mark
    var result = { level: rule.level, popupText: shown, raised: raised, rank: rule.rank,
                   record: "", key: band + "|" + parts.text }
    if (rule.rank >= 0)
        result.record = (shown + "------" + (raised ? started : stopped)).replace(/[\r\n]/g, "")
    return result
}

// The alarms still active, oldest first, after one routed line: a raise adds the alarm (or
// makes it the newest again), an end removes it. Bands without a record are not tracked.
function trackActive(active, line) {
    if (line === null || line.rank < 0)
        return active
    var next = active.filter(function (entry) { return entry.key !== line.key })
    if (line.raised)
        next.push({ key: line.key, record: line.record })
    return next
}

// Whether the line changes nothing on screen: a raise of an alarm that is active already (the
// anti-collision daemon raises its standing alarms again after a reconnection), or an end of one
// that is not active (it ended already, or began before the screen started): it began or ended
// once, so it adds no second record, and an end that is not shown takes nothing off the screen.
function isRepeated(active, line) {
    if (line === null)
        return false
    var shown = active.some(function (entry) { return entry.key === line.key })
    return line.raised ? shown : !shown
}

// The bottom line: the newest alarm still active, or `missing` when none is.
function bottomLineOf(active, missing) {
    return active.length > 0 ? active[active.length - 1].record : missing
}
