import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/gsm.js" as Gsm

// The 4G detail card that the operating screen opens from its cellular icon.
Rectangle {
    id: card

    function setRow(row, pair) {
        row.mdata = pair[0]
        row.mColor = pair[1]
    }

    function getGsmData(gsm) {
        var rows = Gsm.rows(gsm)
        setRow(operatorRow, rows.operator)
        setRow(signalRow, rows.signal)
        signalPicture.source = "../pictureSource/icon/" + rows.signalPicture
        setRow(serviceRow, rows.service)
        setRow(modeRow, rows.mode)
        setRow(simRow, rows.sim)
        setRow(linkRow, rows.link)
        locationRow.mdata = rows.location
        cardRow.mdata = rows.card
    }

    function getDevIp(data) {
        if (data.length === 2) {
            localIpRow.mdata = data[0]
            wirelessIpRow.mdata = data[1]
        }
    }

    function getDuid(data) {
        if (data !== "")
            duidRow.mdata = data
    }

    color: "#415EA0"
    z: 1
    visible: false

    Rectangle {
        id: titleBar
        width: parent.width
        height: 44
        color: "#375087"
        Text {
            anchors.centerIn: parent
            text: qsTr("4G通信")
            font.family: Theme.fontYaHeiBold
            font.pixelSize: 22
            color: "#FFFFFF"
        }
    }

    Image {
        id: signalPicture
        x: 103
        y: 193
        width: 168
        height: 93
        source: "../pictureSource/icon/net_big_0.png"
    }

    Column {
        anchors.left: signalPicture.right
        anchors.leftMargin: 10
        anchors.top: titleBar.bottom
        anchors.topMargin: 30
        CommunicationLableItem { id: operatorRow; objectName: "operatorRow"; mlabel: qsTr("运营商:") }
        CommunicationLableItem { id: modeRow; objectName: "modeRow"; mlabel: qsTr("通信模式:") }
        CommunicationLableItem { id: signalRow; objectName: "signalRow"; mlabel: qsTr("信号强度:") }
        CommunicationLableItem { id: serviceRow; objectName: "serviceRow"; mlabel: qsTr("服务状态:") }
        CommunicationLableItem { id: simRow; objectName: "simRow"; mlabel: qsTr("通讯卡状态:") }
        CommunicationLableItem { id: linkRow; objectName: "linkRow"; mlabel: qsTr("连接状态:") }
        CommunicationLableItem { id: locationRow; objectName: "locationRow"; mlabel: qsTr("位置信息:") }
        CommunicationLableItem { id: wirelessIpRow; objectName: "wirelessIpRow"; mlabel: qsTr("无线IP:"); visible: false }
        CommunicationLableItem { id: localIpRow; objectName: "localIpRow"; mlabel: qsTr("本地IP:") }
        CommunicationLableItem { id: duidRow; objectName: "duidRow"; mlabel: qsTr("设备号:") }
        CommunicationLableItem { id: cardRow; objectName: "cardRow"; mlabel: qsTr("卡号:") }
    }

    MultiPointTouchArea {
        anchors.fill: parent
        maximumTouchPoints: 1
        mouseEnabled: true
        onReleased: card.visible = false
    }
}
