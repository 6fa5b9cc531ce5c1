import QtQuick 2.10
import "../js/theme.js" as Theme

// Placeholder of the camera playback panel; the camera screens replace it.
Rectangle {
    width: 300
    height: 120
    radius: 10
    color: "#415EA0"

    Text {
        anchors.centerIn: parent
        text: qsTr("视频回放")
        font.family: Theme.fontRegular
        font.pixelSize: 20
        color: "#FFFFFF"
    }
}
