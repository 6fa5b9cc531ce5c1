import QtQuick 2.10
import "../js/theme.js" as Theme

// A full page of the settings area: the back area with its arrow, the title and the divider.
// The page's content is placed by its owner below the divider (y 82).
Rectangle {
    id: panel

    property string title: ""
    property alias backArea: backArea

    signal back()

    color: Theme.background

    MouseArea {
        id: backArea
        objectName: "backArea"
        x: 13
        y: 10
        width: 400
        height: 70
        onClicked: panel.back()

        Image {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 23
            source: "../pictureSource/systemSetIcon/top_return.png"
        }
    }

    Text {
        objectName: "panelTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: backArea.verticalCenter
        text: panel.title
        font.family: Theme.fontMedium
        font.pixelSize: 26
        color: Theme.white
    }

    Image {
        x: 13
        y: 70
        width: 773
        height: 12
        source: "../pictureSource/systemSetIcon/navline.png"
    }
}
