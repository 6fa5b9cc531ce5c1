import QtQuick 2.10
import "../js/theme.js" as Theme

// One masking row: the mask half and the unmask half.
Item {
    id: row

    property string mlabel: ""
    property string munlabel: ""
    property string key: ""
    property bool mstatus: false

    signal mask(bool masked)

    width: 765
    height: 64

    Image {
        id: maskHalf
        objectName: "maskHalf"
        width: 382
        height: 64
        source: row.mstatus ? "../pictureSource/systemSetIcon/pingbi-left-pingbi.png"
                            : "../pictureSource/systemSetIcon/pingbi-left-nor.png"
        Text {
            anchors.centerIn: parent
            text: row.mlabel
            font.family: Theme.fontRegular
            font.pixelSize: 20
            color: Theme.white
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.mask(true)
        }
    }

    Image {
        objectName: "unmaskHalf"
        anchors.right: parent.right
        width: 382
        height: 64
        source: row.mstatus ? "../pictureSource/systemSetIcon/pingbi-right-nor.png"
                            : "../pictureSource/systemSetIcon/pingbi-right-jiechu.png"
        Text {
            anchors.centerIn: parent
            text: row.munlabel
            font.family: Theme.fontRegular
            font.pixelSize: 20
            color: Theme.white
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.mask(false)
        }
    }
}
