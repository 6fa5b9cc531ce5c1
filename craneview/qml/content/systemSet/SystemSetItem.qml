import QtQuick 2.10
import "../js/theme.js" as Theme

// The settings area over the operating screen: the menu of nine tiles and one page per tile.
// It hands the bridge's settings lists and the live data on to the pages that show them; a
// page is made when it is first opened and then gets the latest of each list at once.
Item {
    id: settings

    property var api: null
    // The page shown: "menu" or the name of a tile's page.
    property string current: "menu"
    readonly property var tiles: [
        { label: "工况设置", icon: "set_gongkuang", page: "workset" },
        { label: "调试标定", icon: "set_tsbd", page: "calibration" },
        { label: "告警设置", icon: "set_kzdbd", page: "limits" },
        { label: "防碰撞", icon: "set_fpz", page: "collide" },
        { label: "虚拟墙", icon: "set_xnq", page: "virtualWall" },
        { label: "告警屏蔽", icon: "set_fcpb", page: "masking" },
        { label: "吊点设置", icon: "set_ddsz", page: "cameraMount" },
        { label: "设备信息", icon: "set_sbxxlr", page: "deviceInfo" },
        { label: "人员信息", icon: "set_ryxxlr", page: "personnel" }
    ]
    // The latest data of each routing function, by name.
    property var latest: ({})
    // Where each routing function's data goes: page name and how that page takes it. The
    // order is the order in which a new page gets the latest data.
    readonly property var routes: [
        { name: "getWorkset", page: "workset", take: function (p, d) { p.getWorkset(d) } },
        { name: "getWorkset", page: "virtualWall", take: function (p, d) { p.setCurrentArmLen(d) } },
        { name: "getWorkset", page: "collide", take: function (p, d) { p.setCurrentArmLen(d) } },
        { name: "getMomentList", page: "workset", take: function (p, d) { p.getMomentList(d) } },
        { name: "getWeightCalibrationData", page: "calibration", take: function (p, d) { p.tab("weight").getCurrentDebugData(d) } },
        { name: "getGantryCalibrationData", page: "calibration", take: function (p, d) { p.tab("travel").getCurrentDebugData(d) } },
        { name: "getHeightCalibrationData", page: "calibration", take: function (p, d) { p.tab("height").getCurrentDebugData(d) } },
        { name: "getRotationCalibrationData", page: "calibration", take: function (p, d) { p.tab("rotation").getCurrentDebugData(d) } },
        { name: "getAngleCalibrationData", page: "calibration", take: function (p, d) { p.tab("angle").getCurrentDebugData(d) } },
        { name: "getTimeCalibrationData", page: "calibration", take: function (p, d) { p.timeCalibration.getDebugTimeData(d) } },
        { name: "getWeightAD", page: "calibration", take: function (p, d) { p.tab("weight").getAD(d) } },
        { name: "getGantryAD", page: "calibration", take: function (p, d) { p.tab("travel").getAD(d) } },
        { name: "getHeightAD", page: "calibration", take: function (p, d) { p.tab("height").getAD(d) } },
        { name: "getRotationAD", page: "calibration", take: function (p, d) { p.tab("rotation").getAD(d) } },
        { name: "getAngleAD", page: "calibration", take: function (p, d) { p.tab("angle").getAD(d) } },
        { name: "getTowerData", page: "calibration", take: function (p, d) {
            p.tab("weight").getCurrentMeasureData(d[1])
            p.tab("rotation").getCurrentMeasureData(d[4])
            p.tab("height").getCurrentMeasureData(d[5])
            p.tab("travel").getCurrentMeasureData(d[6])
        } },
        { name: "setAlarm", page: "limits", take: function (p, d) { p.setAlarm(d) } },
        { name: "getCollideList", page: "collide", take: function (p, d) { p.getCollideList(d) } },
        { name: "getCollideListStatus", page: "collide", take: function (p, d) { p.getCollideListStatus(d) } },
        { name: "getCollideListData", page: "collide", take: function (p, d) { p.getCollideListData(d) } },
        { name: "getTowerData", page: "collide", take: function (p, d) { p.getCurrentSelfData(d) } },
        { name: "getScreenStatus", page: "masking", take: function (p, d) { p.getScreenStatus(d) } },
        { name: "getGeneric", page: "cameraMount", take: function (p, d) { p.getVideoSet(d) } },
        { name: "getRegisterInfo", page: "deviceInfo", take: function (p, d) { p.getRegisterInfo(d) } },
        { name: "getPersonList", page: "personnel", take: function (p, d) { p.getPersonList(d) } },
        { name: "getPersonDelMsg", page: "personnel", take: function (p, d) { p.getPersonDelMsg(d) } }
    ]
    readonly property var workSet: worksetPage.item
    readonly property var calibration: calibrationPage.item
    readonly property var limits: limitsPage.item
    readonly property var collide: collidePage.item
    readonly property var virtualWall: virtualWallPage.item
    readonly property var masking: maskingPage.item
    readonly property var cameraMount: cameraMountPage.item
    readonly property var deviceInfo: deviceInfoPage.item
    readonly property var personnel: personnelPage.item
    property alias menuGrid: menuGrid

    signal closed()
    signal toast(string text, bool ok, int top)

    function pages() {
        return { workset: worksetPage, calibration: calibrationPage, limits: limitsPage,
                 collide: collidePage, virtualWall: virtualWallPage, masking: maskingPage,
                 cameraMount: cameraMountPage, deviceInfo: deviceInfoPage, personnel: personnelPage }
    }

    // The content of a page, made if it was not yet.
    function page(name) {
        return pages()[name].load()
    }

    function showMenu() {
        current = "menu"
    }

    function show(name) {
        page(name)
        current = name
    }

    function openTile(name) {
        if (name === "deviceInfo")
            openDeviceInfo()
        else if (name === "personnel")
            openPersonnel()
        else
            show(name)
    }

    // The device information page opens for everyone; what it lets the visitor do follows the
    // face level of the operator at the controls.
    function openDeviceInfo() {
        show("deviceInfo")
        if (!api)
            return
        api.getRegInfoCash()
        var level = api.getCurrentPersonFacePermisson()
        if (level === 2)
            deviceInfo.setRegLowPermission()
        else if (level === 3)
            deviceInfo.setRegHighPermission()
        else
            deviceInfo.setOnlyReadPermission()
        deviceInfo.setOnlyReadColor()
    }

    function openPersonnel() {
        if (!api || (api.getCurrentPersonFacePermisson() <= 1 && api.getCurrentPersonPermisson() <= 1)) {
            toast(qsTr("无权限！"), false, 300)
            return
        }
        show("personnel")
        api.personRegReport()
        personnel.clearAll()
        api.writeOperation("system", "personalmanagement", "null", "enter")
    }

    function closePersonnel() {
        if (api) {
            api.personRegCancel()
            api.writeOperation("system", "personalmanagement", "null", "exit")
        }
        showMenu()
    }

    // Keeps the data and hands it to the pages that are made.
    function route(name, data) {
        latest[name] = data
        var all = pages()
        for (var i = 0; i < routes.length; ++i) {
            if (routes[i].name === name && all[routes[i].page].item)
                routes[i].take(all[routes[i].page].item, data)
        }
    }

    // A page just made gets the latest of everything it shows.
    function replay(pageName) {
        var item = pages()[pageName].item
        for (var i = 0; i < routes.length; ++i) {
            if (routes[i].page === pageName && latest.hasOwnProperty(routes[i].name))
                routes[i].take(item, latest[routes[i].name])
        }
    }

    // A page just made gets the bridge and passes its messages on to the toast when it has
    // such members (the pages of other parts of the program may not), then the latest data.
    function pageMade(name) {
        var item = pages()[name].item
        if (item.hasOwnProperty("api"))
            item.api = Qt.binding(function () { return settings.api })
        if (typeof item.toast === "function")
            item.toast.connect(settings.toast)
        replay(name)
    }

    function getWorkset(data) { route("getWorkset", data) }
    function getMomentList(data) { route("getMomentList", data) }
    function getWeightCalibrationData(data) { route("getWeightCalibrationData", data) }
    function getGantryCalibrationData(data) { route("getGantryCalibrationData", data) }
    function getHeightCalibrationData(data) { route("getHeightCalibrationData", data) }
    function getRotationCalibrationData(data) { route("getRotationCalibrationData", data) }
    function getAngleCalibrationData(data) { route("getAngleCalibrationData", data) }
    function getTimeCalibrationData(data) { route("getTimeCalibrationData", data) }
    function getWeightAD(data) { route("getWeightAD", data) }
    function getGantryAD(data) { route("getGantryAD", data) }
    function getHeightAD(data) { route("getHeightAD", data) }
    function getRotationAD(data) { route("getRotationAD", data) }
    function getAngleAD(data) { route("getAngleAD", data) }
    function getTowerData(data) { route("getTowerData", data) }
    function getScreenStatus(data) { route("getScreenStatus", data) }
    function setAlarm(data) { route("setAlarm", data) }
    function getCollideList(data) { route("getCollideList", data) }
    function getCollideListData(data) { route("getCollideListData", data) }
    function getCollideListStatus(data) { route("getCollideListStatus", data) }
    function getGeneric(config) { route("getGeneric", config) }
    function getRegisterInfo(data) { route("getRegisterInfo", data) }
    function getPersonList(data) { route("getPersonList", data) }
    function getPersonDelMsg(data) { route("getPersonDelMsg", data) }

    objectName: "settings"
    visible: false

    SettingsPanel {
        objectName: "menuPanel"
        anchors.fill: parent
        title: qsTr("系统设置")
        visible: settings.current === "menu"
        onBack: settings.closed()

        Grid {
            id: menuGrid
            objectName: "menuGrid"
            y: 121
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 3
            spacing: 50
            move: Transition { NumberAnimation { properties: "x"; duration: 500 } }

            Repeater {
                model: settings.tiles
                MenuItem {
                    objectName: "tile_" + modelData.page
                    mlabel: modelData.label
                    micon: "../pictureSource/systemSetIcon/" + modelData.icon + ".png"
                    onClicked: settings.openTile(modelData.page)
                }
            }
        }
    }

    SettingsPage {
        id: worksetPage
        objectName: "worksetPanel"
        title: qsTr("工况设置")
        visible: settings.current === "workset"
        content: "WorkSetItem.qml"
        onBack: settings.showMenu()
        onLoaded: settings.pageMade("workset")
    }

    SettingsPage {
        id: calibrationPage
        objectName: "calibrationPanel"
        title: qsTr("调试标定")
        visible: settings.current === "calibration"
        content: "CalibrationTabsItem.qml"
        onBack: settings.showMenu()
        onLoaded: settings.pageMade("calibration")
    }

    SettingsPage {
        id: limitsPage
        objectName: "limitsPanel"
        title: qsTr("告警设置")
        visible: settings.current === "limits"
        contentY: 95
        content: "ContrlItem.qml"
        onBack: settings.showMenu()
        onLoaded: settings.pageMade("limits")
    }

    SettingsPage {
        id: collidePage
        objectName: "collidePanel"
        title: qsTr("防碰撞")
        visible: settings.current === "collide"
        content: "CollideItem.qml"
        onBack: settings.showMenu()
        onLoaded: settings.pageMade("collide")
    }

    SettingsPage {
        id: virtualWallPage
        objectName: "virtualWallPanel"
        title: qsTr("虚拟墙")
        visible: settings.current === "virtualWall"
        content: "VirtualWallItem.qml"
        onBack: settings.showMenu()
        onLoaded: settings.pageMade("virtualWall")
    }

    SettingsPage {
        id: maskingPage
        objectName: "maskingPanel"
        title: qsTr("防拆屏蔽")
        visible: settings.current === "masking"
        contentX: 18
        contentY: 115
        content: "ScreenItem.qml"
        onBack: settings.showMenu()
        onLoaded: settings.pageMade("masking")
    }

    SettingsPage {
        id: cameraMountPage
        objectName: "cameraMountPanel"
        title: qsTr("吊点设置")
        visible: settings.current === "cameraMount"
        contentX: 0
        contentY: 97
        content: "VideoPostionSetItem.qml"
        onBack: settings.showMenu()
        onLoaded: settings.pageMade("cameraMount")
    }

    SettingsPage {
        id: deviceInfoPage
        objectName: "deviceInfoPanel"
        title: qsTr("设备信息")
        visible: settings.current === "deviceInfo"
        contentX: 0
        contentY: 97
        content: "InputInformationItem.qml"
        onBack: settings.showMenu()
        onLoaded: settings.pageMade("deviceInfo")
    }

    SettingsPage {
        id: personnelPage
        objectName: "personnelPanel"
        title: qsTr("人员信息")
        visible: settings.current === "personnel"
        contentX: 0
        contentY: 92
        content: "PersonMsgInputItem.qml"
        onBack: settings.closePersonnel()
        onLoaded: settings.pageMade("personnel")
    }
}
