.pragma library
// Reading the history rows the bridge hands over, and the history page's own colours.
// A row is fields "key:value" joined by "|"; a value keeps every ":" after the first.

var headerFill = "#102451"
var evenRowFill = "#4B5E8B"
var oddRowFill = "#415582"
var chosenFill = "#2B5CCD"
var pageSize = 25
// The time choosers reach 30 days back; their maximum stands for the present.
var rangeSeconds = 30 * 24 * 60 * 60
var noData = "无有效数据！"
var endBeforeStart = "结束时间不能早于\n开始时间！"

function fields(row) {
    var result = {}
    var parts = String(row).split("|")
    for (var i = 0; i < parts.length; ++i) {
        var at = parts[i].indexOf(":")
        if (at > 0)
            result[parts[i].substring(0, at)] = parts[i].substring(at + 1)
    }
    return result
}

// Milliseconds since the epoch as local "yyyy-MM-dd HH:mm:ss"; `missing` for no number.
function timeText(milliseconds, missing) {
    var text = String(milliseconds)
    var value = Number(text)
    if (text === "" || isNaN(value))
        return missing
    return new Date(value).toLocaleString(Qt.locale("de_DE"), "yyyy-MM-dd HH:mm:ss")
}

// The moment a chooser's slider value stands for, counted back from `reference`.
function sliderTime(reference, value) {
    return reference - (rangeSeconds - value) * 1000
}

function fillOf(index) {
    return index % 2 === 0 ? evenRowFill : oddRowFill
}

// The cells of one row: `columns` maps each cell name to its field key; a missing key shows
// `missing`, and so does "nan" when `nanIsMissing`. The time cell is always there.
function cells(row, columns, missing, nanIsMissing) {
    var f = fields(row)
    var result = {}
    for (var name in columns) {
        var value = f[columns[name]]
        result[name] = value === undefined || (nanIsMissing && value === "nan") ? missing : value
    }
    result.time = f.timestamp === undefined ? missing : timeText(f.timestamp, missing)
    return result
}

// The data table's cells of one row.
function dataCells(row, missing) {
    return cells(row, {
        load: "weight",
        luffing: "travel",
        height: "height",
        rotation: "rotation",
        momentratio: "momentratio",
        wind: "wind",
        workcycle: "totalcount"
    }, missing, true)
}

// The alarm table's cells of one row; the store's texts as they came.
function alarmCells(row, missing) {
    return cells(row, {
        source: "source",
        detail: "detail",
        triggered: "triggered",
        level: "level",
        kind: "kind"
    }, missing, false)
}
