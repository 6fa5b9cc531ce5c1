import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/inputcheck.js" as InputCheck
import "../js/virtualwall.js" as VirtualWall
import ".."

// Options of the wall being drawn: absolute ban or a height, its name, removing the last
// corner, and "完成图形", which closes and stores the wall.
Item {
    id: options

    property var page: null
    // "是": the wall is an absolute ban; "否": it has the height typed here.
    property bool ban: true
    property bool clearing: false
    property alias heightField: heightField
    property alias nameField: nameField
    property alias banButton: banButton
    property alias removePointButton: removePointButton
    property alias finishButton: finishButton

    function toggleBan() {
        ban = !ban
        page.setBan(ban)
    }

    function heightEdited() {
        // An empty field is still being typed; "完成图形" refuses it.
        if (!clearing && heightField.text !== "" && !InputCheck.hasDigit(heightField.text))
            page.warn(VirtualWall.heightFormatError)
    }

    function finish() {
        if (ban) {
            page.setBan(true)
            page.setObstaclNeame(nameField.text)
            if (!page.setFinish())
                page.finishFailed()
        } else {
            page.setBan(false)
            if (VirtualWall.isUsableHeight(heightField.text)) {
                page.setObstacleHeight(heightField.text)
                page.setObstaclNeame(nameField.text)
                if (!page.setFinish())
                    page.finishFailed()
            } else {
                page.warn(VirtualWall.heightError)
            }
        }
        page.setBan(ban)
        clearing = true
        heightField.text = ""
        nameField.text = ""
        clearing = false
    }

    width: 770
    height: 110

    Row {
        id: firstRow
        height: 50
        spacing: 10

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("障碍绝对禁止通行:")
            font.family: Theme.fontMedium
            font.pixelSize: 20
            color: Theme.white
        }
        MyButton {
            id: banButton
            objectName: "banButton"
            width: 100
            height: 50
            mfontpixSize: 20
            mlabel: options.ban ? qsTr("是") : qsTr("否")
            mcolor: "#2B5CCD"
            onReleaseSignal: options.toggleBan()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("障碍高度设置(m):")
            font.family: Theme.fontMedium
            font.pixelSize: 20
            color: Theme.white
        }
        TextField {
            id: heightField
            objectName: "heightField"
            width: 200
            height: 50
            fontPixelSize: 20
            m_y: 10
            enabled: !options.ban
            m_back_color: enabled ? "#FFFFFF" : "#A0AAC0"
            inputMethodHints: Qt.ImhNone
            enterKeyAction: EnterKeyAction.Next
            onTextChanged: options.heightEdited()
        }
    }

    Row {
        anchors.top: firstRow.bottom
        anchors.topMargin: 10
        height: 50
        spacing: 10

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("障碍物名称设置:")
            font.family: Theme.fontMedium
            font.pixelSize: 20
            color: Theme.white
        }
        TextField {
            id: nameField
            objectName: "nameField"
            width: 200
            height: 50
            fontPixelSize: 20
            m_y: 10
            inputMethodHints: Qt.ImhNone
            enterKeyAction: EnterKeyAction.Next
        }
        MyButton {
            id: removePointButton
            objectName: "removePointButton"
            width: 150
            height: 50
            mfontpixSize: 20
            mlabel: qsTr("删除设置点")
            onReleaseSignal: options.page.delatePoint()
        }
        MyButton {
            id: finishButton
            objectName: "finishButton"
            width: 150
            height: 50
            mfontpixSize: 20
            mlabel: qsTr("完成图形")
            onReleaseSignal: options.finish()
        }
    }
}
