import QtQuick 2.10
import "../js/theme.js" as Theme

// A labelled choice box: tapping it asks its page for a list to choose from.
Item {
    id: entry

    property string mlabel: ""
    property string mChoose: "未知"
    property string mcolor: "#FFFFFF"
    property string mfontcolor: "#000000"
    property int mwidth: 240
    property int rectangleLeftlen: 98

    signal clicked()

    width: rectangleLeftlen + mwidth
    height: 44

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: entry.mlabel
        color: Theme.white
        font.family: Theme.fontYaHei
        font.pixelSize: 18
    }

    Rectangle {
        id: box
        objectName: "choiceBox"
        x: label.x + entry.rectangleLeftlen
        width: entry.mwidth
        height: 44
        radius: 5
        color: entry.mcolor

        Text {
            objectName: "choiceText"
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            // Choices come from the registration relay: shown as text, never as markup.
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: entry.mChoose
            color: entry.mfontcolor
            font.family: Theme.fontRegular
            font.pixelSize: 20
        }

        MouseArea {
            anchors.fill: parent
            onClicked: entry.clicked()
        }
    }
}
