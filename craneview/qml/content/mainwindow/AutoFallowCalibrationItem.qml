import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/camera.js" as Camera

// The hook camera's auto-follow calibration: fixed pan, tower-top height and the tilt
// corrections of the six height bands; each step is tried at once, "保存" keeps them.
Rectangle {
    id: panel

    property var api: null
    // In the order of the settings file's keys.
    readonly property var fields: [h50, h100, h150, h200, h250, h300, xField, topHField]
    readonly property var keys: ["H50", "H100", "H150", "H200", "H250", "H300", "X", "topH"]

    signal toast(string text, bool ok, int top)

    // The 8 values H50, H100, H150, H200, H250, H300, X, topH.
    function getAutoFallowCalibration(data) {
        if (!data || data.length !== 8) {
            toast("摄像头数据缺失!", false, 300)
            return
        }
        for (var i = 0; i < 8; ++i)
            fields[i].setData(data[i])
    }

    function save() {
        for (var i = 0; i < fields.length; ++i) {
            if (fields[i].getData() === Camera.missing) {
                toast("数据格式错误!", false, 300)
                return
            }
        }
        var stored = api !== null
        if (api) {
            for (var k = 0; k < fields.length; ++k) {
                if (!api.writeConfig("autoFallowCalibration", keys[k], Number(fields[k].getData())))
                    stored = false
            }
            // The auto-follow takes what the settings file holds now.
            api.readConfig()
        }
        if (stored)
            toast("保存成功!", true, 300)
        else
            toast("保存失败！", false, 300)
    }

    width: 770
    height: 240
    radius: 5
    color: Theme.drawingPanel

    Column {
        x: 8
        y: 8
        spacing: 8
        Row {
            spacing: 5
            AutoFallowInputItem { id: xField; objectName: "X"; api: panel.api; mType: "X|"; mlable: "水平校准"; onToast: panel.toast(text, ok, top) }
            AutoFallowInputItem { id: topHField; objectName: "topH"; api: panel.api; mType: "topH|"; mlable: "塔帽高度："; minValue: 0.0; maxValue: 50.0; onToast: panel.toast(text, ok, top) }
        }
        Row {
            spacing: 5
            AutoFallowInputItem { id: h50; objectName: "H50"; api: panel.api; mType: "H50|"; mlable: "下降50米内"; onToast: panel.toast(text, ok, top) }
            AutoFallowInputItem { id: h100; objectName: "H100"; api: panel.api; mType: "H100|"; mlable: "下降100米内"; onToast: panel.toast(text, ok, top) }
            AutoFallowInputItem { id: h150; objectName: "H150"; api: panel.api; mType: "H150|"; mlable: "下降150米内"; onToast: panel.toast(text, ok, top) }
        }
        Row {
            spacing: 5
            AutoFallowInputItem { id: h200; objectName: "H200"; api: panel.api; mType: "H200|"; mlable: "下降200米内"; onToast: panel.toast(text, ok, top) }
            AutoFallowInputItem { id: h250; objectName: "H250"; api: panel.api; mType: "H250|"; mlable: "下降250米内"; onToast: panel.toast(text, ok, top) }
            AutoFallowInputItem { id: h300; objectName: "H300"; api: panel.api; mType: "H300|"; mlable: "下降300米内"; onToast: panel.toast(text, ok, top) }
        }
        Rectangle {
            id: saveButton
            objectName: "saveButton"
            width: 750
            height: 50
            radius: 5
            color: saveArea.pressed ? "#000000" : "#346BEA"
            Text {
                anchors.centerIn: parent
                text: "保存"
                color: Theme.white
                font.family: Theme.fontMedium
                font.pixelSize: 20
            }
            MouseArea {
                id: saveArea
                anchors.fill: parent
                onReleased: panel.save()
            }
        }
    }
}
