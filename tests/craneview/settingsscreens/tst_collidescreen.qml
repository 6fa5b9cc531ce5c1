import QtQuick 2.10
import QtTest 1.2
import "../qml"
import "qrc:/content/systemSet"
import "qrc:/content/js/collidelist.js" as CollideList

// The anti-collision list with a stand-in bridge.
TestCase {
    id: test
    name: "CollideScreen"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: screenComponent; CollideItem { } }
    PlainTextCheck { id: check }

    // What the bridge makes of tests/fixtures/vicinity/vicinity_two_neighbours.json.
    readonly property string ownCrane: "self|towerNumber@KS0001|label@#1|towerX@0|towerY@0|towerArmLen@60|towerHeight@45.5"
    readonly property string craneA1: "other|towerNumber@A1|label@#2|towerX@30|towerY@-12|towerArmLen@50|towerHeight@45"
    readonly property string craneA12: "other|towerNumber@A12|label@#3|towerX@1234567|towerY@45.67|towerArmLen@55.5|towerHeight@60.25"

    property var api: null
    property var screen: null
    property var toasts: []

    function init() {
        qmlWarnings.take()
        toasts = []
        api = createTemporaryObject(apiComponent, test)
        screen = createTemporaryObject(screenComponent, test, { api: api })
        screen.toast.connect(function (text, ok, top) { toasts.push({ text: text, ok: ok, top: top }) })
        tryVerify(function () { return screen.planform.getCanveasStatus() }, 3000)
    }

    function cleanup() {
        compare(qmlWarnings.take(), [])
    }

    function lastToast() {
        return toasts.length > 0 ? toasts[toasts.length - 1] : null
    }

    function showList(statuses) {
        screen.getCollideList([ownCrane, craneA1, craneA12])
        screen.getCollideListStatus(statuses)
    }

    function row(index) {
        var list = findChild(screen, "collideList")
        tryVerify(function () { return list.itemAtIndex(index) !== null }, 3000)
        return list.itemAtIndex(index)
    }

    function rowTexts() {
        var names = []
        for (var i = 0; i < screen.rows.count; ++i)
            names.push(screen.rows.get(i).name)
        return names
    }

    function test_rowsOfOwnCraneAndNeighbours() {
        showList(["A1|online", "A12|offline"])
        compare(rowTexts(), ["KS0001(#1)", "A1(#2)", "A12(#3)"])
        var colours = [screen.rows.get(0).colour, screen.rows.get(1).colour, screen.rows.get(2).colour]
        compare(colours, ["#456ABD", "#4B5E8B", "#696969"])
        compare(screen.rows.get(2).x, "1234567")
        compare(findChild(row(2), "xField").text, "1234567")
        verify(!screen.noDeviceText.visible)
        verify(findChild(screen, "collideSave").parent.visible)
        compare(screen.planform.collideFullList[1], craneA1 + "|status@online")
        compare(screen.planform.current_self_x, 0)
        compare(screen.planform.arm_len_c, 60)
    }

    // Device ids and labels come from the neighbours: markup in them is shown as written.
    function test_neighbourNamesAreShownAsWritten() {
        screen.getCollideList([ownCrane, "other|towerNumber@<b>粗</b><br>体|label@#2|towerX@30|towerY@-12|towerArmLen@50|towerHeight@45"])
        screen.getCollideListStatus(["<b>粗</b><br>体|online"])
        var name = findChild(row(1), "nameText")
        compare(name.text, "<b>粗</b><br>体(#2)")
        verify(check.showsAsWritten(name))
    }

    function test_neighboursAreMatchedByTheWholeDeviceId() {
        // "A12" contains "A1": only the crane A1 takes A1's status.
        showList(["A1|online"])
        compare(rowTexts(), ["KS0001(#1)", "A1(#2)"])
        showList(["A12|online"])
        compare(rowTexts(), ["KS0001(#1)", "A12(#3)"])
        compare(screen.rows.get(1).colour, "#4B5E8B")
    }

    function test_ownCraneOnlyShowsNoDevice() {
        screen.getCollideList([ownCrane])
        screen.getCollideListStatus([])
        compare(screen.rows.count, 0)
        verify(screen.noDeviceText.visible)
        compare(screen.noDeviceText.text, "未扫描到同类型设备！")
        verify(!findChild(screen, "collideSave").parent.visible)
        mouseClick(findChild(screen, "collideSave"))
        compare(api.calls.length, 0)
    }

    function test_offlineRowIsGreyAndLocked() {
        showList(["A1|online", "A12|offline"])
        var offline = row(2)
        var xField = findChild(offline, "xField")
        verify(!xField.enabled)
        compare(xField.m_back_color, "#696969")
        verify(findChild(row(1), "xField").enabled)
        verify(findChild(row(0), "yField").enabled)
        // Nothing typed: the bridge keeps every exact position and the list goes out as it is.
        mouseClick(findChild(screen, "collideSave"))
        compare(api.callsNamed("setAllCollideListPostion").length, 0)
        compare(api.callsNamed("writeCollideList").length, 1)
        compare(lastToast().text, "保存成功!")
        compare(lastToast().ok, true)
        compare(lastToast().top, 300)
    }

    function test_onlyEditedRowsAreSet() {
        showList(["A1|online", "A12|online"])
        findChild(row(1), "xField").text = "31.5"
        findChild(row(0), "yField").text = "-2"
        mouseClick(findChild(screen, "collideSave"))
        var sets = api.callsNamed("setAllCollideListPostion")
        compare(sets.length, 2)
        compare(sets[0].args, ["self|KS0001(#1)", 0, -2])
        compare(sets[1].args, ["other|A1(#2)", 31.5, -12])
        compare(api.callsNamed("writeCollideList").length, 1)
        compare(lastToast().text, "保存成功!")
    }

    function test_labelledNameIsSentWhole() {
        showList(["A1|online", "A12|online"])
        findChild(row(2), "xField").text = "1234500"
        mouseClick(findChild(screen, "collideSave"))
        compare(api.callsNamed("setAllCollideListPostion")[0].args, ["other|A12(#3)", 1234500, 45.67])
    }

    function test_rowThatIsNoPositionRefusesTheSave_data() {
        return [
            { tag: "empty X", field: "xField", text: "", x: true, y: false },
            { tag: "Y a text", field: "yField", text: "north", x: false, y: true }
        ]
    }

    function test_rowThatIsNoPositionRefusesTheSave(data) {
        showList(["A1|online", "A12|online"])
        var index = 1
        findChild(row(0), "xField").text = "5"
        findChild(row(index), data.field).text = data.text
        mouseClick(findChild(screen, "collideSave"))
        compare(api.calls.length, 0)
        compare(screen.rows.get(index).xRefused, data.x)
        compare(screen.rows.get(index).yRefused, data.y)
        compare(findChild(row(index), "xField").m_font_color, data.x ? "#F7141E" : "#2B2C2E")
        compare(lastToast().text, "数据格式错误！\n请检查。")
        compare(lastToast().ok, false)
        // Typing again clears the mark of that field.
        findChild(row(index), data.field).text = "7"
        compare(screen.rows.get(index)[data.field === "xField" ? "xRefused" : "yRefused"], false)
    }

    // The field shows plain decimals that fit it; the row sends the coordinate it did not
    // edit exactly as the bridge listed it.
    function test_typedYSendsTheListedX_data() {
        return [
            { tag: "past six digits", x: "123456.7", sent: 123456.7 },
            { tag: "six decimals", x: "30.123456", sent: 30.123456 },
            { tag: "longer than the field", x: "-98765.4321", sent: -98765.4321 },
            { tag: "exponent", x: "1e-07", sent: 1e-7 }
        ]
    }

    function test_typedYSendsTheListedX(data) {
        screen.getCollideList([ownCrane, craneA1, craneA12.replace("towerX@1234567", "towerX@" + data.x)])
        screen.getCollideListStatus(["A1|online", "A12|online"])
        var xField = findChild(row(2), "xField")
        verify(xField.text.indexOf("e") < 0, xField.text)
        compare(xField.textWidth, xField.width - 2 * xField.m_x)
        compare(Math.abs(Number(xField.text) - data.sent) < 1, true)
        findChild(row(2), "yField").text = "45"
        mouseClick(findChild(screen, "collideSave"))
        compare(api.callsNamed("setAllCollideListPostion")[0].args, ["other|A12(#3)", data.sent, 45])
        compare(lastToast().text, "保存成功!")
    }

    function test_numbersAsPlainDecimals_data() {
        return [
            { tag: "small exponent", text: "1e-07", plain: "0.0000001" },
            { tag: "whole exponent", text: "1.234567e+06", plain: "1234567" },
            { tag: "exponent inside the digits", text: "1.25e+01", plain: "12.5" },
            { tag: "past 1e21", text: "-1.5e+21", plain: "-1500000000000000000000" },
            { tag: "plain already", text: "30.5", plain: "30.5" },
            { tag: "no number", text: "nan", plain: "nan" }
        ]
    }

    function test_numbersAsPlainDecimals(data) {
        compare(CollideList.plainDecimal(data.text), data.plain)
        if (data.plain !== "nan")
            compare(Number(data.plain), Number(data.text))
    }

    // Fitted to seven characters.
    function test_numbersRoundedToFit_data() {
        return [
            { tag: "fits", text: "1234567", shown: "1234567" },
            { tag: "decimals dropped", text: "30.123456", shown: "30.1235" },
            { tag: "rounded to whole", text: "123456.75", shown: "123457" },
            { tag: "trailing zeros dropped", text: "1.99999999", shown: "2" },
            { tag: "no minus zero", text: "-0.0000001", shown: "0" },
            { tag: "whole stays whole", text: "12345678.5", shown: "12345679" },
            { tag: "no number", text: "nan", shown: "nan" }
        ]
    }

    function test_numbersRoundedToFit(data) {
        compare(CollideList.fittedDecimal(data.text, function (candidate) { return candidate.length <= 7 }),
                data.shown)
    }

    function test_bridgeRefusalIsNoSuccess_data() {
        return [
            { tag: "position refused", results: { setAllCollideListPostion: false }, writes: 0 },
            { tag: "list not written", results: { writeCollideList: false }, writes: 1 }
        ]
    }

    function test_bridgeRefusalIsNoSuccess(data) {
        showList(["A1|online"])
        api.results = data.results
        findChild(row(1), "xField").text = "31"
        mouseClick(findChild(screen, "collideSave"))
        compare(api.callsNamed("writeCollideList").length, data.writes)
        compare(lastToast().ok, false)
        compare(lastToast().text, "保存失败！")
    }

    function test_noRowsToSave() {
        showList(["A1|online"])
        screen.rows.clear()
        mouseClick(findChild(screen, "collideSave"))
        compare(api.calls.length, 0)
    }

    function test_typedPositionSurvivesANewList() {
        showList(["A1|online", "A12|offline"])
        findChild(row(1), "xField").text = "33"
        screen.getCollideListStatus(["A1|online", "A12|online"])
        compare(screen.rows.get(1).x, "33")
        verify(screen.rows.get(1).edited)
        compare(screen.rows.get(2).colour, "#4B5E8B")
    }

    function test_statusBeforeThePlanformIsReadyIsAppliedWithin500ms() {
        var holder = createTemporaryObject(screenComponent, null, { api: api })
        verify(!holder.planform.getCanveasStatus())
        holder.getCollideList([ownCrane, craneA1])
        holder.getCollideListStatus(["A1|online"])
        compare(holder.rows.count, 0)
        verify(holder.retryTimer.running)
        compare(holder.retryTimer.interval, 500)
        holder.parent = test
        tryCompare(holder.rows, "count", 2, 3000)
        verify(!holder.retryTimer.running)
    }

    function test_clearAsksFirstAndEmptiesTheList() {
        showList(["A1|online", "A12|offline"])
        mouseClick(findChild(screen, "collideClear"))
        verify(screen.dialog.visible)
        compare(findChild(screen.dialog, "remindText").text, "是否确认删除列表所有选项！")
        compare(screen.dialog.winHeight, 300)
        mouseClick(findChild(screen.dialog, "okButton"))
        compare(api.callsNamed("setAllCollideClear").length, 1)
        compare(screen.rows.count, 0)
        verify(screen.noDeviceText.visible)
        verify(!findChild(screen, "collideSave").parent.visible)
        compare(screen.planform.collideProperyArry, [])
        compare(screen.planform.collideFullList, [])
        compare(screen.planform.collideStatus, [])
        compare(lastToast().text, "删除成功！")
        compare(lastToast().ok, true)
        compare(lastToast().top, 300)
    }

    function test_jibLengthAndOwnSlewingReachThePlanform() {
        screen.setCurrentArmLen(["reararm|12.00", "armlen|55.00"])
        compare(screen.planform.arm_len_c, 55)
        var live = []
        for (var i = 0; i < 20; ++i)
            live.push("0")
        live[4] = "90"
        live[6] = "27.5"
        screen.getCurrentSelfData(live)
        verify(findChild(screen.planform, "planformJib").visible)
        verify(findChild(screen.planform, "planformTrolley").visible)
    }
}
