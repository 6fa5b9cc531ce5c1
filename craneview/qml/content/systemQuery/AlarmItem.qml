import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/alarmrecord.js" as Record

// The alarm record list of the device-status page, newest first, at most 101 rows.
Item {
    id: records

    property alias count: recordModel.count

    function setAlarm(data, rank) {
        if (recordModel.count > Record.maxRowsBeforeInsert)
            recordModel.remove(recordModel.count - 1)
        if (data !== undefined)
            recordModel.insert(0, { "mcolor": Record.rankColour(rank),
                                    "mtext": Record.rowText(new Date(), data) })
    }

    // One row as { mcolor, mtext }.
    function rowAt(index) {
        var row = recordModel.get(index)
        return { "mcolor": row.mcolor, "mtext": row.mtext }
    }

    width: 770
    height: 573

    Text {
        id: title
        text: qsTr("告警记录")
        font.family: Theme.fontYaHei
        font.pixelSize: 22
        color: "#7797E3"
    }

    Rectangle {
        anchors.top: title.bottom
        anchors.topMargin: 13
        width: 773
        height: 560
        radius: 10
        color: Theme.card

        ListView {
            anchors.fill: parent
            anchors.margins: 10
            clip: true
            spacing: 2
            model: ListModel {
                id: recordModel
                ListElement { mcolor: ""; mtext: "" }
            }
            delegate: Text {
                objectName: "record_" + index
                width: ListView.view.width
                wrapMode: Text.WrapAnywhere
                // An alarm of an unknown kind carries the reporter's own text.
                textFormat: Text.PlainText
                text: mtext
                color: mcolor === "" ? "#FFFFFF" : mcolor
                font.family: Theme.fontYaHei
                font.pixelSize: 18
            }
        }
    }
}
