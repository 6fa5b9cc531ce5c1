.pragma library
.import "inputcheck.js" as InputCheck
// Rules of the anti-collision list: the rows of the merged crane list and what a save sets.

var ownColour = "#456ABD"
var onlineColour = "#4B5E8B"
var offlineColour = "#696969"

// The fields of one merged crane text as written ("self|towerNumber@A1|towerX@1.5|..."),
// numbers kept as text: the list shows them as the bridge wrote them.
function fieldsOf(text) {
    var parts = String(text).split("|")
    var fields = { role: parts[0] }
    for (var i = 1; i < parts.length; ++i) {
        var at = parts[i].indexOf("@")
        if (at >= 0)
            fields[parts[i].substring(0, at)] = parts[i].substring(at + 1)
    }
    return fields
}

function rowName(id, label) {
    return label ? id + "(" + label + ")" : id
}

// List rows of a merged list: the own crane first, then the neighbours in list order.
function rowsOf(merged) {
    var own = []
    var others = []
    for (var i = 0; i < merged.length; ++i) {
        var f = fieldsOf(merged[i])
        var self = f.role === "self"
        var status = f.status !== undefined ? f.status : ""
        var row = { name: rowName(f.towerNumber || "", f.label || ""), self: self,
                    x: f.towerX !== undefined ? f.towerX : "", y: f.towerY !== undefined ? f.towerY : "",
                    arm: f.towerArmLen !== undefined ? f.towerArmLen : "",
                    height: f.towerHeight !== undefined ? f.towerHeight : "",
                    status: status, editable: self || status === "online",
                    colour: self ? ownColour : (status === "online" ? onlineColour : offlineColour),
                    edited: false }
        if (self)
            own.push(row)
        else
            others.push(row)
    }
    return own.concat(others)
}

function isPosition(text) {
    return InputCheck.hasDigit(text)
}

// What a save does with the rows: the indices of rows whose X or Y is not a number (the
// save is refused while there are any) and the positions to set, one per edited row. Rows
// not edited keep the exact position the bridge holds; the list shows it rounded.
function saveActions(rows) {
    var refused = []
    var positions = []
    for (var i = 0; i < rows.length; ++i) {
        var row = rows[i]
        if (!row.edited)
            continue
        if (!isPosition(row.x) || !isPosition(row.y)) {
            refused.push(i)
            continue
        }
        positions.push({ row: (row.self ? "self|" : "other|") + row.name,
                         x: Number(row.x), y: Number(row.y) })
    }
    return { refused: refused, positions: positions }
}
