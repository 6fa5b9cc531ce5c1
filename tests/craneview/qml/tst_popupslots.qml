import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/popupslots.js" as Slots
import "qrc:/content/other"

TestCase {
    name: "PopupSlots"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: dialogComponent; AlarmDalogItem { } }

    function test_elevenRaisesKeepTheFirstAlarmNamedAndTheEleventhWaiting() {
        var level = Slots.createLevel()
        for (var i = 1; i <= 11; ++i)
            Slots.raise(level, "alarm " + i)
        var texts = Slots.visibleTexts(level)
        compare(texts.length, 10)
        compare(texts[0], "alarm 1(等多个告警)")
        compare(texts[9], "alarm 10")
        compare(level.overflow, ["alarm 11"])
    }

    function test_withdrawalClosesOnlyTheExactAlarm_data() {
        return [
            { tag: "exact text", raised: ["A1", "A12"], withdrawn: "A1", left: ["A12"] },
            { tag: "substring does not match", raised: ["A12"], withdrawn: "A1", left: ["A12"] },
            { tag: "unknown text hides nothing", raised: ["X", "Y"], withdrawn: "Z", left: ["X", "Y"] },
            { tag: "duplicates end together", raised: ["X", "X", "Y"], withdrawn: "X", left: ["Y"] }
        ]
    }

    function test_withdrawalClosesOnlyTheExactAlarm(data) {
        var level = Slots.createLevel()
        for (var i = 0; i < data.raised.length; ++i)
            Slots.raise(level, data.raised[i])
        Slots.withdraw(level, data.withdrawn)
        compare(Slots.visibleTexts(level), data.left)
    }

    function test_waitingAlarmTakesTheFreedSlot() {
        var level = Slots.createLevel()
        for (var i = 1; i <= 12; ++i)
            Slots.raise(level, "a" + i)
        Slots.withdraw(level, "a5")
        var texts = Slots.visibleTexts(level)
        compare(texts.length, 10)
        verify(texts.indexOf("a11") >= 0)
        compare(texts[0], "a1(等多个告警)")
        Slots.withdraw(level, "a12")
        texts = Slots.visibleTexts(level)
        compare(texts[0], "a1", "no alarm waits any more, so the first slot shows its own")
        Slots.withdraw(level, "a1")
        compare(Slots.visibleTexts(level).length, 9)
    }

    // The anti-collision daemon raises its standing alarms again whenever the screen
    // reconnects: a level holds each alarm once, shown or waiting.
    function test_anAlarmRaisedAgainWhileActiveKeepsItsOnePopup() {
        var level = Slots.createLevel()
        Slots.raise(level, "A")
        Slots.raise(level, "B")
        Slots.raise(level, "A")
        Slots.raise(level, "A")
        compare(Slots.visibleTexts(level), ["A", "B"])
        compare(Slots.raise(level, "A"), 0, "raised again: the slot that shows it")
        Slots.raise(level, "C")
        compare(Slots.visibleTexts(level), ["A", "B", "C"])
        Slots.withdraw(level, "A")
        compare(Slots.visibleTexts(level), ["B", "C"])
        compare(level.overflow, [])
    }

    function test_anAlarmRaisedAgainWhileWaitingWaitsOnce() {
        var level = Slots.createLevel()
        for (var i = 1; i <= 12; ++i)
            Slots.raise(level, "a" + i)
        compare(Slots.raise(level, "a11"), -1)
        Slots.raise(level, "a12")
        Slots.raise(level, "a3")
        compare(level.overflow, ["a11", "a12"])
        compare(Slots.visibleTexts(level).length, 10)
        Slots.withdraw(level, "a1")
        Slots.withdraw(level, "a2")
        compare(level.overflow, [])
        Slots.withdraw(level, "a3")
        compare(Slots.visibleTexts(level).length, 9, "no copy of a waiting alarm took a slot")
    }

    // A tap acknowledges the pop-up, not the alarm: raised again it shows once more, once.
    function test_aTappedAlarmRaisedAgainShowsOnce() {
        var level = Slots.createLevel()
        Slots.raise(level, "A")
        Slots.raise(level, "B")
        Slots.dismiss(level, 0)
        compare(Slots.visibleTexts(level), ["B"])
        Slots.raise(level, "A")
        Slots.raise(level, "A")
        compare(Slots.visibleTexts(level), ["A", "B"])
    }

    // As the shell hands them over, with the room for eight pop-ups shared by the levels.
    function test_raisesAgainTakeNoRoomOnTheBoard() {
        var dialog = createTemporaryObject(dialogComponent, this, { availableHeight: 1230 })
        for (var round = 0; round < 3; ++round) {
            dialog.warningChoose(1, "fault", true)
            for (var i = 1; i <= 6; ++i)
                dialog.warningChoose(2, "alarm " + i, true)
            dialog.warningChoose(3, "reminder", true)
        }
        compare(dialog.visibleTexts(1), ["fault"])
        compare(dialog.visibleTexts(2).length, 6)
        compare(dialog.visibleTexts(3), ["reminder"])
        compare(dialog.waitingAlarms(2), [])
        compare(dialog.waitingAlarms(3), [])
        dialog.warningChoose(2, "alarm 1", false)
        compare(dialog.visibleTexts(2).length, 5)
    }

    function test_tappedPopupFreesItsSlot() {
        var level = Slots.createLevel()
        Slots.raise(level, "a")
        Slots.raise(level, "b")
        Slots.dismiss(level, 0)
        compare(Slots.visibleTexts(level), ["b"])
        compare(Slots.raise(level, "c"), 0)
        Slots.withdraw(level, "a")
        compare(Slots.visibleTexts(level), ["c", "b"])
    }

    function test_aTapNeverEmptiesTheQueue() {
        var level = Slots.createLevel()
        for (var i = 1; i <= 12; ++i)
            Slots.raise(level, "a" + i)
        Slots.dismiss(level, 0)
        compare(Slots.visibleTexts(level).length, 10, "the first waiting alarm takes the tapped slot")
        compare(level.slots[0].alarm, "a11")
        compare(level.overflow, ["a12"], "the other waiting alarm still waits")
        Slots.dismiss(level, 0)
        compare(level.slots[0].alarm, "a12")
        compare(level.overflow, [])
        Slots.withdraw(level, "a1")
        compare(Slots.visibleTexts(level).length, 10, "a tapped alarm ends without touching others")
    }

    function visibleSlotsOf(dialog) {
        var count = 0
        for (var type = 1; type <= 3; ++type)
            count += dialog.visibleTexts(type).length
        return count
    }

    // The shell's pop-ups may reach down to its bottom alarm line: eight pop-ups of 135 px
    // with 20 px between them below a 10 px margin.
    function test_onlyThePopupsThatFitAreShownTheRestWait() {
        var dialog = createTemporaryObject(dialogComponent, this, { availableHeight: 1230 })
        compare(dialog.fittingSlots, 8)
        for (var i = 1; i <= 9; ++i)
            dialog.warningChoose(1, "fault " + i, true)
        dialog.warningChoose(2, "alarm", true)
        compare(visibleSlotsOf(dialog), 8)
        tryVerify(function () { return dialog.height > 0 && dialog.height + dialog.topMargin <= dialog.availableHeight },
                  2000, "the lowest pop-up ends above the line: " + dialog.height)
        compare(dialog.visibleTexts(1)[0], "fault 1(等多个告警)")
        compare(dialog.waitingAlarms(1), ["fault 9"])
        compare(dialog.waitingAlarms(2), ["alarm"])

        dialog.warningChoose(1, "fault 1", false)
        compare(dialog.visibleTexts(1).length, 8)
        verify(dialog.visibleTexts(1).indexOf("fault 9") >= 0, "the waiting fault took the freed slot")
        compare(dialog.waitingAlarms(2), ["alarm"])
        dialog.warningChoose(1, "fault 2", false)
        compare(dialog.visibleTexts(2), ["alarm"], "room for the alarm once a fault ends")
        compare(visibleSlotsOf(dialog), 8)
    }

    function test_moreSevereAlarmTakesRoomFromLessSevereOnes() {
        var dialog = createTemporaryObject(dialogComponent, this, { availableHeight: 1230 })
        for (var i = 1; i <= 8; ++i)
            dialog.warningChoose(3, "reminder " + i, true)
        dialog.warningChoose(1, "fault", true)
        compare(dialog.visibleTexts(1), ["fault"])
        compare(dialog.visibleTexts(3).length, 7)
        compare(dialog.waitingAlarms(3), ["reminder 8"])
        compare(dialog.visibleTexts(3)[0], "reminder 1(等多个告警)")
        dialog.warningChoose(1, "fault", false)
        compare(dialog.visibleTexts(3).length, 8)
        compare(dialog.waitingAlarms(3), [])
        compare(dialog.visibleTexts(3)[0], "reminder 1")
    }

    function test_tapOnThePopupLetsTheNextWaitingAlarmIn() {
        var dialog = createTemporaryObject(dialogComponent, this, { availableHeight: 1230 })
        for (var i = 1; i <= 10; ++i)
            dialog.warningChoose(2, "alarm " + i, true)
        compare(dialog.waitingAlarms(2), ["alarm 9", "alarm 10"])
        dialog.dismissSlot(10)
        compare(dialog.waitingAlarms(2), ["alarm 10"])
        compare(dialog.board.levels[1].slots[0].alarm, "alarm 9")
        compare(dialog.visibleTexts(2)[0], "alarm 9(等多个告警)")
        dialog.dismissSlot(10)
        compare(dialog.waitingAlarms(2), [])
        compare(dialog.visibleTexts(2).length, 8)
        compare(dialog.visibleTexts(2)[0], "alarm 10")
    }

    // A burst of alarms as the shell hands them to the board: two faults, two violations,
    // four alarms and two reminders. Eight pop-ups fit above the bottom line, so both
    // reminders wait.
    readonly property var burst: [
        { level: 1, text: "起升\n高减速\n限制器告警.！！" },
        { level: 1, text: "变幅\n前进停止\n限制器告警.！！" },
        { level: 1, text: "塔身\n左\n禁行区告警！" },
        { level: 1, text: "周边塔机\n左减速\n碰撞告警！" },
        { level: 2, text: "力矩告警" },
        { level: 2, text: "重量告警" },
        { level: 2, text: "整机\n溜钩\n分析告警" },
        { level: 2, text: "向内减速告警" },
        { level: 3, text: "风速预警" },
        { level: 3, text: "高度预警" }
    ]

    // The pop-up item of slot `index` (level 1 slots 0 to 9, level 2 10 to 19, level 3 20 to 29).
    function popupAt(dialog, index) {
        var column = dialog.children[0]
        var found = -1
        for (var i = 0; i < column.children.length; ++i) {
            if (column.children[i].mtext !== undefined && ++found === index)
                return column.children[i]
        }
        return null
    }

    function test_aPopupNamesTheAlarmItHoldsWhileOthersWait() {
        var dialog = createTemporaryObject(dialogComponent, this, { availableHeight: 1230 })
        for (var i = 0; i < burst.length; ++i)
            dialog.warningChoose(burst[i].level, burst[i].text, true)
        compare(dialog.waitingAlarms(3), ["风速预警", "高度预警"])
        var step = dialog.slotHeight + dialog.slotSpacing

        // Tapped once the column has laid the pop-ups out.
        tryCompare(popupAt(dialog, 13), "y", 7 * step, 3000)
        mouseClick(popupAt(dialog, 0))
        compare(dialog.visibleTexts(1).length, 3)
        var reminder = popupAt(dialog, 2 * Slots.slotCount)
        verify(reminder.visible, "the tap made room for the first reminder")
        compare(dialog.board.levels[2].slots[0].alarm, "风速预警")
        compare(reminder.mtext, "风速预警(等多个告警)")

        tryCompare(reminder, "y", 7 * step, 3000)
        mouseClick(reminder)
        verify(reminder.visible, "the waiting reminder took the tapped slot")
        compare(reminder.mtext, "高度预警")
        compare(dialog.waitingAlarms(3), [])
    }

    function test_levelsFillOnlyTheirOwnSlots() {
        var dialog = createTemporaryObject(dialogComponent, this)
        for (var i = 0; i < 10; ++i)
            dialog.warningChoose(3, "reminder " + i, true)
        compare(dialog.visibleTexts(1).length, 0)
        compare(dialog.visibleTexts(2).length, 0)
        compare(dialog.visibleTexts(3).length, dialog.fittingSlots)
        dialog.warningChoose(1, "fault", true)
        dialog.warningChoose(4, "ignored", true)
        compare(dialog.visibleTexts(1), ["fault"])
        dialog.warningChoose(3, "reminder 3", false)
        dialog.warningChoose(3, "reminder 4", false)
        dialog.warningChoose(3, "reminder 5", false)
        compare(dialog.visibleTexts(3).length, 7)
        compare(dialog.waitingAlarms(3), [])
        compare(dialog.visibleTexts(1), ["fault"])
    }

    // The texts of the shown pop-ups from the top, once they have moved into their places
    // (each right under the one above); null while they are still moving.
    function settledTexts(dialog) {
        var column = dialog.children[0]
        var shown = []
        for (var i = 0; i < column.children.length; ++i) {
            var item = column.children[i]
            if (item.visible && item.mtext !== undefined)
                shown.push(item)
        }
        shown.sort(function (a, b) { return a.y - b.y })
        for (var j = 1; j < shown.length; ++j) {
            if (shown[j].y !== shown[j - 1].y + shown[j - 1].height + column.spacing)
                return null
        }
        return shown.map(function (item) { return item.mtext })
    }

    function test_popupsStackLevelOneFirst() {
        var dialog = createTemporaryObject(dialogComponent, this)
        dialog.warningChoose(3, "reminder", true)
        dialog.warningChoose(1, "fault", true)
        dialog.warningChoose(2, "alarm", true)
        tryVerify(function () { return settledTexts(dialog) !== null }, 10000)
        compare(settledTexts(dialog), ["fault", "alarm", "reminder"])
    }
}
