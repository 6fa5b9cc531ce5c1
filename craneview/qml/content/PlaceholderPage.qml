import QtQuick 2.10
import "js/theme.js" as Theme

// A page whose screen comes with a later part of the program: its title on the shell's
// background.
Rectangle {
    property string title: ""

    color: Theme.background

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        text: parent.title
        font.family: Theme.fontMedium
        font.pixelSize: 26
        color: "#FFFFFF"
    }
}
