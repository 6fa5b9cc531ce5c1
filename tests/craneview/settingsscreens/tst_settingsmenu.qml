import QtQuick 2.10
import QtTest 1.2
import QtQuick.VirtualKeyboard 2.1
import "../qml"
import "qrc:/content/systemSet"

// The settings menu: its tiles, opening and leaving each page, the permission checks of the
// device-information and personnel tiles, and the lists it hands on.
TestCase {
    id: test
    name: "SettingsMenu"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: menuComponent; SystemSetItem { width: 800; height: 1280; visible: true } }

    property var api: null
    property var menu: null
    property var toasts: []

    // The on-screen keyboard as the shell holds it.
    InputPanel {
        z: 99
        width: 800
        anchors.bottom: parent.bottom
        visible: Qt.inputMethod.visible
    }

    function init() {
        qmlWarnings.take()
        Qt.inputMethod.hide()
        toasts = []
        api = createTemporaryObject(apiComponent, test)
        menu = createTemporaryObject(menuComponent, test, { api: api })
        menu.toast.connect(function (text, ok, top) { toasts.push({ text: text, ok: ok, top: top }) })
    }

    function tile(page) {
        return findChild(menu, "tile_" + page)
    }

    function panel(name) {
        return findChild(menu, name)
    }

    function test_nineTilesInGridOrder() {
        var labels = ["工况设置", "调试标定", "告警设置", "防碰撞", "虚拟墙", "告警屏蔽", "吊点设置",
                      "设备信息", "人员信息"]
        for (var i = 0; i < labels.length; ++i)
            compare(tile(menu.tiles[i].page).mlabel, labels[i])
        compare(menu.menuGrid.columns, 3)
        // Centred, 121 px from the top.
        compare(menu.menuGrid.y, 121)
        compare(menu.menuGrid.x, (800 - menu.menuGrid.width) / 2)
        var second = tile("calibration").mapToItem(menu, 0, 0)
        var fourth = tile("collide").mapToItem(menu, 0, 0)
        compare(second.x - tile("workset").mapToItem(menu, 0, 0).x, 270)
        compare(fourth.y - second.y, 230)
    }

    function test_tileOpensItsPageAndBackReturnsToTheMenu_data() {
        return [
            { tag: "work set", page: "workset", panel: "worksetPanel", title: "工况设置" },
            { tag: "calibration", page: "calibration", panel: "calibrationPanel", title: "调试标定" },
            { tag: "alarm limits", page: "limits", panel: "limitsPanel", title: "告警设置" },
            { tag: "anti-collision", page: "collide", panel: "collidePanel", title: "防碰撞" },
            { tag: "virtual walls", page: "virtualWall", panel: "virtualWallPanel", title: "虚拟墙" },
            { tag: "masking", page: "masking", panel: "maskingPanel", title: "防拆屏蔽" },
            { tag: "camera mount", page: "cameraMount", panel: "cameraMountPanel", title: "吊点设置" },
            { tag: "device information", page: "deviceInfo", panel: "deviceInfoPanel", title: "设备信息" }
        ]
    }

    function test_tileOpensItsPageAndBackReturnsToTheMenu(data) {
        var menuPanel = panel("menuPanel")
        mouseClick(tile(data.page))
        verify(!menuPanel.visible)
        var page = panel(data.panel)
        verify(page.visible)
        compare(findChild(page, "panelTitle").text, data.title)
        mouseClick(findChild(page, "backArea"))
        verify(menuPanel.visible)
        verify(!page.visible)
        compare(qmlWarnings.take(), [])
    }

    // The first text field of `item` that the installer can tap, depth first.
    function firstField(item) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (!child.visible || !child.enabled)
                continue
            if (child.editorFocus !== undefined)
                return child
            var inner = firstField(child)
            if (inner !== null)
                return inner
        }
        return null
    }

    function test_leavingAPageTakesTheKeyboardFromItsFields_data() {
        return [
            { tag: "work set", page: "workset", panel: "worksetPanel", leave: "backArea" },
            { tag: "calibration", page: "calibration", panel: "calibrationPanel", leave: "backArea" },
            { tag: "calibration, other tab", page: "calibration", panel: "calibrationPanel", leave: "tab_travel" },
            { tag: "alarm limits", page: "limits", panel: "limitsPanel", leave: "backArea" },
            { tag: "anti-collision", page: "collide", panel: "collidePanel", leave: "backArea" },
            { tag: "virtual walls", page: "virtualWall", panel: "virtualWallPanel", leave: "backArea" },
            { tag: "camera mount", page: "cameraMount", panel: "cameraMountPanel", leave: "backArea" },
            { tag: "device information", page: "deviceInfo", panel: "deviceInfoPanel", leave: "backArea" },
            { tag: "personnel", page: "personnel", panel: "personnelPanel", leave: "backArea" }
        ]
    }

    // A field typed in keeps neither the focus nor the on-screen keyboard once it is no longer
    // shown: the keyboard would stand over the next page and take the keys meant for it.
    function test_leavingAPageTakesTheKeyboardFromItsFields(data) {
        api.facePermission = 3
        menu.getCollideList(["self|towerNumber@KS0001|label@|towerX@0|towerY@0|towerArmLen@60|towerHeight@45",
                             "other|towerNumber@A1|label@|towerX@30|towerY@0|towerArmLen@50|towerHeight@45"])
        menu.getCollideListStatus(["A1|online"])
        mouseClick(tile(data.page))
        var page = panel(data.panel)
        verify(page.visible)
        if (data.page === "deviceInfo")
            mouseClick(menu.deviceInfo.registerTab)
        // The form opens to typing once the face service's photo has come.
        if (data.page === "personnel")
            menu.personnel.faceIconArrived()
        var field = null
        tryVerify(function () { field = firstField(page); return field !== null }, 3000)
        mouseClick(field)
        verify(field.editorFocus)
        tryCompare(Qt.inputMethod, "visible", true, 3000)
        keyClick(Qt.Key_7)
        var typed = field.text
        verify(typed.indexOf("7") >= 0)

        mouseClick(findChild(page, data.leave))
        verify(!field.visible)
        verify(!field.editorFocus)
        tryCompare(Qt.inputMethod, "visible", false, 3000)
        keyClick(Qt.Key_8)
        compare(field.text, typed)
        // Nor does it come back with the next page.
        if (page.visible)
            mouseClick(findChild(page, "backArea"))
        mouseClick(tile("masking"))
        verify(panel("maskingPanel").visible)
        verify(!Qt.inputMethod.visible)
    }

    function test_menuBackAreaClosesTheSettings() {
        var closed = 0
        menu.closed.connect(function () { ++closed })
        mouseClick(findChild(panel("menuPanel"), "backArea"))
        compare(closed, 1)
    }

    function test_personnelNeedsLevelAboveOne_data() {
        return [
            { tag: "face 1, password 0", face: 1, password: 0, opens: false },
            { tag: "face 0, password 2", face: 0, password: 2, opens: true },
            { tag: "face 2, password 0", face: 2, password: 0, opens: true },
            { tag: "face 3, password 3", face: 3, password: 3, opens: true },
            { tag: "face 1, password 1", face: 1, password: 1, opens: false }
        ]
    }

    function test_personnelNeedsLevelAboveOne(data) {
        api.facePermission = data.face
        api.permission = data.password
        mouseClick(tile("personnel"))
        var page = panel("personnelPanel")
        compare(page.visible, data.opens)
        compare(panel("menuPanel").visible, !data.opens)
        if (!data.opens) {
            compare(toasts.length, 1)
            compare(toasts[0].text, "无权限！")
            compare(toasts[0].ok, false)
            compare(api.callsNamed("personRegReport").length, 0)
            compare(api.callsNamed("writeOperation").length, 0)
            return
        }
        compare(toasts.length, 0)
        compare(api.callsNamed("personRegReport").length, 1)
        // The page opens emptied: no row, none selected.
        compare(menu.personnel.rows.count, 0)
        compare(menu.personnel.listPanel.current, -1)
        compare(api.callsNamed("writeOperation")[0].args, ["system", "personalmanagement", "null", "enter"])
        mouseClick(findChild(page, "backArea"))
        verify(panel("menuPanel").visible)
        compare(api.callsNamed("personRegCancel").length, 1)
        compare(api.callsNamed("writeOperation")[1].args, ["system", "personalmanagement", "null", "exit"])
    }

    function test_deviceInformationAccessFollowsTheFaceLevel_data() {
        return [
            { tag: "face 0", face: 0, access: "read" },
            { tag: "face 1", face: 1, access: "read" },
            { tag: "face 2", face: 2, access: "low" },
            { tag: "face 3", face: 3, access: "high" },
            { tag: "face 4", face: 4, access: "read" }
        ]
    }

    function test_deviceInformationAccessFollowsTheFaceLevel(data) {
        // A previous visitor with full access must not leave it behind.
        menu.page("deviceInfo").setRegHighPermission()
        menu.deviceInfo.colourState = "full"
        api.facePermission = data.face
        mouseClick(tile("deviceInfo"))
        verify(panel("deviceInfoPanel").visible)
        compare(api.callsNamed("getRegInfoCash").length, 1)
        compare(menu.deviceInfo.access, data.access)
        compare(menu.deviceInfo.colourState, "read")
    }

    function liveData() {
        var live = []
        for (var k = 0; k < 20; ++k)
            live.push(String(k + 0.5))
        return live
    }

    // Every routing function, with what it hands on and how to read that on its page.
    function sendEveryList() {
        // Person lists are shown to an administrator only.
        api.permission = 2
        menu.getWorkset(["armlen|55.00", "type|crop"])
        menu.getMomentList(["2.50|8.00", "20.00|6.00"])
        var lists = ["getWeightCalibrationData", "getGantryCalibrationData", "getHeightCalibrationData",
                     "getRotationCalibrationData", "getAngleCalibrationData"]
        for (var i = 0; i < lists.length; ++i)
            menu[lists[i]](["1.000|" + i + ".00"])
        var readings = ["getWeightAD", "getGantryAD", "getHeightAD", "getRotationAD", "getAngleAD"]
        for (var j = 0; j < readings.length; ++j)
            menu[readings[j]](String(100 + j))
        menu.getTowerData(liveData())
        menu.getTimeCalibrationData(["1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00", "8.00", "9.00"])
        menu.getScreenStatus([false, true, false, false, false])
        menu.setAlarm(["向内减速告警|5.00"])
        menu.getCollideList(["self|towerNumber@KS0001|label@|towerX@0|towerY@0|towerArmLen@60|towerHeight@45",
                             "other|towerNumber@A1|label@|towerX@30|towerY@0|towerArmLen@50|towerHeight@45"])
        menu.getCollideListStatus(["A1|online"])
        menu.getCollideListData(["A1|90"])
        menu.getGeneric(["armendpostion", "0.50", "-0.25", "1.50", "2.00"])
        menu.getRegisterInfo(["company|建工集团"])
        menu.getPersonList(["p1"])
        menu.getPersonDelMsg(["p2"])
    }

    function checkEveryPage() {
        compare(menu.page("workset").field("armlen").getData(), "55.00")
        compare(menu.page("virtualWall").designView.radius, 55)
        compare(menu.page("workset").columns.count, 2)
        var types = ["weight", "travel", "height", "rotation", "angle"]
        var calibration = menu.page("calibration")
        for (var i = 0; i < types.length; ++i) {
            compare(calibration.tab(types[i]).points.get(1).value, i + ".00")
            compare(calibration.tab(types[i]).adText.text, String(100 + i))
        }
        compare(calibration.tab("weight").measureText.text, "1.5")
        compare(calibration.tab("rotation").measureText.text, "4.5")
        compare(calibration.tab("height").measureText.text, "5.5")
        compare(calibration.tab("travel").measureText.text, "6.5")
        compare(calibration.tab("angle").measureText.text, "N/A")
        compare(calibration.timeCalibration.texts()[7], "7.00")
        verify(menu.page("masking").rows.itemAt(1).mstatus)
        compare(menu.page("limits").trolleyBlock.field1.text, "5.00")
        var collide = menu.page("collide")
        tryCompare(collide.rows, "count", 2, 3000)
        compare(collide.planform.arm_len_c, 60)
        compare(collide.lastCurrentData, ["A1|90"])
        compare(menu.page("cameraMount").videoPostionStr, "armendpostion")
        compare(menu.page("deviceInfo").pickers.company.mChoose, "建工集团")
        compare(menu.page("personnel").rows.count, 1)
        compare(menu.page("personnel").rows.get(0).name, "p1")
        compare(menu.page("personnel").nameRow.text, "p2")
        compare(qmlWarnings.take(), [])
    }

    function test_pageMadeLaterGetsTheLatestLists() {
        verify(menu.workSet === null)
        verify(menu.collide === null)
        sendEveryList()
        checkEveryPage()
    }

    function test_madePagesGetEachList() {
        for (var i = 0; i < menu.tiles.length; ++i)
            menu.page(menu.tiles[i].page)
        sendEveryList()
        checkEveryPage()
    }

    function test_workSetReachesTheAntiCollisionPage() {
        menu.page("collide")
        menu.getWorkset(["armlen|55.00"])
        compare(menu.collide.planform.arm_len_c, 55)
    }

    function test_busySpinnerTurns() {
        var spinner = createTemporaryObject(Qt.createComponent("qrc:/content/systemSet/WaitItem.qml"), test,
                                            { width: 60, height: 60 })
        verify(spinner !== null)
        verify(spinner.turning)
        spinner.visible = false
        verify(!spinner.turning)
        compare(qmlWarnings.take(), [])
    }
}
