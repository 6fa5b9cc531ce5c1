import QtQuick 2.10
import QtTest 1.2
import "../qml"
import "qrc:/content/systemSet"

// The calibration tabs and the time parameters with a stand-in bridge.
TestCase {
    id: test
    name: "CalibrationScreen"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: screenComponent; CalibrationTabsItem { } }

    property var api: null
    property var screen: null
    property var toasts: []

    function init() {
        qmlWarnings.take()
        toasts = []
        api = createTemporaryObject(apiComponent, test)
        screen = createTemporaryObject(screenComponent, test, { api: api })
        screen.toast.connect(function (text, ok, top) { toasts.push({ text: text, ok: ok, top: top }) })
    }

    function cleanup() {
        compare(qmlWarnings.take(), [])
    }

    function lastToast() {
        return toasts.length > 0 ? toasts[toasts.length - 1] : null
    }

    // The time-parameter tab is hidden; the installer's build shows it.
    function showTimeTab() {
        screen.select(5)
        verify(screen.timeCalibration.visible)
        return screen.timeCalibration
    }

    function row(tab, index) {
        var list = findChild(tab, "pointList")
        tryVerify(function () { return list.itemAtIndex(index) !== null }, 3000)
        return list.itemAtIndex(index)
    }

    function deleteRow(tab, index) {
        mouseClick(row(tab, index))
        verify(tab.dialog.visible)
        mouseClick(findChild(tab.dialog, "okButton"))
        verify(!tab.dialog.visible)
    }

    function test_tabsSelectTheirScreen() {
        var types = ["weight", "travel", "height", "rotation", "angle"]
        var labels = ["重量标定", "幅度标定", "高度标定", "回转标定", "角度标定"]
        for (var i = 0; i < types.length; ++i) {
            var tab = findChild(screen, "tab_" + types[i])
            compare(tab.mlabel, labels[i])
            compare(tab.color, i === 0 ? "#2e3f67" : "#000000")
        }
        verify(screen.tab("weight").visible)
        verify(!findChild(screen, "tab_time").visible)
        mouseClick(findChild(screen, "tab_rotation"))
        verify(screen.tab("rotation").visible)
        verify(!screen.tab("weight").visible)
        compare(findChild(screen, "tab_rotation").color, "#2e3f67")
        compare(findChild(screen, "tab_rotation").mFcolor, "#FFFFFF")
        compare(findChild(screen, "tab_weight").color, "#000000")
        compare(findChild(screen, "tab_weight").mFcolor, "#7F9FEA")
        compare(screen.tab("rotation").mstep4, "step4: 输入目标塔吊坐标，塔臂对准目标塔机，选择参考点。")
    }

    function test_confirmSendsRawReadingAndEntry_data() {
        return [
            { tag: "weight", type: "weight", key: "weight@analog", raw: "1024.000", entry: "12.5" },
            { tag: "travel", type: "travel", key: "travel@encoder", raw: "61234", entry: "-0.5" },
            { tag: "angle", type: "angle", key: "angle@encoder", raw: "800", entry: "5." }
        ]
    }

    function test_confirmSendsRawReadingAndEntry(data) {
        var tab = screen.tab(data.type)
        screen.select(["weight", "travel", "height", "rotation", "angle"].indexOf(data.type))
        tab.getAD(data.raw)
        tab.entry.text = data.entry
        mouseClick(findChild(tab, "confirmButton"))
        var writes = api.callsNamed("writeCalibration")
        compare(writes.length, 1)
        compare(writes[0].args, [data.key, data.raw + "|" + data.entry])
        compare(toasts.length, 0)
    }

    function test_refusedPointSendsNothing_data() {
        return [
            { tag: "entry empty", raw: "1024.000", entry: "" },
            { tag: "entry N/A", raw: "1024.000", entry: "N/A" },
            { tag: "entry two points", raw: "1024.000", entry: "1.2.3" },
            { tag: "entry a text", raw: "1024.000", entry: "abc" },
            { tag: "entry a minus", raw: "1024.000", entry: "-" },
            { tag: "no raw reading yet", raw: null, entry: "12.5" },
            { tag: "raw reading missing", raw: "N/A", entry: "12.5" }
        ]
    }

    function test_refusedPointSendsNothing(data) {
        var tab = screen.tab("weight")
        if (data.raw !== null)
            tab.getAD(data.raw)
        tab.entry.text = data.entry
        mouseClick(findChild(tab, "confirmButton"))
        compare(api.callsNamed("writeCalibration").length, 0)
        compare(lastToast().text, "数据格式错误！\n请检查。")
        compare(lastToast().ok, false)
        compare(lastToast().top, 300)
    }

    function test_pointListRowsAreNumberedAndStriped() {
        var tab = screen.tab("weight")
        tab.getCurrentDebugData(["412.000|0.00", "no bar", "1023.500|2.50", "2000.000|5.00"])
        compare(tab.points.count, 4)
        compare(tab.points.get(0).deleteText, "全部删除")
        var expected = [["1", "412.000", "0.00", "#415582"], ["2", "1023.500", "2.50", "#4B5E8B"],
                        ["3", "2000.000", "5.00", "#415582"]]
        for (var i = 0; i < expected.length; ++i) {
            var point = tab.points.get(i + 1)
            compare([point.number, point.ad, point.value, point.colour], expected[i])
            compare(point.deleteText, "删除")
        }
        tab.getCurrentDebugData(["1.000|1.00"])
        compare(tab.points.count, 2)
    }

    function test_headerRowClearsAllPointsAtOnce() {
        var tab = screen.tab("height")
        screen.select(2)
        tab.getCurrentDebugData(["10.000|0.00", "52000.000|48.25"])
        mouseClick(row(tab, 0))
        compare(findChild(tab.dialog, "remindText").text, "是否确认删除列表所有选项！")
        compare(tab.dialog.winHeight, 300)
        mouseClick(findChild(tab.dialog, "cancelButton"))
        compare(api.callsNamed("clearCalibration").length, 0)
        compare(tab.points.count, 3)
        deleteRow(tab, 0)
        compare(api.callsNamed("clearCalibration")[0].args, ["height@encoder"])
        compare(tab.points.count, 1)
    }

    function test_onlyPointGoesAtOnceWithoutMessage() {
        var tab = screen.tab("weight")
        compare(tab.deleteTimer.interval, 2000)
        tab.deleteTimer.interval = 100
        tab.getCurrentDebugData(["412.000|0.00"])
        mouseClick(row(tab, 1))
        compare(findChild(tab.dialog, "remindText").text, "是否确认删除该选项！")
        mouseClick(findChild(tab.dialog, "okButton"))
        compare(api.callsNamed("deleteCalibration")[0].args, ["weight@analog", "412.000|0.00"])
        compare(tab.points.count, 1)
        wait(300)
        compare(toasts.length, 0)
    }

    function test_deletedPointWithoutNewListFails() {
        var tab = screen.tab("weight")
        tab.deleteTimer.interval = 100
        tab.getCurrentDebugData(["412.000|0.00", "1023.500|2.50", "2000.000|5.00"])
        deleteRow(tab, 2)
        compare(api.callsNamed("deleteCalibration")[0].args, ["weight@analog", "1023.500|2.50"])
        compare(tab.points.count, 4)
        tryVerify(function () { return toasts.length === 1 }, 3000)
        compare(lastToast().text, "删除失败！")
        compare(lastToast().ok, false)
        compare(lastToast().top, 300)
        wait(300)
        compare(toasts.length, 1)
    }

    function test_listArrivingInTimeShowsNothing() {
        var tab = screen.tab("weight")
        tab.deleteTimer.interval = 300
        tab.getCurrentDebugData(["412.000|0.00", "1023.500|2.50", "2000.000|5.00"])
        deleteRow(tab, 1)
        tab.getCurrentDebugData(["1023.500|2.50", "2000.000|5.00"])
        wait(600)
        compare(toasts.length, 0)
        compare(tab.points.count, 3)
    }

    // A command the bridge refuses changes no row and says so at once.
    function test_bridgeRefusalIsNoSuccess_data() {
        return [
            { tag: "point", member: "writeCalibration", points: [], row: -1, text: "保存失败！" },
            { tag: "last point", member: "deleteCalibration", points: ["nan|0.00"], row: 1, text: "删除失败！" },
            { tag: "one of two", member: "deleteCalibration", points: ["412.000|0.00", "nan|2.50"], row: 2, text: "删除失败！" },
            { tag: "all points", member: "clearCalibration", points: ["412.000|0.00", "1023.500|2.50"], row: 0, text: "删除失败！" }
        ]
    }

    function test_bridgeRefusalIsNoSuccess(data) {
        var tab = screen.tab("weight")
        tab.deleteTimer.interval = 100
        var results = {}
        results[data.member] = false
        api.results = results
        tab.getCurrentDebugData(data.points)
        if (data.row < 0) {
            tab.getAD("1024.000")
            tab.entry.text = "12.5"
            mouseClick(findChild(tab, "confirmButton"))
        } else {
            deleteRow(tab, data.row)
        }
        compare(api.callsNamed(data.member).length, 1)
        compare(tab.points.count, data.points.length + 1)
        compare(toasts.length, 1)
        compare(lastToast().text, data.text)
        compare(lastToast().ok, false)
        compare(lastToast().top, 300)
        verify(!tab.deleteTimer.running)
    }

    function test_liveValueAndRawReading_data() {
        return [
            { tag: "a number", measure: "12.5", shown: "12.5" },
            { tag: "zero replaces", measure: "0", shown: "0" },
            { tag: "missing keeps", measure: "N/A", shown: "3" },
            { tag: "a text keeps", measure: "abc", shown: "3" }
        ]
    }

    function test_liveValueAndRawReading(data) {
        var tab = screen.tab("weight")
        tab.getCurrentMeasureData("3")
        tab.getCurrentMeasureData(data.measure)
        compare(tab.measureText.text, data.shown)
        tab.getAD("1024.000")
        tab.getAD("")
        compare(tab.adText.text, "1024.000")
        tab.getAD("N/A")
        compare(tab.adText.text, "N/A")
    }

    function test_timeParametersFillAndSave() {
        var time = showTimeTab()
        time.getDebugTimeData(["2.00", "1.50", "3.00", "2.50", "4.00", "3.50", "1.20", "0.80", "nan"])
        compare(time.texts(), ["2.00", "1.50", "3.00", "2.50", "4.00", "3.50", "0.00", "1.20", "0.80", "N/A"])
        time.rows.itemAt(9).text = "0.6"
        time.rows.itemAt(6).text = "spare is not sent"
        mouseClick(findChild(time, "timeSave"))
        compare(api.callsNamed("writeTimeCalibration")[0].args[0], "2.00|1.50|3.00|2.50|4.00|3.50|1.20|0.80|0.6")
        compare(lastToast().text, "时间参数标定成功")
        compare(lastToast().ok, true)
        compare(lastToast().top, 400)
    }

    function test_refusedTimeParameter_data() {
        return [
            { tag: "minus one", text: "-1" },
            { tag: "negative", text: "-0.5" },
            { tag: "empty", text: "" },
            { tag: "missing", text: "N/A" },
            { tag: "two points", text: "1.2.3" },
            { tag: "a text", text: "abc" }
        ]
    }

    function test_refusedTimeParameter(data) {
        var time = showTimeTab()
        time.rows.itemAt(3).text = data.text
        mouseClick(findChild(time, "timeSave"))
        compare(api.callsNamed("writeTimeCalibration").length, 0)
        compare(lastToast().text, "数据格式错误！\n请检查。")
        compare(lastToast().top, 300)
    }

    function test_bridgeRefusingTheTimesIsNoSuccess() {
        api.results = { writeTimeCalibration: false }
        mouseClick(findChild(showTimeTab(), "timeSave"))
        compare(api.callsNamed("writeTimeCalibration").length, 1)
        verify(lastToast().text !== "时间参数标定成功")
        compare(lastToast().ok, false)
    }
}
