.pragma library
// Geometry of the crane drawings: side view (rope and trolley) and planform (jib angle,
// neighbours). A length, height or scale that is 0 or not a number gives NaN, and the
// drawings draw nothing for NaN instead of dividing by it.

function usable(length) {
    return typeof length === "number" && isFinite(length) && length > 0
}

// The first usable length of a list in order of preference, or NaN.
function firstUsable(lengths) {
    for (var i = 0; i < lengths.length; ++i)
        if (usable(lengths[i]))
            return lengths[i]
    return NaN
}

// "key|value" texts of the work set as a key -> value-text map.
function worksetMap(list) {
    var map = {}
    for (var i = 0; i < list.length; ++i) {
        var text = String(list[i])
        var bar = text.indexOf("|")
        if (bar > 0)
            map[text.substring(0, bar)] = text.substring(bar + 1)
    }
    return map
}

// Crane height H = first section + section height x further sections.
function craneHeight(map) {
    return parseFloat(map["fristsection"]) + parseFloat(map["sectionhigh"]) * parseFloat(map["sectionnum"])
}

// Rope length in pixels for hook height h on a crane of height H: measured from the top or
// from the bottom, limited to 0..maxRope.
function ropeLength(h, H, reference, maxRope) {
    if (!usable(H) || typeof h !== "number" || !isFinite(h))
        return NaN
    var height = Math.min(h, H)
    var length = reference === "bottom" ? maxRope * (1 - height / H) : maxRope * height / H
    return Math.max(0, length)
}

// Trolley x in pixels for travel t on a jib of length L drawn from x0 over `span` pixels.
function trolleyX(t, L, x0, span) {
    if (!usable(L) || typeof t !== "number" || !isFinite(t))
        return NaN
    return x0 + Math.min(Math.max(t, 0), L) * span / L
}

// Rotation of the planform jib picture (which points right at 0) for a slewing angle that
// points up at 0 and right at 90.
function jibRotation(theta) {
    if (typeof theta !== "number" || !isFinite(theta))
        return NaN
    return theta < 90 ? 270 + theta : theta - 90
}

// Trolley x on the planform jib picture of width W.
function planformTrolleyX(W, travel, len) {
    if (!usable(len) || !usable(W) || typeof travel !== "number" || !isFinite(travel))
        return NaN
    return W * 44 / 213 + W * (1 - 59 / 213) * Math.min(Math.max(travel, 0), len) / len
}

// Where a neighbour's mast lies on the canvas: k = own jib pixels per own jib metre.
function neighbourCircle(width, height, ownJibPixels, ownJibMetres, ownX, ownY, x, y, arm) {
    if (!usable(ownJibPixels) || !usable(ownJibMetres))
        return null
    var k = ownJibPixels / ownJibMetres
    var circle = { x: width / 2 + k * (x - ownX), y: height / 2 + k * (y - ownY), r: k * arm }
    if (!isFinite(circle.x) || !isFinite(circle.y) || !(circle.r >= 0))
        return null
    return circle
}

// End of a jib of radius r (pixels) at slewing theta (degrees, 0 up, 90 right).
function jibEnd(cx, cy, r, theta) {
    var radians = theta * Math.PI / 180
    return { x: cx + r * Math.sin(radians), y: cy - r * Math.cos(radians) }
}

function statusColour(status) {
    if (status === "online") return "#23E142"
    if (status === "conflicted") return "#F7141E"
    return "#696969"
}

// One crane text ("self|towerNumber@A1|label@#1|towerX@..|...") as a record.
function parseCrane(text) {
    var fields = String(text).split("|")
    var crane = { role: fields[0], towerNumber: "", label: "", towerX: NaN, towerY: NaN,
                  towerArmLen: NaN, status: "" }
    for (var i = 1; i < fields.length; ++i) {
        var at = fields[i].indexOf("@")
        if (at < 0)
            continue
        var key = fields[i].substring(0, at)
        var value = fields[i].substring(at + 1)
        if (key === "towerX" || key === "towerY" || key === "towerArmLen")
            crane[key] = parseFloat(value)
        else if (key === "towerNumber" || key === "label" || key === "status")
            crane[key] = value
    }
    return crane
}

// "id|value" texts (status or current slewing) as an id -> value map; ids compared exactly.
function idValueMap(list) {
    var map = {}
    for (var i = 0; i < list.length; ++i) {
        var text = String(list[i])
        var bar = text.indexOf("|")
        if (bar >= 0)
            map[text.substring(0, bar)] = text.substring(bar + 1)
    }
    return map
}

// The merged list, built afresh from the latest crane and status lists: each crane text
// with "|status@" and its state appended, the own crane always online, and every neighbour
// whose device id (compared exactly) has a status. A lone own crane is merged without a
// status list when `allowSelfOnly` is set. Null when there is nothing to merge yet.
function mergeCranes(craneList, statusList, allowSelfOnly) {
    if (!(statusList.length > 0 || (allowSelfOnly && craneList.length === 1)))
        return null
    var statuses = idValueMap(statusList)
    var merged = []
    for (var i = 0; i < craneList.length; ++i) {
        var crane = parseCrane(craneList[i])
        if (crane.role === "self")
            merged.push(craneList[i] + "|status@online")
        else if (crane.role === "other" && statuses.hasOwnProperty(crane.towerNumber))
            merged.push(craneList[i] + "|status@" + statuses[crane.towerNumber])
    }
    return merged
}

// The own crane's record of a merged list, or null.
function selfOf(merged) {
    for (var i = 0; i < merged.length; ++i) {
        var crane = parseCrane(merged[i])
        if (crane.role === "self")
            return crane
    }
    return null
}

// The neighbours of the merged list with the slewing of the current-data list; a neighbour
// that the current data does not name is not drawn.
function neighboursToDraw(merged, currentData) {
    var slewings = idValueMap(currentData)
    var result = []
    for (var i = 0; i < merged.length; ++i) {
        var crane = parseCrane(merged[i])
        if (crane.role !== "other" || !slewings.hasOwnProperty(crane.towerNumber))
            continue
        result.push({ name: crane.label !== "" ? crane.label : crane.towerNumber,
                      x: crane.towerX, y: crane.towerY, arm: crane.towerArmLen,
                      slewing: parseFloat(slewings[crane.towerNumber]), status: crane.status })
    }
    return result
}

// Current-data texts for every merged neighbour: its last known slewing from `lastData`
// (an earlier current-data list), else missing. A neighbour that stands still sends no new
// attitude, so a redraw of the list must not turn its jib back to 0; and a jib whose slewing
// is not known yet is not drawn at all (only its circle), never made to point north.
function restingData(merged, lastData) {
    var known = idValueMap(lastData || [])
    var list = []
    for (var i = 0; i < merged.length; ++i) {
        var crane = parseCrane(merged[i])
        if (crane.role === "other")
            list.push(crane.towerNumber + "|" + (known.hasOwnProperty(crane.towerNumber)
                                                  ? known[crane.towerNumber] : "N/A"))
    }
    return list
}
