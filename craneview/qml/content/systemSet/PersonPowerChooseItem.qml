import QtQuick 2.10
import "../js/theme.js" as Theme

// One permission of the personnel page's chooser.
Rectangle {
    id: tile

    property string mlabel: ""

    signal clicked()

    width: 300
    height: 50
    color: "#5879C6"

    Text {
        anchors.centerIn: parent
        text: tile.mlabel
        color: Theme.white
        font.family: Theme.fontYaHei
        font.pixelSize: 18
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.clicked()
    }
}
