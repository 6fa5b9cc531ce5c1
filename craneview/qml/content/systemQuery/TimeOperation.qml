import QtQuick 2.10
import ".."
import "../js/theme.js" as Theme

// A step row of the time chooser: its label with a minus and a plus button.
Row {
    id: operation

    property string mlabel: ""

    signal subSignal()
    signal addSignal()

    spacing: 10

    Text {
        width: 36
        height: 44
        text: operation.mlabel
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.fontRegular
        font.pixelSize: 20
        color: Theme.white
    }
    MyButton {
        objectName: "subButton"
        width: 64
        height: 44
        mlabel: "-"
        mfontpixSize: 24
        onReleaseSignal: operation.subSignal()
    }
    MyButton {
        objectName: "addButton"
        width: 64
        height: 44
        mlabel: "+"
        mfontpixSize: 24
        onReleaseSignal: operation.addSignal()
    }
}
