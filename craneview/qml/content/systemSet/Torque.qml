import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/inputcheck.js" as InputCheck
import ".."

// One column of the load chart: its number above the travel and the rated load.
Column {
    id: column

    property string torqueNumber: ""
    property string torqueGantry: ""
    property string torqueWeight: ""

    signal gantryEdited(string text)
    signal weightEdited(string text)
    signal toast(string text, bool ok, int top)

    function checked(text) {
        if (!InputCheck.mayBecomeNumber(text) && text !== Theme.missing)
            toast(qsTr("数据格式错误！\n请检查！"), false, 600)
    }

    width: 110
    spacing: 1

    Rectangle {
        width: 110
        height: 50
        color: Theme.pressed
        Text {
            anchors.centerIn: parent
            text: column.torqueNumber
            font.family: Theme.fontRegular
            font.pixelSize: 16
            color: Theme.white
        }
    }
    TextField {
        objectName: "travelField"
        width: 110
        height: 50
        setRadius: 0
        m_x: 20
        fontPixelSize: 20
        enterKeyAction: EnterKeyAction.Next
        text: column.torqueGantry
        onTextChanged: {
            if (text !== column.torqueGantry) {
                column.gantryEdited(text)
                column.checked(text)
            }
        }
    }
    TextField {
        objectName: "loadField"
        width: 110
        height: 50
        setRadius: 0
        m_x: 20
        fontPixelSize: 20
        enterKeyAction: EnterKeyAction.Next
        text: column.torqueWeight
        onTextChanged: {
            if (text !== column.torqueWeight) {
                column.weightEdited(text)
                column.checked(text)
            }
        }
    }
}
