import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/registration.js" as Registration

// The device-information page: the crane's identity, and the registration with the platform
// or a change of it. The settings menu sets the page's mode (read only, limited or full) each
// time it opens; the registration relay's choice lists fill the pickers; a save sends the form
// and polls the bridge until the relay confirms or 16 polls have passed.
Item {
    id: page

    property var api: null
    property bool registered: false
    property bool checkRegStatus: false
    property string currentChooseItem: "company"
    property string regInitName: Registration.unchosen
    property string mVersion: "版本号：     V0.0.1.0 build20231013"
    property int regitserTimerCount: 0
    // The entries of the open chooser.
    property var choices: []
    // Polling interval of a save (2000 ms; tests shorten it).
    property alias pollInterval: getStatusTimer.interval
    // "read", "low" or "high": what the menu last allowed.
    property string access: "read"
    // "full", "limited" or "read": how pickers and fields are shown.
    property string colourState: "read"
    // A save waits for the relay's confirmation (the waiting overlay is shown).
    property bool waiting: false
    property alias registerTab: registerTab
    property alias changeTab: changeTab
    property alias saveButton: saveButton
    property alias chooser: chooser
    property alias waitingOverlay: waitingOverlay
    property alias getStatusTimer: getStatusTimer
    property alias formColumn: formColumn
    readonly property var pickers: ({ company: companyRow, department: departmentRow,
                                      project: projectRow, type: typeRow, contrl: contrlRow,
                                      vendor: vendorRow, owner: ownerRow })
    readonly property var fields: ({ linkman: linkmanRow, telephone: telephoneRow,
                                     fieldnumber: fieldnumberRow })

    signal toast(string text, bool ok, int top)

    readonly property string tabGreen: "#23E142"
    readonly property string tabGrey: "#999999"

    function setRegHighPermission() {
        access = "high"
        registerTab.visible = true
        registerTab.enabled = !registered
        registerTab.color = "transparent"
        changeTab.x = 150
        changeTab.visible = true
        changeTab.enabled = true
        changeTab.color = "transparent"
        separatorLine.visible = true
    }

    function setRegLowPermission() {
        access = "low"
        registerTab.visible = false
        changeTab.x = 75
        changeTab.visible = true
        changeTab.enabled = true
        changeTab.color = "transparent"
        separatorLine.visible = true
    }

    function setOnlyReadPermission() {
        access = "read"
        registerTab.visible = false
        changeTab.visible = false
        separatorLine.visible = false
    }

    function setOnlyReadColor() {
        colourState = "read"
        changeTab.color = "transparent"
        registerTab.color = registered ? tabGrey : "transparent"
        saveButton.visible = false
    }

    function clearErrors() {
        for (var name in fields)
            fields[name].setcheckerror("")
    }

    function clearCurrentChoose() {
        for (var name in pickers)
            pickers[name].mChoose = regInitName
        for (var field in fields)
            fields[field].setcurrent("")
    }

    function form() {
        return {
            company: companyRow.mChoose, department: departmentRow.mChoose,
            project: projectRow.mChoose, type: typeRow.mChoose, contrl: contrlRow.mChoose,
            vendor: vendorRow.mChoose, owner: ownerRow.mChoose,
            linkman: linkmanRow.text, telephone: telephoneRow.text,
            fieldnumber: fieldnumberRow.text
        }
    }

    function getRegisterList(list, title) {
        chooserTitle.text = title
        choices = list
        chooserList.currentIndex = 0
        chooser.visible = true
    }

    // A picker tapped: the relay's list for its kind, or a toast when there is none.
    function openPicker(kind, title) {
        currentChooseItem = kind
        var parentChoice = ""
        if (kind === "department")
            parentChoice = companyRow.mChoose
        else if (kind === "project") {
            // The projects hang under a department: choose the company's departments first.
            if (departmentRow.mChoose === regInitName)
                api.getRegMsg("department", companyRow.mChoose)
            parentChoice = departmentRow.mChoose
        }
        var list = api ? api.getRegMsg(kind, parentChoice) : []
        if (list.length > 0)
            getRegisterList(list, title)
        else
            toast("请求失败！", false, 300)
    }

    function choose(text) {
        chooser.visible = false
        switch (currentChooseItem) {
        case "company":
            companyRow.mChoose = text
            departmentRow.mChoose = regInitName
            projectRow.mChoose = regInitName
            break
        case "department":
            departmentRow.mChoose = text
            projectRow.mChoose = regInitName
            break
        case "type_contrl":
            contrlRow.mChoose = Registration.genericControl
            break
        default:
            pickers[currentChooseItem].mChoose = text
        }
    }

    function activate() {
        clearErrors()
        if (waiting || registered)
            return
        registerTab.color = tabGreen
        clearCurrentChoose()
        colourState = "full"
        changeTab.color = "transparent"
        api.regDeviceRequest()
        saveButton.label = "激活"
        saveButton.visible = true
    }

    function change() {
        clearErrors()
        if (waiting)
            return
        var passwordLevel = api.getCurrentPersonPermisson()
        var faceLevel = api.getCurrentPersonFacePermisson()
        switch (Registration.changeAccess(passwordLevel, faceLevel, registered)) {
        case "full":
            clearCurrentChoose()
            colourState = "full"
            break
        case "limited":
            colourState = "limited"
            break
        case "unregistered":
            toast("设备未完成注册！\n请联系安装人员。", false, 300)
            return
        default:
            toast("无权限", false, 300)
            return
        }
        changeTab.color = tabGreen
        registerTab.color = "transparent"
        api.regFroceDeviceRequest()
        saveButton.label = "保存"
        saveButton.visible = true
    }

    function save() {
        clearErrors()
        var result = Registration.check(form())
        checkRegStatus = result.valid
        if (result.toast !== "")
            toast(result.toast, false, 300)
        for (var name in fields)
            if (result.errors[name] !== "")
                fields[name].setcheckerror(result.errors[name])
        if (!result.valid)
            return
        api.regDevice(Registration.registrationText(form()))
        // Every save waits its own 16 polls.
        regitserTimerCount = 0
        getStatusTimer.restart()
        waiting = true
    }

    function pollTick() {
        var step = Registration.pollTick(api.getRegFunishStatus(), regitserTimerCount)
        if (step.outcome === "success") {
            waiting = false
            colourState = "read"
            getStatusTimer.stop()
            api.setRegStatus(false)
            toast("信息保存成功！", true, 300)
        } else if (step.outcome === "failure") {
            waiting = false
            api.setRegStatus(false)
            toast("信息保存失败！请检查网络！", false, 300)
        }
        if (step.stop)
            getStatusTimer.stop()
        regitserTimerCount = step.count
    }

    // While the page waits for the relay nothing can be changed; afterwards saving can go on,
    // and changing again for whoever may change.
    function applyWaiting() {
        saveButton.enabled = !waiting
        if (waiting)
            changeTab.enabled = false
        else if (api && (api.getCurrentPersonPermisson() > 1 || api.getCurrentPersonFacePermisson() !== 0))
            changeTab.enabled = true
    }

    function getRegisterInfo(data) {
        registered = true
        saveButton.visible = false
        colourState = "read"
        waiting = false
        registerTab.color = tabGrey
        var values = Registration.identityValues(data)
        for (var key in values) {
            if (pickers.hasOwnProperty(key))
                pickers[key].mChoose = values[key]
            else if (fields.hasOwnProperty(key))
                fields[key].setcurrent(values[key])
        }
    }

    width: 800
    height: 1198
    onWaitingChanged: applyWaiting()

    Item {
        id: tabRow
        anchors.horizontalCenter: parent.horizontalCenter
        width: 250
        height: 50

        Rectangle {
            id: registerTab
            objectName: "registerTab"
            width: 100
            height: 50
            radius: 5
            border.color: Theme.card
            color: "transparent"
            visible: false

            Text {
                anchors.centerIn: parent
                text: "注册激活"
                color: Theme.white
                font.family: Theme.fontYaHeiBold
                font.pixelSize: 20
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.activate()
            }
        }

        Rectangle {
            id: changeTab
            objectName: "changeTab"
            x: 150
            width: 100
            height: 50
            radius: 5
            border.color: Theme.card
            color: "transparent"
            visible: false

            Text {
                anchors.centerIn: parent
                text: "变更信息"
                color: Theme.white
                font.family: Theme.fontYaHeiBold
                font.pixelSize: 20
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.change()
            }
        }
    }

    Column {
        id: formColumn
        objectName: "registrationForm"
        x: 36
        y: page.access === "read" ? 0 : tabRow.height + 10
        spacing: 30

        readonly property bool picking: page.colourState === "full" && !page.waiting
        readonly property bool typing: page.colourState !== "read" && !page.waiting
        readonly property string pickerColour: page.colourState === "full" ? "#FFFFFF" : "transparent"
        readonly property string pickerText: page.colourState === "full" ? "#2B2C2E" : Theme.white
        readonly property string fieldColour: page.colourState === "read" ? "transparent" : "#FFFFFF"
        readonly property string fieldText: page.colourState === "read" ? Theme.white : "#2B2C2E"

        RegRectangle {
            id: companyRow
            objectName: "regCompany"
            mlabel: "使用公司(必填):"
            rectangleLeftlen: 128
            mwidth: 615
            mChoose: page.regInitName
            mcolor: formColumn.pickerColour
            mfontcolor: formColumn.pickerText
            enabled: formColumn.picking
            onClicked: page.openPicker("company", "公司列表")
        }
        RegRectangle {
            id: departmentRow
            objectName: "regDepartment"
            mlabel: "子公司:"
            rectangleLeftlen: 128
            mwidth: 615
            mChoose: page.regInitName
            mcolor: formColumn.pickerColour
            mfontcolor: formColumn.pickerText
            enabled: formColumn.picking
            onClicked: page.openPicker("department", "子公司列表")
        }
        RegRectangle {
            id: projectRow
            objectName: "regProject"
            mlabel: "项目部(必填):"
            rectangleLeftlen: 128
            mwidth: 615
            mChoose: page.regInitName
            mcolor: formColumn.pickerColour
            mfontcolor: formColumn.pickerText
            enabled: formColumn.picking
            onClicked: page.openPicker("project", "项目部列表")
        }
        RegInputRectangle {
            id: linkmanRow
            objectName: "regLinkman"
            mlabel: "负责人(必填):"
            mlabelwidth: 128
            mwidth: 615
            back_color: formColumn.fieldColour
            font_color: formColumn.fieldText
            enabled: formColumn.typing
            onToast: page.toast(text, ok, top)
        }
        RegInputRectangle {
            id: telephoneRow
            objectName: "regTelephone"
            mlabel: "联系电话(必填)："
            mlabelwidth: 128
            mwidth: 615
            checkDisgit: true
            back_color: formColumn.fieldColour
            font_color: formColumn.fieldText
            enabled: formColumn.typing
            onToast: page.toast(text, ok, top)
        }
        RegInputRectangle {
            id: fieldnumberRow
            objectName: "regFieldnumber"
            mlabel: "现场编号(必填)："
            mlabelwidth: 128
            mwidth: 615
            back_color: formColumn.fieldColour
            font_color: formColumn.fieldText
            enabled: formColumn.typing
            onToast: page.toast(text, ok, top)
        }
        RegRectangle {
            id: typeRow
            objectName: "regType"
            mlabel: "设备类型(必填):"
            rectangleLeftlen: 128
            mwidth: 615
            mChoose: page.regInitName
            mcolor: formColumn.pickerColour
            mfontcolor: formColumn.pickerText
            enabled: formColumn.picking
            onClicked: page.openPicker("type", "设备类型列表")
        }
        RegRectangle {
            id: contrlRow
            objectName: "regContrl"
            mlabel: "电控系统(必填):"
            rectangleLeftlen: 128
            mwidth: 615
            mChoose: page.regInitName
            mcolor: formColumn.pickerColour
            mfontcolor: formColumn.pickerText
            enabled: formColumn.picking
            onClicked: mChoose = Registration.genericControl
        }
        RegRectangle {
            id: vendorRow
            objectName: "regVendor"
            mlabel: "制造单位:"
            rectangleLeftlen: 128
            mwidth: 615
            mChoose: page.regInitName
            mcolor: formColumn.pickerColour
            mfontcolor: formColumn.pickerText
            enabled: formColumn.picking
            onClicked: page.openPicker("vendor", "制造商列表")
        }
        RegRectangle {
            id: ownerRow
            objectName: "regOwner"
            mlabel: "业主单位:"
            rectangleLeftlen: 128
            mwidth: 615
            mChoose: page.regInitName
            mcolor: formColumn.pickerColour
            mfontcolor: formColumn.pickerText
            enabled: formColumn.picking
            onClicked: page.openPicker("owner", "业主单位列表")
        }

        Text {
            objectName: "regVersion"
            text: page.mVersion
            color: Theme.white
            font.family: Theme.fontYaHei
            font.pixelSize: 18
        }
    }

    Rectangle {
        id: separatorLine
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: formColumn.bottom
        anchors.topMargin: 30
        width: 771
        height: 1
        color: "#000000"
        visible: false
    }

    Rectangle {
        id: saveButton
        objectName: "regSave"

        property string label: "保存"

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: separatorLine.bottom
        anchors.topMargin: 30
        width: 770
        height: 50
        radius: 5
        visible: false
        color: saveArea.pressed ? Theme.card : Theme.settingsButton

        Text {
            anchors.centerIn: parent
            text: saveButton.label
            color: Theme.white
            font.family: Theme.fontRegular
            font.pixelSize: 20
        }
        MouseArea {
            id: saveArea
            anchors.fill: parent
            onClicked: page.save()
        }
    }

    Rectangle {
        id: chooser
        objectName: "regChooser"
        anchors.horizontalCenter: formColumn.horizontalCenter
        y: formColumn.y + (formColumn.height - height) / 2
        z: 5
        width: 505
        height: 600
        color: "#000000"
        visible: false

        Text {
            id: chooserTitle
            objectName: "regChooserTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16
            color: Theme.white
            font.family: Theme.fontBold
            font.pixelSize: 18
            font.bold: true
        }

        Image {
            objectName: "regChooserClose"
            anchors.right: parent.right
            anchors.verticalCenter: chooserTitle.verticalCenter
            width: 50
            height: 50
            source: "../pictureSource/otherIcon/alarm_pop_close.png"

            MouseArea {
                anchors.fill: parent
                onClicked: chooser.visible = false
            }
        }

        Rectangle {
            y: 50
            width: parent.width
            height: parent.height - 50
            color: "#182542"

            ListView {
                id: chooserList
                objectName: "regChooserList"
                anchors.fill: parent
                clip: true
                model: page.choices
                delegate: Rectangle {
                    objectName: "regChoice_" + index
                    width: 505
                    height: 50
                    color: rowArea.pressed ? "#5879C6" : "#182542"

                    Text {
                        objectName: "regChoiceText"
                        x: 14
                        width: parent.width - 28
                        anchors.verticalCenter: parent.verticalCenter
                        // Choices come from the registration relay: text, never markup.
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: modelData
                        color: Theme.white
                        font.family: Theme.fontRegular
                        font.pixelSize: 16
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        onClicked: page.choose(modelData)
                    }
                }
            }
        }
    }

    Rectangle {
        id: waitingOverlay
        objectName: "regWaiting"
        z: 6
        width: page.width
        height: 830
        color: Qt.rgba(0, 0, 0, 0.3)
        visible: page.waiting

        // Taps wait with the page.
        MouseArea { anchors.fill: parent }

        WaitItem {
            anchors.centerIn: parent
            width: 96
            height: 96
            visible: page.waiting
        }
    }

    Timer {
        id: getStatusTimer
        interval: 2000
        repeat: true
        onTriggered: page.pollTick()
    }
}
