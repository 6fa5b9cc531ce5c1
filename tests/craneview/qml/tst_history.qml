import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/history.js" as History
import "qrc:/content/systemQuery"

// The history page with a stand-in bridge (TZ=UTC): reading the rows, numbering the pages,
// the empty answers, the time choosers and the query they make.
TestCase {
    id: test
    name: "HistoryPage"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: pageComponent; HistoryQuery { width: 800; height: 1280 } }

    property var api: null
    property var page: null
    property var toasts: []

    function loadPage() {
        qmlWarnings.take()
        api = createTemporaryObject(apiComponent, test)
        page = createTemporaryObject(pageComponent, test, { api: api })
        toasts = []
        page.toast.connect(function (text, ok, top) {
            var list = toasts
            list.push([text, ok, top])
            toasts = list
        })
        return page
    }

    function cleanup() {
        compare(qmlWarnings.take(), [])
    }

    function dataRow(timestamp, weight) {
        return "timestamp:" + timestamp + "|wind:3.3|rotation:123|horizontal:0.1|vertical:-0.2|"
                + "travel:25.50|momentratio:45.6|height:30.00|weight:" + weight + "|totalcount:12"
    }

    function alarmRow(timestamp) {
        return "timestamp:" + timestamp + "|detail:向外|source:变幅|kind:限制器告警|level:警告|triggered:触发"
    }

    function rows(count, make) {
        var list = []
        for (var i = 0; i < count; ++i)
            list.push(make(1765700000000 + i * 1000, i))
        return list
    }

    // The texts of row `index` of a table, cell by cell.
    function cellsOf(table, index) {
        var view = findChild(table, "rowView")
        view.forceLayout()
        var item = view.itemAtIndex(index)
        verify(item !== null, "row " + index + " is not shown")
        var texts = []
        for (var i = 0; i < table.widths.length; ++i)
            texts.push(findChild(item, "cell" + i).text)
        return texts
    }

    function click(name) {
        var button = findChild(page, name)
        verify(button !== null, name)
        mouseClick(button)
    }

    function queries() {
        return api.callsNamed("uiQueryCmd").map(function (call) { return call.args[0] })
    }

    // Reading the rows

    function test_rowFields_data() {
        return [
            { tag: "plain", row: "timestamp:5|wind:3.3", key: "wind", value: "3.3" },
            { tag: "a value holding colons", row: "timestamp:5|detail:12:30 overload:x", key: "detail", value: "12:30 overload:x" },
            { tag: "an empty value", row: "timestamp:5|detail:", key: "detail", value: "" },
            { tag: "a field without colon is no field", row: "timestamp:5|wind", key: "wind", value: undefined }
        ]
    }

    function test_rowFields(data) {
        compare(History.fields(data.row)[data.key], data.value)
    }

    function test_timeTextIsLocalTime_data() {
        return [
            { tag: "milliseconds", value: "1765700000123", text: "2025-12-14 08:13:20" },
            { tag: "an hour on", value: 1765703600000, text: "2025-12-14 09:13:20" },
            { tag: "no number", value: "soon", text: "N/A" },
            { tag: "empty", value: "", text: "N/A" }
        ]
    }

    function test_timeTextIsLocalTime(data) {
        compare(History.timeText(data.value, "N/A"), data.text)
    }

    function test_dataRowCells_data() {
        return [
            { tag: "full row", row: dataRow(1765700000000, "1.3"),
              cells: ["1", "2025-12-14 08:13:20", "1.3", "25.50", "30.00", "123", "45.6", "3.3", "12"] },
            { tag: "nan reads N/A", row: "timestamp:1765700000000|wind:nan|rotation:nan|travel:1.00|weight:nan|totalcount:nan",
              cells: ["1", "2025-12-14 08:13:20", "N/A", "1.00", "N/A", "N/A", "N/A", "N/A", "N/A"] },
            { tag: "missing keys read N/A", row: "timestamp:1765700000000",
              cells: ["1", "2025-12-14 08:13:20", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A", "N/A"] }
        ]
    }

    function test_dataRowCells(data) {
        loadPage()
        page.getDbData([data.row])
        compare(cellsOf(page.dataList, 0), data.cells)
    }

    function test_alarmRowCellsKeepTheirTexts() {
        loadPage()
        page.chooseType("alarm")
        page.getDbData(["timestamp:1765700000000|detail:nan|source:起升|kind:12:30 overload|level:10|triggered:停止",
                        "timestamp:1765700001000|detail:溜钩"])
        compare(cellsOf(page.alarmList, 0), ["1", "2025-12-14 08:13:20", "起升", "nan", "停止", "10", "12:30 overload"])
        compare(cellsOf(page.alarmList, 1), ["2", "2025-12-14 08:13:21", "N/A", "溜钩", "N/A", "N/A", "N/A"])
    }

    function test_rowWithoutCountAfterOneWithACount() {
        loadPage()
        page.getDbData([dataRow(1765700000000, "1.3"), "timestamp:1765700001000|weight:2.0"])
        compare(cellsOf(page.dataList, 0)[8], "12")
        compare(cellsOf(page.dataList, 1)[8], "N/A")
        compare(cellsOf(page.dataList, 1)[2], "2.0")
    }

    function test_rowFillsAlternate() {
        loadPage()
        page.getDbData(rows(3, dataRow))
        var view = findChild(page.dataList, "rowView")
        view.forceLayout()
        compare(String(view.itemAtIndex(0).color), "#4b5e8b")
        compare(String(view.itemAtIndex(1).color), "#415582")
        compare(String(view.itemAtIndex(2).color), "#4b5e8b")
        compare(String(findChild(page.dataList, "header").color), "#102451")
    }

    function test_tableHeaders() {
        loadPage()
        compare(page.dataList.headers, ["#", "时间", "吊重(t)", "幅度(m)", "高度(m)", "回转(°)", "力矩(%)", "风速(m/s)", "工作循环"])
        compare(page.dataList.widths, [80, 150, 70, 70, 70, 70, 70, 70, 100])
        compare(page.alarmList.headers, ["#", "时间", "机构", "描述", "状态", "级别", "类型"])
        compare(page.alarmList.widths, [80, 150, 120, 150, 50, 100, 100])
        compare(findChild(findChild(page.dataList, "header"), "cell8").text, "工作循环")
    }

    // Pages

    function test_thirdDataPageStartsAt51() {
        loadPage()
        click("queryButton")
        page.getDbData(rows(25, dataRow))
        verify(page.operationPage.visible)
        click("nextButton")
        page.getDbData(rows(25, dataRow))
        click("nextButton")
        page.getDbData(rows(25, dataRow))
        compare(cellsOf(page.dataList, 0)[0], "51")
        compare(cellsOf(page.dataList, 24)[0], "75")
        click("previousButton")
        page.getDbData(rows(25, dataRow))
        compare(cellsOf(page.dataList, 0)[0], "26")
        compare(queries().slice(1), ["next", "next", "previous"])
    }

    function test_alarmPagesStepBackByTheirRowCounts() {
        loadPage()
        click("alarmButton")
        click("queryButton")
        page.getDbData(rows(25, alarmRow))
        click("nextButton")
        page.getDbData(rows(10, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "26")
        click("nextButton")
        page.getDbData(rows(4, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "36")
        click("previousButton")
        page.getDbData(rows(10, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "26")
        click("previousButton")
        page.getDbData(rows(25, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "1")
        click("previousButton")
        compare(page.alarmList.startNumber, 0)
    }

    function test_alarmPagesShorterThanAPageStepBackToTheirOwnStart() {
        loadPage()
        click("alarmButton")
        click("queryButton")
        page.getDbData(rows(10, alarmRow))
        click("nextButton")
        page.getDbData(rows(10, alarmRow))
        click("nextButton")
        page.getDbData(rows(10, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "21")
        click("previousButton")
        page.getDbData(rows(10, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "11")
        click("previousButton")
        page.getDbData(rows(10, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "1")
    }

    function test_aNewQueryForgetsThePagesLeftBefore() {
        loadPage()
        click("alarmButton")
        click("queryButton")
        page.getDbData(rows(25, alarmRow))
        click("nextButton")
        page.getDbData(rows(25, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "26")
        click("queryButton")
        page.getDbData(rows(25, alarmRow))
        // On the first page "上一页" has no page to return to: the numbering stays.
        click("previousButton")
        compare(page.alarmList.startNumber, 0)
        click("nextButton")
        page.getDbData(rows(25, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "26")
        click("previousButton")
        page.getDbData(rows(25, alarmRow))
        compare(cellsOf(page.alarmList, 0)[0], "1")
        click("previousButton")
        compare(page.alarmList.startNumber, 0)
    }

    function test_emptyAnswerToAQueryHidesThePaging() {
        loadPage()
        page.getDbData(rows(25, dataRow))
        verify(page.operationPage.visible)
        click("queryButton")
        page.getDbData([])
        verify(!page.operationPage.visible)
        compare(page.dataList.startNumber, 0)
        compare(page.dataList.rows.count, 0)
        compare(toasts, [["无有效数据！", false, 500]])
    }

    function test_emptyAnswerToNextKeepsThePagingAndMarksTheEnd() {
        loadPage()
        click("queryButton")
        page.getDbData(rows(25, dataRow))
        click("nextButton")
        page.getDbData([])
        verify(page.operationPage.visible)
        verify(page.dataList.nextEndStatus)
        compare(toasts.length, 1)
        // A further "下一页" tells there is nothing more, and the request still goes.
        click("nextButton")
        compare(page.dataList.startNumber, 25)
        compare(toasts.length, 2)
        compare(toasts[1], ["无有效数据！", false, 500])
        compare(queries().slice(1), ["next", "next"])
        click("previousButton")
        page.getDbData(rows(25, dataRow))
        compare(cellsOf(page.dataList, 0)[0], "1")
        verify(!page.dataList.nextEndStatus)
    }

    function test_onlyTheShownTableSpeaks() {
        loadPage()
        click("queryButton")
        page.getDbData(rows(25, dataRow))
        click("nextButton")
        page.getDbData([])
        verify(page.dataList.nextEndStatus)
        click("alarmButton")
        click("queryButton")
        page.getDbData(rows(25, alarmRow))
        toasts = []
        click("nextButton")
        compare(toasts, [])
        compare(page.alarmList.startNumber, 25)
    }

    function test_choosingATypeShowsAndClearsItsTable() {
        loadPage()
        page.getDbData(rows(3, dataRow))
        click("alarmButton")
        compare(page.historyType, "alarm")
        verify(page.alarmList.visible)
        verify(!page.dataList.visible)
        verify(!page.operationPage.visible)
        compare(String(findChild(page, "alarmButton").color), "#2b5ccd")
        compare(String(findChild(page, "dataButton").color), "#00000000")
        page.getDbData(rows(2, alarmRow))
        compare(page.alarmList.rows.count, 2)
        compare(page.dataList.rows.count, 3, "an answer fills only the table of its type")
        click("dataButton")
        compare(page.dataList.rows.count, 0)
        verify(page.dataList.visible)
        verify(!page.alarmList.visible)
    }

    // Time choosers and the query

    function test_untouchedChoosersAskFromNowToNow() {
        loadPage()
        var before = Date.now()
        click("queryButton")
        var sent = queries()
        compare(sent.length, 1)
        var parts = sent[0].split("|")
        compare(parts.length, 4)
        compare(parts[0], "data")
        compare(parts[3], "25")
        verify(Math.abs(Number(parts[1]) - before) < 3000, parts[1])
        verify(Math.abs(Number(parts[2]) - before) < 3000, parts[2])
        verify(Number(parts[1]) <= Number(parts[2]) + 1000)
    }

    function test_alarmQueryText() {
        loadPage()
        click("alarmButton")
        page.startChooser.setValue(0)
        click("queryButton")
        var parts = queries()[0].split("|")
        compare(parts[0], "alarm")
        verify(Math.abs(Number(parts[1]) - (Date.now() - 2592000000)) < 3000)
    }

    function test_stepBeforeAnyDragCountsFromNow_data() {
        return [
            { tag: "hour back", step: "hourStep", button: "subButton", seconds: -3600 },
            { tag: "minute back", step: "minuteStep", button: "subButton", seconds: -60 },
            { tag: "second back", step: "secondStep", button: "subButton", seconds: -1 }
        ]
    }

    function test_stepBeforeAnyDragCountsFromNow(data) {
        loadPage()
        var chooser = page.startChooser
        chooser.menuTimeNumber = 0
        var now = Date.now()
        mouseClick(findChild(findChild(chooser, data.step), data.button))
        compare(chooser.getValue(), 2592000 + data.seconds)
        verify(Math.abs(Number(chooser.getCurrentSetTimestamp()) - (now + data.seconds * 1000)) < 3000,
               chooser.getCurrentSetTimestamp())
    }

    function test_stepsCountFromTheLastDrag() {
        loadPage()
        var chooser = page.startChooser
        chooser.setValue(2592000 - 7200)
        var reference = chooser.menuTimeNumber
        verify(Math.abs(reference - Date.now()) < 3000)
        mouseClick(findChild(findChild(chooser, "hourStep"), "addButton"))
        compare(chooser.getValue(), 2592000 - 3600)
        compare(Number(chooser.getCurrentSetTimestamp()), reference - 3600 * 1000)
        verify(!chooser.menuSetTimeStatus)
        // A plus at the maximum moves nothing and leaves no step pending.
        chooser.setValue(2592000)
        mouseClick(findChild(findChild(chooser, "secondStep"), "addButton"))
        verify(!chooser.menuSetTimeStatus)
    }

    function test_choosersAtTheirMaximumFollowThePresent() {
        loadPage()
        var chooser = page.startChooser
        // The slider was dragged back to its maximum an hour ago.
        chooser.menuTimeNumber = Date.now() - 3600000
        var first = Number(chooser.getCurrentSetTimestamp())
        tryVerify(function () { return Number(chooser.getCurrentSetTimestamp()) >= first + 1000 }, 5000)
        verify(Math.abs(chooser.menuTimeNumber - Date.now()) < 2000)
        // A step from the maximum then counts from the present.
        mouseClick(findChild(findChild(chooser, "minuteStep"), "subButton"))
        verify(Math.abs(Number(chooser.getCurrentSetTimestamp()) - (Date.now() - 60000)) < 2500)
    }

    function test_startPastEndSetsBothToTheStart() {
        loadPage()
        page.startChooser.setValue(2592000 - 2 * 86400)
        page.endChooser.setValue(2592000 - 86400)
        compare(toasts, [])
        page.startChooser.slider.value = 2592000 - 3600
        compare(page.startChooser.getValue(), 2592000 - 3600)
        compare(page.endChooser.getValue(), 2592000 - 3600)
        verify(Math.abs(Number(page.startChooser.getCurrentSetTimestamp())
                        - Number(page.endChooser.getCurrentSetTimestamp())) < 1000)
        verify(Math.abs(Number(page.endChooser.getCurrentSetTimestamp()) - (Date.now() - 3600000)) < 3000)
        compare(toasts, [["结束时间不能早于\n开始时间！", false, 500]])
    }

    function test_stepPastTheEndLeavesNoStepPending() {
        loadPage()
        page.startChooser.setValue(2592000 - 5400)
        page.endChooser.setValue(2592000 - 3600)
        mouseClick(findChild(findChild(page.startChooser, "hourStep"), "addButton"))
        compare(page.startChooser.getValue(), 2592000 - 1800)
        compare(page.endChooser.getValue(), 2592000 - 1800)
        compare(toasts.length, 1)
        verify(!page.startChooser.menuSetTimeStatus)
    }

    function test_endBeforeStartSetsBothToTheStart() {
        loadPage()
        page.startChooser.setValue(2592000 - 7200)
        page.endChooser.slider.value = 2592000 - 86400
        compare(page.endChooser.getValue(), 2592000 - 7200)
        compare(page.startChooser.getValue(), 2592000 - 7200)
        compare(toasts.length, 1)
    }

    function test_checkTimeSet_data() {
        return [
            { tag: "start before end", start: 100, end: 200, result: true, toasts: 0 },
            { tag: "equal", start: 200, end: 200, result: true, toasts: 0 },
            { tag: "start after end", start: 300, end: 200, result: false, toasts: 1 }
        ]
    }

    function test_checkTimeSet(data) {
        loadPage()
        page.startChooser.timeCheck = null
        page.endChooser.timeCheck = null
        page.endChooser.setValue(data.end)
        page.startChooser.setValue(data.start)
        toasts = []
        compare(page.checkTimeSet(), data.result)
        compare(toasts.length, data.toasts)
        if (!data.result) {
            compare(page.startChooser.getValue(), data.start)
            compare(page.endChooser.getValue(), data.start)
        }
    }
}
