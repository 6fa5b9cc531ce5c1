import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/alarmlines.js" as AlarmLines

TestCase {
    name: "AlarmLines"

    function test_alarmValuesRouteToTheirBand_data() {
        return [
            { tag: "fault raised", band: "fault", value: "T|1", level: 1, popup: "T.！！", raised: true,
              rank: 0, record: "T.！！------触发" },
            { tag: "fault ended", band: "fault", value: "T|0", level: 1, popup: "T.！！", raised: false,
              rank: 0, record: "T.！！------停止" },
            { tag: "violation", band: "violation", value: "V|1", level: 1, popup: "V！", raised: true,
              rank: 1, record: "V！------触发" },
            { tag: "alarm", band: "alarm", value: "A|1", level: 2, popup: "A", raised: true,
              rank: 2, record: "A------触发" },
            { tag: "reminder", band: "remind", value: "R|1", level: 3, popup: "R", raised: true,
              rank: 3, record: "R------触发" },
            { tag: "record makes no pop-up", band: "record", value: "L|1", level: 0, popup: "L",
              raised: true, rank: 3, record: "L------触发" },
            { tag: "other reminder makes only a pop-up", band: "otherRemind", value: "O|1", level: 3,
              popup: "O", raised: true, rank: -1, record: "" },
            { tag: "composed text loses its line breaks in the record", band: "alarm",
              value: "起升\n高减速\n限制器告警|1", level: 2, popup: "起升\n高减速\n限制器告警",
              raised: true, rank: 2, record: "起升高减速限制器告警------触发" },
            { tag: "flag ends at a further bar", band: "alarm", value: "A|0|x", level: 2, popup: "A",
              raised: false, rank: 2, record: "A------停止" }
        ]
    }

    function test_alarmValuesRouteToTheirBand(data) {
        var line = AlarmLines.route(data.band, data.value)
        verify(line !== null)
        compare(line.level, data.level)
        compare(line.popupText, data.popup)
        compare(line.raised, data.raised)
        compare(line.rank, data.rank)
        compare(line.record, data.record)
    }

    function test_valueWithoutBarIsIgnored() {
        compare(AlarmLines.route("fault", "no bar here"), null)
        compare(AlarmLines.route("unknown", "T|1"), null)
    }

    // Each step is [band, value]; whether the last step changes nothing on screen: it raises an
    // alarm already active, or ends one that is not (ended already, or never begun here).
    function test_aRaiseOfAnActiveOrAnEndOfAnAlarmNotShownIsARepeat_data() {
        return [
            { tag: "first raise", steps: [["alarm", "A|1"]], repeated: false },
            { tag: "raised again", steps: [["alarm", "A|1"], ["remind", "R|1"], ["alarm", "A|1"]],
              repeated: true },
            { tag: "raised after its end", steps: [["alarm", "A|1"], ["alarm", "A|0"], ["alarm", "A|1"]],
              repeated: false },
            { tag: "an end after its raise", steps: [["alarm", "A|1"], ["alarm", "A|0"]], repeated: false },
            { tag: "ended again", steps: [["alarm", "A|1"], ["alarm", "A|0"], ["remind", "R|1"], ["alarm", "A|0"]],
              repeated: true },
            { tag: "ended after a new beginning",
              steps: [["alarm", "A|1"], ["alarm", "A|0"], ["alarm", "A|1"], ["alarm", "A|0"]], repeated: false },
            { tag: "an end never begun", steps: [["remind", "R|1"], ["alarm", "X|0"]], repeated: true },
            { tag: "the same text in another band", steps: [["fault", "T|1"], ["alarm", "T|1"]],
              repeated: false },
            { tag: "an end of the same text in another band", steps: [["fault", "T|1"], ["alarm", "T|0"]],
              repeated: true },
            { tag: "a record raised again", steps: [["record", "L|1"], ["record", "L|1"]], repeated: true },
            { tag: "a record ended", steps: [["record", "L|1"], ["record", "L|0"]], repeated: false }
        ]
    }

    function test_aRaiseOfAnActiveOrAnEndOfAnAlarmNotShownIsARepeat(data) {
        var active = []
        var last = data.steps.length - 1
        for (var i = 0; i < last; ++i)
            active = AlarmLines.trackActive(active, AlarmLines.route(data.steps[i][0], data.steps[i][1]))
        compare(AlarmLines.isRepeated(active, AlarmLines.route(data.steps[last][0], data.steps[last][1])),
                data.repeated)
    }

    // Each step is [band, value]; the bottom line after the last step.
    function test_bottomLineShowsTheNewestAlarmStillActive_data() {
        return [
            { tag: "nothing raised", steps: [], bottom: "N/A" },
            { tag: "one raised", steps: [["alarm", "A|1"]], bottom: "A------触发" },
            { tag: "the newer ends, the older shows again",
              steps: [["fault", "F|1"], ["alarm", "A|1"], ["alarm", "A|0"]], bottom: "F.！！------触发" },
            { tag: "the older ends, the newer stays",
              steps: [["fault", "F|1"], ["alarm", "A|1"], ["fault", "F|0"]], bottom: "A------触发" },
            { tag: "all ended", steps: [["fault", "F|1"], ["alarm", "A|1"], ["fault", "F|0"], ["alarm", "A|0"]],
              bottom: "N/A" },
            { tag: "an end of an alarm never raised hides nothing",
              steps: [["remind", "R|1"], ["remind", "X|0"]], bottom: "R------触发" },
            { tag: "the same text in another band is another alarm",
              steps: [["fault", "T|1"], ["alarm", "T|1"], ["alarm", "T|0"]], bottom: "T.！！------触发" },
            { tag: "a raise again makes it the newest",
              steps: [["alarm", "A|1"], ["remind", "R|1"], ["alarm", "A|1"]], bottom: "A------触发" },
            { tag: "records count while active", steps: [["alarm", "A|1"], ["record", "L|1"]],
              bottom: "L------触发" },
            { tag: "settings reminders are not alarms of the line",
              steps: [["alarm", "A|1"], ["otherRemind", "O|1"]], bottom: "A------触发" }
        ]
    }

    function test_bottomLineShowsTheNewestAlarmStillActive(data) {
        var active = []
        for (var i = 0; i < data.steps.length; ++i)
            active = AlarmLines.trackActive(active, AlarmLines.route(data.steps[i][0], data.steps[i][1]))
        compare(AlarmLines.bottomLineOf(active, "N/A"), data.bottom)
    }
}
