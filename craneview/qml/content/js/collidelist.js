.pragma library
.import "inputcheck.js" as InputCheck
// Rules of the anti-collision list: the rows of the merged crane list and what a save sets.

var ownColour = "#456ABD"
var onlineColour = "#4B5E8B"
var offlineColour = "#696969"

// The fields of one merged crane text as written ("self|towerNumber@A1|towerX@1.5|..."),
// numbers kept as text.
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

// A number of the bridge's list ("30.5", "1e-07", "1.5e+21") as plain decimals of the same
// value, which the fields take and a save reads back exactly; any other text as it is.
function plainDecimal(text) {
    var value = String(text)
    var match = /^(-?)(\d+)(?:\.(\d*))?[eE]([+-]?\d+)$/.exec(value)
    if (match === null)
        return value
    var digits = match[2] + (match[3] || "")
    var point = match[2].length + Number(match[4])
    var whole
    var fraction
    if (point <= 0) {
        whole = "0"
        fraction = new Array(1 - point).join("0") + digits
    } else if (point >= digits.length) {
        whole = digits + new Array(point - digits.length + 1).join("0")
        fraction = ""
    } else {
        whole = digits.substring(0, point)
        fraction = digits.substring(point)
    }
    whole = whole.replace(/^0+(?=\d)/, "")
    fraction = fraction.replace(/0+$/, "")
    return match[1] + whole + (fraction !== "" ? "." + fraction : "")
}

// Plain decimals without trailing zeros, and no "-0".
function trimmedDecimal(text) {
    var trimmed = text.indexOf(".") >= 0 ? text.replace(/\.?0+$/, "") : text
    return Number(trimmed) === 0 ? "0" : trimmed
}

// What a cell or field shows of a plain decimal: the text when `fits` takes it, else the value
// rounded to as many decimals as fit; a whole number shows whole even when it does not fit.
function fittedDecimal(text, fits) {
    var value = String(text)
    if (fits(value) || !InputCheck.hasDigit(value))
        return value
    var point = value.indexOf(".")
    if (point < 0)
        return value
    var number = Number(value)
    for (var decimals = value.length - point - 2; decimals >= 0; --decimals) {
        var rounded = number.toFixed(decimals)
        // Past 1e21 JavaScript gives an exponent; the text shows whole instead.
        if (rounded.indexOf("e") >= 0)
            break
        var candidate = trimmedDecimal(rounded)
        if (fits(candidate) || decimals === 0)
            return candidate
    }
    return value.substring(0, point)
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
                    x: f.towerX !== undefined ? plainDecimal(f.towerX) : "",
                    y: f.towerY !== undefined ? plainDecimal(f.towerY) : "",
                    arm: f.towerArmLen !== undefined ? plainDecimal(f.towerArmLen) : "",
                    height: f.towerHeight !== undefined ? plainDecimal(f.towerHeight) : "",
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
// not edited keep the exact position the bridge holds; an edited row sends the coordinate it
// did not edit exactly as the bridge listed it, however the field rounds it to fit.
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
