import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/wind.js" as Wind

// The running-state grid of the camera layout: rated load, nine value fields, the operating
// command and the voice, camera-settings, jacking and view-switch icons.
Rectangle {
    id: grid

    property var api: null
    property bool windSetMode: true
    property bool buzzerStaus: true
    property bool jackingStatus: false
    property string towerType: ""
    property string lastWind: Theme.missing

    signal switchInset()
    signal toast(string text, bool ok, int top)

    // A short list shows the missing-value text in the fields it does not reach.
    function valueAt(data, index) {
        return index < data.length ? String(data[index]) : Theme.missing
    }

    function getTowerData(data) {
        ratedLoad.mdata = valueAt(data, 0)
        loadField.mdata = valueAt(data, 1)
        cycleField.mdata = valueAt(data, 2)
        momentField.mdata = valueAt(data, 3)
        slewingField.mdata = valueAt(data, 4)
        heightField.mdata = valueAt(data, 5)
        travelField.mdata = valueAt(data, towerType === "swingboom" ? 19 : 6)
        lastWind = valueAt(data, 7)
        windField.mdata = Wind.display(lastWind, windSetMode)
        commandLine.mdata = valueAt(data, 10)
        levelField.mdata = valueAt(data, 18)
        verticalField.mdata = valueAt(data, 17)
        if (api) {
            var zero = api.getHeightZero()
            if (zero === "top")
                heightField.mlabel = "下   降"
            else if (zero === "bottom")
                heightField.mlabel = "起   升"
        }
    }

    // The rated load field keeps its value: the next live data brings the rated load.
    function getWorkSet(data) {
        for (var i = 0; i < data.length; ++i) {
            var text = String(data[i])
            if (text.indexOf("type|") === 0) {
                towerType = text.substring(5)
                travelField.mlabel = towerType === "swingboom" ? "角    度" : "幅    度"
                travelField.uint = towerType === "swingboom" ? "度" : "米"
            }
        }
    }

    function setVideoChangeStatus(switchVisible, cameraSettingsVisible) {
        switchIcon.visible = switchVisible
        cameraSettingsIcon.visible = cameraSettingsVisible
    }

    function getAutoFallowCalibration(data) {
        calibrationPanel.getAutoFallowCalibration(data)
    }

    width: 780
    height: 284
    color: "transparent"

    MainOtherText {
        id: ratedLoad
        objectName: "ratedLoad"
        x: 1
        y: 24
        mlabel: "额定重量："
        uint: "吨"
        _uint: true
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 18
        text: qsTr("运行状态")
        font.family: Theme.fontMedium
        font.pixelSize: 26
        font.weight: Font.Medium
        color: "#FFFFFF"
    }

    Image {
        id: voiceIcon
        x: 731
        width: 32
        height: 32
        anchors.verticalCenter: ratedLoad.verticalCenter
        source: grid.buzzerStaus ? "../pictureSource/mainWindowIcon/home_pic_voice_yes.png"
                                 : "../pictureSource/mainWindowIcon/home_pic_voice_no.png"
        MouseArea {
            anchors.fill: parent
            onClicked: {
                grid.buzzerStaus = !grid.buzzerStaus
                if (grid.api)
                    grid.api.standAlarmVoices(grid.buzzerStaus)
            }
        }
    }
    Image {
        id: cameraSettingsIcon
        objectName: "cameraSettingsIcon"
        anchors.right: voiceIcon.left
        anchors.rightMargin: 10
        anchors.verticalCenter: voiceIcon.verticalCenter
        width: 32
        height: 32
        source: "../pictureSource/systemSetIcon/set_ddsz.png"
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (calibrationPanel.visible) {
                    calibrationPanel.visible = false
                } else if (grid.api && (grid.api.getCurrentPersonPermisson() > 1
                                        || grid.api.getCurrentPersonFacePermisson() > 1)) {
                    calibrationPanel.visible = true
                    grid.api.getReadAutoFalowCalibration()
                } else {
                    grid.toast("无权限!", false, 300)
                }
            }
        }
    }
    Image {
        id: jackingIcon
        anchors.right: cameraSettingsIcon.left
        anchors.rightMargin: 10
        anchors.verticalCenter: voiceIcon.verticalCenter
        width: 26
        height: 26
        source: grid.jackingStatus ? "../pictureSource/mainWindowIcon/jacking.png"
                                   : "../pictureSource/mainWindowIcon/jack_no.png"
        MouseArea {
            anchors.fill: parent
            onClicked: {
                grid.jackingStatus = !grid.jackingStatus
                if (grid.api)
                    grid.api.setJackingStatus(grid.jackingStatus)
            }
        }
    }
    Image {
        id: switchIcon
        anchors.right: jackingIcon.left
        anchors.rightMargin: 10
        anchors.verticalCenter: voiceIcon.verticalCenter
        width: 32
        height: 32
        source: "../pictureSource/mainWindowIcon/home_pic_switch.png"
        MouseArea {
            anchors.fill: parent
            onClicked: grid.switchInset()
        }
    }

    Component.onCompleted: {
        var type = api ? api.getConfigType() : ""
        jackingIcon.visible = type === "loadhook" || type === "loadhook&wingear"
        switchIcon.visible = type !== "loadhook" && type !== "wingear" && type !== "nouse"
    }

    Column {
        x: 0
        y: 63
        MainDataText { id: loadField; objectName: "loadField"; iconSource: "../pictureSource/mainWindowIcon/home1_01.png"; mlabel: "吊    重"; uint: "吨" }
        MainDataText { id: cycleField; objectName: "cycleField"; iconSource: "../pictureSource/mainWindowIcon/home1_02.png"; mlabel: "工作循环"; uint: "次" }
        MainDataText { id: momentField; objectName: "momentField"; iconSource: "../pictureSource/mainWindowIcon/home1_03.png"; mlabel: "力 矩 比"; uint: "%" }
    }
    Column {
        id: middleColumn
        x: (grid.width - 240) / 2
        y: 63
        MainDataText { id: slewingField; objectName: "slewingField"; iconSource: "../pictureSource/mainWindowIcon/home1_06.png"; mlabel: "回    转"; uint: "度" }
        MainDataText { id: heightField; objectName: "heightField"; iconSource: "../pictureSource/mainWindowIcon/home1_05.png"; mlabel: "深    度"; uint: "米" }
        MainDataText { id: travelField; objectName: "travelField"; iconSource: "../pictureSource/mainWindowIcon/home1_04.png"; mlabel: "幅    度"; uint: "米" }
    }
    Column {
        id: rightColumn
        x: middleColumn.x + 240 + 22
        y: 63
        MainDataText {
            id: windField
            objectName: "windField"
            iconSource: "../pictureSource/mainWindowIcon/home1_07.png"
            mlabel: "风    速"
            uint: grid.windSetMode ? "级" : "米/秒"
            MouseArea {
                anchors.fill: parent
                onClicked: grid.windSetMode = !grid.windSetMode
            }
        }
        MainDataText { id: levelField; objectName: "levelField"; iconSource: "../pictureSource/mainWindowIcon/home1_08.png"; mlabel: "水 平 角"; uint: "度" }
        MainDataText { id: verticalField; objectName: "verticalField"; iconSource: "../pictureSource/mainWindowIcon/home1_09.png"; mlabel: "垂 直 角"; uint: "度" }
    }

    MainOtherText {
        id: commandLine
        objectName: "commandLine"
        x: 10
        y: rightColumn.y + rightColumn.height + 20
        mlabel: "操作指令："
    }

    AutoFallowCalibrationItem {
        id: calibrationPanel
        objectName: "autoFallowCalibrationPanel"
        // As wide as the grid: under the icon, kept on the screen.
        x: 5
        anchors.top: cameraSettingsIcon.bottom
        z: 2
        visible: false
        api: grid.api
        onToast: grid.toast(text, ok, top)
    }
}
