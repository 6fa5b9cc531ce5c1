import QtQuick 2.10
import "../js/theme.js" as Theme

// One button of a choice among a few: filled while chosen, outlined otherwise.
Rectangle {
    id: button

    property string mlabel: ""
    property bool chosen: false

    signal choose()

    width: 100
    height: 44
    radius: 5
    border.width: 1
    border.color: Theme.settingsButton
    color: chosen ? Theme.settingsButton : "transparent"

    Text {
        anchors.centerIn: parent
        text: button.mlabel
        font.family: Theme.fontMedium
        font.pixelSize: 18
        color: Theme.white
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.choose()
    }
}
