import QtQuick 2.10
import QtTest 1.2
import "../qml"
import "qrc:/content"

// The operator page and its password dialog with a stand-in bridge and page view.
TestCase {
    id: test
    name: "OperatorPage"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { passwords: ({ "mipolr5836": 2, "525": 3 }) } }
    Component { id: pageComponent; PersonPermissionItem { width: 800; height: 1280 } }
    Component {
        id: swipeComponent
        QtObject {
            property int entered: 0
            function enterSet() { ++entered }
        }
    }

    property var api: null
    property var swipe: null
    property var page: null
    property var toasts: []

    function init() {
        qmlWarnings.take()
        toasts = []
        api = createTemporaryObject(apiComponent, test)
        swipe = createTemporaryObject(swipeComponent, test)
        page = createTemporaryObject(pageComponent, test, { api: api, swipe: swipe })
        page.toast.connect(function (text, ok, top) { toasts.push({ text: text, ok: ok, top: top }) })
    }

    function cleanup() {
        compare(qmlWarnings.take(), [])
    }

    function toastTexts() {
        return toasts.map(function (toast) { return toast.text })
    }

    function click(name) {
        mouseClick(findChild(page, name))
    }

    function value(row) {
        return findChild(findChild(page, row), "currentValue").text
    }

    function typePassword(text) {
        click("passwordSettingsButton")
        verify(page.passwd.visible)
        // Typing itself is tried on the virtual screen; here the text is set.
        findChild(page, "passwordField").text = text
        click("passwordConfirm")
    }

    function test_ordinaryEntryNeedsARecognisedOperator_data() {
        return [
            { tag: "nobody", face: 0, opens: false },
            { tag: "driver", face: 1, opens: true },
            { tag: "expert", face: 3, opens: true }
        ]
    }

    function test_ordinaryEntryNeedsARecognisedOperator(data) {
        api.facePermission = data.face
        click("ordinarySettingsButton")
        compare(swipe.entered, data.opens ? 1 : 0)
        compare(toastTexts(), data.opens ? [] : ["当前人员无权限！"])
        if (!data.opens) {
            compare(toasts[0].ok, false)
            compare(toasts[0].top, 300)
        }
    }

    function test_currentOperator_data() {
        return [
            { tag: "administrator", data: ["王管理", "13800000001", "T2020001", "110101199003071234", "2"],
              permission: "管理员", defaultPhoto: false },
            { tag: "no permission", data: ["未注册", "****", "****", "****", "0"],
              permission: "无权限", defaultPhoto: true },
            { tag: "permission 5 leaves the row", data: ["a", "b", "c", "d", "5"],
              permission: "驾驶员", defaultPhoto: false }
        ]
    }

    function test_currentOperator(data) {
        page.getCurrentPerson(["李司机", "1", "2", "3", "1"])
        page.photoArrived()
        verify(String(page.photo.source).toLowerCase().indexOf("image://codeimagecurrentfaceicon/") === 0)
        page.getCurrentPerson(data.data)
        compare(value("operatorName"), data.data[0])
        compare(value("operatorTelephone"), data.data[1])
        compare(value("operatorBadge"), data.data[2])
        compare(value("operatorIdentity"), data.data[3])
        compare(value("operatorPermission"), data.permission)
        compare(String(page.photo.source).indexOf("xxlr_driver.png") > 0, data.defaultPhoto)
    }

    function test_namesAreShownAsText() {
        page.getCurrentPerson(["<b>x</b>", "", "", "", "1"])
        compare(findChild(findChild(page, "operatorName"), "currentValue").textFormat, Text.PlainText)
    }

    function test_passwordFieldHidesWhatIsTyped() {
        var field = findChild(page, "passwordField")
        compare(field.echoMode, TextInput.Password)
        compare(field.inputMethodHints & (Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText),
                Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText)
        compare(field.passwordMaskDelay, 0)
    }

    function test_passwordOpensTheSettings_data() {
        return [ { tag: "administrator", typed: "mipolr5836", level: 2 },
                 { tag: "installer", typed: "525", level: 3 } ]
    }

    function test_passwordOpensTheSettings(data) {
        typePassword(data.typed)
        compare(api.callsNamed("checkPassword")[0].args, [data.typed])
        compare(swipe.entered, 1)
        verify(!page.passwd.visible)
        compare(api.permission, data.level)
        compare(findChild(page, "passwordField").text, "")
        compare(toasts.length, 0)
    }

    function test_passwordDialogEntries_data() {
        return [
            { tag: "device id", typed: "1", code: "1", caption: "二维码 duid" },
            { tag: "SIM card", typed: "2", code: "2", caption: "二维码 idcard" },
            { tag: "version", typed: "ver",
              code: "Ver 0.0.2 build 20220228(添加二维码、1、duid，2、idcard，ver、版本信息)",
              caption: "二维码 version" }
        ]
    }

    function test_passwordDialogEntries(data) {
        typePassword(data.typed)
        compare(api.callsNamed("createQrcode")[0].args, [data.code])
        compare(page.codeName, data.caption)
        verify(page.passwd.visible)
        compare(swipe.entered, 0)
        compare(api.permission, 0)
        compare(findChild(page, "passwordField").text, "")
        // The QR code appears when its picture arrives, with the caption under it.
        verify(!page.qrcode.visible)
        page.qrcodeArrived()
        verify(page.qrcode.visible)
        compare(findChild(page, "qrcodeCaption").text, data.caption)
    }

    function test_wrongOrEmptyPasswordIsRefused_data() {
        return [ { tag: "wrong", typed: "mipolr583" }, { tag: "empty", typed: "" } ]
    }

    function test_wrongOrEmptyPasswordIsRefused(data) {
        click("passwordSettingsButton")
        var field = findChild(page, "passwordField")
        field.text = data.typed
        click("passwordConfirm")
        compare(toastTexts(), ["密码不正确！"])
        compare(toasts[0].ok, false)
        compare(toasts[0].top, 300)
        verify(page.passwd.visible)
        compare(field.text, "")
        compare(swipe.entered, 0)
    }

    function test_passwordDialogOpensEmptiedAndCloses() {
        click("passwordSettingsButton")
        findChild(page, "passwordField").text = "abc"
        click("passwordClose")
        verify(!page.passwd.visible)
        click("passwordSettingsButton")
        verify(page.passwd.visible)
        compare(findChild(page, "passwordField").text, "")
    }
}
