import QtQuick 2.10
import "../js/theme.js" as Theme

// Where hook heights are measured from: the jib ("top") or the ground ("bottom").
Item {
    id: reference

    property string calibrationHeightPos: "top"

    function setCalibrationHeightPos(text) {
        calibrationHeightPos = text
    }

    function getCalibrationHeightPos() {
        return calibrationHeightPos
    }

    width: 428
    height: 44

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("参考零点:")
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }

    Row {
        x: 100
        spacing: 10

        ChoiceButton {
            objectName: "topButton"
            mlabel: qsTr("顶部")
            chosen: reference.calibrationHeightPos === "top"
            onChoose: reference.calibrationHeightPos = "top"
        }
        ChoiceButton {
            objectName: "bottomButton"
            mlabel: qsTr("底部")
            chosen: reference.calibrationHeightPos === "bottom"
            onChoose: reference.calibrationHeightPos = "bottom"
        }
    }
}
