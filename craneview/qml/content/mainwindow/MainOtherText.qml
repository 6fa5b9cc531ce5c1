import QtQuick 2.10
import "../js/theme.js" as Theme

// A label-value line (rated load, operating command).
Item {
    property string mlabel: ""
    property string mdata: Theme.missing
    property string uint: ""
    property bool _uint: false

    width: 360
    height: 30

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: mlabel
        font.family: Theme.fontYaHei
        font.pixelSize: 20
        color: Theme.labelBlue
    }
    Text {
        id: value
        objectName: "valueText"
        anchors.left: label.right
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        text: mdata
        font.family: Theme.fontYaHeiBold
        font.bold: true
        font.pixelSize: 22
        color: mdata === Theme.missing ? Theme.missingGrey : Theme.valueGreen
    }
    Text {
        anchors.left: value.right
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        visible: _uint
        text: uint
        font.family: Theme.fontYaHei
        font.pixelSize: 18
        color: Theme.labelBlue
    }
}
