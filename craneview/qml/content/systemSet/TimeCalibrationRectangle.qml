import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/calibration.js" as Calibration
import ".."

// One drive time parameter: label, field and unit.
Item {
    id: row

    property string mlabel: ""
    property string muint: qsTr("秒")
    property alias text: field.text

    function getInputData() {
        return Calibration.timeValue(field.text)
    }

    function setInputData(text) {
        field.text = text
    }

    width: 708
    height: 45

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: row.mlabel
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }
    TextField {
        id: field
        objectName: "field"
        x: 172
        width: 508
        height: 45
        fontPixelSize: 20
        enterKeyAction: EnterKeyAction.Next
        text: "0.00"
    }
    Text {
        anchors.left: field.right
        anchors.leftMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        text: row.muint
        font.family: Theme.fontYaHei
        font.pixelSize: 14
        color: Theme.white
    }
}
