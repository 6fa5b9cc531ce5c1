import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/virtualwall.js" as VirtualWall
import ".."

// Entry of a point in crane coordinates: radius and angle, each with minus and plus buttons,
// and "确定", which places the point. Values the plan writes in are not sent back.
Item {
    id: entry

    property var page: null
    // True while the fields are being filled from the plan; a timer clears it.
    property bool mousePaintStatus: false
    property alias radiusField: radiusField
    property alias angleField: angleField
    property alias confirmButton: confirmButton

    function setInputDataR(text) {
        mousePaintStatus = true
        radiusField.text = text
    }

    function setInputDataAngle(text) {
        mousePaintStatus = true
        angleField.text = text
    }

    function getInputDataR() {
        return VirtualWall.fieldValue(radiusField.text, Theme.missing)
    }

    function getInputDataAngle() {
        return VirtualWall.fieldValue(angleField.text, Theme.missing)
    }

    // An edit of one field moves the pending point once both fields hold numbers.
    function edited(fieldCheck) {
        if (mousePaintStatus)
            return
        if (fieldCheck === Theme.missing) {
            page.warn(VirtualWall.formatError)
            return
        }
        if (getInputDataR() !== Theme.missing && getInputDataAngle() !== Theme.missing)
            page.storePendingPonit(Number(radiusField.text), Number(angleField.text))
    }

    function step(field, direction, limit) {
        var text = VirtualWall.stepped(field.text, direction, limit, Theme.missing)
        if (text === null)
            page.warn(VirtualWall.limitReached)
        else
            field.text = text
    }

    function confirm() {
        if (getInputDataR() !== Theme.missing && getInputDataAngle() !== Theme.missing
                && page.pendingStatus)
            page.storePonit()
        else
            page.warn(VirtualWall.pointRefused)
    }

    width: 336
    height: 44

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("极坐标(半径，角度)")
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }

    TextField {
        id: radiusField
        objectName: "radiusField"
        x: 160
        width: 200
        height: 44
        m_x: 55
        fontPixelSize: 20
        inputMethodHints: Qt.ImhNone
        enterKeyAction: EnterKeyAction.Next
        onTextChanged: entry.edited(entry.getInputDataR())

        Image {
            objectName: "radiusMinus"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            source: "../pictureSource/systemSetIcon/reduce.png"
            MouseArea {
                anchors.fill: parent
                onClicked: entry.step(radiusField, -1, VirtualWall.radiusLimit)
            }
        }
        Image {
            objectName: "radiusPlus"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            source: "../pictureSource/systemSetIcon/add.png"
            MouseArea {
                anchors.fill: parent
                onClicked: entry.step(radiusField, 1, VirtualWall.radiusLimit)
            }
        }
    }

    TextField {
        id: angleField
        objectName: "angleField"
        anchors.left: radiusField.right
        anchors.leftMargin: 5
        width: 200
        height: 44
        m_x: 55
        fontPixelSize: 20
        inputMethodHints: Qt.ImhNone
        enterKeyAction: EnterKeyAction.Next
        onTextChanged: entry.edited(entry.getInputDataAngle())

        Image {
            objectName: "angleMinus"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            source: "../pictureSource/systemSetIcon/reduce.png"
            MouseArea {
                anchors.fill: parent
                onClicked: entry.step(angleField, -1, VirtualWall.angleLimit)
            }
        }
        Image {
            objectName: "anglePlus"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            source: "../pictureSource/systemSetIcon/add.png"
            MouseArea {
                anchors.fill: parent
                onClicked: entry.step(angleField, 1, VirtualWall.angleLimit)
            }
        }
    }

    MyButton {
        id: confirmButton
        objectName: "confirmButton"
        anchors.left: angleField.right
        anchors.leftMargin: 5
        width: 70
        height: 44
        mlabel: qsTr("确定")
        mfontFamily: Theme.fontRegular
        onReleaseSignal: entry.confirm()
    }

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: entry.mousePaintStatus = false
    }
}
