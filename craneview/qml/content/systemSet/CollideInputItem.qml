import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import "../js/collidelist.js" as CollideList
import ".."

// One crane of the anti-collision list: name, editable site position X and Y, jib length and
// height. Only the own crane and online neighbours can be edited; a position that is no
// number is marked. Numbers show as plain decimals, rounded where they would not fit.
Row {
    id: row

    property string name: ""
    property string towerX: ""
    property string towerY: ""
    property string armLength: ""
    property string towerHeight: ""
    property string rowColour: Theme.listHeader
    property bool editable: false
    property bool xRefused: false
    property bool yRefused: false

    signal xEdited(string text)
    signal yEdited(string text)

    height: 45
    spacing: 1

    Rectangle {
        width: 360
        height: 45
        color: row.rowColour
        Text {
            objectName: "nameText"
            anchors.centerIn: parent
            // Device ids and labels of the neighbours: text, never markup.
            textFormat: Text.PlainText
            text: row.name
            font.family: Theme.fontRegular
            font.pixelSize: 16
            color: Theme.white
        }
    }
    Repeater {
        model: 2
        TextField {
            id: coordinate

            // The row's coordinate, exact; the field shows it as it fits.
            readonly property string value: index === 0 ? row.towerX : row.towerY
            property bool showing: false

            function show() {
                showing = true
                text = CollideList.fittedDecimal(value, function (candidate) {
                    // The caret stands after the text and must fit too.
                    return fieldMetrics.advanceWidth(candidate) + 2 <= coordinate.width - 2 * coordinate.m_x
                })
                // A whole number too long for the field shows its first digits.
                cursorPosition = 0
                showing = false
            }

            objectName: index === 0 ? "xField" : "yField"
            width: 100
            height: 45
            setRadius: 0
            m_x: 6
            fontPixelSize: 18
            enterKeyAction: EnterKeyAction.Next
            enabled: row.editable
            m_back_color: row.editable ? Theme.white : Theme.inactiveGrey
            m_font_color: (index === 0 ? row.xRefused : row.yRefused) ? "#F7141E" : "#2B2C2E"
            Component.onCompleted: show()
            // While the installer types, the field keeps what is typed.
            onValueChanged: if (!activeFocus) show()
            onTextChanged: {
                if (showing)
                    return
                if (index === 0)
                    row.xEdited(text)
                else
                    row.yEdited(text)
            }
        }
    }
    Repeater {
        model: [row.armLength, row.towerHeight]
        Rectangle {
            width: 100
            height: 45
            color: row.rowColour
            Text {
                objectName: "cellText"
                anchors.centerIn: parent
                text: CollideList.fittedDecimal(modelData, function (candidate) {
                    return cellMetrics.advanceWidth(candidate) <= 96
                })
                font: cellMetrics.font
                color: Theme.white
            }
        }
    }

    FontMetrics {
        id: fieldMetrics
        font.family: Theme.fontRegular
        font.pixelSize: 18
    }

    FontMetrics {
        id: cellMetrics
        font.family: Theme.fontRegular
        font.pixelSize: 16
    }
}
