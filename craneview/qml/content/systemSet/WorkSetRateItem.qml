import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/inputcheck.js" as InputCheck
import "../js/workset.js" as Workset
import ".."

// The reeving rate of the work set: a whole number.
Item {
    id: rate

    property alias text: field.text

    signal toast(string text, bool ok, int top)

    function getCurrentRate() {
        return Workset.rateValue(field.text)
    }

    function getData() {
        return field.text
    }

    function setData(text) {
        field.text = InputCheck.shownValue(text, Theme.missing)
    }

    width: field.x + field.width
    height: 44

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("倍率")
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }

    TextField {
        id: field
        objectName: "field"
        anchors.left: label.right
        anchors.leftMargin: 62
        width: 200
        height: 44
        m_x: 21
        fontPixelSize: 20
        enterKeyAction: EnterKeyAction.Next
        text: Theme.missing
        onTextChanged: {
            if (text !== Theme.missing && !InputCheck.mayBecomeNumber(text))
                rate.toast(qsTr("数据格式错误！\n请检查！"), false, 300)
        }
    }
}
