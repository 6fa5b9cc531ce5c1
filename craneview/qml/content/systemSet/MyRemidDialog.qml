import QtQuick 2.10
import "../js/theme.js" as Theme

// The confirmation box of the settings screens: a question with "取消" and "确定".
Rectangle {
    id: dialog

    property string mremindfontcolor: "#FFFFFF"
    property string mtitlefontcolor: "#FFFFFF"
    property string mremideText: ""
    property string mIcon: "../pictureSource/alarmIcon/pop_pic_jg.png"
    property int winWidth: 500
    property int winHeight: 400
    property string titleText: qsTr("提示")

    signal myOKClicked()

    function accept() {
        visible = false
        myOKClicked()
    }

    function cancel() {
        visible = false
    }

    visible: false
    z: 10
    radius: 3
    anchors.centerIn: parent
    width: winWidth
    height: winHeight
    color: "#375087"

    // Taps on the box stay on the box.
    MouseArea { anchors.fill: parent }

    Rectangle {
        z: 100
        width: parent.width
        height: parent.height / 10
        color: "#415EA0"

        Text {
            anchors.centerIn: parent
            text: dialog.titleText
            font.family: Theme.fontYaHei
            font.pixelSize: 20
            color: dialog.mtitlefontcolor
        }
    }

    Image {
        id: icon
        x: 10
        y: dialog.winHeight / 4
        width: dialog.winHeight / 4
        height: width
        source: dialog.mIcon
    }

    Text {
        objectName: "remindText"
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: icon.verticalCenter
        wrapMode: Text.WrapAnywhere
        text: dialog.mremideText
        font.family: Theme.fontYaHei
        font.pixelSize: 26
        color: dialog.mremindfontcolor
    }

    Rectangle {
        objectName: "cancelButton"
        x: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: dialog.winWidth / 4
        height: 50
        radius: 5
        color: cancelArea.pressed ? Theme.pressed : "transparent"
        border.width: 2
        border.color: Theme.inactiveGrey

        Text {
            anchors.centerIn: parent
            text: qsTr("取消")
            font.family: Theme.fontYaHei
            font.pixelSize: 20
            color: Theme.white
        }
        MouseArea {
            id: cancelArea
            anchors.fill: parent
            onClicked: dialog.cancel()
        }
    }

    Rectangle {
        objectName: "okButton"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: dialog.winWidth / 4
        height: 50
        radius: 5
        color: okArea.pressed ? Theme.pressed : Theme.settingsButton

        Text {
            anchors.centerIn: parent
            text: qsTr("确定")
            font.family: Theme.fontYaHei
            font.pixelSize: 20
            color: Theme.white
        }
        MouseArea {
            id: okArea
            anchors.fill: parent
            onClicked: dialog.accept()
        }
    }
}
