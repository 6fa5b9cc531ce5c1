import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/limits.js" as Limits

// Masking of the four sensors and of the anti-collision function.
Item {
    id: masking

    property var api: null
    property alias rows: rowRepeater

    signal toast(string text, bool ok, int top)

    // The row shows masked only once the keeper's command went out.
    function setMask(index, masked) {
        var row = rowRepeater.itemAt(index)
        if (!api || !api.writeConfigScreen(row.key, masked)) {
            toast(qsTr("保存失败！"), false, 300)
            return
        }
        row.mstatus = masked
        toast(Limits.maskToast(row.mlabel, masked), true, masked ? Theme.toastTopUnchanged : 250)
    }

    function getScreenStatus(data) {
        for (var i = 0; i < rowRepeater.count && i < data.length; ++i)
            rowRepeater.itemAt(i).mstatus = Boolean(data[i])
    }

    width: 765
    height: 64 * 5 + 26 * 4

    Column {
        spacing: 26
        Repeater {
            id: rowRepeater
            model: Limits.maskRows
            ScreenRectangle {
                objectName: "mask_" + modelData.key
                mlabel: modelData.label
                munlabel: modelData.label + qsTr("解除")
                key: modelData.key
                onMask: masking.setMask(index, masked)
            }
        }
    }
}
