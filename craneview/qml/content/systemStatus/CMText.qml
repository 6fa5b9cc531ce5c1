import QtQuick 2.10
import "../js/theme.js" as Theme

Text {
    property string mtext: ""
    property string mcolor: "#9FBCFD"

    text: mtext
    color: mcolor
    font.family: Theme.fontRegular
    font.pixelSize: 20
}
