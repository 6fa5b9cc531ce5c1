import QtQuick 2.10
import "../js/theme.js" as Theme

// Placeholder of the hook camera's calibration panel; the camera screens replace it.
Rectangle {
    property var calibration: []

    function getAutoFallowCalibration(data) {
        calibration = data
    }

    width: 300
    height: 200
    radius: 10
    color: "#415EA0"

    Text {
        anchors.centerIn: parent
        text: qsTr("吊点摄像头标定")
        font.family: Theme.fontRegular
        font.pixelSize: 20
        color: "#FFFFFF"
    }
}
