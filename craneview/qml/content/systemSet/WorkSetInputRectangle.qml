import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/inputcheck.js" as InputCheck
import "../js/workset.js" as Workset
import QtQuick.VirtualKeyboard 2.1
import ".."

// One number of the work set: label, field with minus and plus buttons, and unit.
Item {
    id: input

    property string mlable: ""
    property string muint: qsTr("米")
    property int mfixed: 2
    property alias text: field.text

    signal toast(string text, bool ok, int top)

    function getData() {
        return Workset.fieldValue(field.text)
    }

    function setData(text) {
        field.text = InputCheck.shownValue(text, Theme.missing)
    }

    function stepDown() {
        field.text = Workset.stepDown(field.text, mfixed)
    }

    function stepUp() {
        field.text = Workset.stepUp(field.text, mfixed)
    }

    width: 350
    height: 44

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: input.mlable
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }

    TextField {
        id: field
        objectName: "field"
        x: 96
        width: 200
        height: 44
        m_x: 55
        fontPixelSize: 20
        enterKeyAction: EnterKeyAction.Next
        text: Theme.missing
        onTextChanged: {
            if (text !== Theme.missing && !InputCheck.mayBecomeNumber(text))
                input.toast(qsTr("数据格式错误！\n请检查！"), false, 300)
        }

        Image {
            objectName: "minusButton"
            width: 44
            height: 44
            source: "../pictureSource/systemSetIcon/reduce.png"
            MouseArea { anchors.fill: parent; onClicked: input.stepDown() }
        }
        Image {
            objectName: "plusButton"
            anchors.right: parent.right
            width: 44
            height: 44
            source: "../pictureSource/systemSetIcon/add.png"
            MouseArea { anchors.fill: parent; onClicked: input.stepUp() }
        }
    }

    Text {
        anchors.left: field.right
        anchors.leftMargin: 19
        anchors.verticalCenter: parent.verticalCenter
        text: input.muint
        font.family: Theme.fontYaHei
        font.pixelSize: 14
        color: Theme.white
    }
}
