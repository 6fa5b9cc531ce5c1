import QtQuick 2.10
import "../js/theme.js" as Theme

// One alarm pop-up; a tap hides it (the alarm and its voice prompt go on).
Rectangle {
    id: popup

    property string mtext: ""
    property string setImageSource: ""

    signal dismissed()

    width: 360
    height: 135
    radius: 10
    color: Qt.rgba(69 / 255, 106 / 255, 189 / 255, 0.5)
    visible: false

    Image {
        id: icon
        x: 8
        y: 19
        width: 90
        height: 90
        source: popup.setImageSource
    }

    Text {
        objectName: "popupText"
        anchors.left: icon.right
        anchors.leftMargin: 5
        anchors.verticalCenter: icon.verticalCenter
        width: popup.width - icon.width - 20
        wrapMode: Text.WrapAnywhere
        // An alarm of an unknown kind carries the reporter's own text.
        textFormat: Text.PlainText
        text: popup.mtext
        font.family: Theme.fontYaHei
        font.pixelSize: 20
        color: "#FFFFFF"
    }

    MultiPointTouchArea {
        anchors.fill: parent
        mouseEnabled: true
        maximumTouchPoints: 1
        onReleased: {
            popup.visible = false
            popup.dismissed()
        }
    }
}
