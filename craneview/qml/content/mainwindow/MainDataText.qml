import QtQuick 2.10
import "../js/theme.js" as Theme

// One value field of the running-state grid: icon, label, value and unit.
Item {
    property url iconSource
    property string mlabel: ""
    property string mdata: Theme.missing
    property string uint: ""
    property string mcolor: Theme.valueGreen

    width: 240
    height: 52

    Image {
        id: icon
        x: 7
        width: 32
        height: 32
        anchors.verticalCenter: parent.verticalCenter
        source: iconSource
    }
    Text {
        anchors.left: icon.right
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: mlabel
        font.family: Theme.fontBold
        font.bold: true
        font.pixelSize: 20
        color: "#FFFFFF"
    }
    Text {
        objectName: "valueText"
        x: icon.x + icon.width + 80
        width: 90
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: mdata
        font.family: Theme.fontYaHeiBold
        font.bold: true
        font.pixelSize: 28
        color: mdata === Theme.missing ? Theme.missingGrey : mcolor
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        text: uint
        font.family: Theme.fontBold
        font.bold: true
        font.pixelSize: 16
        color: "#FFFFFF"
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: 240
        height: 1
        color: "#000000"
    }
}
