import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/calibration.js" as Calibration
import ".."

// One sensor's calibration: instructions, live value and raw reading, entry of the measured
// value, and the keeper's points with deletion of one or all.
Rectangle {
    id: calibration

    property var api: null
    property string mstep1: ""
    property string mstep2: ""
    property string mstep3: ""
    property string mstep4: ""
    property string debugType: "weight"
    property string unit: "t"
    property bool clearStatus: false
    // The action the confirmation box runs on "确定".
    property var pendingDelete: null
    property alias measureText: measureValue
    property alias adText: adValue
    property alias entry: entryField
    property alias points: pointModel
    property alias deleteTimer: deleteTimer
    property alias dialog: dialog

    signal toast(string text, bool ok, int top)

    function key() {
        return Calibration.keyOf(debugType)
    }

    function confirmPoint() {
        var point = Calibration.pointText(adValue.text, entryField.text)
        if (point === null) {
            toast(qsTr("数据格式错误！\n请检查。"), false, 300)
            return
        }
        // The keeper's next list shows the point; a point the bridge refuses is not sent.
        if (!api || !api.writeCalibration(key(), point))
            toast(qsTr("保存失败！"), false, 300)
    }

    function rowTapped(index) {
        if (index === 0) {
            pendingDelete = { all: true }
            dialog.mremideText = qsTr("是否确认删除列表所有选项！")
        } else {
            var row = pointModel.get(index)
            pendingDelete = { all: false, index: index, point: row.ad + "|" + row.value }
            dialog.mremideText = qsTr("是否确认删除该选项！")
        }
        dialog.visible = true
    }

    function deleteConfirmed() {
        var action = pendingDelete
        pendingDelete = null
        if (!action || !api)
            return
        // A deletion the bridge refuses removes no row.
        if (action.all) {
            if (!api.clearCalibration(key())) {
                toast(qsTr("删除失败！"), false, 300)
                return
            }
            removePoints()
            return
        }
        if (!api.deleteCalibration(key(), action.point)) {
            toast(qsTr("删除失败！"), false, 300)
            return
        }
        if (pointModel.count === 2) {
            pointModel.remove(action.index)
        } else {
            clearStatus = true
            deleteTimer.restart()
        }
    }

    function removePoints() {
        while (pointModel.count > 1)
            pointModel.remove(pointModel.count - 1)
    }

    function getCurrentDebugData(data) {
        clearStatus = false
        removePoints()
        var rows = Calibration.pointRows(data)
        for (var i = 0; i < rows.length; ++i)
            pointModel.append(rows[i])
    }

    function getAD(data) {
        if (data !== undefined && data !== null && String(data) !== "")
            adValue.text = String(data)
    }

    function getCurrentMeasureData(data) {
        measureValue.text = Calibration.measureShown(data, measureValue.text)
    }

    width: 770
    height: 1087
    color: Theme.card

    ListModel {
        id: pointModel
        ListElement { number: "序号"; ad: "模拟量"; value: "实际值"; colour: "#102451"; deleteText: "全部删除" }
    }

    Timer {
        id: deleteTimer
        interval: 2000
        onTriggered: {
            if (calibration.clearStatus)
                calibration.toast(qsTr("删除失败！"), false, 300)
        }
    }

    Image {
        x: 56
        y: 42
        width: 50
        height: 50
        source: "../pictureSource/systemSetIcon/tips.png"
    }

    Column {
        x: 133
        y: 36
        spacing: 10
        Repeater {
            model: [calibration.mstep1, calibration.mstep2, calibration.mstep3, calibration.mstep4]
            Text {
                visible: modelData !== ""
                text: modelData
                font.family: Theme.fontYaHei
                font.pixelSize: 16
                color: "#FFD306"
            }
        }
    }

    Rectangle {
        id: line
        x: 21
        y: 188
        width: 725
        height: 1
        color: Theme.pressed
    }

    Text {
        id: measureLabel
        x: line.x
        anchors.top: line.bottom
        anchors.topMargin: 15
        text: qsTr("当前实际值(%1)：").arg(calibration.unit)
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }
    Text {
        id: measureValue
        objectName: "measureValue"
        anchors.left: measureLabel.right
        anchors.leftMargin: 10
        anchors.verticalCenter: measureLabel.verticalCenter
        text: Theme.missing
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.valueGreen
    }
    Text {
        id: adLabel
        x: line.x + 200
        anchors.verticalCenter: measureLabel.verticalCenter
        text: qsTr("模拟量：")
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.white
    }
    Text {
        id: adValue
        objectName: "adValue"
        anchors.left: adLabel.right
        anchors.verticalCenter: measureLabel.verticalCenter
        text: Theme.missing
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: Theme.valueGreen
    }

    Text {
        id: entryLabel
        x: 71
        anchors.top: measureLabel.bottom
        anchors.topMargin: 30
        text: qsTr("请输入实际值(%1)：").arg(calibration.unit)
        font.family: Theme.fontRegular
        font.pixelSize: 30
        color: Theme.white
    }
    TextField {
        id: entryField
        objectName: "entryField"
        anchors.left: entryLabel.right
        anchors.leftMargin: 20
        anchors.verticalCenter: entryLabel.verticalCenter
        width: 279
        height: 49
        fontPixelSize: 30
        enterKeyAction: EnterKeyAction.Next
    }
    MyButton {
        objectName: "confirmButton"
        anchors.left: entryField.right
        anchors.leftMargin: 7
        anchors.verticalCenter: entryField.verticalCenter
        width: 123
        height: 50
        mfontpixSize: 20
        mlabel: qsTr("确认")
        onReleaseSignal: calibration.confirmPoint()
    }

    Image {
        id: dot
        x: 19
        anchors.top: entryField.bottom
        anchors.topMargin: 60
        width: 16
        height: 16
        source: "../pictureSource/systemSetIcon/bluedot.png"
    }
    Text {
        anchors.left: dot.right
        anchors.leftMargin: 8
        anchors.verticalCenter: dot.verticalCenter
        text: qsTr("标定记录：")
        font.family: Theme.fontRegular
        font.pixelSize: 16
        color: "#6C96F9"
    }

    ListView {
        id: pointList
        objectName: "pointList"
        x: 19
        anchors.top: dot.bottom
        anchors.topMargin: 11
        width: 700
        height: 600
        spacing: 1
        clip: true
        model: pointModel
        delegate: RecordRectangle {
            width: 700
            mnumber: model.number
            mADValue: model.ad
            measureValue: model.value
            mcolor: model.colour
            mdelte: model.deleteText
            mdeletewidth: 700 - 105 - 250 - 250 - 3
            onClicked: calibration.rowTapped(index)
        }
    }

    MyRemidDialog {
        id: dialog
        winHeight: 300
        onMyOKClicked: calibration.deleteConfirmed()
    }
}
