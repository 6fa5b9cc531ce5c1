import QtQuick 2.10
import "../js/theme.js" as Theme

// A button with an icon before its label; black while the pointer is over it.
Rectangle {
    id: button

    property string mlabel: ""
    property string micon: ""

    signal clicked()

    width: 140
    height: 44
    radius: 5
    color: area.containsMouse || area.pressed ? Theme.pressed : Theme.settingsButton

    Row {
        anchors.centerIn: parent
        spacing: 8
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: button.micon
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.mlabel
            font.family: Theme.fontMedium
            font.pixelSize: 18
            color: Theme.white
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
