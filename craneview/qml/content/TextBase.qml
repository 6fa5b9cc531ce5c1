import QtQuick 2.10

// Background of the text inputs: placeholder text, focus border and the virtual keyboard's
// enter key.
FocusScope {
    id: base

    property alias color: background.color
    property real setRadius: 5.0
    property string m_back_color: "#FFFFFF"
    property string previewText: ""
    property int fontPixelSize: 32
    property int enterKeyAction: 0
    property string enterKeyText: ""
    property bool enterKeyEnabled: true
    property bool editorFocus: false
    property bool editorEmpty: true

    signal enterKeyClicked()

    Keys.onReleased: {
        if (event.key === Qt.Key_Return)
            enterKeyClicked()
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: base.setRadius
        color: base.m_back_color
        border.color: "#5CAA15"
        border.width: base.editorFocus ? 1 : 0
    }

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: base.previewText
        color: "#a0a1a2"
        font.pixelSize: 28
        visible: base.editorEmpty && !base.editorFocus
    }
}
