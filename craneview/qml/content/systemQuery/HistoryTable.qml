import QtQuick 2.10
import "../js/history.js" as History

// What both history tables share: the header, the rows below it, the numbering of the page
// on screen and what an empty answer means for the paging buttons. A page of records can hold
// any number of rows (an alarm record gives one row per entry), so the numbering steps back
// by the row counts of the pages left.
Item {
    id: table

    property var headers: []
    property var widths: []
    property alias delegate: rowView.delegate
    property alias rows: rowModel
    // Rows before the page on screen.
    property int startNumber: 0
    // The last later page was empty.
    property bool nextEndStatus: false
    // Row counts of the pages left by "next", the latest last.
    property var numberOffset: []

    signal toast(string text)
    signal pagingShown(bool shown)

    // Replaces the rows with `entries` (one object of role values each, numbered and filled
    // here) and settles the paging buttons.
    function fill(entries) {
        rowModel.clear()
        for (var i = 0; i < entries.length; ++i) {
            var entry = entries[i]
            entry.historyNumber = String(startNumber + i + 1)
            entry.historyColor = History.fillOf(i)
            rowModel.append(entry)
        }
        if (entries.length > 0) {
            pagingShown(true)
            nextEndStatus = false
            return
        }
        if (startNumber > 0) {
            pagingShown(true)
            nextEndStatus = true
        } else {
            pagingShown(false)
            startNumber = 0
        }
        toast(History.noData)
    }

    function previousNumber() {
        var offsets = numberOffset
        startNumber = offsets.length > 0 ? startNumber - offsets.pop() : 0
        numberOffset = offsets
    }

    function nextNumber() {
        if (nextEndStatus) {
            toast(History.noData)
            return
        }
        var offsets = numberOffset
        offsets.push(rowModel.count)
        numberOffset = offsets
        startNumber += rowModel.count
    }

    function resetNumber() {
        startNumber = 0
        numberOffset = []
    }

    function clear() {
        resetNumber()
        rowModel.clear()
    }

    width: header.width

    HistoryRow {
        id: header
        objectName: "header"
        height: 40
        values: table.headers
        widths: table.widths
        fontPixelSize: 14
        color: History.headerFill
    }

    ListView {
        id: rowView
        objectName: "rowView"
        anchors.top: header.bottom
        anchors.topMargin: 1
        width: header.width
        height: table.height - header.height - 1
        clip: true
        spacing: 1
        boundsBehavior: Flickable.StopAtBounds
        model: ListModel { id: rowModel }
    }
}
