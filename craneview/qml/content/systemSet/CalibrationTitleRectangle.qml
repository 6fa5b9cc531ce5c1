import QtQuick 2.10
import "../js/theme.js" as Theme

// One tab of the calibration panel.
Rectangle {
    id: tab

    property string mlabel: ""
    property string mFcolor: Theme.tabText
    property int mwidth: 117

    signal clicked()

    width: mwidth
    height: 45
    radius: 5
    color: Theme.pressed

    Text {
        anchors.centerIn: parent
        text: tab.mlabel
        font.family: Theme.fontYaHeiBold
        font.pixelSize: 20
        font.bold: true
        color: tab.mFcolor
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tab.clicked()
    }
}
