import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "../js/theme.js" as Theme
import ".."

// One crane of the anti-collision list: name, editable site position X and Y, jib length and
// height. Only the own crane and online neighbours can be edited; a position that is no
// number is marked.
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
            text: index === 0 ? row.towerX : row.towerY
            onTextChanged: {
                var shown = index === 0 ? row.towerX : row.towerY
                if (text === shown)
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
                anchors.centerIn: parent
                text: modelData
                font.family: Theme.fontRegular
                font.pixelSize: 16
                color: Theme.white
            }
        }
    }
}
