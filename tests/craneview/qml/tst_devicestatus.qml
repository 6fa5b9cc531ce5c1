import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/gsm.js" as Gsm
import "qrc:/content/systemQuery"
import "qrc:/content/systemStatus"

TestCase {
    id: test
    name: "DeviceStatusPage"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: pageComponent; DeviceStatusItem { width: 800; height: 1280; pollInterval: 100000 } }
    Component { id: recordsComponent; AlarmItem { } }
    Component { id: cardComponent; CommunicationDetailItem { width: 770; height: 500 } }

    function statusOf(page, row) {
        return findChild(findChild(page, row), "statusText")
    }

    function test_recordListKeepsTheNewestHundredAndOne() {
        var records = createTemporaryObject(recordsComponent, test)
        for (var i = 1; i <= 102; ++i)
            records.setAlarm("line " + i, i % 4)
        compare(records.count, 101)
        verify(records.rowAt(0).mtext.indexOf("line 102") > 0)
        verify(/^▪ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d  line 102$/.test(records.rowAt(0).mtext))
        verify(records.rowAt(100).mtext !== "", "the starting empty row dropped off")
    }

    function test_recordColourByRank_data() {
        return [
            { tag: "fault", rank: 0, colour: "#FF0000" },
            { tag: "violation", rank: 1, colour: "#FF7F50" },
            { tag: "alarm", rank: 2, colour: "#FFFF00" },
            { tag: "reminder", rank: 3, colour: "#FFFFFF" },
            { tag: "other", rank: 7, colour: "#FFFFFF" }
        ]
    }

    function test_recordColourByRank(data) {
        var records = createTemporaryObject(recordsComponent, test)
        records.setAlarm("x", data.rank)
        compare(records.rowAt(0).mcolor, data.colour)
    }

    function test_sensorStatesShowConnectedOrDisconnected() {
        var page = createTemporaryObject(pageComponent, test)
        compare(statusOf(page, "heightRow").text, "N/A")
        compare(statusOf(page, "heightRow").color, "#999999")
        page.setStatus([true, true, false, true, false, true, false])
        compare(statusOf(page, "acquisitionRow").text, "已连接")
        compare(statusOf(page, "acquisitionRow").color, "#23e142")
        compare(statusOf(page, "slewingRow").text, "已断开")
        compare(statusOf(page, "slewingRow").color, "#fe0101")
        compare(statusOf(page, "trolleyRow").text, "已连接")
        compare(statusOf(page, "windRow").text, "已断开")
    }

    function test_pollShowsTypeAddressAndCameraRows_data() {
        return [
            { tag: "both cameras", type: "loadhook&wingear", hook: true, winch: true },
            { tag: "hook camera", type: "loadhook", hook: true, winch: false },
            { tag: "winch camera", type: "wingear", hook: false, winch: true },
            { tag: "no camera", type: "nouse", hook: false, winch: false },
            { tag: "unknown type leaves the rows", type: "other", hook: true, winch: false }
        ]
    }

    function test_pollShowsTypeAddressAndCameraRows(data) {
        var api = createTemporaryObject(apiComponent, test, { configType: data.type, towerType: "动臂" })
        api.hoistVideo = { "autoFallow": true, "wingear": false }
        var page = createTemporaryObject(pageComponent, test, { api: api })
        page.poll()
        compare(findChild(page, "towerTypeText").text, "动臂")
        compare(findChild(page, "ipText").text, "", "no address yet replaces N/A with empty text")
        compare(findChild(page, "hookCameraRow").visible, data.hook)
        compare(findChild(page, "winchCameraRow").visible, data.winch)
        compare(statusOf(page, "hookCameraRow").text, "已连接")
        compare(statusOf(page, "winchCameraRow").text, "已断开")
        compare(statusOf(page, "frontCameraRow").text, "已断开")
    }

    function test_cellularCardRows_data() {
        return [
            { tag: "mobile LTE online", gsm: ["1", "4", "2", "9", "1", "1", "113.1", "23.2", "8986"],
              operator: ["中国移动", "#FFFFFF"], mode: ["LTE", "#FFFFFF"], service: ["有效服务", "#FFFFFF"],
              sim: ["SIM卡已插入", "#23E142"], link: ["已经连接", "#23E142"], picture: "net_big_4.png",
              location: "113.1E,23.2N" },
            { tag: "CDMA is red", gsm: ["3", "9", "0", "2", "0", "3", "0", "0", "x"],
              operator: ["中国电信", "#FFFFFF"], mode: ["CDMA", "#FE0808"], service: ["无服务", "#FE0808"],
              sim: ["SIM卡未找到", "#FE0808"], link: ["断开连接", "#FFFF00"], picture: "net_big_0.png",
              location: "0E,0N" },
            { tag: "refused report", gsm: [],
              operator: ["未知", "#FE0808"], mode: ["未知", "#FE0808"], service: ["无服务", "#FE0808"],
              sim: ["SIM卡未找到", "#FE0808"], link: ["未连接", "#FE0808"], picture: "net_big_0.png",
              location: "N/A" }
        ]
    }

    function test_cellularCardRows(data) {
        var rows = Gsm.rows(data.gsm)
        compare(rows.operator, data.operator)
        compare(rows.mode, data.mode)
        compare(rows.service, data.service)
        compare(rows.sim, data.sim)
        compare(rows.link, data.link)
        compare(rows.signalPicture, data.picture)
        compare(rows.location, data.location)
    }

    function test_cellularCardAddressesAndDeviceId() {
        var card = createTemporaryObject(cardComponent, test)
        card.getDevIp(["10.0.0.2"])
        compare(findChild(findChild(card, "localIpRow"), "valueText").text, "N/A")
        card.getDevIp(["10.0.0.2", "10.1.1.1"])
        compare(findChild(findChild(card, "localIpRow"), "valueText").text, "10.0.0.2")
        card.getDuid("")
        compare(findChild(findChild(card, "duidRow"), "valueText").text, "N/A")
        card.getDuid("D-77")
        compare(findChild(findChild(card, "duidRow"), "valueText").text, "D-77")
        card.getGsmData(["2", "3", "1", "5", "1", "2", "1", "2", "5566"])
        compare(findChild(findChild(card, "operatorRow"), "valueText").text, "中国联通")
        compare(findChild(findChild(card, "cardRow"), "valueText").text, "5566")
    }
}
