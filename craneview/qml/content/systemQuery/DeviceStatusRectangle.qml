import QtQuick 2.10
import "../js/theme.js" as Theme

// One line of the device-status card: bullet, label and a state coloured by its text.
Rectangle {
    property string mlabel: ""
    property string mStatus: "N/A"

    width: 345
    height: 60
    color: "transparent"

    Text {
        id: bullet
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        text: "•"
        font.family: Theme.fontYaHei
        font.pixelSize: 16
        font.bold: true
        color: "#8DA9EC"
    }

    Text {
        anchors.left: bullet.right
        anchors.leftMargin: 7
        anchors.verticalCenter: parent.verticalCenter
        text: mlabel
        font.family: Theme.fontRegular
        font.pixelSize: 18
        color: "#FFFFFF"
    }

    Text {
        objectName: "statusText"
        x: 222
        anchors.verticalCenter: parent.verticalCenter
        text: mStatus
        font.family: Theme.fontBold
        font.pixelSize: 24
        font.bold: true
        color: mStatus === "已连接" ? "#23E142" : (mStatus === Theme.missing ? "#999999" : "#FE0101")
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: 345
        height: 1
        color: "#11182A"
    }
}
