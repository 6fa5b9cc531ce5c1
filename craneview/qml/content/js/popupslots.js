.pragma library
// The alarm pop-ups: ten slots per level, level 1 (faults and violations) above level 2
// (alarms) above level 3 (reminders). The screen holds only so many pop-ups (`capacity`),
// given to the levels in that order; a slot shows one active alarm, and every active alarm
// that finds no slot waits in its level's queue until a slot frees. While alarms of a level
// wait, its first slot adds "(等多个告警)" to its own alarm's text: a pop-up names the alarm it
// holds, so a tap never dismisses an alarm the operator was not shown. An alarm leaves the
// slots and the queue only when it ends: a tap hides its pop-up (the operator has seen it)
// and lets the next waiting alarm take the slot, but never empties the queue.
// A level holds an alarm once: a raise of one it already shows or holds waiting changes
// nothing (the anti-collision daemon raises its standing alarms again each time the screen
// reconnects). A tapped-away alarm is no longer held, so a later raise shows it again, once.

var slotCount = 10
var levelCount = 3
var moreSuffix = "(等多个告警)"

// One level on its own, as if the screen had room for all its slots.
function createLevel() {
    var slots = []
    for (var i = 0; i < slotCount; ++i)
        slots.push({ visible: false, alarm: "", text: "" })
    return { slots: slots, overflow: [], allowed: slotCount }
}

// The three levels sharing a screen that holds `capacity` pop-ups.
function createBoard(capacity) {
    var levels = []
    for (var i = 0; i < levelCount; ++i)
        levels.push(createLevel())
    var board = { capacity: capacity, levels: levels }
    rebalance(board)
    return board
}

function occupied(level) {
    var count = 0
    for (var i = 0; i < level.slots.length; ++i)
        if (level.slots[i].visible)
            ++count
    return count
}

function refreshAnnouncement(level) {
    var first = level.slots[0]
    if (!first.visible)
        return
    first.text = level.overflow.length > 0 ? first.alarm + moreSuffix : first.alarm
}

function show(slot, msg) {
    slot.visible = true
    slot.alarm = msg
    slot.text = msg
}

function hide(slot) {
    slot.visible = false
    slot.alarm = ""
}

// Keeps at most `level.allowed` slots shown: the latest shown alarms go back to the front of
// the queue when room shrinks, and waiting alarms take the first free slots when it grows.
function fit(level) {
    for (var i = level.slots.length - 1; i >= 0 && occupied(level) > level.allowed; --i) {
        if (level.slots[i].visible) {
            level.overflow.unshift(level.slots[i].alarm)
            hide(level.slots[i])
        }
    }
    for (i = 0; i < level.slots.length && level.overflow.length > 0; ++i) {
        if (occupied(level) >= level.allowed)
            break
        if (!level.slots[i].visible)
            show(level.slots[i], level.overflow.shift())
    }
    refreshAnnouncement(level)
}

// Shares the screen's room among the levels, level 1 first.
function rebalance(board) {
    var remaining = board.capacity
    for (var i = 0; i < board.levels.length; ++i) {
        var level = board.levels[i]
        level.allowed = Math.max(0, Math.min(slotCount, remaining))
        fit(level)
        remaining -= occupied(level)
    }
}

// The slot that shows `msg`, or -1.
function slotShowing(level, msg) {
    for (var i = 0; i < level.slots.length; ++i) {
        if (level.slots[i].visible && level.slots[i].alarm === msg)
            return i
    }
    return -1
}

// The slot that shows the alarm, or -1 when it waits.
function raise(level, msg) {
    var shown = slotShowing(level, msg)
    if (shown >= 0 || level.overflow.indexOf(msg) >= 0)
        return shown
    if (occupied(level) < level.allowed) {
        for (var i = 0; i < level.slots.length; ++i) {
            if (!level.slots[i].visible) {
                show(level.slots[i], msg)
                refreshAnnouncement(level)
                return i
            }
        }
    }
    level.overflow.push(msg)
    refreshAnnouncement(level)
    return -1
}

// Ends every pop-up and every waiting copy of exactly this alarm; a waiting alarm takes the
// freed slot.
function withdraw(level, msg) {
    level.overflow = level.overflow.filter(function (waiting) { return waiting !== msg })
    for (var i = 0; i < level.slots.length; ++i) {
        if (level.slots[i].visible && level.slots[i].alarm === msg)
            hide(level.slots[i])
    }
    fit(level)
}

// The operator tapped a pop-up away: its slot is free for the next waiting alarm or raise.
function dismiss(level, index) {
    hide(level.slots[index])
    fit(level)
}

// The board forms: the level is 1, 2 or 3; after each change the room is shared again.
function raiseOn(board, type, msg) {
    raise(board.levels[type - 1], msg)
    rebalance(board)
}

function withdrawOn(board, type, msg) {
    withdraw(board.levels[type - 1], msg)
    rebalance(board)
}

function dismissOn(board, type, index) {
    dismiss(board.levels[type - 1], index)
    rebalance(board)
}

function visibleTexts(level) {
    var texts = []
    for (var i = 0; i < level.slots.length; ++i)
        if (level.slots[i].visible)
            texts.push(level.slots[i].text)
    return texts
}
