import QtQuick 2.10
import "js/theme.js" as Theme
import "js/personnel.js" as Personnel
import "mainwindow"

// The operator page (first page of the swipe view): the face camera, the photo and details of
// the operator the face-recognition service sees at the controls, the two entries into the
// settings and the QR code the password dialog's hidden entries ask for.
Rectangle {
    id: page

    property var api: null
    property var swipe: null
    // Caption under the QR code.
    property alias codeName: passwd.codeName
    readonly property string defaultCamera: "pictureSource/home-defaultpic.png"
    readonly property string defaultPhoto: "pictureSource/systemSetIcon/xxlr_driver.png"
    property alias cameraView: cameraView
    property alias photo: photo
    property alias qrcode: qrcode
    property alias passwd: passwd
    property alias permissionRow: permissionRow

    signal toast(string text, bool ok, int top)

    function getCurrentPerson(data) {
        var person = Personnel.currentPerson(data)
        nameRow.setcurrent(person.rows[0])
        telephoneRow.setcurrent(person.rows[1])
        badgeRow.setcurrent(person.rows[2])
        identityRow.setcurrent(person.rows[3])
        if (person.permission !== null)
            permissionRow.setcurrent(person.permission)
        if (person.defaultPhoto)
            photo.source = defaultPhoto
    }

    // The image channels tell the page that a new picture waits; the random id makes the
    // picture be fetched again.
    function reload(image, channel) {
        image.source = "image://" + channel + "/" + Math.random()
    }

    function cameraFrameArrived() { reload(cameraView, "CodeImageCurrentFace") }
    function photoArrived() { reload(photo, "CodeImageCurrentFaceIcon") }
    function qrcodeArrived() {
        reload(qrcode, "QrcodeImage")
        qrcode.visible = true
    }

    function openSettings() {
        var level = api ? api.getCurrentPersonFacePermisson() : 0
        if (!Personnel.mayOpenSettings(level)) {
            toast("当前人员无权限！", false, 300)
            return
        }
        if (swipe)
            swipe.enterSet()
    }

    function openPassword() {
        passwd.visible = true
        passwd.clearKey()
    }

    color: Theme.background

    Connections {
        target: typeof CodeImageCurrentFace !== "undefined" ? CodeImageCurrentFace : null
        ignoreUnknownSignals: true
        function onCallQmlRefeshImg() { page.cameraFrameArrived() }
    }
    Connections {
        target: typeof CodeImageCurrentFaceIcon !== "undefined" ? CodeImageCurrentFaceIcon : null
        ignoreUnknownSignals: true
        function onCallQmlRefeshImg() { page.photoArrived() }
    }
    Connections {
        target: typeof QrcodeImage !== "undefined" ? QrcodeImage : null
        ignoreUnknownSignals: true
        function onCallQmlRefeshImg() { page.qrcodeArrived() }
    }

    Text {
        objectName: "operatorTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        text: "人员信息"
        color: Theme.white
        font.family: Theme.fontMedium
        font.pixelSize: 26
    }

    Image {
        id: separator
        x: 13
        y: 70
        width: 773
        height: 12
        source: "pictureSource/systemSetIcon/navline.png"
    }

    Image {
        id: cameraView
        objectName: "operatorCamera"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: separator.bottom
        anchors.topMargin: 10
        width: 600
        height: 450
        cache: false
        source: page.defaultCamera
    }

    Image {
        id: photoFrame
        objectName: "operatorPhotoFrame"
        x: cameraView.x
        anchors.top: cameraView.bottom
        anchors.topMargin: 35
        width: 267
        height: 267
        source: "pictureSource/systemSetIcon/xxlr_driver_bg.png"

        Image {
            id: photo
            objectName: "operatorPhoto"
            x: 18
            y: 16
            width: 180
            height: 235
            cache: false
            source: page.defaultPhoto
        }
    }

    Column {
        x: photoFrame.x + photoFrame.width + 20
        anchors.top: cameraView.bottom
        anchors.topMargin: 30
        spacing: 15

        RegCurrentMsgText { id: nameRow; objectName: "operatorName"; mlabel: "录入姓名：" }
        RegCurrentMsgText { id: telephoneRow; objectName: "operatorTelephone"; mlabel: "联系电话：" }
        RegCurrentMsgText { id: badgeRow; objectName: "operatorBadge"; mlabel: "工牌号码：" }
        RegCurrentMsgText { id: identityRow; objectName: "operatorIdentity"; mlabel: "身份证号：" }
        RegCurrentMsgText { id: permissionRow; objectName: "operatorPermission"; mlabel: "使用权限：" }
    }

    Rectangle {
        id: settingsButton
        objectName: "ordinarySettingsButton"
        x: photoFrame.x + (photoFrame.width - width) / 2
        anchors.top: photoFrame.bottom
        anchors.topMargin: 30
        width: 150
        height: 50
        radius: 10
        color: settingsArea.pressed ? Theme.pressed : Theme.settingsButton

        Text {
            anchors.centerIn: parent
            text: "普通设置入口"
            color: Theme.white
            font.family: Theme.fontRegular
            font.pixelSize: 20
        }
        MouseArea {
            id: settingsArea
            anchors.fill: parent
            onClicked: page.openSettings()
        }
    }

    Rectangle {
        objectName: "passwordSettingsButton"
        x: settingsButton.x + settingsButton.width + 150
        y: settingsButton.y
        width: 150
        height: 50
        radius: 10
        color: passwordArea.pressed ? Theme.pressed : Theme.settingsButton

        Text {
            anchors.centerIn: parent
            text: "密码设置入口"
            color: Theme.white
            font.family: Theme.fontRegular
            font.pixelSize: 20
        }
        MouseArea {
            id: passwordArea
            anchors.fill: parent
            onClicked: page.openPassword()
        }
    }

    Image {
        id: qrcode
        objectName: "operatorQrcode"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: settingsButton.bottom
        anchors.topMargin: 50
        width: 180
        height: 180
        cache: false
        visible: false

        Text {
            objectName: "qrcodeCaption"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.bottom
            anchors.topMargin: 5
            text: page.codeName
            color: Theme.white
            font.family: Theme.fontRegular
            font.pixelSize: 18
        }
    }

    PasswdItem {
        id: passwd
        objectName: "passwordDialog"
        anchors.centerIn: parent
        z: 10
        api: page.api
        swipe: page.swipe
        onToast: page.toast(text, ok, top)
    }
}
