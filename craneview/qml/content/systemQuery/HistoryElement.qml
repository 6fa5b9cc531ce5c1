import QtQuick 2.10

// One row of the data table.
HistoryRow {
    property string historyNumber
    property string historyTimestamp
    property string historyLoad
    property string historyLuffing
    property string historyHeight
    property string historyRotation
    property string historyMomentratio
    property string historyWind
    property string historyWorkcycle

    values: [historyNumber, historyTimestamp, historyLoad, historyLuffing, historyHeight,
        historyRotation, historyMomentratio, historyWind, historyWorkcycle]
}
