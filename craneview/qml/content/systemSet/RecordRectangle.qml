import QtQuick 2.10
import "../js/theme.js" as Theme

// One list row: number, two values and the delete cell. A press paints the delete cell
// black until it ends; a tap on the row is reported as clicked().
Item {
    id: record

    property string mnumber: qsTr("序号")
    property string mADValue: qsTr("模拟量")
    property string measureValue: qsTr("实际值")
    property string mcolor: Theme.listHeader
    property string mdelte: qsTr("删除")
    property int mdeletewidth: 100
    property bool mdelateStatus: true
    property string deleteColour: ""

    signal clicked()

    function setDeleteColor(color) {
        deleteColour = String(color).length > 1 ? color : ""
    }

    width: cells.width
    height: 45

    Row {
        id: cells
        height: parent.height
        spacing: 1

        Rectangle {
            width: 105
            height: parent.height
            color: record.mcolor
            Text {
                anchors.centerIn: parent
                text: record.mnumber
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
        }
        Rectangle {
            width: 250
            height: parent.height
            color: record.mcolor
            Text {
                anchors.centerIn: parent
                text: record.mADValue
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
        }
        Rectangle {
            width: 250
            height: parent.height
            color: record.mcolor
            Text {
                anchors.centerIn: parent
                text: record.measureValue
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
        }
        Rectangle {
            id: deleteCell
            objectName: "deleteCell"
            width: record.mdeletewidth
            height: parent.height
            visible: record.mdelateStatus
            color: record.deleteColour !== "" ? record.deleteColour
                                              : (deleteHover.containsMouse ? Theme.pressed : record.mcolor)
            Text {
                anchors.centerIn: parent
                text: record.mdelte
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
            MouseArea {
                id: deleteHover
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onPressed: record.setDeleteColor(Theme.pressed)
        onReleased: record.setDeleteColor("")
        onCanceled: record.setDeleteColor("")
        onClicked: record.clicked()
    }
}
