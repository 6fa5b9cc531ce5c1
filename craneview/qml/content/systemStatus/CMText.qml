import QtQuick 2.10
import "../js/theme.js" as Theme

Text {
    property string mtext: ""
    property string mcolor: "#9FBCFD"

    // The card id, addresses and device id come from other services: text, never markup.
    textFormat: Text.PlainText
    text: mtext
    color: mcolor
    font.family: Theme.fontRegular
    font.pixelSize: 20
}
