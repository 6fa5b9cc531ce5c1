import QtQuick 2.10

// One row of the alarm table.
HistoryRow {
    property string historyNumber
    property string historyTimestamp
    property string historySource
    property string historyDetail
    property string historyTriggerd
    property string historyLevel
    property string historyKind

    values: [historyNumber, historyTimestamp, historySource, historyDetail, historyTriggerd,
        historyLevel, historyKind]
}
