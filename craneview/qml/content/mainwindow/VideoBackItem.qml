import QtQuick 2.10
import QtQuick.Controls 2.3
import "../js/theme.js" as Theme
import "../js/camera.js" as Camera

// The playback bar of the hook camera: a moment within the last seven days chosen on the
// slider, played from the camera's recorder up to now. The recorder keeps UTC.
Item {
    id: bar

    property var api: null
    property string startTimeStr: ""
    property string endTimeStr: ""
    // The board's clock; tests give a fixed one.
    property var now: function () { return new Date() }
    property alias slider: slider
    property alias timeText: timeBox.text

    function choose(value) {
        var moment = Camera.chosenMoment(now(), value)
        timeBox.text = Qt.formatDateTime(moment, "yyyy-MM-dd HH:mm:ss")
        startTimeStr = Camera.recorderTime(moment)
    }

    function confirm() {
        startTimeStr = Camera.recorderStamp(startTimeStr)
        endTimeStr = Camera.recorderStamp(Camera.recorderTime(now()))
        if (api)
            api.videoBackPlayer(startTimeStr, endTimeStr)
    }

    width: 600
    height: 80
    visible: false

    Rectangle {
        x: 0
        y: 2
        width: 200
        height: 30
        color: "#152342"
        Text {
            id: timeBox
            objectName: "timeBox"
            anchors.centerIn: parent
            color: Theme.white
            font.family: Theme.fontRegular
            font.pixelSize: 16
        }
    }

    Rectangle {
        id: confirmButton
        objectName: "confirmButton"
        x: 500
        y: 2
        width: 80
        height: 30
        radius: 5
        color: confirmArea.pressed ? "#000000" : "#2B5CCD"
        Text {
            anchors.centerIn: parent
            text: "确认回放"
            color: Theme.white
            font.family: Theme.fontRegular
            font.pixelSize: 14
        }
        MouseArea {
            id: confirmArea
            anchors.fill: parent
            onReleased: bar.confirm()
        }
    }

    Slider {
        id: slider
        objectName: "slider"
        x: 0
        y: 40
        width: 500
        height: 36
        from: 0
        to: Camera.weekSeconds
        stepSize: 1
        value: 0
        onMoved: bar.choose(value)
    }
}
