import QtQuick 2.10
import "../js/theme.js" as Theme

// One list row of the settings screens: number, two values and the delete cell, each cell on
// the row colour with its text centred. The delete cell turns black under the pointer.
Item {
    id: record

    property string mnumber: qsTr("序号")
    property string mADValue: qsTr("模拟量")
    property string measureValue: qsTr("实际值")
    property string mcolor: "#102451"
    property string mdelte: qsTr("删除")
    property int mdeletewidth: 100
    property bool mdelateStatus: true
    property string deleteCellColor: ""

    // A colour of more than one character paints the delete cell; anything else gives it back
    // the row colour.
    function setDeleteColor(color) {
        deleteCellColor = String(color).length > 1 ? String(color) : ""
    }

    width: cells.width
    height: 45

    Row {
        id: cells
        height: parent.height
        spacing: 1

        Rectangle {
            width: 105
            height: cells.height
            color: record.mcolor
            Text {
                objectName: "cell0"
                anchors.centerIn: parent
                text: record.mnumber
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
        }
        Rectangle {
            width: 250
            height: cells.height
            color: record.mcolor
            Text {
                objectName: "cell1"
                anchors.centerIn: parent
                text: record.mADValue
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
        }
        Rectangle {
            width: 250
            height: cells.height
            color: record.mcolor
            Text {
                objectName: "cell2"
                anchors.centerIn: parent
                text: record.measureValue
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
        }
        Rectangle {
            objectName: "deleteCell"
            width: record.mdeletewidth
            height: cells.height
            visible: record.mdelateStatus
            color: record.deleteCellColor !== "" ? record.deleteCellColor
                                                 : (hover.containsMouse ? "#000000" : record.mcolor)
            Text {
                anchors.centerIn: parent
                text: record.mdelte
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }
        }
    }
}
