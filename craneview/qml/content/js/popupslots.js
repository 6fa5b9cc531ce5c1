.pragma library
// The ten pop-up slots of one alarm level. A slot shows one active alarm; when all ten are
// taken, slot 0 also announces the newest extra alarm with "(等多个告警)" and the extra
// alarms wait in `overflow` until a slot frees. Withdrawing an alarm closes only the slots
// that show exactly that alarm, so ending one alarm never hides another.

var slotCount = 10
var moreSuffix = "(等多个告警)"

function createLevel() {
    var slots = []
    for (var i = 0; i < slotCount; ++i)
        slots.push({ visible: false, alarm: "", text: "" })
    return { slots: slots, overflow: [] }
}

function refreshAnnouncement(level) {
    var first = level.slots[0]
    if (!first.visible)
        return
    first.text = level.overflow.length > 0
            ? level.overflow[level.overflow.length - 1] + moreSuffix
            : first.alarm
}

function raise(level, msg) {
    for (var i = 0; i < level.slots.length; ++i) {
        var slot = level.slots[i]
        if (!slot.visible) {
            slot.visible = true
            slot.alarm = msg
            slot.text = msg
            return i
        }
    }
    level.overflow.push(msg)
    refreshAnnouncement(level)
    return 0
}

function withdraw(level, msg) {
    level.overflow = level.overflow.filter(function (waiting) { return waiting !== msg })
    for (var i = 0; i < level.slots.length; ++i) {
        var slot = level.slots[i]
        if (!slot.visible || slot.alarm !== msg)
            continue
        if (level.overflow.length > 0) {
            slot.alarm = level.overflow.shift()
            slot.text = slot.alarm
        } else {
            slot.visible = false
            slot.alarm = ""
        }
    }
    refreshAnnouncement(level)
}

// The operator tapped a pop-up away: its slot is free for the next raise.
function dismiss(level, index) {
    var slot = level.slots[index]
    slot.visible = false
    slot.alarm = ""
    if (index === 0)
        level.overflow = []
}

function visibleTexts(level) {
    var texts = []
    for (var i = 0; i < level.slots.length; ++i)
        if (level.slots[i].visible)
            texts.push(level.slots[i].text)
    return texts
}
