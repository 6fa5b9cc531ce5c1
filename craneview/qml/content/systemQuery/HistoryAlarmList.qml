import QtQuick 2.10
import "../js/history.js" as History
import "../js/theme.js" as Theme

// The alarm table: one row per recorded alarm. A page of records can hold any number of
// rows, so the numbering steps back by the row counts of the pages left.
HistoryTable {
    id: list

    // Row counts of the pages left by "next".
    property var numberOffset: []

    function getHistoryData(data) {
        var entries = []
        for (var i = 0; i < data.length; ++i) {
            var cells = History.alarmCells(data[i], Theme.missing)
            entries.push({
                historyTimestamp: cells.time,
                historySource: cells.source,
                historyDetail: cells.detail,
                historyTriggerd: cells.triggered,
                historyLevel: cells.level,
                historyKind: cells.kind
            })
        }
        fill(entries)
    }

    function previousNumber() {
        if (startNumber > History.pageSize - 1 && numberOffset.length > 0) {
            var offsets = numberOffset
            startNumber -= offsets.pop()
            numberOffset = offsets
        } else {
            startNumber = 0
        }
    }

    function nextNumber() {
        if (nextEndStatus) {
            toast(History.noData)
            return
        }
        var offsets = numberOffset
        offsets.push(rows.count)
        numberOffset = offsets
        startNumber += rows.count
    }

    headers: ["#", "时间", "机构", "描述", "状态", "级别", "类型"]
    widths: [80, 150, 120, 150, 50, 100, 100]
    delegate: HistoryAlarmElement {
        widths: list.widths
        color: historyColor
        historyNumber: model.historyNumber
        historyTimestamp: model.historyTimestamp
        historySource: model.historySource
        historyDetail: model.historyDetail
        historyTriggerd: model.historyTriggerd
        historyLevel: model.historyLevel
        historyKind: model.historyKind
    }
}
