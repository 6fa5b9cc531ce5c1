import QtQuick 2.10
import "js/theme.js" as Theme

// A label with the read-only value of the operator at the controls.
Item {
    id: row

    property string mlabel: ""
    property alias value: valueText.text

    function setcurrent(text) {
        valueText.text = text
    }

    width: 500
    height: 44

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: row.mlabel
        color: Theme.white
        font.family: Theme.fontYaHei
        font.pixelSize: 18
    }

    Text {
        id: valueText
        objectName: "currentValue"
        x: label.x + 100
        width: row.width - 100
        anchors.verticalCenter: parent.verticalCenter
        // What the face-recognition service sends is shown as it is, never as markup.
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.valueGreen
        font.family: Theme.fontYaHei
        font.pixelSize: 20
    }
}
