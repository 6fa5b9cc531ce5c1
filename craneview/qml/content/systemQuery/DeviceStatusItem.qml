import QtQuick 2.10
import "../js/theme.js" as Theme

// The device-status page: crane type and address, sensor and camera connection states and
// the alarm record list.
Item {
    id: page

    property string m_carTypeNumber: "N/A"
    property int m_gpsSignal: 0
    // The bridge object polled for the type, address and camera states.
    property var api: null
    property alias pollInterval: pollTimer.interval
    property alias records: alarmList

    readonly property string connected: "已连接"
    readonly property string disconnected: "已断开"

    function setStatus(status) {
        var rows = [acquisitionRow, heightRow, slewingRow, trolleyRow, weightRow, angleRow, windRow]
        for (var i = 0; i < rows.length && i < status.length; ++i)
            rows[i].mStatus = status[i] ? connected : disconnected
    }

    function setRemindMsg(currentmsg, rank) {
        alarmList.setAlarm(currentmsg, rank)
    }

    function poll() {
        if (!api)
            return
        towerTypeText.text = api.getTowerType()
        ipText.text = api.getDevIp()
        hookCameraRow.mStatus = api.getHoistVideoStatus("autoFallow") ? connected : disconnected
        winchCameraRow.mStatus = api.getHoistVideoStatus("wingear") ? connected : disconnected
        frontCameraRow.mStatus = api.getFaceVideoStatus() ? connected : disconnected
        var type = api.getConfigType()
        if (type === "loadhook") {
            hookCameraRow.visible = true
            winchCameraRow.visible = false
        } else if (type === "wingear") {
            hookCameraRow.visible = false
            winchCameraRow.visible = true
        } else if (type === "loadhook&wingear") {
            hookCameraRow.visible = true
            winchCameraRow.visible = true
        } else if (type === "nouse") {
            hookCameraRow.visible = false
            winchCameraRow.visible = false
        }
    }

    Timer {
        id: pollTimer
        interval: 3000
        repeat: true
        running: true
        onTriggered: page.poll()
    }

    Text {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        text: qsTr("设备状态查询")
        font.family: Theme.fontMedium
        font.pixelSize: 26
        font.weight: Font.Medium
        color: "#FFFFFF"
    }

    Image {
        id: navLine
        x: 13
        y: 70
        width: 773
        height: 12
        source: "../pictureSource/systemSetIcon/navline.png"
    }

    Rectangle {
        id: baseCard
        x: 15
        anchors.top: navLine.bottom
        anchors.topMargin: 7
        width: 770
        height: 160
        radius: 10
        color: Theme.card

        Text {
            id: typeLabel
            x: 32
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("塔机类型：")
            font.family: Theme.fontRegular
            font.pixelSize: 18
            color: "#FFFFFF"
        }
        Text {
            id: towerTypeText
            objectName: "towerTypeText"
            anchors.left: typeLabel.right
            anchors.baseline: typeLabel.baseline
            text: "平头"
            font.family: Theme.fontRegular
            font.pixelSize: 30
            color: "#83BBF9"
        }
        Rectangle {
            id: divider
            anchors.centerIn: parent
            width: 6
            height: 87
            radius: 3
            color: Theme.background
        }
        Text {
            id: ipLabel
            anchors.left: divider.right
            anchors.leftMargin: 54
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("设备IP：")
            font.family: Theme.fontRegular
            font.pixelSize: 18
            color: "#FFFFFF"
        }
        Text {
            id: ipText
            objectName: "ipText"
            anchors.left: ipLabel.right
            anchors.baseline: ipLabel.baseline
            // The address as the system-information report gives it: text, never markup.
            textFormat: Text.PlainText
            text: Theme.missing
            font.family: Theme.fontRegular
            font.pixelSize: 30
            color: "#83BBF9"
        }
    }

    Rectangle {
        id: statusCard
        x: 15
        anchors.top: baseCard.bottom
        anchors.topMargin: 13
        width: 770
        height: 350
        radius: 10
        color: Theme.card

        Column {
            x: 21
            y: 10
            DeviceStatusRectangle { id: acquisitionRow; objectName: "acquisitionRow"; mlabel: qsTr("数据采集模块") }
            DeviceStatusRectangle { id: heightRow; objectName: "heightRow"; mlabel: qsTr("高度传感器") }
            DeviceStatusRectangle { id: trolleyRow; objectName: "trolleyRow"; mlabel: qsTr("变幅编码器") }
            DeviceStatusRectangle { id: slewingRow; objectName: "slewingRow"; mlabel: qsTr("回转编码器") }
            DeviceStatusRectangle { id: weightRow; objectName: "weightRow"; mlabel: qsTr("重量传感器") }
        }
        Column {
            x: 398
            y: 10
            DeviceStatusRectangle { mlabel: qsTr("远程通信"); visible: false }
            DeviceStatusRectangle { id: angleRow; objectName: "angleRow"; mlabel: qsTr("角度传感器") }
            DeviceStatusRectangle { id: windRow; objectName: "windRow"; mlabel: qsTr("风速传感器") }
            DeviceStatusRectangle { id: frontCameraRow; objectName: "frontCameraRow"; mlabel: qsTr("前置摄像头") }
            DeviceStatusRectangle { id: hookCameraRow; objectName: "hookCameraRow"; mlabel: qsTr("吊点摄像头") }
            DeviceStatusRectangle { id: winchCameraRow; objectName: "winchCameraRow"; mlabel: qsTr("卷扬摄像头"); visible: false }
        }
    }

    AlarmItem {
        id: alarmList
        objectName: "alarmList"
        x: 15
        anchors.top: statusCard.bottom
        anchors.topMargin: 13
        width: 770
        height: 573
    }
}
