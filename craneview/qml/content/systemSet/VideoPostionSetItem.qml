import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/camera.js" as Camera
import ".."

// Where the hook camera is mounted (slewing centre, under the trolley or at the jib head),
// its offset from that point and its zoom factor; the auto-follow aims from these.
Rectangle {
    id: page

    property var api: null
    property string videoPostionStr: "armheadpostion"
    property alias changeButton: changeButton
    property alias xField: xField
    property alias yField: yField
    property alias zField: zField
    property alias enlargementField: enlargementField

    signal toast(string text, bool ok, int top)

    // The button of position i + 1.
    function positionButton(i) {
        return positionRepeater.itemAt(i)
    }

    // 1 slewing centre, 2 under the trolley, 3 jib head.
    function changedVideoPostion(n) {
        if (n < 1 || n > 3)
            return
        videoPostionStr = Camera.mountPositions[n - 1]
        for (var i = 0; i < 3; ++i)
            positionButton(i).chosen = i === n - 1
    }

    // [position, X, Y, Z, enlargement] from the "generic" settings.
    function getVideoSet(data) {
        if (!data || data.length < 5)
            return
        var n = Camera.mountPositionIndex(data[0])
        if (n === 0)
            return
        xField.setcurrent(String(data[1]))
        yField.setcurrent(String(data[2]))
        zField.setcurrent(String(data[3]))
        enlargementField.setcurrent(String(data[4]))
        for (var i = 0; i < 3; ++i)
            positionButton(i).enabled = i === n - 1
        changedVideoPostion(n)
    }

    function checkInputData() {
        return Camera.mountRecord(videoPostionStr, xField.getcurrent(), yField.getcurrent(),
                                  zField.getcurrent(), enlargementField.getcurrent())
    }

    function setVideoSet() {
        var text = checkInputData()
        if (text === Camera.missing)
            toast("数据格式错误！\n请检查。", false, 300)
        else if (api && api.writeConfigVideoPostion(text))
            toast("保存成功！", true, 300)
        else
            toast("保存失败！", false, 300)
    }

    width: 780
    height: 640
    color: Theme.background

    Text {
        x: 20
        y: 20
        text: "吊点摄像头安装位置"
        color: Theme.white
        font.family: Theme.fontMedium
        font.pixelSize: 22
    }

    MyButton {
        id: changeButton
        objectName: "changeButton"
        x: 20
        y: 70
        width: 150
        height: 50
        mlabel: "位置变更"
        onReleaseSignal: {
            for (var i = 0; i < 3; ++i)
                page.positionButton(i).enabled = true
        }
    }

    Row {
        x: 200
        y: 70
        spacing: 20
        Repeater {
            id: positionRepeater
            model: ["回转中心", "小车下方", "塔臂头部"]
            Rectangle {
                property bool chosen: false
                objectName: "position" + (index + 1)
                width: 150
                height: 50
                radius: 5
                border.color: "#2B5CCD"
                enabled: false
                color: chosen ? Theme.card : "#000000"
                opacity: enabled ? 1.0 : 0.5
                Text {
                    anchors.centerIn: parent
                    text: modelData
                    color: parent.chosen ? Theme.white : "#7F9FEA"
                    font.family: Theme.fontRegular
                    font.pixelSize: 18
                }
                MouseArea {
                    anchors.fill: parent
                    onReleased: page.changedVideoPostion(index + 1)
                }
            }
        }
    }

    Column {
        x: 20
        y: 160
        spacing: 30
        RegInputRectangle { id: xField; objectName: "xField"; mlabel: "摄像头补偿 X(m):"; mlabelwidth: 190; mwidth: 300; mdisgit: true; checkDisgit: true; onToast: page.toast(text, ok, top) }
        RegInputRectangle { id: yField; objectName: "yField"; mlabel: "摄像头补偿 Y(m):"; mlabelwidth: 190; mwidth: 300; mdisgit: true; checkDisgit: true; onToast: page.toast(text, ok, top) }
        RegInputRectangle { id: zField; objectName: "zField"; mlabel: "摄像头补偿 Z(m):"; mlabelwidth: 190; mwidth: 300; mdisgit: true; checkDisgit: true; onToast: page.toast(text, ok, top) }
        RegInputRectangle { id: enlargementField; objectName: "enlargementField"; mlabel: "放大系数:"; mlabelwidth: 190; mwidth: 300; mdisgit: true; checkDisgit: true; onToast: page.toast(text, ok, top) }
    }

    MyButton {
        objectName: "saveButton"
        x: 20
        y: 470
        width: 490
        height: 50
        mlabel: "保存"
        onReleaseSignal: page.setVideoSet()
    }
}
