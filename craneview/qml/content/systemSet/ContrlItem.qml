import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/limits.js" as Limits
import ".."

// The alarm limits of trolley travel and hook height as the keeper reports them; saved one
// limit at a time, or all cleared. The other reported limits are kept but not shown.
Item {
    id: limits

    property var api: null
    property int preAlarmLevel: Limits.preAlarm
    property int alarmLevel: Limits.alarm
    property alias trolleyBlock: trolleyBlock
    property alias hoistBlock: hoistBlock
    property alias momentBlock: momentBlock
    property alias loadBlock: loadBlock
    property alias savedTimer: savedTimer
    property alias dialog: dialog

    signal toast(string text, bool ok, int top)

    function fieldValues() {
        return { trolley1: trolleyBlock.getLabel1Input(), trolley2: trolleyBlock.getLabel2Input(),
                 trolley3: trolleyBlock.getLabel3Input(), trolley4: trolleyBlock.getLabel4Input(),
                 hoist1: hoistBlock.getLabel1Input(), hoist2: hoistBlock.getLabel2Input(),
                 hoist3: hoistBlock.getLabel3Input() }
    }

    function save() {
        if (!api)
            return
        // A hoist limit compares the way heights are measured: after a work set with a new
        // reference went out, the way it sets, before the keeper reports it back.
        var calls = Limits.limitsToSend(fieldValues(), api.getLimitHeightZero())
        if (calls.length === 0) {
            toast(qsTr("无有效数据！\n 保存失败！"), false, 300)
            return
        }
        var allSent = true
        for (var i = 0; i < calls.length; ++i) {
            var c = calls[i]
            if (!api.writeAlarm(c[0], c[1], c[2], c[3], c[4], c[5]))
                allSent = false
        }
        if (allSent)
            savedTimer.restart()
        else
            toast(qsTr("保存失败！"), false, 300)
    }

    function clearConfirmed() {
        if (api && api.clearAlarm())
            toast(qsTr("清除成功！"), true, 300)
        else
            toast(qsTr("清除失败！"), false, 300)
    }

    function setAlarm(data) {
        var v = Limits.reportedValues(data)
        momentBlock.setAalarm([v["力矩预警"], v["力矩告警"], v["力矩超载告警"], v["力矩严重超载告警"]])
        hoistBlock.setAalarm([v["起升向上预警"], v["起升向上告警"], v["起升向下预警"], v["起升向下告警"]])
        trolleyBlock.setAalarm([v["向内减速告警"], v["向内停止告警"], v["向外减速告警"], v["向外停止告警"]])
        loadBlock.setAalarm([v["重量预警"], v["重量告警"], v["重量超重告警"], v["重量严重超重告警"]])
        var singles = [[slewingLeft, "回转左告警"], [slewingRight, "回转右告警"], [windPreAlarm, "风速预警"],
                       [windAlarm, "风速告警"], [levelness, "水平度告警"], [verticality, "垂直度告警"]]
        for (var i = 0; i < singles.length; ++i) {
            if (v.hasOwnProperty(singles[i][1]))
                singles[i][0].setInputdata(v[singles[i][1]])
        }
    }

    width: 770
    height: 1087

    Timer {
        id: savedTimer
        interval: 1000
        onTriggered: limits.toast(qsTr("保存成功！"), true, 300)
    }

    Column {
        spacing: 17
        ContrlRectangleItem {
            id: momentBlock
            type: "moment"
            visible: false
            mlabel1: qsTr("力矩比报警点1：")
            mlabel2: qsTr("力矩比报警点2：")
            mlabel3: qsTr("力矩比报警点3：")
            mlabel4: qsTr("力矩比报警点4：")
        }
        ContrlRectangleItem {
            id: trolleyBlock
            objectName: "trolleyBlock"
            type: "trolley"
            mlabel1: qsTr("向内预警点(m)：")
            mlabel2: qsTr("向内告警点(m)：")
            mlabel3: qsTr("向外预警点(m)：")
            mlabel4: qsTr("向外告警点(m)：")
            onToast: limits.toast(text, ok, top)
        }
        ContrlRectangleItem {
            id: hoistBlock
            objectName: "hoistBlock"
            type: "hoist"
            mlabel1: qsTr("起升预警点(m)：")
            mlabel2: qsTr("起升告警点(m)：")
            mlabel3: qsTr("下降预警点(m)：")
            mlabel4: qsTr("下降告警点(m)：")
            mVisable4: false
            onToast: limits.toast(text, ok, top)
        }
        ContrlRectangleItem {
            id: loadBlock
            type: "load"
            visible: false
            mlabel1: qsTr("重量报警点1(t)：")
            mlabel2: qsTr("重量报警点2(t)：")
            mlabel3: qsTr("重量报警点3(t)：")
            mlabel4: qsTr("重量报警点4(t)：")
        }
    }

    Item {
        visible: false
        ContrlRectangle { id: slewingLeft; mlabel: qsTr("回转左停(°)：") }
        ContrlRectangle { id: slewingRight; mlabel: qsTr("回转右停(°)：") }
        ContrlRectangle { id: windPreAlarm; mlabel: qsTr("风速预警点(m/s)：") }
        ContrlRectangle { id: windAlarm; mlabel: qsTr("风速报警点(m/s)：") }
        ContrlRectangle { id: levelness; mlabel: qsTr("水平度(°)：") }
        ContrlRectangle { id: verticality; mlabel: qsTr("垂直度(°)：") }
    }

    Row {
        y: 400
        spacing: 30
        MyButton {
            objectName: "limitsSave"
            width: 360
            height: 50
            mfontFamily: Theme.fontYaHei
            mfontpixSize: 20
            mlabel: qsTr("保存")
            onReleaseSignal: limits.save()
        }
        MyButton {
            objectName: "limitsClear"
            width: 360
            height: 50
            mfontFamily: Theme.fontYaHei
            mfontpixSize: 20
            mlabel: qsTr("清除")
            onReleaseSignal: {
                dialog.mremideText = qsTr("是否清除所有告警设置！")
                dialog.visible = true
            }
        }
    }

    MyRemidDialog {
        id: dialog
        winHeight: 300
        onMyOKClicked: limits.clearConfirmed()
    }
}
