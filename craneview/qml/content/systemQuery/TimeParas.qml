import QtQuick 2.10
import QtQuick.Controls 2.3
import "../js/history.js" as History
import "../js/theme.js" as Theme

// A time chooser: up to 30 days back by the slider (its maximum is now) or by hour, minute
// and second steps. The page gives the check that keeps the start before the end.
Item {
    id: chooser

    property string mlabel: ""
    // The chosen time in milliseconds since the epoch, as text.
    property string timestamp: ""
    // The next slider change comes from a step button.
    property bool menuSetTimeStatus: false
    // Reference time of the steps: the moment of the last slider drag, in milliseconds.
    property double menuTimeNumber: 0
    // The page's check; true lets a change go ahead.
    property var timeCheck: null
    property alias slider: slider
    property alias refreshInterval: refreshTimer.interval
    readonly property int maximum: History.rangeSeconds

    function getCurrentSetTimestamp() {
        return timestamp
    }

    function setValue(value) {
        slider.value = value
        showTime(History.sliderTime(Date.now(), value))
    }

    function getValue() {
        return slider.value
    }

    function showTime(milliseconds) {
        timestamp = String(Math.round(milliseconds))
        timeText.text = History.timeText(timestamp, Theme.missing)
    }

    function checked() {
        return timeCheck ? timeCheck() : true
    }

    function step(seconds) {
        if (!checked())
            return
        var target = Math.max(0, Math.min(maximum, slider.value + seconds))
        if (target === slider.value)
            return
        // Until a drag sets the reference, steps count from the present, not from 1970.
        if (menuTimeNumber <= 0)
            menuTimeNumber = Date.now()
        menuSetTimeStatus = true
        slider.value = target
    }

    function followSlider() {
        if (!checked()) {
            menuSetTimeStatus = false
            return
        }
        if (!menuSetTimeStatus) {
            menuTimeNumber = Date.now()
        } else {
            menuSetTimeStatus = false
        }
        showTime(History.sliderTime(menuTimeNumber, slider.value))
    }

    width: 750
    height: 160

    Text {
        id: label
        width: 130
        height: 50
        text: chooser.mlabel
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.fontMedium
        font.pixelSize: 22
        color: Theme.white
    }

    Rectangle {
        x: 130
        width: 300
        height: 50
        radius: 5
        color: "transparent"
        border.color: History.chosenFill
        border.width: 2

        Text {
            id: timeText
            objectName: "timeText"
            anchors.centerIn: parent
            font.family: Theme.fontRegular
            font.pixelSize: 24
            color: Theme.white
        }
    }

    Row {
        y: 58
        spacing: 40
        TimeOperation {
            objectName: "hourStep"
            mlabel: "时:"
            onSubSignal: chooser.step(-3600)
            onAddSignal: chooser.step(3600)
        }
        TimeOperation {
            objectName: "minuteStep"
            mlabel: "分:"
            onSubSignal: chooser.step(-60)
            onAddSignal: chooser.step(60)
        }
        TimeOperation {
            objectName: "secondStep"
            mlabel: "秒:"
            onSubSignal: chooser.step(-1)
            onAddSignal: chooser.step(1)
        }
    }

    Slider {
        id: slider
        objectName: "slider"
        y: 112
        width: chooser.width
        height: 44
        from: 0
        to: chooser.maximum
        stepSize: 1
        value: chooser.maximum
        onValueChanged: chooser.followSlider()

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 6
            radius: 3
            color: History.evenRowFill

            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 3
                color: History.chosenFill
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 30
            height: 30
            radius: 15
            color: slider.pressed ? "#C8D2EA" : Theme.white
            border.color: History.chosenFill
            border.width: 2
        }
    }

    // At its maximum the chooser means now, and so does the reference of its steps.
    Timer {
        id: refreshTimer
        interval: 1000
        repeat: true
        running: true
        onTriggered: {
            if (slider.value === chooser.maximum) {
                chooser.menuTimeNumber = Date.now()
                chooser.setValue(chooser.maximum)
            }
        }
    }

    Component.onCompleted: setValue(maximum)
}
