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

    function test_elevenRaisesAnnounceTheEleventhOnTheFirstSlot() {
        var level = Slots.createLevel()
        for (var i = 1; i <= 11; ++i)
            Slots.raise(level, "alarm " + i)
        var texts = Slots.visibleTexts(level)
        compare(texts.length, 10)
        compare(texts[0], "alarm 11(等多个告警)")
        compare(texts[9], "alarm 10")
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
        compare(texts[0], "a12(等多个告警)")
        Slots.withdraw(level, "a12")
        texts = Slots.visibleTexts(level)
        compare(texts[0], "a1", "no alarm waits any more, so the first slot shows its own")
        Slots.withdraw(level, "a1")
        compare(Slots.visibleTexts(level).length, 9)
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

    function test_levelsFillOnlyTheirOwnSlots() {
        var dialog = createTemporaryObject(dialogComponent, this)
        for (var i = 0; i < 10; ++i)
            dialog.warningChoose(3, "reminder " + i, true)
        compare(dialog.visibleTexts(1).length, 0)
        compare(dialog.visibleTexts(2).length, 0)
        compare(dialog.visibleTexts(3).length, 10)
        dialog.warningChoose(1, "fault", true)
        dialog.warningChoose(4, "ignored", true)
        compare(dialog.visibleTexts(1), ["fault"])
        dialog.warningChoose(3, "reminder 3", false)
        compare(dialog.visibleTexts(3).length, 9)
        compare(dialog.visibleTexts(1), ["fault"])
    }

    function test_popupsStackLevelOneFirst() {
        var dialog = createTemporaryObject(dialogComponent, this)
        dialog.warningChoose(3, "reminder", true)
        dialog.warningChoose(1, "fault", true)
        dialog.warningChoose(2, "alarm", true)
        wait(600)
        var shown = []
        var column = dialog.children[0]
        for (var i = 0; i < column.children.length; ++i) {
            var item = column.children[i]
            if (item.visible && item.mtext !== undefined)
                shown.push({ y: item.y, text: item.mtext })
        }
        shown.sort(function (a, b) { return a.y - b.y })
        compare(shown.map(function (s) { return s.text }), ["fault", "alarm", "reminder"])
    }
}
