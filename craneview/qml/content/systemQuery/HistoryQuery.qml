import QtQuick 2.10
import ".."
import "../js/history.js" as History
import "../js/theme.js" as Theme

// The history page: a time range of up to 30 days back, data or alarm records, the query
// and the pages of 25 records that the history store sends back.
Item {
    id: page

    // The bridge object the query commands go to.
    property var api: null
    property string historyType: "data"
    property int toastTop: 500
    property alias startChooser: startChooser
    property alias endChooser: endChooser
    property alias dataList: dataList
    property alias alarmList: alarmList
    property alias operationPage: operationPage

    signal toast(string text, bool ok, int top)

    function getDbData(data) {
        if (historyType === "data")
            dataList.getHistoryData(data)
        else if (historyType === "alarm")
            alarmList.getHistoryData(data)
    }

    // False, after setting both choosers to the start's time, when the start lies after the
    // end.
    function checkTimeSet() {
        if (startChooser.getValue() <= endChooser.getValue())
            return true
        endChooser.setValue(startChooser.getValue())
        startChooser.setValue(endChooser.getValue())
        toast(History.endBeforeStart, false, toastTop)
        return false
    }

    function chooseType(type) {
        historyType = type
        dataList.visible = type === "data"
        alarmList.visible = type === "alarm"
        if (type === "data")
            dataList.clear()
        else
            alarmList.clear()
        operationPage.visible = false
    }

    function startQuery() {
        dataList.resetNumber()
        alarmList.resetNumber()
        if (api)
            api.uiQueryCmd(historyType + "|" + startChooser.getCurrentSetTimestamp() + "|"
                           + endChooser.getCurrentSetTimestamp() + "|" + History.pageSize)
    }

    function turnPage(forward) {
        if (api)
            api.uiQueryCmd(forward ? "next" : "previous")
        if (forward) {
            dataList.nextNumber()
            alarmList.nextNumber()
        } else {
            dataList.previousNumber()
            alarmList.previousNumber()
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        text: qsTr("历史查询")
        font.family: Theme.fontMedium
        font.pixelSize: 26
        color: Theme.white
    }

    Image {
        id: navLine
        x: 13
        y: 70
        width: 773
        height: 12
        source: "../pictureSource/systemSetIcon/navline.png"
    }

    TimeParas {
        id: startChooser
        objectName: "startChooser"
        x: 25
        y: 95
        mlabel: qsTr("开始时间")
        timeCheck: page.checkTimeSet
    }

    TimeParas {
        id: endChooser
        objectName: "endChooser"
        x: 25
        y: 270
        mlabel: qsTr("结束时间")
        timeCheck: page.checkTimeSet
    }

    MyButton {
        objectName: "dataButton"
        x: 25
        y: 445
        width: 150
        mlabel: qsTr("数据记录")
        mcolor: page.historyType === "data" ? History.chosenFill : "transparent"
        onReleaseSignal: page.chooseType("data")
    }

    MyButton {
        objectName: "alarmButton"
        x: 195
        y: 445
        width: 150
        mlabel: qsTr("告警记录")
        mcolor: page.historyType === "alarm" ? History.chosenFill : "transparent"
        onReleaseSignal: page.chooseType("alarm")
    }

    MyButton {
        objectName: "queryButton"
        x: 625
        y: 445
        width: 150
        mlabel: qsTr("开始查询")
        onReleaseSignal: page.startQuery()
    }

    HistoryList {
        id: dataList
        objectName: "dataList"
        x: 25
        y: 510
        height: 640
        // Both tables follow the paging buttons; only the one shown speaks.
        onToast: if (visible) page.toast(text, false, page.toastTop)
        onPagingShown: operationPage.visible = shown
    }

    HistoryAlarmList {
        id: alarmList
        objectName: "alarmList"
        x: 25
        y: 510
        height: 640
        visible: false
        onToast: if (visible) page.toast(text, false, page.toastTop)
        onPagingShown: operationPage.visible = shown
    }

    HistoryOperationPage {
        id: operationPage
        objectName: "operationPage"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 1160
        visible: false
        onPreviousPage: page.turnPage(false)
        onNextPage: page.turnPage(true)
    }
}
