import QtQuick 2.10
import "../js/theme.js" as Theme

// The settings area over the operating screen: the menu of nine tiles and one page per tile.
// It hands the bridge's settings lists and the live data on to the pages that show them.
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
    property alias menuGrid: menuGrid
    property alias workSet: workSet
    property alias calibration: calibration
    property alias limits: limits
    property alias collide: collide
    property alias virtualWall: virtualWall
    property alias masking: masking
    property alias cameraMount: cameraMount
    property alias deviceInfo: deviceInfo
    property alias personnel: personnel

    signal closed()
    signal toast(string text, bool ok, int top)

    function showMenu() {
        current = "menu"
    }

    function openTile(page) {
        if (page === "deviceInfo")
            openDeviceInfo()
        else if (page === "personnel")
            openPersonnel()
        else
            current = page
    }

    // The device information page opens for everyone; what it lets the visitor do follows the
    // face level of the operator at the controls.
    function openDeviceInfo() {
        current = "deviceInfo"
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
        current = "personnel"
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

    // The pages of other parts of the program get the bridge and pass their messages on to
    // the toast when they have such members.
    function wirePage(page) {
        if (page.hasOwnProperty("api"))
            page.api = Qt.binding(function () { return settings.api })
        if (typeof page.toast === "function")
            page.toast.connect(settings.toast)
    }

    function getWorkset(data) {
        workSet.getWorkset(data)
        virtualWall.setCurrentArmLen(data)
        collide.setCurrentArmLen(data)
    }
    function getMomentList(data) { workSet.getMomentList(data) }
    function getWeightCalibrationData(data) { calibration.tab("weight").getCurrentDebugData(data) }
    function getGantryCalibrationData(data) { calibration.tab("travel").getCurrentDebugData(data) }
    function getHeightCalibrationData(data) { calibration.tab("height").getCurrentDebugData(data) }
    function getRotationCalibrationData(data) { calibration.tab("rotation").getCurrentDebugData(data) }
    function getAngleCalibrationData(data) { calibration.tab("angle").getCurrentDebugData(data) }
    function getTimeCalibrationData(data) { calibration.timeCalibration.getDebugTimeData(data) }
    function getWeightAD(data) { calibration.tab("weight").getAD(data) }
    function getGantryAD(data) { calibration.tab("travel").getAD(data) }
    function getHeightAD(data) { calibration.tab("height").getAD(data) }
    function getRotationAD(data) { calibration.tab("rotation").getAD(data) }
    function getAngleAD(data) { calibration.tab("angle").getAD(data) }
    function getTowerData(data) {
        collide.getCurrentSelfData(data)
        calibration.tab("weight").getCurrentMeasureData(data[1])
        calibration.tab("rotation").getCurrentMeasureData(data[4])
        calibration.tab("height").getCurrentMeasureData(data[5])
        calibration.tab("travel").getCurrentMeasureData(data[6])
    }
    function getScreenStatus(data) { masking.getScreenStatus(data) }
    function setAlarm(data) { limits.setAlarm(data) }
    function getCollideList(data) { collide.getCollideList(data) }
    function getCollideListData(data) { collide.getCollideListData(data) }
    function getCollideListStatus(data) { collide.getCollideListStatus(data) }
    function getGeneric(config) { cameraMount.getVideoSet(config) }
    function getRegisterInfo(data) { deviceInfo.getRegisterInfo(data) }
    function getPersonList(data) { personnel.getPersonList(data) }
    function getPersonDelMsg(data) { personnel.getPersonDelMsg(data) }

    visible: false

    Component.onCompleted: {
        var pages = [virtualWall, cameraMount, deviceInfo, personnel]
        for (var i = 0; i < pages.length; ++i)
            wirePage(pages[i])
    }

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

    SettingsPanel {
        objectName: "worksetPanel"
        anchors.fill: parent
        title: qsTr("工况设置")
        visible: settings.current === "workset"
        onBack: settings.showMenu()
        WorkSetItem {
            id: workSet
            x: 15
            y: 82
            api: settings.api
            onToast: settings.toast(text, ok, top)
        }
    }

    SettingsPanel {
        objectName: "calibrationPanel"
        anchors.fill: parent
        title: qsTr("调试标定")
        visible: settings.current === "calibration"
        onBack: settings.showMenu()
        CalibrationTabsItem {
            id: calibration
            x: 15
            y: 82
            api: settings.api
            onToast: settings.toast(text, ok, top)
        }
    }

    SettingsPanel {
        objectName: "limitsPanel"
        anchors.fill: parent
        title: qsTr("告警设置")
        visible: settings.current === "limits"
        onBack: settings.showMenu()
        ContrlItem {
            id: limits
            x: 15
            y: 95
            api: settings.api
            onToast: settings.toast(text, ok, top)
        }
    }

    SettingsPanel {
        objectName: "collidePanel"
        anchors.fill: parent
        title: qsTr("防碰撞")
        visible: settings.current === "collide"
        onBack: settings.showMenu()
        CollideItem {
            id: collide
            x: 15
            y: 82
            api: settings.api
            onToast: settings.toast(text, ok, top)
        }
    }

    SettingsPanel {
        objectName: "virtualWallPanel"
        anchors.fill: parent
        title: qsTr("虚拟墙")
        visible: settings.current === "virtualWall"
        onBack: settings.showMenu()
        VirtualWallItem {
            id: virtualWall
            x: 15
            y: 82
            width: 770
            height: 1087
        }
    }

    SettingsPanel {
        objectName: "maskingPanel"
        anchors.fill: parent
        title: qsTr("防拆屏蔽")
        visible: settings.current === "masking"
        onBack: settings.showMenu()
        ScreenItem {
            id: masking
            x: 18
            y: 115
            api: settings.api
            onToast: settings.toast(text, ok, top)
        }
    }

    SettingsPanel {
        objectName: "cameraMountPanel"
        anchors.fill: parent
        title: qsTr("吊点设置")
        visible: settings.current === "cameraMount"
        onBack: settings.showMenu()
        VideoPostionSetItem {
            id: cameraMount
            y: 97
            width: 800
            height: 1087
        }
    }

    SettingsPanel {
        objectName: "deviceInfoPanel"
        anchors.fill: parent
        title: qsTr("设备信息")
        visible: settings.current === "deviceInfo"
        onBack: settings.showMenu()
        InputInformationItem {
            id: deviceInfo
            y: 97
            width: 800
            height: 1087
        }
    }

    SettingsPanel {
        objectName: "personnelPanel"
        anchors.fill: parent
        title: qsTr("人员信息")
        visible: settings.current === "personnel"
        onBack: settings.closePersonnel()
        PersonMsgInputItem {
            id: personnel
            y: 92
            width: 800
            height: 1087
        }
    }
}
