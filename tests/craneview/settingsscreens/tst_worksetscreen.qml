import QtQuick 2.10
import QtTest 1.2
import "../qml"
import "qrc:/content/systemSet"

// The work-set and load-chart screen with a stand-in bridge.
TestCase {
    id: test
    name: "WorksetScreen"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: screenComponent; WorkSetItem { } }

    // What the bridge makes of tests/fixtures/vicinity/workset_general.json.
    readonly property var generalWorkset: ["armlen|50.00", "fristsection|10.00", "sectionhigh|3.00",
        "sectionnum|10", "rate|2", "type|cusp", "armwidth|1.80", "safelen|6.00", "reararm|12.00",
        "maxweight|6.00", "maxmoment|120.00", "cameratype|loadhook", "heightzero|bottom"]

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

    function click(name) {
        mouseClick(findChild(screen, name))
    }

    // The load-chart column as the list shows it, once the list has made it.
    function column(index) {
        var list = findChild(screen, "momentColumns")
        tryVerify(function () { return list.itemAtIndex(index) !== null }, 3000)
        return list.itemAtIndex(index)
    }

    function worksetWrites() {
        return api.callsNamed("writeConfigWorkset")
    }

    function test_reportFillsTheFieldsAndSavesTheExactText() {
        screen.getWorkset(generalWorkset)
        compare(screen.field("armlen").text, "50.00")
        compare(screen.field("sectionnum").text, "10")
        compare(screen.rateField.text, "2")
        compare(screen.jibButton.mlabel, "平臂")
        compare(screen.headButton.mlabel, "尖头")
        verify(screen.headButton.visible)
        compare(screen.cameraChooser.getCameraType(), "loadhook")
        compare(screen.heightReference.getCalibrationHeightPos(), "bottom")
        tryCompare(screen.heightText, "text", "40.00", 3000)

        click("worksetSave")
        compare(worksetWrites().length, 1)
        compare(worksetWrites()[0].args[0],
                "50.00|10.00|3.00|10|2|cusp|1.80|6.00|12.00|6.00|120.00|loadhook|bottom")
        compare(lastToast().text, "保存成功！")
        compare(lastToast().ok, true)
        compare(lastToast().top, -1)
    }

    function test_choicesGoIntoTheSavedText() {
        screen.getWorkset(generalWorkset)
        click("cameraButton0")
        click("topButton")
        click("worksetSave")
        compare(worksetWrites()[0].args[0].split("|").slice(11), ["loadhook&wingear", "top"])
    }

    function test_typeButtonsAndReports_data() {
        return [
            // Before any report the page shows what a save sends.
            { tag: "start", steps: [], jib: "平臂", head: "平头", headShown: true, type: "crop" },
            { tag: "jib to luffing", steps: ["jib"], jib: "动臂", head: "平头", headShown: false, type: "swingboom" },
            { tag: "head to peaked", steps: ["head"], jib: "平臂", head: "尖头", headShown: true, type: "cusp" },
            { tag: "peaked, then luffing", steps: ["head", "jib"], jib: "动臂", head: "尖头", headShown: false, type: "swingboom" },
            { tag: "flat again keeps peaked", steps: ["head", "jib", "jib"], jib: "平臂", head: "尖头", headShown: true, type: "cusp" },
            { tag: "swingboom then crop", steps: ["report:swingboom", "report:crop"], jib: "平臂", head: "平头", headShown: true, type: "crop" },
            { tag: "cusp report", steps: ["report:cusp"], jib: "平臂", head: "尖头", headShown: true, type: "cusp" },
            { tag: "unknown type changes nothing", steps: ["report:swingboom", "report:tower"], jib: "动臂", head: "平头", headShown: false, type: "swingboom" }
        ]
    }

    function test_typeButtonsAndReports(data) {
        for (var i = 0; i < data.steps.length; ++i) {
            var step = data.steps[i]
            if (step === "jib")
                click("jibButton")
            else if (step === "head")
                click("headButton")
            else
                screen.getWorkset(["type|" + step.substring(7)])
        }
        compare(screen.jibButton.mlabel, data.jib)
        compare(screen.headButton.mlabel, data.head)
        compare(screen.headButton.visible, data.headShown)
        compare(screen.towerType, data.type)
    }

    function test_stepButtons_data() {
        return [
            { tag: "minus on 1", field: "armlen", text: "1", button: "minusButton", result: "0.00" },
            { tag: "minus on 3.25", field: "armlen", text: "3.25", button: "minusButton", result: "2.25" },
            { tag: "minus on 0.5", field: "armlen", text: "0.5", button: "minusButton", result: "0.00" },
            { tag: "minus on N/A", field: "armlen", text: "N/A", button: "minusButton", result: "0.00" },
            { tag: "plus on N/A", field: "armlen", text: "N/A", button: "plusButton", result: "0.00" },
            { tag: "plus on empty", field: "armlen", text: "", button: "plusButton", result: "0.00" },
            { tag: "plus on 3.25", field: "armlen", text: "3.25", button: "plusButton", result: "4.25" },
            { tag: "plus on a text", field: "armlen", text: "abc", button: "plusButton", result: "0.00" },
            { tag: "count minus on 3", field: "sectionnum", text: "3", button: "minusButton", result: "2" },
            { tag: "count minus on 1", field: "sectionnum", text: "1", button: "minusButton", result: "0" },
            { tag: "count plus on N/A", field: "sectionnum", text: "N/A", button: "plusButton", result: "0" },
            { tag: "count plus on 9", field: "sectionnum", text: "9", button: "plusButton", result: "10" }
        ]
    }

    function test_stepButtons(data) {
        var field = screen.field(data.field)
        field.text = data.text
        mouseClick(findChild(field, data.button))
        compare(field.text, data.result)
    }

    function test_refusedWorksetSendsNothing_data() {
        return [
            { tag: "jib length missing", field: "armlen", text: "N/A" },
            { tag: "jib length 0", field: "armlen", text: "0" },
            { tag: "first section empty", field: "fristsection", text: "" },
            { tag: "section height two points", field: "sectionhigh", text: "1.2.3" },
            { tag: "section count with a point", field: "sectionnum", text: "2.5" },
            { tag: "section count 0", field: "sectionnum", text: "0" },
            { tag: "safety distance 0", field: "safelen", text: "0" },
            { tag: "negative load", field: "maxweight", text: "-1" },
            { tag: "moment a text", field: "maxmoment", text: "abc" },
            { tag: "rate 2.0", field: "rate", text: "2.0" },
            { tag: "rate empty", field: "rate", text: "" },
            { tag: "rate 0", field: "rate", text: "0" },
            { tag: "rate negative", field: "rate", text: "-2" }
        ]
    }

    function test_refusedWorksetSendsNothing(data) {
        screen.getWorkset(generalWorkset)
        if (data.field === "rate")
            screen.rateField.text = data.text
        else
            screen.field(data.field).text = data.text
        toasts = []
        click("worksetSave")
        compare(worksetWrites().length, 0)
        compare(lastToast().text, "数据格式错误！\n请检查。")
        compare(lastToast().ok, false)
        compare(lastToast().top, 300)
    }

    function test_zeroRearJibAndWidthAreAccepted() {
        screen.getWorkset(generalWorkset)
        screen.field("reararm").text = "0"
        screen.field("armwidth").text = "0"
        click("worksetSave")
        compare(worksetWrites().length, 1)
    }

    function test_bridgeRefusalIsNoSuccess() {
        screen.getWorkset(generalWorkset)
        api.results = { writeConfigWorkset: false, writeConfigTorque: false }
        click("worksetSave")
        compare(lastToast().text, "保存失败！")
        compare(lastToast().ok, false)
        screen.getMomentList(["2.50|8.00", "20.00|6.00"])
        click("momentSave")
        compare(lastToast().text, "保存失败！")
        compare(lastToast().ok, false)
    }

    function test_typingWarnsAtOnce() {
        var field = screen.field("armlen")
        field.text = "-"
        field.text = "5."
        compare(toasts.length, 0)
        field.text = "5a"
        compare(lastToast().text, "数据格式错误！\n请检查！")
        compare(lastToast().top, 300)
        screen.rateField.text = "2x"
        compare(toasts.length, 2)
    }

    function test_towerHeightKeepsItsLastValueWhileACountIsNoNumber() {
        screen.heightTimer.interval = 20
        screen.getWorkset(generalWorkset)
        tryCompare(screen.heightText, "text", "40.00", 3000)
        screen.field("sectionnum").text = "1.2.3"
        wait(100)
        compare(screen.heightText.text, "40.00")
        screen.field("sectionnum").text = "12"
        tryCompare(screen.heightText, "text", "46.00", 3000)
    }

    function test_loadChartColumnsAddAndRemove() {
        compare(screen.columns.count, 5)
        click("addColumn")
        compare(screen.columns.count, 6)
        compare(screen.columns.get(5).number, "6")
        screen.getMomentList(["2.50|8.00", "nan|nan"])
        compare(screen.columns.count, 2)
        compare(screen.columns.get(1).number, "2")
        compare(screen.columns.get(0).travel, "2.50")
        compare(screen.columns.get(1).load, "N/A")
        click("removeColumn")
        click("removeColumn")
        click("removeColumn")
        compare(screen.columns.count, 0)
        click("momentSave")
        compare(lastToast().text, "无数据项！\n请检查！")
        compare(lastToast().top, 300)
        compare(api.callsNamed("writeConfigTorque").length, 0)
    }

    function test_loadChartSavesTypedColumns() {
        screen.getMomentList(["2.50|8.00", "20.00|6.00"])
        click("addColumn")
        var third = column(2)
        findChild(third, "travelField").text = "40"
        findChild(third, "loadField").text = "4.2"
        click("momentSave")
        compare(api.callsNamed("writeConfigTorque")[0].args[0], "2.50|8.00|20.00|6.00|40|4.2")
        compare(lastToast().text, "保存成功！")
        compare(lastToast().ok, true)
        compare(lastToast().top, 600)
    }

    function test_refusedLoadChartSendsNothing_data() {
        return [
            { tag: "load empty", list: ["2.50|8.00"], edit: [0, "loadField", ""] },
            { tag: "travel a text", list: ["2.50|8.00"], edit: [0, "travelField", "abc"] },
            { tag: "negative load", list: ["2.50|8.00"], edit: [0, "loadField", "-1"] },
            { tag: "negative travel", list: ["2.50|8.00"], edit: [0, "travelField", "-0.5"] },
            { tag: "travel not rising", list: ["2.50|8.00", "20.00|6.00"], edit: [1, "travelField", "2.5"] },
            { tag: "travel falling", list: ["2.50|8.00", "20.00|6.00", "40.00|4.00"], edit: [2, "travelField", "10"] },
            { tag: "missing from the keeper", list: ["nan|8.00"], edit: null }
        ]
    }

    function test_refusedLoadChartSendsNothing(data) {
        screen.getMomentList(data.list)
        if (data.edit) {
            findChild(column(data.edit[0]), data.edit[1]).text = data.edit[2]
        }
        click("momentSave")
        compare(api.callsNamed("writeConfigTorque").length, 0)
        compare(lastToast().text, "当前数据错误\n或不完整！请检查！")
        compare(lastToast().ok, false)
        compare(lastToast().top, 600)
    }

    function test_loadChartFieldWarnsBelowTheChart() {
        screen.getMomentList(["2.50|8.00"])
        findChild(column(0), "loadField").text = "8x"
        compare(lastToast().text, "数据格式错误！\n请检查！")
        compare(lastToast().top, 600)
    }
}
