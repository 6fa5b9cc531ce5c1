import QtQuick 2.10
import "../js/theme.js" as Theme

// One tile of the settings menu: its icon on the tile and its label below.
Item {
    id: menuItem

    property string mlabel: ""
    property string micon: ""

    signal clicked()

    width: 220
    height: 180

    Rectangle {
        id: tile
        width: 220
        height: 138
        radius: 10
        color: Theme.settingsTile

        Image {
            anchors.centerIn: parent
            width: 70
            height: 70
            source: menuItem.micon
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        text: menuItem.mlabel
        font.family: Theme.fontRegular
        font.pixelSize: 20
        color: Theme.white
    }

    MouseArea {
        anchors.fill: parent
        onClicked: menuItem.clicked()
    }
}
