import QtQuick 2.10
import "../js/theme.js" as Theme

// Name and height of the selected virtual wall, on one line.
Item {
    id: record

    property string mdata: ""
    property string mheight: ""
    property string mcolor: "#FFFFFF"

    width: 100
    height: 44

    Row {
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("障碍物名称:")
            font.family: Theme.fontYaHei
            font.pixelSize: 20
            color: record.mcolor
        }
        Text {
            objectName: "recordName"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 5
            // Wall names come back from the obstacle store: text, never markup.
            textFormat: Text.PlainText
            text: record.mdata
            font.family: Theme.fontYaHei
            font.pixelSize: 20
            color: record.mcolor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 10
            text: qsTr("高度(m):")
            font.family: Theme.fontYaHei
            font.pixelSize: 20
            color: record.mcolor
        }
        Text {
            objectName: "recordHeight"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 5
            text: record.mheight
            font.family: Theme.fontYaHei
            font.pixelSize: 20
            color: record.mcolor
        }
    }
}
