import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "js/theme.js" as Theme

// The one-line text input of the screens; works with the on-screen keyboard.
TextBase {
    id: field

    property alias text: input.text
    property alias textWidth: input.width
    property alias readOnly: input.readOnly
    property alias inputMethodHints: input.inputMethodHints
    property alias validator: input.validator
    property alias echoMode: input.echoMode
    property alias passwordMaskDelay: input.passwordMaskDelay
    property alias cursorPosition: input.cursorPosition
    property int m_x: 12
    property int m_y: 6
    property string m_font_color: "#2B2C2E"
    property string m_famliy: Theme.fontRegular

    editorFocus: input.activeFocus
    editorEmpty: input.text.length === 0
    width: 200
    height: 50

    // A field no longer shown (its page left, its tab, panel or dialog closed) lets the focus
    // go: kept, it would hold the on-screen keyboard up over what is shown next and take the
    // keys typed there.
    onVisibleChanged: {
        if (!visible)
            focus = false
    }

    Flickable {
        id: flick
        x: field.m_x
        y: field.m_y
        width: field.width - 2 * field.m_x
        height: field.height - 2 * field.m_y
        contentWidth: input.contentWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        interactive: contentWidth > width
        clip: true

        TextInput {
            id: input
            width: Math.max(flick.width, contentWidth)
            height: flick.height
            verticalAlignment: TextInput.AlignVCenter
            color: field.m_font_color
            font.family: field.m_famliy
            font.pixelSize: field.fontPixelSize
            passwordCharacter: "\u2022"
            passwordMaskDelay: 1000
            focus: true
            EnterKeyAction.actionId: field.enterKeyAction
            EnterKeyAction.label: field.enterKeyText
            EnterKeyAction.enabled: field.enterKeyEnabled
            onCursorRectangleChanged: {
                if (cursorRectangle.x < flick.contentX)
                    flick.contentX = cursorRectangle.x
                else if (cursorRectangle.x + 2 > flick.contentX + flick.width)
                    flick.contentX = cursorRectangle.x + 2 - flick.width
            }
        }
    }
}
