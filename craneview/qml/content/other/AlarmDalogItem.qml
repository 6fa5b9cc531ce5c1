import QtQuick 2.10
import "../js/popupslots.js" as Slots

// The stack of alarm pop-ups: ten slots per level, level 1 (faults and violations) on top,
// then level 2 (alarms) and level 3 (reminders). Hidden slots take no room. Only as many
// pop-ups are shown as fit above `availableHeight`; the other active alarms wait their turn.
Item {
    id: dialog

    // Height from the item's top that pop-ups may cover (the shell keeps its bottom alarm
    // line free).
    property real availableHeight: 1270
    readonly property int slotHeight: 135
    readonly property int slotSpacing: 20
    readonly property int topMargin: 10
    readonly property int fittingSlots: Math.max(0, Math.floor((availableHeight - topMargin + slotSpacing)
                                                               / (slotHeight + slotSpacing)))
    // Created once; the room follows `fittingSlots` without losing an alarm.
    property var board: Slots.createBoard(0)
    readonly property var icons: ["../pictureSource/alarmIcon/pop_pic_bj.png",
                                  "../pictureSource/alarmIcon/pop_pic_jg.png",
                                  "../pictureSource/alarmIcon/pop_pic_wz.png"]

    // Shows (status true) or withdraws (false) the pop-up `msg` at level 1, 2 or 3.
    function warningChoose(type, msg, status) {
        if (type !== 1 && type !== 2 && type !== 3)
            return
        if (status)
            Slots.raiseOn(board, type, msg)
        else
            Slots.withdrawOn(board, type, msg)
        showAll()
    }

    // Texts of the visible pop-ups of a level, top first.
    function visibleTexts(type) {
        return Slots.visibleTexts(board.levels[type - 1])
    }

    // Alarms of a level waiting for a slot, oldest first.
    function waitingAlarms(type) {
        return board.levels[type - 1].overflow.slice()
    }

    function dismissSlot(index) {
        Slots.dismissOn(board, Math.floor(index / Slots.slotCount) + 1, index % Slots.slotCount)
        showAll()
    }

    function showSlot(index, item) {
        var slot = board.levels[Math.floor(index / Slots.slotCount)].slots[index % Slots.slotCount]
        item.mtext = slot.text
        item.visible = slot.visible
    }

    function showAll() {
        for (var i = 0; i < slots.count; ++i) {
            var item = slots.itemAt(i)
            if (item)
                showSlot(i, item)
        }
    }

    function applyRoom() {
        board.capacity = fittingSlots
        Slots.rebalance(board)
        showAll()
    }

    onFittingSlotsChanged: applyRoom()
    Component.onCompleted: applyRoom()

    width: 360
    height: column.height

    Column {
        id: column
        anchors.top: parent.top
        anchors.topMargin: dialog.topMargin
        spacing: dialog.slotSpacing

        move: Transition {
            NumberAnimation { properties: "x,y"; duration: 500 }
        }

        Repeater {
            id: slots
            model: Slots.levelCount * Slots.slotCount
            onItemAdded: dialog.showSlot(index, item)

            W3Rectangle {
                z: 3
                height: dialog.slotHeight
                setImageSource: dialog.icons[Math.floor(index / Slots.slotCount)]
                onDismissed: dialog.dismissSlot(index)
            }
        }
    }
}
