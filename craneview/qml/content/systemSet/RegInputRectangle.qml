import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/inputcheck.js" as InputCheck
import ".."

// A labelled entry field with a red error line under it.
Item {
    id: entry

    property int mwidth: 240
    property string mlabel: ""
    property bool mdisgit: false
    property int mlabelwidth: 98
    property bool checkDisgit: false
    property string font_color: "#2B2C2E"
    property string back_color: "#FFFFFF"
    property alias text: field.text
    property alias errorText: errorLine.text

    signal toast(string text, bool ok, int top)

    function setcheckerror(text) {
        errorLine.text = text
    }

    // The text, or "N/A" (with the error line set) for an empty field.
    function getcurrent() {
        if (field.text === "") {
            errorLine.text = "当前输入项为空，请检查"
            return Theme.missing
        }
        return field.text
    }

    function setcurrent(text) {
        field.text = text
    }

    width: mlabelwidth + mwidth
    height: 44

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: entry.mlabel
        color: Theme.white
        font.family: Theme.fontYaHei
        font.pixelSize: 18
    }

    TextField {
        id: field
        objectName: "field"
        x: entry.mlabelwidth
        width: entry.mwidth
        height: 44
        fontPixelSize: 20
        m_back_color: entry.back_color
        m_font_color: entry.font_color
        inputMethodHints: entry.mdisgit ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        enterKeyAction: EnterKeyAction.Next
        onTextChanged: {
            if (entry.checkDisgit && !InputCheck.mayBecomeNumber(text))
                entry.toast("数据格式错误！\n请检查。", false, 300)
        }
    }

    Text {
        id: errorLine
        objectName: "errorLine"
        x: 0
        anchors.top: field.bottom
        anchors.topMargin: 2
        color: "#F80606"
        font.family: Theme.fontYaHei
        font.pixelSize: 12
    }
}
