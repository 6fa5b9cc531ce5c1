import QtQuick 2.10
import "../js/popupslots.js" as Slots

// The stack of alarm pop-ups: ten slots per level, level 1 (faults and violations) on top,
// then level 2 (alarms) and level 3 (reminders). Hidden slots take no room.
Item {
    id: dialog

    property var levels: [Slots.createLevel(), Slots.createLevel(), Slots.createLevel()]
    readonly property var icons: ["../pictureSource/alarmIcon/pop_pic_bj.png",
                                  "../pictureSource/alarmIcon/pop_pic_jg.png",
                                  "../pictureSource/alarmIcon/pop_pic_wz.png"]

    // Shows (status true) or withdraws (false) the pop-up `msg` at level 1, 2 or 3.
    function warningChoose(type, msg, status) {
        if (type !== 1 && type !== 2 && type !== 3)
            return
        var level = levels[type - 1]
        if (status)
            Slots.raise(level, msg)
        else
            Slots.withdraw(level, msg)
        showLevel(type - 1)
    }

    // Texts of the visible pop-ups of a level, top first.
    function visibleTexts(type) {
        return Slots.visibleTexts(levels[type - 1])
    }

    function showLevel(levelIndex) {
        var level = levels[levelIndex]
        for (var i = 0; i < Slots.slotCount; ++i) {
            var item = slots.itemAt(levelIndex * Slots.slotCount + i)
            item.mtext = level.slots[i].text
            item.visible = level.slots[i].visible
        }
    }

    width: 360
    height: column.height

    Column {
        id: column
        anchors.top: parent.top
        anchors.topMargin: 10
        spacing: 20

        move: Transition {
            NumberAnimation { properties: "x,y"; duration: 500 }
        }

        Repeater {
            id: slots
            model: 3 * Slots.slotCount

            W3Rectangle {
                z: 3
                setImageSource: dialog.icons[Math.floor(index / Slots.slotCount)]
                onDismissed: Slots.dismiss(dialog.levels[Math.floor(index / Slots.slotCount)],
                                           index % Slots.slotCount)
            }
        }
    }
}
