import QtQuick 2.10
import "../js/history.js" as History
import "../js/theme.js" as Theme

// The data table: 25 recorded live values a page.
HistoryTable {
    id: list

    function getHistoryData(data) {
        var entries = []
        for (var i = 0; i < data.length; ++i) {
            var cells = History.dataCells(data[i], Theme.missing)
            entries.push({
                historyTimestamp: cells.time,
                historyLoad: cells.load,
                historyLuffing: cells.luffing,
                historyHeight: cells.height,
                historyRotation: cells.rotation,
                historyMomentratio: cells.momentratio,
                historyWind: cells.wind,
                historyWorkcycle: cells.workcycle
            })
        }
        fill(entries)
    }

    headers: ["#", "时间", "吊重(t)", "幅度(m)", "高度(m)", "回转(°)", "力矩(%)", "风速(m/s)", "工作循环"]
    widths: [80, 150, 70, 70, 70, 70, 70, 70, 100]
    delegate: HistoryElement {
        widths: list.widths
        color: historyColor
        historyNumber: model.historyNumber
        historyTimestamp: model.historyTimestamp
        historyLoad: model.historyLoad
        historyLuffing: model.historyLuffing
        historyHeight: model.historyHeight
        historyRotation: model.historyRotation
        historyMomentratio: model.historyMomentratio
        historyWind: model.historyWind
        historyWorkcycle: model.historyWorkcycle
    }
}
