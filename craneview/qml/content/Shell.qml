import QtQuick 2.10
import QtQuick.Window 2.2
import QtQuick.Controls 2.3
import QtQuick.VirtualKeyboard 2.1
import QtQuick.VirtualKeyboard.Settings 2.1
import QtMultimedia 5.8
import "js/theme.js" as Theme
import "js/inputcheck.js" as InputCheck
import "js/alarmlines.js" as AlarmLines
import "other"
import "mainwindow"
import "systemQuery"

// The root of the user interface: the five swipeable pages, the alarm pop-ups, the bottom
// alarm line, the toast, the start-up self-check, the camera players and the routing of
// every bridge change to the page that shows it. main.qml gives it the bridge object.
Rectangle {
    id: mywindow

    property var api: null
    property string nan: Theme.missing
    property int cue_my: 350
    property bool videoStatus: false
    property bool videoWingearStatus: false
    readonly property var videoAutoFallow: cameraPlayers.item ? cameraPlayers.item.hook : null
    readonly property var videoWingear: cameraPlayers.item ? cameraPlayers.item.winch : null
    property var pendingCameraAddresses: null
    property bool startupClosed: false
    // Entries of the live-data vector (the rated load and the decoder's nineteen texts).
    readonly property int liveDataLength: 20
    // The live fields show no values: none arrived yet, none arrived for
    // `liveDataSilenceInterval`, or the acquisition unit went silent.
    property bool liveDataStale: true
    // Live data older than this no longer show the crane: 3 s in service; tests shorten it.
    property int liveDataSilenceInterval: 3000
    // Alarms of the record-keeping bands still active, oldest first (AlarmLines.trackActive).
    property var activeAlarms: []
    property int selfCheckCounter: 3
    property int selfCheckLineTicks: 0
    // 500 ms in service; tests shorten it.
    property int selfCheckInterval: 500
    property alias playerRestartTimer: playerRestartTimer
    property alias swipeView: swipeView
    property alias majorviewItem: majorviewItem
    property alias deviceItem: deviceItem
    property alias alarmWidgetShow: alarmWidgetShow
    property alias cueWeighet: cueWeighet
    property alias bottomLineText: bottomLineText
    property alias startScreen: startScreen
    property alias selfCheckTitle: selfCheckTitle
    property alias selfCheckLines: selfCheckRepeater

    // Every toast as it is shown: the toast itself is gone after 2 s, the announcement stays
    // for whoever records it.
    signal toastShown(string text, bool ok)

    function hasDigit(str) {
        return InputCheck.hasDigit(str)
    }

    function showToast(text, ok, top) {
        if (top !== Theme.toastTopUnchanged)
            cue_my = top
        cueWeighet.setCueWidget(text, ok)
        cueWeighet.visible = true
        toastShown(text, ok)
    }

    // One alarm value of the bridge: pop-up, bottom line and device-status record. The bottom
    // line shows the newest alarm still active, so the end of one alarm does not hide another.
    // An alarm raised again while it is active (as after a reconnection of the bus) keeps its one
    // pop-up and its one record; an end of an alarm not shown (ended already, or begun before
    // the screen started) changes nothing.
    function alarmLine(band, value) {
        var line = AlarmLines.route(band, value)
        if (line === null)
            return
        var repeated = line.rank >= 0 && AlarmLines.isRepeated(activeAlarms, line)
        if (repeated && !line.raised)
            return
        if (line.level > 0)
            alarmWidgetShow.warningChoose(line.level, line.popupText, line.raised)
        if (line.rank >= 0) {
            activeAlarms = AlarmLines.trackActive(activeAlarms, line)
            bottomLineText.text = AlarmLines.bottomLineOf(activeAlarms, nan)
            if (!repeated)
                deviceItem.setRemindMsg(line.record, line.rank)
        }
    }

    function towerData(currentData) {
        if (api) {
            if (swipeView.currentIndex === 0)
                api.setVideoShow(2)
            else if (swipeView.currentIndex === 2)
                api.setVideoShow(66)
        }
        liveDataStale = false
        liveDataSilence.restart()
        showLiveData(InputCheck.withMissingMarked(currentData, nan))
    }

    // The last values are no longer the crane's: every live field and drawing shows them as
    // missing until live data arrive again.
    function showLiveDataMissing() {
        if (liveDataStale)
            return
        liveDataStale = true
        liveDataSilence.stop()
        showLiveData(InputCheck.allMissing(liveDataLength, nan))
    }

    function showLiveData(list) {
        majorviewItem.getTowerData(list)
        deviceItem.m_carTypeNumber = list.length > 11 ? list[11] : nan
        var gps = Number(list[12])
        deviceItem.m_gpsSignal = isNaN(gps) ? 0 : gps
        majorviewItem.getCalibrationAD(list[13], list[14], list[15], list[16])
    }

    function dotsText(remainder) {
        return "正在自检" + [".", "..", "..."][remainder]
    }

    function setSelfCheckLine(index, label, state, colour) {
        var line = selfCheckRepeater.itemAt(index)
        line.mlabel = label
        line.mdata = state
        line.mcolor = colour
    }

    readonly property var sensorLabelsAtStart: ["数据采集模块自检", "高度传感器自检", "回转编码自检",
        "变幅编码自检", "重量传感器自检", "角度传感器自检", "风速传感器自检"]
    readonly property var sensorLabels: ["数据采集模块自检", "高度传感器自检", "回转编码自检",
        "变幅编码器自检", "重量传感器自检", "角度传感器自检", "风速传感器自检"]

    function markSensorsFailed() {
        for (var i = 0; i < 7; ++i)
            setSelfCheckLine(i, sensorLabelsAtStart[i], "失败", "#FC0303")
        setSelfCheckLine(7, "前置摄像头自检", "正在连接", "#15FD2B")
        setSelfCheckLine(8, "吊点摄像头自检", "正在连接", "#15FD2B")
        setSelfCheckLine(9, "GPS自检", "正在连接", "#15FD2B")
    }

    function sensorStatus(status) {
        deviceItem.setStatus(status)
        if (status.length > 0 && !status[0])
            showLiveDataMissing()
        selfCheckStartTimer.stop()
        for (var i = 0; i < 7 && i < status.length; ++i)
            setSelfCheckLine(i, sensorLabels[i], status[i] ? "成功" : "失败",
                             status[i] ? "#15FD2B" : "#FC0303")
        var front = api && api.getFaceVideoStatus()
        var hook = api && api.getHoistVideoStatus("autoFallow")
        setSelfCheckLine(7, "前置摄像头自检", front ? "成功" : "正自连接", "#15FD2B")
        setSelfCheckLine(8, "吊点摄像头自检", hook ? "成功" : "正自连接", "#15FD2B")
        setSelfCheckLine(9, "GPS自检", "正自连接", "#15FD2B")
        if (!startupClosed)
            selfCheckLineTimer.start()
    }

    function closeStartScreen() {
        startScreen.visible = false
        startupClosed = true
        selfCheckStartTimer.stop()
        selfCheckLineTimer.stop()
        if (api)
            api.writeOperation("home", "personalinfo", "null", "enter")
    }

    function cameraAddresses(rtsp) {
        if (!api)
            return
        if (cameraPlayers.item)
            playCameras(rtsp)
        else
            pendingCameraAddresses = rtsp
        api.setHoistVideoStatus("autoFallow", false)
        api.setHoistVideoStatus("wingear", false)
        console.log("--------------------start play--------------------------")
    }

    function playCameras(rtsp) {
        if (rtsp.length === 1) {
            var type = api.getConfigType()
            if (type === "wingear") {
                videoWingear.source = rtsp[0]
                videoWingear.play()
                playerRestartTimer.restart()
            } else if (type === "loadhook") {
                videoAutoFallow.source = rtsp[0]
                videoAutoFallow.play()
                playerRestartTimer.restart()
            }
        } else if (rtsp.length === 2) {
            videoAutoFallow.source = rtsp[0]
            videoWingear.source = rtsp[1]
            videoAutoFallow.play()
            videoWingear.play()
            playerRestartTimer.restart()
        }
    }

    function restartPlayers() {
        if (!api || !cameraPlayers.item)
            return
        var type = api.getConfigType()
        // A player without an address has nothing to play; the camera scan sends addresses.
        if (!videoStatus && type !== "wingear" && type !== "nouse") {
            if (String(videoAutoFallow.source) !== "")
                videoAutoFallow.play()
        } else if (videoStatus && type !== "wingear" && type !== "nouse") {
            api.setHoistVideoStatus("autoFallow", true)
        }
        if (!videoWingearStatus && type !== "loadhook" && type !== "nouse") {
            if (String(videoWingear.source) !== "")
                videoWingear.play()
        } else if (videoWingearStatus) {
            api.setHoistVideoStatus("wingear", true)
        }
    }

    function setChannelImage(channel, image) {
        if (channel)
            channel.setImage(image)
    }

    width: 800
    height: 1280
    color: Theme.background

    Connections {
        target: mywindow.api
        ignoreUnknownSignals: true
        function onTowerDataChanged(currentData) { mywindow.towerData(currentData) }
        function onTowerAlarmChanged(currentAlarm) { mywindow.alarmLine("alarm", currentAlarm) }
        function onTowerFaultChanged(currentFault) { mywindow.alarmLine("fault", currentFault) }
        function onTowerViolationChanged(currentViolation) { mywindow.alarmLine("violation", currentViolation) }
        function onTowerRemindChanged(currentRemind) { mywindow.alarmLine("remind", currentRemind) }
        function onTowerOtherRemindChanged(currentRemind) { mywindow.alarmLine("otherRemind", currentRemind) }
        function onTowerRecordChanged(currentRecord) { mywindow.alarmLine("record", currentRecord) }
        function onTowerSensorStatusChanged(status) { mywindow.sensorStatus(status) }
        function onTowerTimeCalibrationChanged(config) { majorviewItem.getTimeCalibrationData(config) }
        function onTowerWeightCalibrationChanged(config) { majorviewItem.getWeightCalibrationData(config) }
        function onTowerHeightCalibrationChanged(config) { majorviewItem.getHeightCalibrationData(config) }
        function onTowerRotationCalibrationChanged(config) { majorviewItem.getRotationCalibrationData(config) }
        function onTowerAngleCalibrationChanged(config) { majorviewItem.getAngleCalibrationData(config) }
        function onTowerTravelCalibrationChanged(config) { majorviewItem.getGantryCalibrationData(config) }
        function onAutoFalowCalibrationChanged(data) { majorviewItem.getAutoFallowCalibration(data) }
        function onTowerPersonMsgListChanged(personName) { majorviewItem.getPersonList(personName) }
        function onTowerCurrentPersonMsgChanged(currnetPersonMsg) { personPageItem.getCurrentPerson(currnetPersonMsg) }
        function onTowerPersonGetMsgChanged(personMsgChoose) { majorviewItem.getPersonDelMsg(personMsgChoose) }
        function onGsmDataChanged(gsm) { majorviewItem.get4GStatus(gsm) }
        function onRegDevMsgChanged(devMsg) { majorviewItem.getDevIp(devMsg) }
        function onRegDuidChanged(duid) { majorviewItem.getDuid(duid) }
        function onRegReginfoChanged(regInfo) { majorviewItem.getRegisterInfo(regInfo) }
        function onConfigWorksetChanged(config) { majorviewItem.getWorkset(config) }
        function onConfigScreenChanged(config) { majorviewItem.getScreenStatus(config) }
        function onConfigMomentChanged(config) { majorviewItem.getMomentList(config) }
        function onConfigGenericChanged(config) { majorviewItem.getGeneric(config) }
        function onConfigAlarmChanged(config) { majorviewItem.setAlarm(config) }
        function onTowerCollideListChanged(collideList) { majorviewItem.getCollideList(collideList) }
        function onTowerCollideCurrentDataChanged(collideData) { majorviewItem.getCollideCurrentData(collideData) }
        function onTowerCollideListStatusChanged(collideStatus) { majorviewItem.getCollideListStatus(collideStatus) }
        function onDbRecvQueryDataToUIChanged(dbDataList) { historyRecord.getDbData(dbDataList) }
        function onVideoImageDisplayFaceChanged(image) {
            mywindow.setChannelImage(typeof CodeImageFace !== "undefined" ? CodeImageFace : null, image)
            mywindow.setChannelImage(typeof CodeImageCurrentFace !== "undefined" ? CodeImageCurrentFace : null, image)
        }
        function onTowerPersonIconChanged(image) { mywindow.setChannelImage(typeof CodeImageFaceIcon !== "undefined" ? CodeImageFaceIcon : null, image) }
        function onTowerCurrentPersonIconChanged(image) { mywindow.setChannelImage(typeof CodeImageCurrentFaceIcon !== "undefined" ? CodeImageCurrentFaceIcon : null, image) }
        function onQrcodeIconChanged(image) { mywindow.setChannelImage(typeof QrcodeImage !== "undefined" ? QrcodeImage : null, image) }
        function onVideoImageDisplayGantryChanged(image) { mywindow.setChannelImage(typeof CodeImage1 !== "undefined" ? CodeImage1 : null, image) }
        function onVideoImageDisplayWorkroomChanged(image) { mywindow.setChannelImage(typeof CodeImage2 !== "undefined" ? CodeImage2 : null, image) }
        function onVideoImageDisplayBackChanged(image) { mywindow.setChannelImage(typeof CodeImageBack !== "undefined" ? CodeImageBack : null, image) }
        function onVideoBackErrorChanged(msg) { mywindow.showToast("获取回放视频频繁！\n获取视频失败！", false, 300) }
        function onVideoRtspChanged(rtsp) { mywindow.cameraAddresses(rtsp) }
        function onVideoBackPlayerChanged(rtsp) {
            if (!videoAutoFallow)
                return
            videoAutoFallow.stop()
            videoAutoFallow.source = rtsp
            videoAutoFallow.play()
        }
    }

    // The camera players are made once the first frame is on screen: their media back-end
    // takes a good tenth of a second to load, and the operator sees the screen first.
    // Addresses that come before them wait in pendingCameraAddresses.
    Loader {
        id: cameraPlayers
        active: false
        sourceComponent: Item {
            property alias hook: hookPlayer
            property alias winch: winchPlayer

            MediaPlayer {
                id: hookPlayer
                autoPlay: false
                onPlaying: mywindow.videoStatus = true
                onStopped: {
                    mywindow.videoStatus = false
                    if (mywindow.api)
                        mywindow.api.setHoistVideoStatus("autoFallow", false)
                }
                onError: {
                    console.log("+++++++video play error+++++=+:" + errorString + " error number:" + error)
                    stop()
                    mywindow.videoStatus = false
                    if (mywindow.api)
                        mywindow.api.setHoistVideoStatus("autoFallow", false)
                }
            }

            MediaPlayer {
                id: winchPlayer
                autoPlay: false
                onPlaying: mywindow.videoWingearStatus = true
                onStopped: {
                    mywindow.videoWingearStatus = false
                    if (mywindow.api)
                        mywindow.api.setHoistVideoStatus("wingear", false)
                }
                onError: {
                    stop()
                    mywindow.videoWingearStatus = false
                    if (mywindow.api)
                        mywindow.api.setHoistVideoStatus("wingear", false)
                }
            }
        }
        onLoaded: {
            if (mywindow.pendingCameraAddresses !== null && mywindow.api)
                mywindow.playCameras(mywindow.pendingCameraAddresses)
            mywindow.pendingCameraAddresses = null
        }
    }

    function makeCameraPlayers() {
        cameraPlayers.active = true
    }

    Connections {
        target: mywindow.Window.window
        enabled: !cameraPlayers.active
        function onAfterRendering() { Qt.callLater(mywindow.makeCameraPlayers) }
    }

    // Also without a frame (a hidden window) the players come, a second after start-up.
    Timer {
        interval: 1000
        running: !cameraPlayers.active
        onTriggered: mywindow.makeCameraPlayers()
    }

    // The acquisition unit may report itself alive while its live data have stopped.
    Timer {
        id: liveDataSilence
        interval: mywindow.liveDataSilenceInterval
        onTriggered: mywindow.showLiveDataMissing()
    }

    Timer {
        id: playerRestartTimer
        interval: 10000
        repeat: true
        running: true
        onTriggered: mywindow.restartPlayers()
    }

    SwipeView {
        id: swipeView
        objectName: "swipeView"
        anchors.fill: parent
        currentIndex: 1

        function enterSet() {
            majorviewItem.enterSet()
        }

        onCurrentIndexChanged: {
            if (!mywindow.api)
                return
            if (currentIndex === 0)
                mywindow.api.writeOperation("home", "personalinfo", "null", "enter")
            else if (currentIndex === 1)
                mywindow.api.writeOperation("home", "personalinfo", "null", "exit")
        }

        PersonPermissionItem {
            id: personPageItem
            objectName: "personPageItem"
            api: mywindow.api
            swipe: swipeView
            onToast: mywindow.showToast(text, ok, top)
        }
        MainView {
            id: majorviewItem
            objectName: "majorviewItem"
            api: mywindow.api
            swipe: swipeView
            hookPlayer: videoAutoFallow
            winchPlayer: videoWingear
            onToast: mywindow.showToast(text, ok, top)
        }
        DeviceStatusItem { id: deviceItem; objectName: "deviceItem"; api: mywindow.api }
        HistoryQuery { id: historyRecord; objectName: "historyRecord"; api: mywindow.api; onToast: mywindow.showToast(text, ok, top) }
        H5Item { id: webItem; objectName: "webItem"; api: mywindow.api }
    }

    Item {
        id: bottomLine
        x: 18
        y: 1240
        width: 772
        height: 36

        Image {
            width: 36
            height: 36
            source: "pictureSource/alarmIcon/footer_warn.png"
        }
        Text {
            id: bottomLineText
            objectName: "bottomLineText"
            x: 56
            width: bottomLine.width - 56
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            // An alarm of an unknown kind carries the reporter's own text.
            textFormat: Text.PlainText
            text: mywindow.nan
            color: "#FFFF00"
            font.family: Theme.fontYaHeiBold
            font.pixelSize: 24
        }
    }

    CueRectangle {
        id: cueWeighet
        objectName: "cueWeighet"
        z: 5
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: mywindow.cue_my
    }

    AlarmDalogItem {
        id: alarmWidgetShow
        objectName: "alarmWidgetShow"
        z: 4
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 10
        // Pop-ups stop above the bottom alarm line.
        availableHeight: bottomLine.y - anchors.topMargin
    }

    Rectangle {
        id: startScreen
        objectName: "startScreen"
        anchors.fill: parent
        z: 5
        color: Theme.background

        Image {
            anchors.fill: parent
            source: "pictureSource/default_bg.png"
        }
        Text {
            id: selfCheckTitle
            objectName: "selfCheckTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 500
            text: "正在自检"
            color: "#FFFFFF"
            font.family: Theme.fontRegular
            font.pixelSize: 24
        }
        Column {
            id: selfCheckLines
            y: 550
            width: parent.width
            Repeater {
                id: selfCheckRepeater
                model: 10
                SelfCheckItem { }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                startScreen.visible = false
            }
        }
    }

    Timer {
        id: selfCheckStartTimer
        interval: mywindow.selfCheckInterval
        repeat: true
        running: true
        onTriggered: {
            mywindow.selfCheckCounter += 1
            selfCheckTitle.text = mywindow.dotsText(mywindow.selfCheckCounter % 3)
            if (mywindow.selfCheckCounter === 5) {
                selfCheckLineTimer.start()
                mywindow.markSensorsFailed()
            }
        }
    }

    Timer {
        id: selfCheckLineTimer
        interval: mywindow.selfCheckInterval
        repeat: true
        onTriggered: {
            if (mywindow.selfCheckLineTicks === 0 && mywindow.api)
                mywindow.api.getPTZUI()
            mywindow.selfCheckLineTicks += 1
            mywindow.selfCheckCounter += 1
            selfCheckTitle.text = mywindow.dotsText((mywindow.selfCheckCounter + 2) % 3)
            var tick = mywindow.selfCheckLineTicks
            if (tick >= 1 && tick <= 10)
                selfCheckRepeater.itemAt(tick - 1).visible = true
            if (tick === 15)
                mywindow.closeStartScreen()
        }
    }

    PageIndicator {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 44
        anchors.horizontalCenter: parent.horizontalCenter
        count: swipeView.count
        currentIndex: swipeView.currentIndex
        interactive: true
        onCurrentIndexChanged: swipeView.currentIndex = currentIndex
    }

    InputPanel {
        id: inputPanel
        objectName: "inputPanel"
        z: 99
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: Qt.inputMethod.visible
    }
}
