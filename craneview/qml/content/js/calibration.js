.pragma library
.import "inputcheck.js" as InputCheck
// Rules of the calibration and time-parameter screens.

// The calibration tabs, left to right, with the keeper's key of each sensor.
var tabs = [
    { label: "重量标定", type: "weight", key: "weight@analog", unit: "t",
      steps: ["step1: 调试过程中，幅度限制功能将取消，请谨慎操作!",
              "step2: 将小车处于接近根部位置。分别吊重至最大重量的0%、25%、50%、75%、\n    100%。",
              "step3: 输入当前实测重量值，按“确认”键确认输入。", ""] },
    { label: "幅度标定", type: "travel", key: "travel@encoder", unit: "m",
      steps: ["step1: 调试过程中，幅度限制功能将取消，请谨慎操作!",
              "step2: 将小车开到需要调试的幅度（至少完成两点标定）",
              "step3: 输入当前实测幅度值，按“确认”键确认输入。", ""] },
    { label: "高度标定", type: "height", key: "height@encoder", unit: "m",
      steps: ["step1: 调试过程中，高度限制功能将取消，请谨慎操作!",
              "step2: 将吊钩升降至需要调试的高度（至少完成两点标定）",
              "step3: 输入当前实测高度值，按“确认”键确认输入。", ""] },
    { label: "回转标定", type: "rotation", key: "rotation@encoder", unit: "°",
      steps: ["step1: 调试过程中，回转限制功能将取消，请谨慎操作!",
              "step2: 将小车处于需要调试到回转角度（至少完成两点标定）。",
              "step3: 输入当前实测角度值，按“确认”键确认输入。",
              "step4: 输入目标塔吊坐标，塔臂对准目标塔机，选择参考点。"] },
    { label: "角度标定", type: "angle", key: "angle@encoder", unit: "°",
      steps: ["step1: 调试过程中，角度限制功能将取消，请谨慎操作!",
              "step2: 将小车处于需要调试到动臂角度（至少完成两点标定）。",
              "step3: 输入当前实测角度值，按“确认”键确认输入。", ""] }
]

function keyOf(type) {
    for (var i = 0; i < tabs.length; ++i) {
        if (tabs[i].type === type)
            return tabs[i].key
    }
    return ""
}

// The point a confirmation sends ("raw|real"), or null unless both the raw reading shown
// and the value entered are numbers: a point without a raw reading calibrates nothing.
function pointText(raw, entry) {
    if (!InputCheck.hasDigit(raw) || !InputCheck.hasDigit(entry))
        return null
    return String(raw) + "|" + String(entry)
}

// The list rows of the keeper's points ("raw|real" items), numbered from 1 in alternating
// colours.
function pointRows(list) {
    var rows = []
    for (var i = 0; i < list.length; ++i) {
        var text = String(list[i])
        var bar = text.indexOf("|")
        if (bar < 0)
            continue
        var number = rows.length + 1
        rows.push({ number: String(number), ad: text.substring(0, bar), value: text.substring(bar + 1),
                    colour: number % 2 === 1 ? "#415582" : "#4B5E8B", deleteText: "删除" })
    }
    return rows
}

// The live value shown after a reading arrives: any number replaces it, 0 included.
function measureShown(text, current) {
    return InputCheck.hasDigit(text) ? String(text) : current
}

// The time-parameter rows in screen order; the spare row is neither sent nor filled.
var timeRows = ["起升档位加速时间：", "起升档位减速时间：", "变幅档位加速时间：", "变幅档位减速时间：",
                "回转档位加速时间：", "回转档位减速时间：", "备用：", "回转制动关闭时间：",
                "起升制动关闭时间：", "变幅制动关闭时间："]
var spareRow = 6

// What a time field gives: its text when that is a number not below 0, else "-1".
function timeValue(text) {
    return InputCheck.hasDigit(text) && Number(text) >= 0 ? String(text) : "-1"
}

// The "WriteTimeDelay" values from the ten row texts, or null when one is refused.
function timeText(texts) {
    var values = []
    for (var i = 0; i < texts.length; ++i) {
        if (i === spareRow)
            continue
        var value = timeValue(texts[i])
        if (value === "-1")
            return null
        values.push(value)
    }
    return values.join("|")
}
