import QtQuick 2.10
import "../../js/theme.js" as Theme
import "../../js/wind.js" as Wind
import ".."

// Running state of the no-camera layout: the nine value fields beside the planform panel.
Rectangle {
    id: grid

    property var api: null
    property bool windSetMode: true
    property bool buzzerStaus: true
    property alias topAnimation: topAnimation
    property alias ownCrane: topAnimation.ownCrane

    signal toast(string text)

    // A short list shows the missing-value text in the fields it does not reach.
    function valueAt(data, index) {
        return index < data.length ? String(data[index]) : Theme.missing
    }

    function getTowerData(data) {
        ratedLoad.mdata = valueAt(data, 0)
        loadField.mdata = valueAt(data, 1)
        cycleField.mdata = valueAt(data, 2)
        momentField.mdata = valueAt(data, 3)
        slewingField.mdata = valueAt(data, 4)
        heightField.mdata = valueAt(data, 5)
        travelField.mdata = valueAt(data, 6)
        windField.mdata = Wind.display(valueAt(data, 7), windSetMode)
        commandLine.mdata = valueAt(data, 10)
        levelField.mdata = valueAt(data, 18)
        verticalField.mdata = valueAt(data, 17)
        if (api) {
            var zero = api.getHeightZero()
            if (zero === "top")
                heightField.mlabel = "下   降"
            else if (zero === "bottom")
                heightField.mlabel = "起   升"
        }
        topAnimation.getTowerData(data)
    }

    function getCollideList(data) { topAnimation.getCollideList(data) }
    function getCollideListData(data) { topAnimation.getCollideListData(data) }
    function getCollideListStatus(data) { topAnimation.getCollideListStatus(data) }

    width: 780
    height: 680
    color: "transparent"

    MainOtherText {
        id: ratedLoad
        x: 1
        y: 10
        mlabel: "额定重量："
        uint: "t"
        _uint: true
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: ratedLoad.verticalCenter
        text: qsTr("运行状态")
        font.family: Theme.fontMedium
        font.pixelSize: 26
        font.weight: Font.Medium
        color: "#FFFFFF"
    }
    Image {
        id: voiceIcon
        x: 731
        width: 32
        height: 32
        anchors.verticalCenter: ratedLoad.verticalCenter
        source: grid.buzzerStaus ? "../../pictureSource/mainWindowIcon/home_pic_voice_yes.png"
                                 : "../../pictureSource/mainWindowIcon/home_pic_voice_no.png"
        MouseArea {
            anchors.fill: parent
            onClicked: {
                grid.buzzerStaus = !grid.buzzerStaus
                if (grid.api)
                    grid.api.standAlarmVoices(grid.buzzerStaus)
            }
        }
    }
    MainOtherText {
        id: commandLine
        visible: false
        mlabel: "操作指令："
    }

    Column {
        x: 0
        anchors.top: voiceIcon.bottom
        anchors.topMargin: 10
        spacing: 3
        MainDataText { id: loadField; iconSource: "../../pictureSource/mainWindowIcon/home1_01.png"; mlabel: "吊    重"; uint: "吨" }
        MainDataText { id: cycleField; iconSource: "../../pictureSource/mainWindowIcon/home1_02.png"; mlabel: "工作循环"; uint: "次" }
        MainDataText { id: momentField; iconSource: "../../pictureSource/mainWindowIcon/home1_03.png"; mlabel: "力 矩 比"; uint: "%" }
        MainDataText { id: slewingField; iconSource: "../../pictureSource/mainWindowIcon/home1_06.png"; mlabel: "回    转"; uint: "度" }
        MainDataText { id: heightField; iconSource: "../../pictureSource/mainWindowIcon/home1_05.png"; mlabel: "起    升"; uint: "米" }
        MainDataText { id: travelField; iconSource: "../../pictureSource/mainWindowIcon/home1_04.png"; mlabel: "幅    度"; uint: "米" }
        MainDataText {
            id: windField
            iconSource: "../../pictureSource/mainWindowIcon/home1_07.png"
            mlabel: "风    速"
            uint: grid.windSetMode ? "级" : "米/秒"
            MouseArea { anchors.fill: parent; onClicked: grid.windSetMode = !grid.windSetMode }
        }
        MainDataText { id: levelField; iconSource: "../../pictureSource/mainWindowIcon/home1_08.png"; mlabel: "水 平 角"; uint: "度" }
        MainDataText { id: verticalField; iconSource: "../../pictureSource/mainWindowIcon/home1_09.png"; mlabel: "垂 直 角"; uint: "度" }
    }

    TopAnimation {
        id: topAnimation
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: voiceIcon.bottom
        anchors.topMargin: 10
        onToast: grid.toast(text)
    }
}
