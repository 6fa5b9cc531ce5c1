import QtQuick 2.10
import QtTest 1.2
import "../qml"
import "qrc:/content/systemSet"
import "qrc:/content/js/registration.js" as Registration

// The device-information page with a stand-in bridge: modes, pickers, the form's checks, the
// text it sends and the polling for the relay's confirmation.
TestCase {
    id: test
    name: "RegistrationScreen"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: pageComponent; InputInformationItem { } }

    readonly property var lists: ({
        company: ["安装公司", "建工集团", "无"],
        department: ["第一分公司", "第二分公司"],
        project: ["城北项目部", "滨江项目部"],
        type: ["升降机", "塔机", "门机"],
        vendor: ["丘岭重机", "无"],
        owner: ["城投公司"]
    })

    property var api: null
    property var page: null
    property var toasts: []

    function init() {
        qmlWarnings.take()
        toasts = []
        api = createTemporaryObject(apiComponent, test, { regLists: lists })
        page = createTemporaryObject(pageComponent, test, { api: api, pollInterval: 20 })
        page.toast.connect(function (text, ok, top) { toasts.push({ text: text, ok: ok, top: top }) })
    }

    function cleanup() {
        compare(qmlWarnings.take(), [])
    }

    function toastTexts() {
        return toasts.map(function (toast) { return toast.text })
    }

    function row(name) {
        return findChild(page, name)
    }

    function pick(rowName, choice) {
        mouseClick(findChild(row(rowName), "choiceBox"))
        verify(page.chooser.visible)
        var list = findChild(page, "regChooserList")
        var index = page.choices.indexOf(choice)
        verify(index >= 0, choice)
        list.positionViewAtIndex(index, ListView.Beginning)
        tryVerify(function () { return findChild(list, "regChoice_" + index) !== null })
        mouseClick(findChild(list, "regChoice_" + index))
        verify(!page.chooser.visible)
    }

    function type(rowName, text) {
        row(rowName).setcurrent(text)
    }

    // Full mode, "注册激活" pressed: an empty, editable form.
    function startRegistration() {
        page.setRegHighPermission()
        page.setOnlyReadColor()
        var requests = api.callsNamed("regDeviceRequest").length
        mouseClick(page.registerTab)
        compare(api.callsNamed("regDeviceRequest").length, requests + 1)
        // The column places the save button it now shows.
        tryVerify(function () { return page.saveButton.y > 700 })
    }

    function fillForm() {
        pick("regCompany", "建工集团")
        pick("regDepartment", "第一分公司")
        pick("regProject", "滨江项目部")
        type("regLinkman", "张三")
        type("regTelephone", "13800000000")
        type("regFieldnumber", "T1")
        pick("regType", "塔机")
        mouseClick(findChild(row("regContrl"), "choiceBox"))
        pick("regVendor", "无")
    }

    function test_modes_data() {
        return [
            { tag: "read only", set: "setOnlyReadPermission", register: false, change: false, y: 0 },
            { tag: "limited", set: "setRegLowPermission", register: false, change: true, y: 60, changeX: 75 },
            { tag: "full", set: "setRegHighPermission", register: true, change: true, y: 60, changeX: 150 }
        ]
    }

    function test_modes(data) {
        page[data.set]()
        page.setOnlyReadColor()
        compare(page.registerTab.visible, data.register)
        compare(page.changeTab.visible, data.change)
        if (data.change)
            compare(page.changeTab.x, data.changeX)
        compare(page.formColumn.y, data.y)
        verify(!page.saveButton.visible)
        // Read-only colours: white text on transparent boxes, nothing editable.
        compare(String(row("regCompany").mcolor), "transparent")
        compare(String(row("regCompany").mfontcolor), "#FFFFFF")
        verify(!row("regCompany").enabled)
        verify(!row("regLinkman").enabled)
    }

    function test_registeredDeviceIgnoresActivation() {
        page.setRegHighPermission()
        page.getRegisterInfo(["company|建工集团"])
        page.setOnlyReadColor()
        compare(String(page.registerTab.color), "#999999")
        mouseClick(page.registerTab)
        compare(api.callsNamed("regDeviceRequest").length, 0)
        verify(!page.saveButton.visible)
        compare(row("regCompany").mChoose, "建工集团")
    }

    function test_activationClearsTheFormAndOpensIt() {
        page.getRegisterInfo(["linkman|李四"])
        page.registered = false
        startRegistration()
        compare(String(page.registerTab.color), "#23e142")
        compare(row("regLinkman").text, "")
        compare(row("regCompany").mChoose, "请选择")
        verify(page.saveButton.visible)
        compare(page.saveButton.label, "激活")
        compare(row("regCompany").mcolor, "#FFFFFF")
        verify(row("regCompany").enabled)
        verify(row("regLinkman").enabled)
    }

    function test_fullFormSendsTheNineFields() {
        startRegistration()
        fillForm()
        mouseClick(page.saveButton)
        compare(toasts.length, 0)
        var sent = api.callsNamed("regDevice")
        compare(sent.length, 1)
        compare(sent[0].args[0], "塔机|建工集团|第一分公司|滨江项目部|无||张三|13800000000|T1")
        verify(page.waiting)
        verify(page.waitingOverlay.visible)
        verify(!page.saveButton.enabled)
        verify(!row("regCompany").enabled)
    }

    function test_telephone_data() {
        return [
            { tag: "11 digits", text: "13800000000", accepted: true },
            { tag: "12 digits", text: "138000000001", accepted: true },
            { tag: "10 digits", text: "1380000000", accepted: false },
            { tag: "with a dash", text: "138-0000000", accepted: false },
            { tag: "with a letter", text: "1380000000a", accepted: false },
            { tag: "with a dot", text: "13800000.00", accepted: true }
        ]
    }

    function test_telephone(data) {
        compare(Registration.telephoneValid(data.text), data.accepted)
        startRegistration()
        fillForm()
        type("regTelephone", data.text)
        toasts = []
        mouseClick(page.saveButton)
        compare(api.callsNamed("regDevice").length, data.accepted ? 1 : 0)
        compare(row("regTelephone").errorText, data.accepted ? "" : "电话未正确填写,请正确填写注册信息！")
    }

    function test_onlyTheFirstMissingChoiceToastsButEveryFieldShowsItsError() {
        startRegistration()
        mouseClick(page.saveButton)
        compare(toastTexts(), ["公司信息未填写！\n请正确填写注册信息！"])
        compare(row("regLinkman").errorText, "联系人未填写！请正确填写注册信息！")
        compare(row("regTelephone").errorText, "电话未正确填写,请正确填写注册信息！")
        compare(row("regFieldnumber").errorText, "现场编号未填写,请正确填写注册信息！")
        compare(api.callsNamed("regDevice").length, 0)
    }

    function test_missingChoices_data() {
        return [
            { tag: "type", company: "建工集团", type: "", contrl: true,
              toast: "设备类型信息未填写！\n请正确填写注册信息！" },
            { tag: "control system", company: "建工集团", type: "塔机", contrl: false,
              toast: "电控系统未填写！\n请正确填写注册信息！" }
        ]
    }

    function test_missingChoices(data) {
        startRegistration()
        pick("regCompany", data.company)
        if (data.type !== "")
            pick("regType", data.type)
        if (data.contrl)
            mouseClick(findChild(row("regContrl"), "choiceBox"))
        type("regLinkman", "张三")
        type("regTelephone", "13800000000")
        type("regFieldnumber", "T1")
        mouseClick(page.saveButton)
        compare(toastTexts(), [data.toast])
        compare(api.callsNamed("regDevice").length, 0)
    }

    function test_typedBarIsRefused_data() {
        return [ { tag: "contact", row: "regLinkman" }, { tag: "site", row: "regFieldnumber" } ]
    }

    function test_typedBarIsRefused(data) {
        startRegistration()
        fillForm()
        type(data.row, "A|B")
        mouseClick(page.saveButton)
        compare(api.callsNamed("regDevice").length, 0)
        compare(row(data.row).errorText, "不能包含字符“|”")
    }

    function test_anotherCompanyResetsDepartmentAndProject() {
        startRegistration()
        fillForm()
        pick("regCompany", "安装公司")
        compare(row("regDepartment").mChoose, "请选择")
        compare(row("regProject").mChoose, "请选择")
        compare(row("regLinkman").text, "张三")
        pick("regDepartment", "第二分公司")
        compare(row("regProject").mChoose, "请选择")
    }

    function test_projectWithoutDepartmentChoosesTheCompanysDepartmentsFirst() {
        startRegistration()
        pick("regCompany", "安装公司")
        api.clear()
        pick("regProject", "城北项目部")
        var asked = api.callsNamed("getRegMsg")
        compare(asked.length, 2)
        compare(asked[0].args, ["department", "安装公司"])
        compare(asked[1].args, ["project", "请选择"])
    }

    function test_pickerWithoutListToasts() {
        api.regLists = {}
        startRegistration()
        mouseClick(findChild(row("regOwner"), "choiceBox"))
        verify(!page.chooser.visible)
        compare(toastTexts(), ["请求失败！"])
        compare(toasts[0].ok, false)
        compare(toasts[0].top, 300)
    }

    function test_chooserShowsTheListWithItsTitle() {
        startRegistration()
        mouseClick(findChild(row("regVendor"), "choiceBox"))
        compare(findChild(page, "regChooserTitle").text, "制造商列表")
        compare(page.choices, ["丘岭重机", "无"])
        mouseClick(findChild(page, "regChooserClose"))
        verify(!page.chooser.visible)
        compare(row("regVendor").mChoose, "请选择")
    }

    function test_identityFillsTheForm() {
        page.getRegisterInfo(["company|建工集团", "department|", "project|", "vendor|", "owner|城投公司",
                              "linkman|张三", "telephone|13800000000", "fieldnumber|T1", "type|塔机",
                              "contrl|其他", "other|x"])
        verify(page.registered)
        compare(row("regCompany").mChoose, "建工集团")
        compare(row("regDepartment").mChoose, "请选择")
        compare(row("regProject").mChoose, "")
        compare(row("regVendor").mChoose, "请选择")
        compare(row("regOwner").mChoose, "城投公司")
        compare(row("regLinkman").text, "张三")
        compare(row("regTelephone").text, "13800000000")
        compare(row("regFieldnumber").text, "T1")
        compare(row("regType").mChoose, "塔机")
        compare(row("regContrl").mChoose, "通用")
        compare(page.colourState, "read")
    }

    // Polls answered on the given poll (0: never): the outcome and the polls made.
    function saveAndPoll(confirmedAt) {
        api.regPolls = 0
        api.regConfirmAt = confirmedAt
        mouseClick(page.saveButton)
        tryVerify(function () { return !page.waiting }, 5000)
        return api.regPolls
    }

    function test_pollingEndsOnConfirmationOrAtTheSixteenthPoll() {
        startRegistration()
        fillForm()
        compare(saveAndPoll(5), 5)
        compare(toastTexts(), ["信息保存成功！"])
        compare(page.colourState, "read")
        verify(!page.getStatusTimer.running)
        compare(api.callsNamed("setRegStatus")[0].args, [false])

        // The next save waits its own sixteen polls.
        startRegistration()
        fillForm()
        toasts = []
        compare(saveAndPoll(0), 16)
        compare(toastTexts(), ["信息保存失败！请检查网络！"])
        verify(!page.getStatusTimer.running)
        compare(page.regitserTimerCount, 0)
        // The entered values stay, the form stays editable.
        compare(row("regLinkman").text, "张三")
        verify(row("regLinkman").enabled)
        verify(page.saveButton.enabled)
    }

    function test_secondSaveStartsItsPollsFromZero() {
        startRegistration()
        fillForm()
        api.regConfirmAt = 0
        mouseClick(page.saveButton)
        tryVerify(function () { return page.regitserTimerCount >= 3 }, 5000)
        page.getStatusTimer.stop()
        page.waiting = false
        compare(saveAndPoll(0), 16)
    }

    function test_changeAccess_data() {
        return [
            { tag: "installer", password: 3, face: 0, registered: false, outcome: "full" },
            { tag: "administrator password", password: 2, face: 0, registered: true, outcome: "limited" },
            { tag: "administrator at the controls", password: 0, face: 2, registered: true, outcome: "limited" },
            { tag: "expert at the controls", password: 0, face: 3, registered: true, outcome: "limited" },
            { tag: "unregistered", password: 2, face: 0, registered: false, outcome: "unregistered" },
            { tag: "driver", password: 0, face: 1, registered: true, outcome: "denied" },
            { tag: "nobody", password: 0, face: 0, registered: true, outcome: "denied" }
        ]
    }

    function test_changeAccess(data) {
        compare(Registration.changeAccess(data.password, data.face, data.registered), data.outcome)
        api.permission = data.password
        api.facePermission = data.face
        page.setRegHighPermission()
        if (data.registered)
            page.getRegisterInfo(["company|建工集团", "linkman|张三"])
        page.setOnlyReadColor()
        mouseClick(page.changeTab)
        var requested = api.callsNamed("regFroceDeviceRequest").length
        switch (data.outcome) {
        case "full":
            compare(requested, 1)
            compare(page.colourState, "full")
            compare(row("regCompany").mChoose, "请选择")
            compare(page.saveButton.label, "保存")
            verify(page.saveButton.visible)
            break
        case "limited":
            compare(requested, 1)
            compare(page.colourState, "limited")
            compare(row("regCompany").mChoose, "建工集团")
            verify(!row("regCompany").enabled)
            verify(row("regLinkman").enabled)
            compare(String(row("regLinkman").back_color), "#FFFFFF")
            break
        case "unregistered":
            compare(requested, 0)
            compare(toastTexts(), ["设备未完成注册！\n请联系安装人员。"])
            break
        default:
            compare(requested, 0)
            compare(toastTexts(), ["无权限"])
        }
    }

    // The relay's choices are shown as they are written, in the list and in the box: a choice
    // that looks like markup is not rendered as such.
    function test_relayChoicesAreTextNotMarkup() {
        api.regLists = { company: ["<b>建工</b>集团"] }
        startRegistration()
        mouseClick(findChild(row("regCompany"), "choiceBox"))
        var list = findChild(page, "regChooserList")
        tryVerify(function () { return findChild(list, "regChoice_0") !== null })
        compare(findChild(findChild(list, "regChoice_0"), "regChoiceText").textFormat, Text.PlainText)
        mouseClick(findChild(list, "regChoice_0"))
        var shown = findChild(row("regCompany"), "choiceText")
        compare(shown.text, "<b>建工</b>集团")
        compare(shown.textFormat, Text.PlainText)
    }
}
