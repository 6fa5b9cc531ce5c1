import QtQuick 2.10

// Whether a text item shows its text as written. The same text laid out as markup loses its
// tags (so it is narrower than the written text) and breaks its lines at "<br>".
TextMetrics {
    function showsAsWritten(item) {
        font = item.font
        text = item.text
        var width = item.implicitWidth - item.leftPadding - item.rightPadding
        return item.lineCount === 1 && Math.abs(width - advanceWidth) < 2
    }
}
