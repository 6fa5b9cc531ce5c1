import QtQuick 2.10
import "js/theme.js" as Theme

// The common push button.
Rectangle {
    id: button

    property int mfontpixSize: 18
    property string mfontFamily: Theme.fontMedium
    property string mfontColor: "#FFFFFF"
    property string mlabel: ""
    property string mcolor: ""

    signal releaseSignal()

    width: 100
    height: 50
    radius: 5
    border.color: "#2B5CCD"
    color: mcolor !== "" ? mcolor : (touch.pressed ? "#000000" : "#2B5CCD")

    Text {
        anchors.centerIn: parent
        text: button.mlabel
        font.family: button.mfontFamily
        font.pixelSize: button.mfontpixSize
        color: button.mfontColor
    }

    MultiPointTouchArea {
        id: touch
        property bool pressed: false
        anchors.fill: parent
        maximumTouchPoints: 1
        mouseEnabled: true
        onPressed: pressed = true
        onReleased: {
            pressed = false
            button.releaseSignal()
        }
        onCanceled: pressed = false
    }
}
