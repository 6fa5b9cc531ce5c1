import QtQuick 2.10
import "../js/theme.js" as Theme

// The short confirmation or error toast; the caller makes it visible.
Rectangle {
    id: toast

    property bool mStatus: false
    property alias text: message.text
    property alias interval: hideTimer.interval

    // Fills the toast and starts its 2 s; a toast set again while the time runs keeps the
    // first one's end.
    function setCueWidget(mlabel, status) {
        message.text = mlabel
        mStatus = status
        hideTimer.running = true
    }

    width: 321
    height: 136
    radius: 10
    color: "transparent"
    visible: false

    Rectangle {
        y: 18
        width: 303
        height: 118
        radius: 10
        color: "#415EA0"

        Image {
            id: icon
            x: 55
            width: 28
            height: 28
            anchors.verticalCenter: parent.verticalCenter
            source: toast.mStatus ? "../pictureSource/otherIcon/popup_correct.png"
                                  : "../pictureSource/otherIcon/popup_fail.png"
        }

        Text {
            id: message
            objectName: "toastText"
            anchors.left: icon.right
            anchors.leftMargin: 5
            anchors.verticalCenter: icon.verticalCenter
            font.family: Theme.fontYaHei
            font.pixelSize: 20
            color: "#FFFFFF"
        }
    }

    Image {
        anchors.top: parent.top
        anchors.right: parent.right
        width: 36
        height: 36
        source: "../pictureSource/otherIcon/alarm_pop_close.png"

        MouseArea {
            anchors.fill: parent
            onClicked: toast.visible = false
        }
    }

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: {
            toast.visible = false
            stop()
        }
    }
}
