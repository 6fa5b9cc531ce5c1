import QtQuick 2.10
import QtTest 1.2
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

    function init() {
        qmlWarnings.take()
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
        compare(menu.personnel.clearCount, 1)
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
        menu.deviceInfo.access = "high"
        api.facePermission = data.face
        mouseClick(tile("deviceInfo"))
        verify(panel("deviceInfoPanel").visible)
        compare(api.callsNamed("getRegInfoCash").length, 1)
        compare(menu.deviceInfo.access, data.access)
        verify(menu.deviceInfo.readOnlyColoured)
    }

    function test_listsReachTheirPages() {
        var workset = ["armlen|55.00", "type|crop"]
        menu.getWorkset(workset)
        compare(menu.workSet.field("armlen").getData(), "55.00")
        compare(menu.virtualWall.workset, workset)
        compare(menu.collide.planform.arm_len_c, 55)
        menu.getMomentList(["2.50|8.00", "20.00|6.00"])
        compare(menu.workSet.columns.count, 2)

        var lists = [["getWeightCalibrationData", "weight"], ["getGantryCalibrationData", "travel"],
                     ["getHeightCalibrationData", "height"], ["getRotationCalibrationData", "rotation"],
                     ["getAngleCalibrationData", "angle"]]
        for (var i = 0; i < lists.length; ++i) {
            menu[lists[i][0]](["1.000|" + i + ".00"])
            compare(menu.calibration.tab(lists[i][1]).points.get(1).value, i + ".00")
        }
        var readings = [["getWeightAD", "weight"], ["getGantryAD", "travel"], ["getHeightAD", "height"],
                        ["getRotationAD", "rotation"], ["getAngleAD", "angle"]]
        for (var j = 0; j < readings.length; ++j) {
            menu[readings[j][0]](String(100 + j))
            compare(menu.calibration.tab(readings[j][1]).adText.text, String(100 + j))
        }
        var live = []
        for (var k = 0; k < 20; ++k)
            live.push(String(k + 0.5))
        menu.getTowerData(live)
        compare(menu.calibration.tab("weight").measureText.text, "1.5")
        compare(menu.calibration.tab("rotation").measureText.text, "4.5")
        compare(menu.calibration.tab("height").measureText.text, "5.5")
        compare(menu.calibration.tab("travel").measureText.text, "6.5")
        compare(menu.calibration.tab("angle").measureText.text, "N/A")

        menu.getTimeCalibrationData(["1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00", "8.00", "9.00"])
        compare(menu.calibration.timeCalibration.texts()[7], "7.00")
        menu.getScreenStatus([false, true, false, false, false])
        verify(menu.masking.rows.itemAt(1).mstatus)
        menu.setAlarm(["向内减速告警|5.00"])
        compare(menu.limits.trolleyBlock.field1.text, "5.00")
        menu.getGeneric(["armendpostion", "0.50", "-0.25", "1.50", "2.00"])
        compare(menu.cameraMount.videoSet[0], "armendpostion")
        menu.getRegisterInfo(["company"])
        compare(menu.deviceInfo.registerInfo, ["company"])
        menu.getPersonList(["p1"])
        menu.getPersonDelMsg(["p2"])
        compare(menu.personnel.personList, ["p1"])
        compare(menu.personnel.personDelMsg, ["p2"])
        compare(qmlWarnings.take(), [])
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
