import QtQuick 2.10

// Zoom out (centre), zoom in (right) and reset (left) under a planform.
Item {
    id: buttons

    property var planform: null

    width: 3 * 42 + 2 * 20
    height: 42

    Image {
        id: resetButton
        width: 42
        height: 42
        source: "../pictureSource/mainWindowIcon/planform/home_pic_zoominfo.png"
        MouseArea { anchors.fill: parent; onClicked: buttons.planform.setReturn() }
    }
    Image {
        id: zoomOutButton
        x: 62
        width: 42
        height: 42
        source: "../pictureSource/mainWindowIcon/planform/home_pic_zoomdown.png"
        MouseArea { anchors.fill: parent; onClicked: buttons.planform.setSub() }
    }
    Image {
        x: 124
        width: 42
        height: 42
        source: "../pictureSource/mainWindowIcon/planform/home_pic_zoomup.png"
        MouseArea { anchors.fill: parent; onClicked: buttons.planform.setAdd() }
    }
}
