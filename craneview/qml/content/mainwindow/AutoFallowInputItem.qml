import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/camera.js" as Camera
import ".."

// One value of the hook camera's calibration: label, and a field with minus and plus steps
// of 0.01 that hand each new value to the auto-follow at once.
Item {
    id: field

    property var api: null
    property string mType: "H50|"
    property string mlable: ""
    property string muint: "米"
    property int mfixed: 2
    property double minValue: -1.0
    property double maxValue: 1.0
    property alias text: input.text

    signal toast(string text, bool ok, int top)

    function getData() {
        return Camera.fieldValue(input.text, minValue, maxValue)
    }

    function setData(value) {
        input.text = String(value)
    }

    function step(next) {
        input.text = next
        var value = getData()
        if (value !== Camera.missing) {
            if (api)
                api.setAutoFallowCalibrationData(mType + value)
        } else {
            toast("输入错误!", false, 300)
        }
    }

    function stepDown() { step(Camera.stepDown(input.text, minValue, mfixed)) }
    function stepUp() { step(Camera.stepUp(input.text, maxValue, mfixed)) }

    width: 250
    height: 44

    Text {
        id: label
        width: field.width - input.width
        anchors.verticalCenter: parent.verticalCenter
        text: field.mlable
        color: Theme.white
        font.family: Theme.fontRegular
        font.pixelSize: 18
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
    }

    TextField {
        id: input
        objectName: "input"
        anchors.right: parent.right
        width: 150
        height: 44
        m_x: 38
        fontPixelSize: 20
        text: Theme.missing
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        enterKeyAction: EnterKeyAction.Next

        Image {
            objectName: "minus"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            source: "../pictureSource/systemSetIcon/reduce.png"
            MouseArea {
                anchors.fill: parent
                onClicked: field.stepDown()
            }
        }
        Image {
            objectName: "plus"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            source: "../pictureSource/systemSetIcon/add.png"
            MouseArea {
                anchors.fill: parent
                onClicked: field.stepUp()
            }
        }
    }
}
