import QtQuick 2.10
import QtTest 1.2
import "../qml"
import "qrc:/content/systemSet"
import "qrc:/content/js/personnel.js" as Personnel

// The personnel page with a stand-in bridge: the list, enrolment, editing, deletion, the
// form's checks and the report timer.
TestCase {
    id: test
    name: "PersonnelScreen"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: pageComponent; PersonMsgInputItem { } }

    property var api: null
    property var page: null
    property var toasts: []

    function init() {
        qmlWarnings.take()
        toasts = []
        api = createTemporaryObject(apiComponent, test, { permission: 2, authStatus: "identity" })
        page = createTemporaryObject(pageComponent, test, { api: api, reportInterval: 20 })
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

    function tapRow(index) {
        var list = findChild(page, "personList")
        tryVerify(function () { return findChild(list, "personRow_" + index) !== null })
        mouseClick(findChild(list, "personRow_" + index))
    }

    function fill(name, telephone, license, identity) {
        page.nameRow.setcurrent(name)
        page.telephoneRow.setcurrent(telephone)
        page.licenseRow.setcurrent(license)
        page.identityRow.setcurrent(identity)
    }

    function listOfTwo() {
        page.getPersonList(["王管理", "李司机"])
        compare(page.rows.count, 2)
    }

    function test_listNeedsALevelAboveOne_data() {
        return [
            { tag: "password 2", password: 2, face: 0, rows: 2 },
            { tag: "face 2", password: 0, face: 2, rows: 2 },
            { tag: "face 1", password: 0, face: 1, rows: 0 },
            { tag: "nobody", password: 0, face: 0, rows: 0 }
        ]
    }

    function test_listNeedsALevelAboveOne(data) {
        api.permission = data.password
        api.facePermission = data.face
        page.getPersonList(["王管理", "李司机"])
        compare(page.rows.count, data.rows)
        compare(page.listPanel.current, 0)
        verify(page.listPanel.personMsgChangeFlag)
    }

    function test_rowLooksUpThePerson() {
        listOfTwo()
        tapRow(1)
        compare(page.listPanel.current, 1)
        compare(api.callsNamed("personRegCancel").length, 1)
        compare(api.callsNamed("getPersonMsg")[0].args, [1])
        page.getPersonDelMsg(["李司机", "13800000002", "T2", "110101199205085678", "1"])
        compare(page.nameRow.text, "李司机")
        compare(page.licenseRow.text, "T2")
        compare(page.permissionRow.mChoose, "驾驶员")
        // Another number leaves the choice.
        page.getPersonDelMsg(["a", "b", "c", "d", "7"])
        compare(page.permissionRow.mChoose, "驾驶员")
        // The photo arrives: camera hidden, form open.
        page.faceIconArrived()
        verify(page.form.enabled)
        verify(String(page.photo.source).toLowerCase().indexOf("image://codeimagefaceicon/") === 0)
    }

    function test_addTwiceKeepsOneNewEntry() {
        listOfTwo()
        click("personAdd")
        compare(page.rows.count, 3)
        compare(page.rows.get(2).name, "新建信息")
        compare(page.listPanel.current, 2)
        verify(!page.listPanel.personMsgChangeFlag)
        verify(page.cameraArea.visible)
        verify(!page.form.enabled)
        verify(page.addStatus)
        click("personAdd")
        compare(api.callsNamed("personRegReq").length, 2)
        compare(page.rows.count, 3)
        compare(toastTexts(), ["添加新人员信息\n未填写完整！"])
    }

    function test_addRefusedWhileEnrolling() {
        api.results = { personRegReq: false }
        listOfTwo()
        click("personAdd")
        compare(page.rows.count, 2)
        compare(toastTexts(), ["注册中，不能新建人员信息！"])
    }

    function test_photoFrameTakesAnotherPhotoOnlyWhileEnrolling() {
        click("personPhotoFrame")
        compare(toastTexts(), [])
        verify(page.cameraArea.visible)
        page.cameraArea.visible = false
        api.results = { personRegFlush: false }
        click("personPhotoFrame")
        compare(toastTexts(), ["未在注册状态不能刷新！"])
        verify(!page.cameraArea.visible)
    }

    function test_newPersonIsConfirmedWithTheFormText() {
        listOfTwo()
        click("personAdd")
        page.faceIconArrived()
        fill("张三", "13800000009", "T3", "110101199003071234")
        click("personPermission")
        verify(page.powerChooser.visible)
        click("powerAdministrator")
        verify(!page.powerChooser.visible)
        compare(page.powerRate, "2")
        api.authStatus = "register"
        click("personSave")
        compare(api.callsNamed("personRegCfm")[0].args, ["2|张三|T3|110101199003071234|13800000009|2"])
        compare(page.rows.get(2).name, "张三")
        compare(toastTexts(), ["信息保存成功！"])
        compare(toasts[0].ok, true)
        verify(!page.addStatus)
        compare(api.callsNamed("personRegCancel").length, 1)
        // The list is asked for again once the service recognises again.
        verify(page.reportDatatimer.running)
        wait(100)
        compare(api.callsNamed("personRegReport").length, 0)
        api.authStatus = "identity"
        tryVerify(function () { return api.callsNamed("personRegReport").length === 1 }, 2000)
        verify(!page.reportDatatimer.running)
    }

    function test_saveRefusals_data() {
        return [
            { tag: "nothing selected", rows: false, state: "register",
              toast: "未选择有效人员\n请检查！" },
            { tag: "not enrolling", rows: true, state: "identity",
              toast: "未在注册状态或修改状态，请检查！" },
            { tag: "identity card of 17", rows: true, state: "register", identity: "11010119900307123",
              toast: "信息输入错误，请检查！", error: "身份证号位数不是18位" },
            { tag: "telephone of 10", rows: true, state: "register", telephone: "1380000000",
              toast: "信息输入错误，请检查！", telephoneError: "电话号位数不是11位" },
            { tag: "blank in the name", rows: true, state: "register", name: "张 三",
              toast: "信息输入错误，请检查！" },
            { tag: "dot in the name", rows: true, state: "register", name: "张.三",
              toast: "信息输入错误，请检查！" },
            { tag: "bar in the licence", rows: true, state: "register", license: "T|3",
              toast: "信息输入错误，请检查！" },
            { tag: "bridge refuses", rows: true, state: "register", refused: true,
              toast: "信息保存失败！" }
        ]
    }

    function test_saveRefusals(data) {
        if (data.rows) {
            listOfTwo()
            click("personAdd")
        }
        fill(data.name || "张三", data.telephone || "13800000009", data.license || "T3",
             data.identity || "110101199003071234")
        api.authStatus = data.state
        if (data.refused)
            api.results = { personRegCfm: false }
        toasts = []
        click("personSave")
        compare(toastTexts(), [data.toast])
        compare(api.callsNamed("personRegCfm").length, data.refused ? 1 : 0)
        if (data.error)
            compare(page.identityRow.errorText, data.error)
        if (data.telephoneError)
            compare(page.telephoneRow.errorText, data.telephoneError)
        verify(!page.reportDatatimer.running)
    }

    function test_emptyFieldsShowTheirErrors() {
        listOfTwo()
        click("personAdd")
        api.authStatus = "register"
        click("personSave")
        compare(toastTexts(), ["信息输入错误，请检查！"])
        compare(page.nameRow.errorText, "当前输入项为空，请检查")
        compare(page.licenseRow.errorText, "当前输入项为空，请检查")
        // A new save clears the old errors first.
        fill("张三", "13800000009", "T3", "110101199003071234")
        click("personSave")
        compare(page.nameRow.errorText, "")
    }

    function test_editingSendsTheChangeOfTheRow() {
        listOfTwo()
        tapRow(1)
        page.getPersonDelMsg(["李司机", "13800000002", "T2", "110101199205085678", "1"])
        page.faceIconArrived()
        page.nameRow.setcurrent("李师傅")
        click("personSave")
        compare(api.callsNamed("personAuthMod")[0].args, ["1|李师傅|T2|110101199205085678|13800000002|1"])
        compare(page.rows.get(1).name, "李师傅")
        verify(page.reportDatatimer.running)
    }

    function test_removePendingEntry() {
        listOfTwo()
        click("personAdd")
        click("personRemove")
        compare(page.rows.count, 2)
        compare(page.listPanel.current, 1)
        verify(!page.addStatus)
        verify(!page.cameraArea.visible)
        verify(!page.confirmDialog.visible)
        verify(page.reportDatatimer.running)
    }

    function test_deletion_data() {
        return [
            { tag: "recognising", state: "identity", deleted: true },
            { tag: "online", state: "online", deleted: true },
            { tag: "enrolling", state: "register", deleted: false }
        ]
    }

    function test_deletion(data) {
        listOfTwo()
        tapRow(1)
        api.authStatus = data.state
        click("personRemove")
        verify(page.confirmDialog.visible)
        mouseClick(findChild(page.confirmDialog, "okButton"))
        compare(api.callsNamed("personAuthDel").length, data.deleted ? 1 : 0)
        if (data.deleted) {
            compare(api.callsNamed("personAuthDel")[0].args, [1])
            compare(page.rows.count, 0)
            compare(page.listPanel.current, -1)
            verify(page.reportDatatimer.running)
        } else {
            compare(toastTexts(), ["列表为空或错误的注册状态，删除失败！"])
            compare(page.rows.count, 2)
        }
    }

    function test_removeWithNothingSelected() {
        page.clearAll()
        click("personRemove")
        compare(toastTexts(), ["列表已空！"])
        compare(api.callsNamed("personRegCancel").length, 0)
    }

    function test_expertCannotBeChosen() {
        var expert = findChild(page, "powerExpert")
        verify(!expert.visible)
        verify(!expert.enabled)
        expert.clicked()
        compare(toastTexts(), ["无设置权限！"])
        compare(page.permissionRow.mChoose, "请选择")
    }

    function test_clearAllEmptiesListAndForm() {
        listOfTwo()
        click("personAdd")
        fill("张三", "13800000009", "T3", "110101199003071234")
        page.clearAll()
        compare(page.rows.count, 0)
        compare(page.listPanel.current, -1)
        verify(!page.addStatus)
        compare(page.nameRow.text, "")
        compare(page.permissionRow.mChoose, "请选择")
        compare(String(page.photo.source).indexOf("xxlr_driver.png") > 0, true)
    }

    function test_formRules_data() {
        return [
            { tag: "valid", form: { name: "张三", telephone: "13800000009", license: "T3",
                                    identity: "110101199003071234", row: 2, choice: "管理员", rate: "0" },
              text: "2|张三|T3|110101199003071234|13800000009|2" },
            { tag: "unchosen keeps the rate", form: { name: "张三", telephone: "13800000009", license: "T3",
                                    identity: "110101199003071234", row: 0, choice: "请选择", rate: "1" },
              text: "0|张三|T3|110101199003071234|13800000009|1" },
            { tag: "identity with x", form: { name: "张三", telephone: "13800000009", license: "T3",
                                    identity: "11010119900307123X", row: 0, choice: "驾驶员", rate: "0" },
              text: "0|张三|T3|11010119900307123X|13800000009|1" },
            { tag: "empty name", form: { name: "", telephone: "13800000009", license: "T3",
                                    identity: "110101199003071234", row: 0, choice: "驾驶员", rate: "0" },
              text: "N/A" }
        ]
    }

    function test_formRules(data) {
        compare(Personnel.checkPerson(data.form).text, data.text)
    }

    function test_passwordActions_data() {
        return [
            { tag: "administrator", level: 2, typed: "x", action: "enter" },
            { tag: "installer", level: 3, typed: "x", action: "enter" },
            { tag: "device id", level: 0, typed: "1", action: "duid" },
            { tag: "SIM card", level: 0, typed: "2", action: "idcard" },
            { tag: "version", level: 0, typed: "ver", action: "version" },
            { tag: "empty", level: 0, typed: "", action: "refused" },
            { tag: "other", level: 0, typed: "3", action: "refused" }
        ]
    }

    function test_passwordActions(data) {
        compare(Personnel.passwordAction(data.level, data.typed), data.action)
    }

    // Names from the face-recognition service are listed as they are written: a name that
    // looks like markup is not rendered as such.
    function test_listedNamesAreTextNotMarkup() {
        page.getPersonList(["<b>王</b>管理"])
        var list = findChild(page, "personList")
        tryVerify(function () { return findChild(list, "personRow_0") !== null })
        var name = findChild(findChild(list, "personRow_0"), "personRowName")
        compare(name.text, "<b>王</b>管理")
        compare(name.textFormat, Text.PlainText)
    }
}
