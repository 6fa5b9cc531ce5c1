import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/inputcheck.js" as InputCheck
import "../js/limits.js" as Limits
import ".."

// One alarm limit: label and field.
Item {
    id: limit

    property string mlabel: ""
    property string mtype: ""
    property alias text: field.text

    signal toast(string text, bool ok, int top)

    function setInputdata(value) {
        field.text = value === undefined ? Theme.missing : String(value)
    }

    function getInputdata() {
        return Limits.fieldValue(field.text)
    }

    width: 336
    height: 44

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: limit.mlabel
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }
    TextField {
        id: field
        objectName: "field"
        x: 151
        width: 120
        height: 44
        fontPixelSize: 20
        enterKeyAction: EnterKeyAction.Next
        text: Theme.missing
        onTextChanged: {
            if (text !== Theme.missing && !InputCheck.mayBecomeNumber(text))
                limit.toast(qsTr("数据格式错误!"), false, 300)
        }
    }
}
