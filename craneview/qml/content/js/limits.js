.pragma library
.import "inputcheck.js" as InputCheck
// Rules of the alarm-limit and masking screens.

var missing = "N/A"
var preAlarm = 15
var alarm = 25

// The limits the screen sends, in screen order. A hoist limit's comparison depends on where
// heights are measured from: "top" counts down from the jib, anything else up from the ground.
var sentLimits = [
    { field: "trolley1", name: "向内减速告警", level: preAlarm, object: "tower.gantry", property: "travel", top: "<=", bottom: "<=" },
    { field: "trolley2", name: "向内停止告警", level: alarm, object: "tower.gantry", property: "travel", top: "<=", bottom: "<=" },
    { field: "trolley3", name: "向外减速告警", level: preAlarm, object: "tower.gantry", property: "travel", top: ">=", bottom: ">=" },
    { field: "trolley4", name: "向外停止告警", level: alarm, object: "tower.gantry", property: "travel", top: ">=", bottom: ">=" },
    { field: "hoist1", name: "起升向上预警", level: preAlarm, object: "tower.gantry.hoist", property: "height", top: "<=", bottom: ">=" },
    { field: "hoist2", name: "起升向上告警", level: alarm, object: "tower.gantry.hoist", property: "height", top: "<=", bottom: ">=" },
    { field: "hoist3", name: "起升向下预警", level: preAlarm, object: "tower.gantry.hoist", property: "height", top: ">=", bottom: "<=" }
]

// What a limit field gives: its text when that is a number, else the missing text.
function fieldValue(text) {
    return InputCheck.hasDigit(text) ? String(text) : missing
}

// The writeAlarm calls for the field values (field name -> value text): one per field that
// gives a number, as [name, level, object, property, comparison, value].
function limitsToSend(values, heightZero) {
    var calls = []
    for (var i = 0; i < sentLimits.length; ++i) {
        var limit = sentLimits[i]
        var value = values[limit.field]
        if (value === undefined || value === missing || !InputCheck.hasDigit(value))
            continue
        calls.push([limit.name, limit.level, limit.object, limit.property,
                    heightZero === "top" ? limit.top : limit.bottom, Number(value)])
    }
    return calls
}

// The limit names of the keeper's list, in the order they are looked for: an item takes
// the first name its text contains.
var reportedNames = ["风速预警", "风速告警", "回转左告警", "回转右告警", "水平度告警", "垂直度告警",
                     "力矩预警", "力矩告警", "力矩超载告警", "力矩严重超载告警",
                     "向内减速告警", "向内停止告警", "向外减速告警", "向外停止告警",
                     "起升向上预警", "起升向上告警", "起升向下预警", "起升向下告警",
                     "重量预警", "重量告警", "重量超重告警", "重量严重超重告警"]

// The keeper's list ("name|value" items) as name -> value text.
function reportedValues(list) {
    var values = {}
    for (var i = 0; i < list.length; ++i) {
        var text = String(list[i])
        for (var j = 0; j < reportedNames.length; ++j) {
            if (text.indexOf(reportedNames[j]) < 0)
                continue
            var bar = text.indexOf("|")
            values[reportedNames[j]] = InputCheck.shownValue(bar < 0 ? undefined : text.substring(bar + 1), missing)
            break
        }
    }
    return values
}

// The masking rows: labels, the keeper's key and the place in the "Screen" list.
var maskRows = [
    { label: "起升传感器屏蔽", key: "hoist" },
    { label: "变幅传感器屏蔽", key: "travel" },
    { label: "回转传感器屏蔽", key: "rotation" },
    { label: "重量传感器屏蔽", key: "weight" },
    { label: "防撞屏蔽", key: "collide" }
]

function maskToast(label, masked) {
    return masked ? label + "成功" : label + "\n解除成功"
}
