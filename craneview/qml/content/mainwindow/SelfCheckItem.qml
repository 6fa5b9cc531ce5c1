import QtQuick 2.10
import "../js/theme.js" as Theme

// One line of the start-up self-check: label and [state].
Item {
    property string mcolor: "#15FD2B"
    property string mlabel: ""
    property string mdata: ""

    width: parent ? parent.width : 800
    height: 44
    visible: false

    Text {
        id: label
        x: 100
        anchors.verticalCenter: parent.verticalCenter
        text: mlabel
        font.family: Theme.fontRegular
        font.pixelSize: 20
        color: "#FFFFFF"
    }
    Row {
        x: label.x + 500
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Text { text: "["; font.family: Theme.fontRegular; font.pixelSize: 20; color: "#FFFFFF" }
        Text {
            objectName: "stateText"
            text: mdata
            font.family: Theme.fontRegular
            font.pixelSize: 20
            color: mcolor
        }
        Text { text: "]"; font.family: Theme.fontRegular; font.pixelSize: 20; color: "#FFFFFF" }
    }
}
