.pragma library
// Rows of the device-status page's alarm record list.

var maxRowsBeforeInsert = 100

function rankColour(rank) {
    switch (rank) {
    case 0: return "#FF0000"
    case 1: return "#FF7F50"
    case 2: return "#FFFF00"
    default: return "#FFFFFF"
    }
}

function rowText(when, data) {
    return "▪ " + Qt.formatDateTime(when, "yyyy-MM-dd hh:mm:ss") + "  " + data
}
