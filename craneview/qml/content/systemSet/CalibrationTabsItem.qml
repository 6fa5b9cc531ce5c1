import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/calibration.js" as Calibration

// The calibration panel's content: a tab per sensor and the hidden time-parameter tab, each
// showing its screen below the tab row.
Item {
    id: tabs

    property var api: null
    property int current: 0
    property alias timeCalibration: timeCalibration
    property alias tabRow: tabRow

    signal toast(string text, bool ok, int top)

    // The sensor tab by type ("weight", "travel", "height", "rotation", "angle").
    function tab(type) {
        for (var i = 0; i < sensorTabs.count; ++i) {
            if (sensorTabs.itemAt(i).debugType === type)
                return sensorTabs.itemAt(i)
        }
        return null
    }

    function select(index) {
        current = index
    }

    width: 770
    height: 1140

    Row {
        id: tabRow
        x: 2
        y: 7
        spacing: 4
        Repeater {
            model: Calibration.tabs
            CalibrationTitleRectangle {
                objectName: "tab_" + modelData.type
                mlabel: modelData.label
                color: tabs.current === index ? Theme.card : Theme.pressed
                mFcolor: tabs.current === index ? Theme.white : Theme.tabText
                onClicked: tabs.select(index)
            }
        }
        CalibrationTitleRectangle {
            objectName: "tab_time"
            mlabel: qsTr("时间参数标定")
            mwidth: 158
            visible: false
            color: tabs.current === Calibration.tabs.length ? Theme.card : Theme.pressed
            mFcolor: tabs.current === Calibration.tabs.length ? Theme.white : Theme.tabText
            onClicked: tabs.select(Calibration.tabs.length)
        }
    }

    Repeater {
        id: sensorTabs
        model: Calibration.tabs
        CalibrationItem {
            objectName: "calibration_" + modelData.type
            y: tabRow.y + tabRow.height
            api: tabs.api
            debugType: modelData.type
            unit: modelData.unit
            mstep1: modelData.steps[0]
            mstep2: modelData.steps[1]
            mstep3: modelData.steps[2]
            mstep4: modelData.steps[3]
            visible: tabs.current === index
            onToast: tabs.toast(text, ok, top)
        }
    }

    TimeCalibrationItem {
        id: timeCalibration
        objectName: "timeCalibration"
        y: tabRow.y + tabRow.height
        api: tabs.api
        visible: tabs.current === Calibration.tabs.length
        onToast: tabs.toast(text, ok, top)
    }
}
