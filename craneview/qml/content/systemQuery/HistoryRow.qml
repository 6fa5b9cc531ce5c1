import QtQuick 2.10
import "../js/theme.js" as Theme

// One line of a history table: centred white cells of the given widths on a fill. The
// tables' headers and rows are made of it.
Rectangle {
    id: line

    property var values: []
    property var widths: []
    property int fontPixelSize: 15

    function cellText(index) {
        var value = values[index]
        return value === undefined || value === null ? "" : String(value)
    }

    width: {
        var sum = 0
        for (var i = 0; i < widths.length; ++i)
            sum += widths[i]
        return sum
    }
    height: 30

    Row {
        Repeater {
            model: line.widths.length
            Text {
                objectName: "cell" + index
                width: line.widths[index]
                height: line.height
                leftPadding: 2
                rightPadding: 2
                text: line.cellText(index)
                // Texts of the history store: shown as written, never as markup.
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.family: Theme.fontRegular
                font.pixelSize: line.fontPixelSize
                color: Theme.white
            }
        }
    }
}
