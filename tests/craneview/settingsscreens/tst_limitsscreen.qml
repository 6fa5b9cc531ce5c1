import QtQuick 2.10
import QtTest 1.2
import "../qml"
import "qrc:/content/systemSet"

// The alarm-limit and masking screens with a stand-in bridge.
TestCase {
    id: test
    name: "LimitsScreen"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: limitsComponent; ContrlItem { } }
    Component { id: maskingComponent; ScreenItem { } }

    // What the bridge makes of tests/fixtures/settings/threshold.json.
    readonly property var reportedLimits: ["向内减速告警|5.00", "向内停止告警|2.50", "向外停止告警|58.00",
                                           "起升向上告警|3.00", "重量告警|1"]

    property var api: null
    property var screen: null
    property var toasts: []

    function create(component) {
        qmlWarnings.take()
        toasts = []
        api = createTemporaryObject(apiComponent, test)
        screen = createTemporaryObject(component, test, { api: api })
        screen.toast.connect(function (text, ok, top) { toasts.push({ text: text, ok: ok, top: top }) })
        return screen
    }

    function cleanup() {
        compare(qmlWarnings.take(), [])
    }

    function lastToast() {
        return toasts.length > 0 ? toasts[toasts.length - 1] : null
    }

    function test_eachShownLimitIsSentWithItsRow_data() {
        return [
            { tag: "inner pre-alarm", field: "trolley1", zero: "top", sent: ["向内减速告警", 15, "tower.gantry", "travel", "<="] },
            { tag: "inner alarm", field: "trolley2", zero: "bottom", sent: ["向内停止告警", 25, "tower.gantry", "travel", "<="] },
            { tag: "outer pre-alarm", field: "trolley3", zero: "top", sent: ["向外减速告警", 15, "tower.gantry", "travel", ">="] },
            { tag: "outer alarm", field: "trolley4", zero: "bottom", sent: ["向外停止告警", 25, "tower.gantry", "travel", ">="] },
            { tag: "up pre-alarm, top", field: "hoist1", zero: "top", sent: ["起升向上预警", 15, "tower.gantry.hoist", "height", "<="] },
            { tag: "up pre-alarm, bottom", field: "hoist1", zero: "bottom", sent: ["起升向上预警", 15, "tower.gantry.hoist", "height", ">="] },
            { tag: "up alarm, top", field: "hoist2", zero: "top", sent: ["起升向上告警", 25, "tower.gantry.hoist", "height", "<="] },
            { tag: "up alarm, bottom", field: "hoist2", zero: "bottom", sent: ["起升向上告警", 25, "tower.gantry.hoist", "height", ">="] },
            { tag: "down pre-alarm, top", field: "hoist3", zero: "top", sent: ["起升向下预警", 15, "tower.gantry.hoist", "height", ">="] },
            { tag: "down pre-alarm, bottom", field: "hoist3", zero: "bottom", sent: ["起升向下预警", 15, "tower.gantry.hoist", "height", "<="] }
        ]
    }

    function test_eachShownLimitIsSentWithItsRow(data) {
        create(limitsComponent)
        api.heightZero = data.zero
        compare(screen.savedTimer.interval, 1000)
        screen.savedTimer.interval = 50
        findChild(screen, data.field).text = "30"
        mouseClick(findChild(screen, "limitsSave"))
        var writes = api.callsNamed("writeAlarm")
        compare(writes.length, 1)
        compare(writes[0].args, data.sent.concat([30]))
        compare(toasts.length, 0)
        tryVerify(function () { return toasts.length === 1 }, 3000)
        compare(lastToast().text, "保存成功！")
        compare(lastToast().ok, true)
        compare(lastToast().top, 300)
    }

    function test_everyFieldEmptyOrMissingSendsNothing() {
        create(limitsComponent)
        findChild(screen, "trolley1").text = ""
        findChild(screen, "hoist2").text = "1.2.3"
        mouseClick(findChild(screen, "limitsSave"))
        compare(api.callsNamed("writeAlarm").length, 0)
        compare(lastToast().text, "无有效数据！\n 保存失败！")
        compare(lastToast().ok, false)
        compare(lastToast().top, 300)
    }

    function test_reportFillsTheBlocksAndHiddenLimitsStayUnsent() {
        create(limitsComponent)
        screen.setAlarm(reportedLimits)
        var trolley = screen.trolleyBlock
        compare([trolley.field1.text, trolley.field2.text, trolley.field3.text, trolley.field4.text],
                ["5.00", "2.50", "N/A", "58.00"])
        compare(screen.hoistBlock.field2.text, "3.00")
        compare(screen.hoistBlock.field1.text, "N/A")
        verify(!screen.hoistBlock.field4.visible)
        compare(screen.loadBlock.field2.text, "1")
        verify(!screen.loadBlock.visible)
        verify(!screen.momentBlock.visible)

        screen.setAlarm(["起升向上告警|3.00"])
        compare([trolley.field1.text, trolley.field2.text, trolley.field3.text, trolley.field4.text],
                ["N/A", "N/A", "N/A", "N/A"])
        screen.setAlarm(["config alarm is error,or config is null"])
        compare(screen.hoistBlock.field2.text, "N/A")

        screen.setAlarm(reportedLimits)
        mouseClick(findChild(screen, "limitsSave"))
        var names = api.callsNamed("writeAlarm").map(function (call) { return call.args[0] })
        compare(names, ["向内减速告警", "向内停止告警", "向外停止告警", "起升向上告警"])
    }

    function test_bridgeRefusalIsNoSuccess() {
        create(limitsComponent)
        screen.savedTimer.interval = 50
        api.results = { writeAlarm: false }
        findChild(screen, "trolley1").text = "4"
        mouseClick(findChild(screen, "limitsSave"))
        compare(lastToast().text, "保存失败！")
        compare(lastToast().ok, false)
        wait(200)
        compare(toasts.length, 1)
    }

    function test_limitFieldWarnsOnAText() {
        create(limitsComponent)
        findChild(screen, "hoist1").text = "-"
        compare(toasts.length, 0)
        findChild(screen, "hoist1").text = "3m"
        compare(lastToast().text, "数据格式错误!")
        compare(lastToast().top, 300)
    }

    function test_clearAsksFirst() {
        create(limitsComponent)
        mouseClick(findChild(screen, "limitsClear"))
        verify(screen.dialog.visible)
        compare(findChild(screen.dialog, "remindText").text, "是否清除所有告警设置！")
        compare(screen.dialog.winHeight, 300)
        mouseClick(findChild(screen.dialog, "cancelButton"))
        compare(api.callsNamed("clearAlarm").length, 0)
        mouseClick(findChild(screen, "limitsClear"))
        mouseClick(findChild(screen.dialog, "okButton"))
        compare(api.callsNamed("clearAlarm").length, 1)
        compare(lastToast().text, "清除成功！")
        compare(lastToast().ok, true)
        compare(lastToast().top, 300)
    }

    function test_maskingRows_data() {
        return [
            { tag: "hoist", index: 0, key: "hoist", label: "起升传感器屏蔽" },
            { tag: "travel", index: 1, key: "travel", label: "变幅传感器屏蔽" },
            { tag: "rotation", index: 2, key: "rotation", label: "回转传感器屏蔽" },
            { tag: "weight", index: 3, key: "weight", label: "重量传感器屏蔽" },
            { tag: "collide", index: 4, key: "collide", label: "防撞屏蔽" }
        ]
    }

    function test_maskingRows(data) {
        create(maskingComponent)
        var row = screen.rows.itemAt(data.index)
        compare(row.mlabel, data.label)
        compare(row.munlabel, data.label + "解除")
        verify(String(findChild(row, "maskHalf").source).indexOf("pingbi-left-nor.png") > 0)
        mouseClick(findChild(row, "maskHalf"))
        compare(api.callsNamed("writeConfigScreen")[0].args, [data.key, true])
        verify(row.mstatus)
        verify(String(findChild(row, "maskHalf").source).indexOf("pingbi-left-pingbi.png") > 0)
        verify(String(findChild(row, "unmaskHalf").source).indexOf("pingbi-right-nor.png") > 0)
        compare(lastToast().text, data.label + "成功")
        compare(lastToast().ok, true)
        compare(lastToast().top, -1)

        mouseClick(findChild(row, "unmaskHalf"))
        compare(api.callsNamed("writeConfigScreen")[1].args, [data.key, false])
        verify(!row.mstatus)
        verify(String(findChild(row, "unmaskHalf").source).indexOf("pingbi-right-jiechu.png") > 0)
        compare(lastToast().text, data.label + "\n解除成功")
        compare(lastToast().top, 250)
    }

    function test_maskingRefusedByTheBridgeKeepsTheRow() {
        create(maskingComponent)
        api.results = { writeConfigScreen: false }
        var row = screen.rows.itemAt(4)
        mouseClick(findChild(row, "maskHalf"))
        verify(!row.mstatus)
        compare(lastToast().ok, false)
    }

    function test_reportSetsTheRows() {
        create(maskingComponent)
        screen.getScreenStatus([false, false, true, false, true])
        var masked = []
        for (var i = 0; i < 5; ++i)
            masked.push(screen.rows.itemAt(i).mstatus)
        compare(masked, [false, false, true, false, true])
    }
}
