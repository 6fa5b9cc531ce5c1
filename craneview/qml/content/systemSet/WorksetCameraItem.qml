import QtQuick 2.10
import "../js/theme.js" as Theme

// Which cameras the crane has: hook and winch, hook only, winch only, or none.
Item {
    id: chooser

    property string cameraType: "loadhook&wingear"
    readonly property var types: ["loadhook&wingear", "loadhook", "wingear", "nouse"]

    function setCameraType(type) {
        if (types.indexOf(type) >= 0)
            cameraType = type
    }

    function getCameraType() {
        return cameraType
    }

    width: 428
    height: 44

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("视频配置:")
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }

    Row {
        x: 100
        spacing: 10

        Repeater {
            model: [qsTr("吊点&卷扬"), qsTr("吊点"), qsTr("卷扬"), qsTr("未使用")]
            ChoiceButton {
                objectName: "cameraButton" + index
                mlabel: modelData
                chosen: chooser.cameraType === chooser.types[index]
                onChoose: chooser.cameraType = chooser.types[index]
            }
        }
    }
}
