import QtQuick 2.10
import "../js/theme.js" as Theme

// Header of the anti-collision list.
Row {
    height: 45
    spacing: 1

    Repeater {
        model: [qsTr("设备号"), "X", "Y", qsTr("臂长(m)"), qsTr("塔高(m)")]
        Rectangle {
            width: index === 0 ? 360 : 100
            height: 45
            color: Theme.listHeader
            Text {
                anchors.centerIn: parent
                text: modelData
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
        }
    }
}
