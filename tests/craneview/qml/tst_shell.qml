import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/theme.js" as Theme

// The shell with a stand-in bridge: page loading, alarm routing, live data and the start-up
// self-check.
TestCase {
    id: test
    name: "Shell"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }

    property var api: null
    property var shell: null

    function loadShell(interval) {
        qmlWarnings.take()
        api = createTemporaryObject(apiComponent, test)
        var component = Qt.createComponent("qrc:/content/Shell.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(test, { api: api, selfCheckInterval: interval })
        verify(shell !== null)
        return shell
    }

    function cleanup() {
        if (shell)
            shell.destroy()
        shell = null
    }

    function test_everyPageLoadsWithoutErrors() {
        loadShell(500)
        compare(shell.swipeView.count, 5)
        compare(shell.swipeView.currentIndex, 1)
        for (var index = 0; index < 5; ++index) {
            shell.swipeView.currentIndex = index
            wait(50)
            verify(shell.swipeView.currentItem !== null)
        }
        shell.swipeView.currentIndex = 1
        api.towerDataChanged(["1", "2", "3", "nan"])
        api.configWorksetChanged(["armlen|50", "cameratype|nouse"])
        api.gsmDataChanged([])
        api.towerCollideListChanged(["self|towerNumber@A|label@|towerX@0|towerY@0|towerArmLen@50|towerHeight@40"])
        wait(100)
        compare(qmlWarnings.take(), [])
        var writes = api.callsNamed("writeOperation")
        compare(writes[0].args, ["home", "personalinfo", "null", "enter"])
        compare(writes[1].args, ["home", "personalinfo", "null", "exit"])
    }

    function test_faultShowsPopupBottomLineAndRecord() {
        loadShell(500)
        api.towerFaultChanged("T|1")
        compare(shell.alarmWidgetShow.visibleTexts(1), ["T.！！"])
        compare(shell.bottomLineText.text, "T.！！------触发")
        var row = shell.deviceItem.records.rowAt(0)
        verify(row.mtext.indexOf("T.！！------触发") > 0)
        compare(row.mcolor, "#FF0000")

        api.towerFaultChanged("T|0")
        compare(shell.alarmWidgetShow.visibleTexts(1), [])
        compare(shell.bottomLineText.text, "N/A")
        verify(shell.deviceItem.records.rowAt(0).mtext.indexOf("T.！！------停止") > 0)
    }

    function test_recordChangesBottomLineWithoutPopup() {
        loadShell(500)
        api.towerRecordChanged("R|1")
        compare(shell.bottomLineText.text, "R------触发")
        compare(shell.alarmWidgetShow.visibleTexts(3), [])
        verify(shell.deviceItem.records.rowAt(0).mtext.indexOf("R------触发") > 0)
        api.towerAlarmChanged("without bar")
        compare(shell.bottomLineText.text, "R------触发")
    }

    function test_endingOneAlarmKeepsTheOthers() {
        loadShell(500)
        api.towerAlarmChanged("A1|1")
        api.towerAlarmChanged("A12|1")
        api.towerAlarmChanged("A1|0")
        compare(shell.alarmWidgetShow.visibleTexts(2), ["A12"])
        compare(shell.bottomLineText.text, "A12------触发")
        api.towerOtherRemindChanged("saved|1")
        compare(shell.alarmWidgetShow.visibleTexts(3), ["saved"])
        compare(shell.bottomLineText.text, "A12------触发")
        api.towerAlarmChanged("A12|0")
        compare(shell.bottomLineText.text, "N/A")
    }

    // Rows of the device-status record that end with `text`.
    function recordsEndingWith(text) {
        var rows = 0
        for (var i = 0; i < shell.deviceItem.records.count; ++i) {
            var row = shell.deviceItem.records.rowAt(i).mtext
            if (row.length >= text.length && row.substring(row.length - text.length) === text)
                ++rows
        }
        return rows
    }

    // After each reconnection of the bus the anti-collision daemon raises its standing alarms
    // again: one pop-up and one record of the beginning each, whatever came between.
    function test_anAlarmRaisedAgainKeepsOnePopupAndOneRecord() {
        loadShell(500)
        api.towerAlarmChanged("A|1")
        api.towerAlarmChanged("B|1")
        api.towerAlarmChanged("A|1")
        api.towerAlarmChanged("A|1")
        compare(shell.alarmWidgetShow.visibleTexts(2), ["A", "B"])
        compare(recordsEndingWith("A------触发"), 1)
        compare(shell.bottomLineText.text, "A------触发", "the newest raise still shows")
        api.towerAlarmChanged("C|1")
        compare(shell.alarmWidgetShow.visibleTexts(2), ["A", "B", "C"])
        api.towerAlarmChanged("A|0")
        compare(shell.alarmWidgetShow.visibleTexts(2), ["B", "C"])
        compare(recordsEndingWith("A------停止"), 1)
        api.towerAlarmChanged("A|1")
        compare(recordsEndingWith("A------触发"), 2, "a new beginning after the end is recorded")
    }

    // The anti-collision daemon ends again, on the screen's online report, what the screen may
    // have missed: it may have heard it, or the screen may have started anew since the alarm
    // began. An end of an alarm not shown takes nothing off the screen either: not the pop-up of
    // a settings reminder of the same text.
    function test_anEndOfAnAlarmNeverBegunChangesNothing() {
        loadShell(500)
        api.towerRemindChanged("R|1")
        api.towerOtherRemindChanged("X|1")
        var records = shell.deviceItem.records.count
        api.towerRemindChanged("X|0")
        api.towerAlarmChanged("A|0")
        api.towerFaultChanged("R|0")
        compare(shell.deviceItem.records.count, records)
        compare(shell.alarmWidgetShow.visibleTexts(3), ["R", "X"])
        compare(shell.bottomLineText.text, "R------触发")
        api.towerRemindChanged("R|0")
        compare(recordsEndingWith("R------停止"), 1)
        compare(shell.alarmWidgetShow.visibleTexts(3), ["X"])
        compare(shell.bottomLineText.text, "N/A")
    }

    function test_anAlarmEndedAgainChangesNothing() {
        loadShell(500)
        api.towerAlarmChanged("A|1")
        api.towerAlarmChanged("B|1")
        api.towerAlarmChanged("C|1")
        api.towerAlarmChanged("A|0")
        api.towerAlarmChanged("C|0")
        compare(shell.bottomLineText.text, "B------触发")
        var records = shell.deviceItem.records.count
        api.towerAlarmChanged("A|0")
        api.towerAlarmChanged("C|0")
        api.towerAlarmChanged("A|0")
        compare(shell.deviceItem.records.count, records)
        compare(recordsEndingWith("A------停止"), 1)
        compare(shell.alarmWidgetShow.visibleTexts(2), ["B"])
        compare(shell.bottomLineText.text, "B------触发")
        api.towerAlarmChanged("B|0")
        compare(recordsEndingWith("B------停止"), 1, "the end of an alarm still shown is recorded")
        compare(shell.alarmWidgetShow.visibleTexts(2), [])
        compare(shell.bottomLineText.text, "N/A")
    }

    function test_liveFieldsShowMissingWhileTheAcquisitionUnitIsSilent() {
        loadShell(500)
        var data = []
        for (var i = 0; i < 20; ++i)
            data.push(String(i))
        var fields = ["loadField", "heightField", "travelField", "slewingField", "momentField"]
        function shown() {
            return fields.map(function (name) { return findChild(shell.majorviewItem, name).mdata })
        }
        var trolley = findChild(shell.majorviewItem.mainAnimation, "sideTrolley")
        api.configWorksetChanged(["armlen|50", "fristsection|10", "sectionhigh|5", "sectionnum|8"])
        api.towerDataChanged(data)
        compare(shown(), ["1", "5", "6", "4", "3"])
        verify(trolley.visible)
        api.towerSensorStatusChanged([true, true, true, true, true, true, true])
        compare(shown(), ["1", "5", "6", "4", "3"])
        api.towerSensorStatusChanged([false, false, false, false, false, false, false])
        compare(shown(), ["N/A", "N/A", "N/A", "N/A", "N/A"])
        compare(findChild(shell.majorviewItem.runStatus, "ratedLoad").mdata, "N/A")
        verify(!trolley.visible)
        api.towerDataChanged(data)
        compare(shown(), ["1", "5", "6", "4", "3"], "live data again: values again")
    }

    // The unit still reports itself alive, but no live data come: the last values are frozen.
    function test_liveFieldsShowMissingWhenLiveDataFallSilent() {
        loadShell(500)
        shell.liveDataSilenceInterval = 200
        var data = []
        for (var i = 0; i < 20; ++i)
            data.push(String(i))
        var fields = ["loadField", "heightField", "travelField", "slewingField", "momentField"]
        function shown() {
            return fields.map(function (name) { return findChild(shell.majorviewItem, name).mdata })
        }
        var trolley = findChild(shell.majorviewItem.mainAnimation, "sideTrolley")
        var jib = findChild(shell.majorviewItem.mainAnimation.planform, "planformJib")
        api.configWorksetChanged(["armlen|50", "fristsection|10", "sectionhigh|5", "sectionnum|8"])
        api.towerSensorStatusChanged([true, true, true, true, true, true, true])
        api.towerDataChanged(data)
        compare(shown(), ["1", "5", "6", "4", "3"])
        verify(trolley.visible && jib.visible)

        tryCompare(findChild(shell.majorviewItem, "loadField"), "mdata", "N/A", 5000)
        compare(shown(), ["N/A", "N/A", "N/A", "N/A", "N/A"])
        verify(!trolley.visible, "the drawings follow the fields")
        verify(!jib.visible)
        api.towerSensorStatusChanged([true, true, true, true, true, true, true])
        compare(shown(), ["N/A", "N/A", "N/A", "N/A", "N/A"], "a live unit brings no values back")
        api.towerDataChanged(data)
        compare(shown(), ["1", "5", "6", "4", "3"], "live data again: values again")
        verify(trolley.visible && jib.visible)
    }

    function test_liveDataMarksMissingValues() {
        loadShell(500)
        var data = []
        for (var i = 0; i < 20; ++i)
            data.push(String(i))
        data[3] = "nan"
        data[11] = "crop"
        api.towerDataChanged(data)
        var moment = findChild(shell.majorviewItem, "momentField")
        compare(moment.mdata, "N/A")
        compare(shell.deviceItem.m_carTypeNumber, "crop")
        compare(shell.deviceItem.m_gpsSignal, 12)
    }

    function test_selfCheckRunsToItsEndWithoutSensorStatus() {
        loadShell(20)
        tryCompare(shell.startScreen, "visible", false, 3000)
        compare(shell.selfCheckLineTicks, 15)
        // Shown again only to read which lines the line timer revealed.
        shell.startScreen.visible = true
        for (var i = 0; i < 7; ++i) {
            var line = shell.selfCheckLines.itemAt(i)
            compare(line.mdata, "失败")
            compare(line.mcolor, "#FC0303")
            verify(line.visible)
        }
        compare(shell.selfCheckLines.itemAt(9).mlabel, "GPS自检")
        compare(api.callsNamed("getPTZUI").length, 1)
        var writes = api.callsNamed("writeOperation")
        compare(writes[writes.length - 1].args, ["home", "personalinfo", "null", "enter"])
    }

    function test_sensorStatusUpdatesSelfCheckLines() {
        loadShell(20)
        api.towerSensorStatusChanged([true, false, true, true, true, true, true])
        compare(shell.selfCheckLines.itemAt(0).mdata, "成功")
        compare(shell.selfCheckLines.itemAt(1).mdata, "失败")
        compare(shell.selfCheckLines.itemAt(3).mlabel, "变幅编码器自检")
        compare(shell.selfCheckLines.itemAt(8).mdata, "正自连接")
        tryCompare(shell.startScreen, "visible", false, 3000)
    }

    function test_cameraAddressListResetsBothFlags_data() {
        return [ { tag: "three addresses", rtsp: ["a", "b", "c"] },
                 { tag: "one address for a hook-only crane", rtsp: ["rtsp://127.0.0.1:1/x"] } ]
    }

    function test_cameraAddressListResetsBothFlags(data) {
        loadShell(500)
        api.clear()
        api.videoRtspChanged(data.rtsp)
        var flags = api.callsNamed("setHoistVideoStatus").slice(-2)
        compare(flags[0].args, ["autoFallow", false])
        compare(flags[1].args, ["wingear", false])
    }

    // The players are made after the first frame; addresses that came before go to them then.
    function test_addressesBeforeThePlayersArePlayedWhenTheyCome() {
        loadShell(500)
        compare(shell.videoAutoFallow, null)
        api.videoRtspChanged(["rtsp://127.0.0.1:1/hook", "rtsp://127.0.0.1:1/winch"])
        tryVerify(function() { return shell.videoAutoFallow !== null }, 3000)
        compare(String(shell.videoAutoFallow.source), "rtsp://127.0.0.1:1/hook")
        compare(String(shell.videoWingear.source), "rtsp://127.0.0.1:1/winch")
        compare(shell.pendingCameraAddresses, null)
    }

    function test_noCameraConfigurationNeverRestartsPlayers() {
        loadShell(500)
        api.configType = "nouse"
        api.clear()
        shell.restartPlayers()
        compare(api.callsNamed("setHoistVideoStatus").length, 0)
    }

    function test_virtualKeyboardComesUpForATextField() {
        loadShell(500)
        shell.startScreen.visible = false
        var component = Qt.createComponent("qrc:/content/TextField.qml")
        compare(component.status, Component.Ready, component.errorString())
        var field = component.createObject(shell, { x: 100, y: 600, width: 300, height: 60, z: 10 })
        mouseClick(field, 150, 30)
        tryCompare(Qt.inputMethod, "visible", true, 3000)
        var panel = findChild(shell, "inputPanel")
        verify(panel.visible)
        compare(panel.width, 800)
        field.destroy()
    }

    function test_leavingAFieldTakesTheKeyboard_data() {
        return [
            { tag: "camera web page swiped away", page: 4, field: "addressField", leave: "swipe", to: 3 },
            { tag: "password dialog swiped away", page: 0, open: "passwordSettingsButton",
              panel: "passwordDialog", field: "passwordField", leave: "swipe", to: 1 },
            { tag: "password dialog closed", page: 0, open: "passwordSettingsButton",
              panel: "passwordDialog", field: "passwordField", leave: "passwordClose" },
            { tag: "auto-follow calibration swiped away", page: 1, open: "cameraSettingsIcon",
              panel: "autoFallowCalibrationPanel", field: "input", leave: "swipe", to: 0 },
            { tag: "auto-follow calibration closed", page: 1, open: "cameraSettingsIcon",
              panel: "autoFallowCalibrationPanel", field: "input", leave: "cameraSettingsIcon" }
        ]
    }

    // Once its field is no longer on the screen, neither the keyboard nor the keys typed stay
    // with it, whether its page was swiped away or its panel closed.
    function test_leavingAFieldTakesTheKeyboard(data) {
        loadShell(500)
        shell.startScreen.visible = false
        api.permission = 2
        api.configWorksetChanged(["cameratype|loadhook"])
        // The pages are placed with the first frame.
        waitForRendering(shell)
        shell.swipeView.currentIndex = data.page
        // A press on the pages while they still move only stops them.
        tryCompare(shell.swipeView.contentItem, "contentX", data.page * 800, 3000)
        tryCompare(shell.swipeView.contentItem, "moving", false, 3000)
        var within = shell
        if (data.open) {
            mouseClick(findChild(shell, data.open))
            within = findChild(shell, data.panel)
            verify(within.visible)
        }
        var field = findChild(within, data.field)
        mouseClick(field)
        verify(field.editorFocus)
        tryCompare(Qt.inputMethod, "visible", true, 3000)
        keyClick(Qt.Key_7)
        var typed = field.text
        verify(typed.indexOf("7") >= 0)

        if (data.leave === "swipe")
            shell.swipeView.currentIndex = data.to
        else
            mouseClick(findChild(shell, data.leave))
        verify(!field.editorFocus)
        tryCompare(Qt.inputMethod, "visible", false, 3000)
        keyClick(Qt.Key_8)
        compare(field.text, typed)
        verify(!findChild(shell, "inputPanel").visible)
    }

    function test_hasDigitIsOfferedByTheShell() {
        loadShell(500)
        verify(shell.hasDigit("-12.5"))
        verify(!shell.hasDigit("-1-2"))
        verify(!shell.hasDigit(""))
        compare(shell.nan, "N/A")
    }

    function test_toastWithoutATopStaysWhereTheLastOneStood() {
        loadShell(500)
        shell.showToast("first", true, 300)
        shell.showToast("saved", true, Theme.toastTopUnchanged)
        compare(shell.cueWeighet.text, "saved")
        compare(shell.cue_my, 300)
        compare(shell.cueWeighet.y, 300)
    }

    function test_secondToastKeepsTheFirstOnesEnd() {
        loadShell(500)
        // When the toast goes, taken as it goes: a loaded machine may look only much later.
        var hiddenAt = 0
        shell.cueWeighet.visibleChanged.connect(function () {
            if (!shell.cueWeighet.visible)
                hiddenAt = Date.now()
        })
        var interval = shell.cueWeighet.interval
        shell.showToast("first", true, 300)
        var first = Date.now()
        wait(interval / 2)
        var second = Date.now()
        verify(second - first < interval, "the first toast's time ran out before the second")
        shell.showToast("second", false, 500)
        compare(shell.cueWeighet.text, "second")
        compare(shell.cue_my, 500)
        verify(shell.cueWeighet.visible)
        tryVerify(function () { return hiddenAt > 0 }, 3 * interval)
        // Gone with the first toast's time, well before the second one's own would be up.
        verify(hiddenAt - second < interval, "hidden " + (hiddenAt - second) + " ms after the second")
    }
}
