import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/personnel.js" as Personnel

// The personnel page: the operators the face-recognition service knows, enrolment of a new one
// with the face camera, editing and deletion. The service answers later, so after a change the
// page asks for the list again once the service is back to recognising.
Item {
    id: page

    property var api: null
    // Permission digits of the form.
    property string powerRate: "0"
    // A new entry is pending.
    property bool addStatus: false
    readonly property string newEntryName: "新建信息"
    readonly property string defaultPhoto: "../pictureSource/systemSetIcon/xxlr_driver.png"
    readonly property string defaultCamera: "../pictureSource/mainWindowIcon/home-defaultpic.png"
    // Interval of the report timer (1000 ms; tests shorten it).
    property alias reportInterval: reportDatatimer.interval
    property alias listPanel: listPanel
    property alias rows: rowModel
    property alias form: formColumn
    property alias nameRow: nameRow
    property alias telephoneRow: telephoneRow
    property alias licenseRow: licenseRow
    property alias identityRow: identityRow
    property alias permissionRow: permissionRow
    property alias photo: photo
    property alias cameraArea: cameraArea
    property alias powerChooser: powerChooser
    property alias confirmDialog: confirmDialog
    property alias reportDatatimer: reportDatatimer

    signal toast(string text, bool ok, int top)

    function fail(text) {
        toast(text, false, 300)
    }

    function clearErrors() {
        var rows = [nameRow, telephoneRow, licenseRow, identityRow]
        for (var i = 0; i < rows.length; ++i)
            rows[i].setcheckerror("")
    }

    function clearCurrentPersonMsg() {
        photo.source = defaultPhoto
        nameRow.setcurrent("")
        telephoneRow.setcurrent("")
        licenseRow.setcurrent("")
        identityRow.setcurrent("")
        permissionRow.mChoose = Personnel.unchosen
        cameraArea.visible = false
    }

    function getPersonList(data) {
        rowModel.clear()
        listPanel.current = 0
        listPanel.personMsgChangeFlag = true
        if (!api || !Personnel.mayManagePersons(api.getCurrentPersonPermisson(),
                                                api.getCurrentPersonFacePermisson()))
            return
        for (var i = 0; i < data.length; ++i)
            rowModel.append({ name: String(data[i]) })
    }

    function getPersonDelMsg(data) {
        nameRow.setcurrent(data.length > 0 ? data[0] : "")
        telephoneRow.setcurrent(data.length > 1 ? data[1] : "")
        licenseRow.setcurrent(data.length > 2 ? data[2] : "")
        identityRow.setcurrent(data.length > 3 ? data[3] : "")
        var permission = data.length > 4 ? Personnel.permissionName(data[4]) : null
        if (permission !== null && permission !== Personnel.permissionNames[0])
            permissionRow.mChoose = permission
    }

    function clearAll() {
        addStatus = false
        listPanel.current = -1
        rowModel.clear()
        clearCurrentPersonMsg()
    }

    function rowTapped(row) {
        listPanel.current = row
        if (rowModel.get(row).name === newEntryName) {
            listPanel.personMsgChangeFlag = false
            return
        }
        api.personRegCancel()
        listPanel.personMsgChangeFlag = true
        api.getPersonMsg(row)
    }

    function addPerson() {
        if (!api.personRegReq()) {
            fail("注册中，不能新建人员信息！")
            return
        }
        formColumn.enabled = false
        clearCurrentPersonMsg()
        if (addStatus) {
            fail("添加新人员信息\n未填写完整！")
            return
        }
        rowModel.append({ name: newEntryName })
        listPanel.current = rowModel.count - 1
        listPanel.personMsgChangeFlag = false
        cameraArea.visible = true
        addStatus = true
    }

    function removePerson() {
        if (listPanel.current < 0) {
            fail("列表已空！")
            return
        }
        api.personRegCancel()
        if (listPanel.personMsgChangeFlag) {
            confirmDialog.visible = true
            return
        }
        addStatus = false
        rowModel.remove(listPanel.current)
        listPanel.current -= 1
        cameraArea.visible = false
        reportDatatimer.start()
    }

    function deleteConfirmed() {
        var state = api.getPersonAuthStatus()
        if (rowModel.count > 0 && (state === "identity" || state === "online")) {
            api.personAuthDel(listPanel.current)
            clearAll()
            cameraArea.visible = false
            reportDatatimer.start()
            return
        }
        fail("列表为空或错误的注册状态，删除失败！")
    }

    function refreshFace() {
        if (api.personRegFlush())
            cameraArea.visible = true
        else
            fail("未在注册状态不能刷新！")
    }

    // The form's text, or "N/A" (with its error lines set) when it is not complete.
    function checkPerosnmsg() {
        var result = Personnel.checkPerson({
            name: nameRow.text, telephone: telephoneRow.text, license: licenseRow.text,
            identity: identityRow.text, row: listPanel.current, choice: permissionRow.mChoose,
            rate: powerRate })
        powerRate = result.rate
        nameRow.setcheckerror(result.errors.name)
        telephoneRow.setcheckerror(result.errors.telephone)
        licenseRow.setcheckerror(result.errors.license)
        identityRow.setcheckerror(result.errors.identity)
        return result.text
    }

    function saved() {
        rowModel.setProperty(listPanel.current, "name", nameRow.text)
        toast("信息保存成功！", true, 300)
    }

    function save() {
        clearErrors()
        if (rowModel.count === 0 || listPanel.current < 0) {
            fail("未选择有效人员\n请检查！")
            return
        }
        var text
        if (listPanel.personMsgChangeFlag) {
            text = checkPerosnmsg()
            if (text === Theme.missing) {
                fail("信息输入错误，请检查！")
                return
            }
            if (!api.personAuthMod(text)) {
                fail("信息保存失败！")
                return
            }
            saved()
            api.personRegCancel()
            reportDatatimer.start()
            return
        }
        if (api.getPersonAuthStatus() === "register") {
            text = checkPerosnmsg()
            if (text === Theme.missing) {
                fail("信息输入错误，请检查！")
                return
            }
            if (!api.personRegCfm(text)) {
                fail("信息保存失败！")
                return
            }
            saved()
            addStatus = false
            api.personRegCancel()
            reportDatatimer.start()
            return
        }
        fail("未在注册状态或修改状态，请检查！")
    }

    function choosePower(choice) {
        permissionRow.mChoose = choice
        powerRate = Personnel.rateOf(choice, powerRate)
        powerChooser.visible = false
    }

    // The image channels tell the page that a new picture waits; the random id makes the
    // picture be fetched again.
    function faceIconArrived() {
        photo.source = "image://CodeImageFaceIcon/" + Math.random()
        cameraArea.visible = false
        formColumn.enabled = true
    }

    function cameraFrameArrived() {
        cameraView.source = "image://CodeImageFace/" + Math.random()
    }

    width: 800
    height: 1100

    Connections {
        target: typeof CodeImageFaceIcon !== "undefined" ? CodeImageFaceIcon : null
        ignoreUnknownSignals: true
        function onCallQmlRefeshImg() { page.faceIconArrived() }
    }
    Connections {
        target: typeof CodeImageFace !== "undefined" ? CodeImageFace : null
        ignoreUnknownSignals: true
        function onCallQmlRefeshImg() { page.cameraFrameArrived() }
    }

    ListModel { id: rowModel }

    Rectangle {
        id: listPanel
        objectName: "personListPanel"

        // The selected row, and whether it is an enrolled person (not the pending new entry).
        property int current: -1
        property bool personMsgChangeFlag: true

        x: 36
        width: 216
        height: 600
        color: "#000000"

        Text {
            x: 15
            y: 16
            text: "人员列表"
            color: Theme.white
            font.family: Theme.fontBold
            font.pixelSize: 18
            font.bold: true
        }

        Rectangle {
            x: 1
            y: 50
            width: 214
            height: 550
            color: "#182542"

            ListView {
                id: personList
                objectName: "personList"
                anchors.fill: parent
                clip: true
                model: rowModel
                delegate: Rectangle {
                    objectName: "personRow_" + index
                    width: 212
                    height: 50
                    color: index === listPanel.current ? Theme.settingsButton : "transparent"

                    Text {
                        objectName: "personRowName"
                        x: 14
                        width: parent.width - 28
                        anchors.verticalCenter: parent.verticalCenter
                        // Names come from the face-recognition service: text, never markup.
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: model.name
                        color: Theme.white
                        font.family: Theme.fontRegular
                        font.pixelSize: 16
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.rowTapped(index)
                    }
                }
            }
        }
    }

    Rectangle {
        id: addButton
        objectName: "personAdd"
        x: listPanel.x
        anchors.top: listPanel.bottom
        anchors.topMargin: 10
        width: 105
        height: 34
        radius: 5
        color: "transparent"
        border.color: "#4B6398"

        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: "../pictureSource/systemSetIcon/jiahao.png"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: page.addPerson()
        }
    }

    Rectangle {
        objectName: "personRemove"
        x: addButton.x + addButton.width + 6
        y: addButton.y
        width: 105
        height: 34
        radius: 5
        color: "transparent"
        border.color: "#4B6398"

        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: "../pictureSource/systemSetIcon/jianhao.png"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: page.removePerson()
        }
    }

    Image {
        id: photoFrame
        objectName: "personPhotoFrame"
        x: 408
        y: 20
        width: 267
        height: 267
        source: "../pictureSource/systemSetIcon/xxlr_driver_bg.png"

        Image {
            id: photo
            objectName: "personPhoto"
            x: 18
            y: 16
            width: 180
            height: 235
            cache: false
            source: page.defaultPhoto
        }
        MouseArea {
            anchors.fill: parent
            onClicked: page.refreshFace()
        }
    }

    Column {
        id: formColumn
        objectName: "personForm"
        x: listPanel.x + listPanel.width + 29
        anchors.top: photoFrame.bottom
        anchors.topMargin: 27
        spacing: 30
        enabled: false

        RegInputRectangle {
            id: nameRow
            objectName: "personName"
            mlabel: "录入姓名："
            mlabelwidth: 100
            mwidth: 400
            onToast: page.toast(text, ok, top)
        }
        RegInputRectangle {
            id: telephoneRow
            objectName: "personTelephone"
            mlabel: "联系电话："
            mlabelwidth: 100
            mwidth: 400
            checkDisgit: true
            onToast: page.toast(text, ok, top)
        }
        RegInputRectangle {
            id: licenseRow
            objectName: "personLicense"
            mlabel: "操作证号："
            mlabelwidth: 100
            mwidth: 400
            onToast: page.toast(text, ok, top)
        }
        RegInputRectangle {
            id: identityRow
            objectName: "personIdentity"
            mlabel: "身份证号："
            mlabelwidth: 100
            mwidth: 400
            onToast: page.toast(text, ok, top)
        }
        RegRectangle {
            id: permissionRow
            objectName: "personPermission"
            mlabel: "使用权限："
            rectangleLeftlen: 100
            mwidth: 400
            mChoose: Personnel.unchosen
            onClicked: powerChooser.visible = true
        }
    }

    Image {
        id: cameraArea
        objectName: "personCamera"
        x: 280
        y: 1
        z: 3
        width: 500
        height: 300
        cache: false
        visible: false
        source: page.defaultCamera

        Image {
            id: cameraView
            anchors.fill: parent
            cache: false
        }
    }

    Rectangle {
        id: powerChooser
        objectName: "personPowerChooser"
        x: cameraArea.x + (cameraArea.width - width) / 2
        y: 300
        z: 4
        width: 400
        height: 250
        radius: 10
        color: "#375087"
        visible: false

        Image {
            objectName: "personPowerClose"
            anchors.right: parent.right
            anchors.top: parent.top
            width: 50
            height: 50
            source: "../pictureSource/otherIcon/alarm_pop_close.png"

            MouseArea {
                anchors.fill: parent
                onClicked: powerChooser.visible = false
            }
        }

        Column {
            anchors.centerIn: parent
            width: 300
            spacing: 20

            PersonPowerChooseItem {
                objectName: "powerDriver"
                mlabel: "驾驶员"
                onClicked: page.choosePower(mlabel)
            }
            PersonPowerChooseItem {
                objectName: "powerAdministrator"
                mlabel: "管理员"
                onClicked: page.choosePower(mlabel)
            }
            // Nobody may make an expert here.
            PersonPowerChooseItem {
                objectName: "powerExpert"
                mlabel: "专家"
                visible: false
                enabled: false
                onClicked: {
                    if (page.api && page.api.getCurrentPersonPermisson() > 3)
                        page.choosePower(mlabel)
                    else
                        page.fail("无设置权限！")
                }
            }
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 670
        width: 771
        height: 1
        color: "#000000"
    }

    Rectangle {
        objectName: "personSave"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 690
        width: 770
        height: 50
        radius: 5
        color: saveArea.pressed ? Theme.pressed : Theme.settingsButton

        Text {
            anchors.centerIn: parent
            text: "保存"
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

    MyRemidDialog {
        id: confirmDialog
        objectName: "personDeleteDialog"
        winHeight: 300
        mremideText: "是否确认删除所选项！"
        onMyOKClicked: page.deleteConfirmed()
    }

    Timer {
        id: reportDatatimer
        interval: 1000
        repeat: true
        onTriggered: {
            if (page.api && page.api.getPersonAuthStatus() === "identity") {
                page.api.personRegReport()
                stop()
            }
        }
    }
}
