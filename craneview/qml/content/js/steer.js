.pragma library
// Drag-to-steer of the hook camera: the finger's offset from where it touched picks one of
// eight directions. Returns the bridge call's name, or "" for no move.

function command(dx, dy) {
    if (dx === 0) {
        if (dy < 0) return "contrlPTZUp"
        if (dy > 0) return "contrlPTZDown"
        return ""
    }
    if (dy === 0)
        return dx > 0 ? "contrlPTZRight" : "contrlPTZLeft"
    var ratio = Math.abs(dy) / Math.abs(dx)
    if (ratio < 0.35)
        return dx > 0 ? "contrlPTZRight" : "contrlPTZLeft"
    if (ratio > 0.35 && ratio < 3) {
        if (dx > 0)
            return dy < 0 ? "contrlPTZRightUp" : "contrlPTZRightDown"
        return dy < 0 ? "contrlPTZLeftUp" : "contrlPTZLeftDown"
    }
    if (ratio > 3)
        return dy < 0 ? "contrlPTZUp" : "contrlPTZDown"
    return ""
}
