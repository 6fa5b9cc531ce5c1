import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/calibration.js" as Calibration
import "../js/inputcheck.js" as InputCheck

// The drive time parameters: acceleration and deceleration of each drive and the brake
// closing times.
Rectangle {
    id: timeCalibration

    property var api: null
    property alias rows: rowRepeater

    signal toast(string text, bool ok, int top)

    function texts() {
        var list = []
        for (var i = 0; i < rowRepeater.count; ++i)
            list.push(rowRepeater.itemAt(i).text)
        return list
    }

    function save() {
        var text = Calibration.timeText(texts())
        if (text === null) {
            toast(qsTr("数据格式错误！\n请检查。"), false, 300)
            return
        }
        if (api && api.writeTimeCalibration(text))
            toast(qsTr("时间参数标定成功"), true, 400)
        else
            toast(qsTr("保存失败！"), false, 400)
    }

    function getDebugTimeData(data) {
        var item = 0
        for (var i = 0; i < rowRepeater.count; ++i) {
            if (i === Calibration.spareRow) {
                rowRepeater.itemAt(i).setInputData("0.00")
                continue
            }
            if (item < data.length)
                rowRepeater.itemAt(i).setInputData(InputCheck.shownValue(data[item], Theme.missing))
            ++item
        }
    }

    width: 770
    height: 1087
    color: Theme.card

    Column {
        id: rowColumn
        x: 35
        y: 26
        spacing: 16
        Repeater {
            id: rowRepeater
            model: Calibration.timeRows
            TimeCalibrationRectangle { mlabel: modelData }
        }
    }

    Rectangle {
        id: line
        x: 21
        anchors.top: rowColumn.bottom
        anchors.topMargin: 36
        width: 725
        height: 1
        color: Theme.pressed
    }

    Rectangle {
        objectName: "timeSave"
        x: 21
        anchors.top: line.bottom
        anchors.topMargin: 21
        width: 725
        height: 50
        radius: 5
        color: saveArea.containsMouse || saveArea.pressed ? Theme.pressed : Theme.settingsButton
        Text {
            anchors.centerIn: parent
            text: qsTr("保存")
            font.family: Theme.fontMedium
            font.pixelSize: 20
            color: Theme.white
        }
        MouseArea {
            id: saveArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: timeCalibration.save()
        }
    }
}
