import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/personnel.js" as Personnel
import ".."

// The password dialog of the operator page: the administrator password or the installer code
// opens the settings; "1", "2" and "ver" ask for a QR code of the device id, the SIM card id or
// the interface version instead. The bridge compares the password; the field shows bullets and
// is emptied after every press.
Rectangle {
    id: dialog

    property var api: null
    // The page view whose enterSet() opens the settings.
    property var swipe: null
    // Caption of the QR code the dialog asked for last.
    property string codeName: ""
    readonly property string uiVer: "Ver 0.0.2 build 20220228(添加二维码、1、duid，2、idcard，ver、版本信息)"
    property alias field: field

    signal toast(string text, bool ok, int top)

    function clearKey() {
        field.text = ""
    }

    // The field lets the focus, and the on-screen keyboard with it, go once it is hidden.
    function close() {
        visible = false
    }

    function confirm() {
        var typed = field.text
        clearKey()
        var level = api ? api.checkPassword(typed) : 0
        switch (Personnel.passwordAction(level, typed)) {
        case "enter":
            if (swipe)
                swipe.enterSet()
            visible = false
            break
        case "duid":
            api.createQrcode("1")
            codeName = "二维码 duid"
            break
        case "idcard":
            api.createQrcode("2")
            codeName = "二维码 idcard"
            break
        case "version":
            api.createQrcode(uiVer)
            codeName = "二维码 version"
            break
        default:
            toast("密码不正确！", false, 300)
        }
    }

    width: 772
    height: 300
    radius: 10
    color: Theme.card
    visible: false

    // Taps on the dialog stay on the dialog.
    MouseArea { anchors.fill: parent }

    Text {
        id: prompt
        x: 32
        y: 40
        text: "请输入密码按确认键:"
        color: Theme.white
        font.family: Theme.fontRegular
        font.pixelSize: 18
    }

    Image {
        objectName: "passwordClose"
        x: dialog.width - width - 20
        anchors.verticalCenter: prompt.verticalCenter
        width: 50
        height: 50
        source: "../pictureSource/otherIcon/popup_fail.png"

        MouseArea {
            anchors.fill: parent
            onClicked: dialog.close()
        }
    }

    TextField {
        id: field
        objectName: "passwordField"
        anchors.centerIn: parent
        width: 415
        height: 44
        fontPixelSize: 20
        echoMode: TextInput.Password
        passwordMaskDelay: 0
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        enterKeyAction: EnterKeyAction.Next
    }

    Rectangle {
        objectName: "passwordConfirm"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: field.bottom
        anchors.topMargin: 60
        width: 720
        height: 44
        radius: 10
        color: Theme.settingsButton

        Text {
            anchors.centerIn: parent
            text: "确定"
            color: Theme.white
            font.family: Theme.fontRegular
            font.pixelSize: 20
        }

        MouseArea {
            anchors.fill: parent
            onClicked: dialog.confirm()
        }
    }
}
