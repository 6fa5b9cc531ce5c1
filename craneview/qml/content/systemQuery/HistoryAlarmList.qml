import QtQuick 2.10
import "../js/history.js" as History
import "../js/theme.js" as Theme

// The alarm table: one row per entry of a recorded alarm.
HistoryTable {
    id: list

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
