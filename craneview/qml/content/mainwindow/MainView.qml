import QtQuick 2.10
import QtMultimedia 5.8
import "../js/theme.js" as Theme
import "../js/steer.js" as Steer
import "../systemSet"
import "../systemStatus"
import "nocamera"

// The operating screen: hook and winch camera views, cellular icon and clock, running-state
// grid and crane drawings, or the large drawings for cranes without cameras.
Item {
    id: mainView

    property var api: null
    property var swipe: null
    property var hookPlayer: null
    property var winchPlayer: null
    property bool useCameraStatus: true
    property alias runStatus: runStatus
    property alias mainAnimation: mainAnimation
    property alias sideAnimation: sideAnimation
    property alias runStatusLow: runStatusLow
    // The own crane's jib length and height, shared by every drawing of this screen.
    property alias ownCrane: ownCrane
    property alias settings: settings
    property alias hookView: hookView
    property alias winchView: winchView
    property alias cameraLayout: cameraLayout
    property alias noCameraLayout: noCameraLayout
    property alias communicationDetail: communicationDetail
    property alias dragTimer: dragTimer
    property alias handBackTimer: handBackTimer
    property int currentDx: 0
    property int currentDy: 0
    property int ptzStartx: 0
    property int ptzStarty: 0
    property real ptzMoveAngle: 0
    property int ptzCount: 0
    property point touchScenePoint: Qt.point(0, 0)

    signal toast(string text, bool ok, int top)

    readonly property rect largeGeometry: Qt.rect(14, 49, 770, 433)
    readonly property rect insetGeometry: Qt.rect(519, 59, 255, 143)

    function place(view, geometry, z) {
        view.x = geometry.x
        view.y = geometry.y
        view.width = geometry.width
        view.height = geometry.height
        view.z = z
    }

    function setHookButtonsVisible(shown) {
        zoomInButton.visible = shown
        zoomOutButton.visible = shown
        homeButton.visible = shown
    }

    function setSwiping(on) {
        if (swipe)
            swipe.interactive = on
    }

    function getTowerData(data) {
        runStatus.getTowerData(data)
        mainAnimation.getTowerData(data)
        settings.getTowerData(data)
        sideAnimation.getTowerData(data)
        runStatusLow.getTowerData(data)
    }

    function getWorkset(data) {
        ownCrane.takeWorkset(data)
        settings.getWorkset(data)
        mainAnimation.getWorKset(data)
        runStatus.getWorkSet(data)
        // The no-camera status panel takes nothing from it: its planform's jib comes from
        // ownCrane, and its rated load field waits for the next live data.
        sideAnimation.getWorkSet(data)
        for (var i = 0; i < data.length; ++i) {
            var text = String(data[i])
            if (text.indexOf("cameratype|") === 0)
                applyCameraType(text.substring("cameratype|".length))
        }
    }

    function applyCameraType(type) {
        if (type === "loadhook&wingear") {
            place(hookView, largeGeometry, 1)
            place(winchView, insetGeometry, 2)
            hookView.visible = true
            winchView.visible = true
            setHookButtonsVisible(true)
            playbackButton.visible = true
            runStatus.setVideoChangeStatus(true, true)
        } else if (type === "loadhook") {
            place(hookView, largeGeometry, 1)
            place(winchView, insetGeometry, 2)
            hookView.visible = true
            winchView.visible = false
            setHookButtonsVisible(true)
            playbackButton.visible = true
            runStatus.setVideoChangeStatus(false, true)
        } else if (type === "wingear") {
            place(winchView, largeGeometry, 1)
            place(hookView, insetGeometry, 2)
            hookView.visible = false
            winchView.visible = true
            setHookButtonsVisible(false)
            playbackButton.visible = false
            runStatus.setVideoChangeStatus(false, false)
        } else if (type === "nouse") {
            cameraLayout.visible = false
            noCameraLayout.visible = true
            runStatus.setVideoChangeStatus(false, false)
        } else {
            return
        }
        useCameraStatus = type !== "nouse"
        if (useCameraStatus) {
            cameraLayout.visible = true
            noCameraLayout.visible = false
        }
    }

    function getCollideList(data) {
        ownCrane.takeCraneList(data)
        settings.getCollideList(data)
        mainAnimation.getCollideList(data)
        runStatusLow.getCollideList(data)
    }
    function getCollideCurrentData(data) {
        settings.getCollideListData(data)
        mainAnimation.getCollideListData(data)
        runStatusLow.getCollideListData(data)
    }
    function getCollideListStatus(data) {
        settings.getCollideListStatus(data)
        mainAnimation.getCollideListStatus(data)
        runStatusLow.getCollideListStatus(data)
    }

    function getCalibrationAD(d1, d2, d3, d4) {
        settings.getRotationAD(d1)
        settings.getGantryAD(d2)
        settings.getAngleAD(d2)
        settings.getHeightAD(d3)
        settings.getWeightAD(d4)
    }

    function get4GStatus(gsm) {
        var level = Number(gsm[1])
        if (gsm.length > 1 && level >= 0 && level <= 5 && Math.floor(level) === level)
            netIcon.source = "../pictureSource/mainWindowIcon/top_net_" + level + ".png"
        communicationDetail.getGsmData(gsm)
    }
    function getDevIp(data) { communicationDetail.getDevIp(data) }
    function getDuid(data) { communicationDetail.getDuid(data) }
    function getAutoFallowCalibration(data) { runStatus.getAutoFallowCalibration(data) }

    function enterSet() {
        if (swipe)
            swipe.currentIndex = 1
        settings.visible = true
        cameraLayout.visible = false
        setSwiping(false)
    }

    function setMainViewShow(status) {
        if (useCameraStatus)
            cameraLayout.visible = status
        else
            noCameraLayout.visible = status
    }

    function getRegisterInfo(data) { settings.getRegisterInfo(data) }
    function setAlarm(data) { settings.setAlarm(data) }
    function getScreenStatus(data) { settings.getScreenStatus(data) }
    function getMomentList(data) { settings.getMomentList(data) }
    function getGeneric(data) { settings.getGeneric(data) }
    function getWeightCalibrationData(data) { settings.getWeightCalibrationData(data) }
    function getGantryCalibrationData(data) { settings.getGantryCalibrationData(data) }
    function getHeightCalibrationData(data) { settings.getHeightCalibrationData(data) }
    function getRotationCalibrationData(data) { settings.getRotationCalibrationData(data) }
    function getAngleCalibrationData(data) { settings.getAngleCalibrationData(data) }
    function getTimeCalibrationData(data) { settings.getTimeCalibrationData(data) }
    function getPersonList(data) { settings.getPersonList(data) }
    function getPersonDelMsg(data) { settings.getPersonDelMsg(data) }

    // One drag tick: hands control back when auto-follow came on again, else sends the move.
    function dragTick() {
        if (api && api.getAutoFallow()) {
            dragTimer.stop()
            handBackTimer.start()
            return
        }
        currentDx = Math.round(touchScenePoint.x - ptzStartx)
        currentDy = Math.round(touchScenePoint.y - ptzStarty)
        ptzMoveAngle = currentDx !== 0 ? Math.abs(currentDy) / Math.abs(currentDx) : 0
        var command = Steer.command(currentDx, currentDy)
        if (command !== "" && api)
            api[command](0)
    }

    function handBackTick() {
        if (!api)
            return
        if (api.getAutoFallow())
            api.setAutoFallow(false)
        api.contrlPTZStop(0)
        setHookButtonsVisible(true)
        if (ptzCount === 5) {
            api.setAutoFallow(true)
            setSwiping(true)
            handBackTimer.stop()
            ptzCount = 0
        } else {
            ptzCount += 1
        }
    }

    function hookPressed(sceneX, sceneY) {
        if (hookView.width <= insetGeometry.width)
            return
        setSwiping(false)
        if (api)
            api.setAutoFallow(false)
        setHookButtonsVisible(false)
        ptzStartx = Math.round(sceneX)
        ptzStarty = Math.round(sceneY)
        touchScenePoint = Qt.point(sceneX, sceneY)
        dragTimer.start()
    }

    function hookReleased() {
        dragTimer.stop()
        if (hookView.width > insetGeometry.width) {
            setSwiping(true)
            if (api)
                api.contrlPTZStop(0)
            setHookButtonsVisible(true)
        } else {
            if (api)
                api.contrlPTZStop(0)
            if (hookView.width === insetGeometry.width) {
                place(hookView, largeGeometry, 1)
                place(winchView, insetGeometry, 2)
                setHookButtonsVisible(true)
                playbackButton.visible = true
            }
        }
    }

    function winchTapped() {
        if (winchView.width !== insetGeometry.width)
            return
        place(winchView, largeGeometry, 1)
        place(hookView, insetGeometry, 2)
        setHookButtonsVisible(false)
        playbackButton.visible = false
    }

    function switchInset() {
        var inset = winchView.width === insetGeometry.width ? winchView : hookView
        inset.visible = !inset.visible
    }

    OwnCrane {
        id: ownCrane
    }

    Timer {
        id: dragTimer
        interval: 50
        repeat: true
        onTriggered: mainView.dragTick()
    }

    Timer {
        id: handBackTimer
        interval: 500
        repeat: true
        onTriggered: mainView.handBackTick()
    }

    Timer {
        interval: 1000
        repeat: true
        running: true
        triggeredOnStart: true
        onTriggered: {
            clock.text = Qt.formatDateTime(new Date(), "yyyy-MM-dd hh:mm:ss")
            if (mainView.api) {
                var type = mainView.api.getConfigType()
                if (type === "loadhook" || type === "nouse")
                    winchView.visible = false
            }
        }
    }

    Image {
        id: netIcon
        objectName: "netIcon"
        z: 2
        anchors.horizontalCenter: parent.horizontalCenter
        y: 7
        width: 64
        height: 32
        source: "../pictureSource/mainWindowIcon/top_net_0.png"
        MouseArea {
            anchors.fill: parent
            onClicked: communicationDetail.visible = !communicationDetail.visible
        }
    }

    Text {
        id: clock
        objectName: "clock"
        z: 2
        x: 588
        anchors.verticalCenter: netIcon.verticalCenter
        font.family: Theme.fontMedium
        font.pixelSize: 20
        color: "#FFFFFF"
    }

    Rectangle {
        id: cameraLayout
        objectName: "cameraLayout"
        anchors.fill: parent
        color: Theme.background

        Rectangle {
            id: hookView
            objectName: "hookView"
            x: 14
            y: 49
            z: 1
            width: 770
            height: 433
            color: "#000000"

            Image {
                anchors.fill: parent
                source: videoBack.visible ? "../pictureSource/mainWindowIcon/bg_video_main.png"
                                          : "../pictureSource/mainWindowIcon/home-defaultpic.png"
            }
            VideoOutput {
                anchors.fill: parent
                source: mainView.hookPlayer
                fillMode: VideoOutput.Stretch
            }
            MultiPointTouchArea {
                anchors.fill: parent
                maximumTouchPoints: 1
                mouseEnabled: true
                touchPoints: [ TouchPoint { id: hookTouch } ]
                onPressed: mainView.hookPressed(hookTouch.sceneX, hookTouch.sceneY)
                onUpdated: mainView.touchScenePoint = Qt.point(hookTouch.sceneX, hookTouch.sceneY)
                onReleased: mainView.hookReleased()
            }

            Rectangle {
                id: zoomInButton
                z: 2
                anchors.right: parent.right
                anchors.rightMargin: 20
                y: 230
                width: 60
                height: 66
                radius: 5
                color: zoomInArea.pressed ? "#38538D" : "transparent"
                Image { anchors.fill: parent; source: "../pictureSource/mainWindowIcon/player/video_zoomin.png" }
                MouseArea {
                    id: zoomInArea
                    anchors.fill: parent
                    onPressed: if (mainView.api) mainView.api.contrlPTZZoomAdd(0)
                    onReleased: if (mainView.api) mainView.api.contrlPTZStop(0)
                }
            }
            Rectangle {
                id: zoomOutButton
                z: 2
                anchors.right: zoomInButton.right
                anchors.top: zoomInButton.bottom
                width: 60
                height: 66
                radius: 5
                color: zoomOutArea.pressed ? "#38538D" : "transparent"
                Image { anchors.fill: parent; source: "../pictureSource/mainWindowIcon/player/video_zoomout.png" }
                MouseArea {
                    id: zoomOutArea
                    anchors.fill: parent
                    onPressed: if (mainView.api) mainView.api.contrlPTZZoomSub(0)
                    onReleased: if (mainView.api) mainView.api.contrlPTZStop(0)
                }
            }
            Rectangle {
                id: homeButton
                z: 2
                anchors.right: zoomInButton.right
                anchors.top: zoomOutButton.bottom
                anchors.topMargin: 2
                width: 61
                height: 61
                radius: 5
                color: homeArea.pressed ? "#38538D" : "transparent"
                Image { anchors.fill: parent; source: "../pictureSource/mainWindowIcon/player/video_reset.png" }
                MouseArea {
                    id: homeArea
                    anchors.fill: parent
                    onReleased: {
                        dragTimer.stop()
                        if (mainView.api) {
                            mainView.api.contrlPTZStop(0)
                            mainView.api.returnPTZ(0)
                        }
                    }
                }
            }
            Image {
                id: playbackButton
                z: 2
                x: 10
                y: 360
                width: 61
                height: 44
                source: "../pictureSource/mainWindowIcon/player/video_playback.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (videoBack.visible) {
                            if (mainView.api)
                                mainView.api.rtspInit()
                            videoBack.visible = false
                            mainView.setHookButtonsVisible(true)
                        } else {
                            videoBack.visible = true
                            mainView.setHookButtonsVisible(false)
                        }
                    }
                }
            }
            VideoBackItem {
                id: videoBack
                objectName: "videoBack"
                api: mainView.api
                z: 2
                anchors.left: playbackButton.right
                anchors.leftMargin: 10
                anchors.verticalCenter: playbackButton.verticalCenter
                visible: false
            }
        }

        Rectangle {
            id: winchView
            objectName: "winchView"
            x: 520
            y: 59
            z: 2
            width: 255
            height: 143
            color: "#000000"
            Component.onCompleted: {
                if (mainView.api) {
                    var type = mainView.api.getConfigType()
                    visible = type !== "loadhook" && type !== "nouse"
                }
            }

            Image {
                anchors.fill: parent
                source: "../pictureSource/mainWindowIcon/home-defaultpic.png"
            }
            VideoOutput {
                anchors.fill: parent
                source: mainView.winchPlayer
                fillMode: VideoOutput.Stretch
            }
            MouseArea {
                anchors.fill: parent
                onClicked: mainView.winchTapped()
            }
        }

        RunStatus {
            id: runStatus
            objectName: "runStatus"
            x: 10
            y: 510
            api: mainView.api
            onSwitchInset: mainView.switchInset()
            onToast: mainView.toast(text, ok, top)
        }

        MainAnimation {
            id: mainAnimation
            objectName: "mainAnimation"
            ownCrane: ownCrane
            x: 10
            anchors.top: runStatus.bottom
            onToast: mainView.toast(text, false, 500)
        }
    }

    Rectangle {
        id: noCameraLayout
        objectName: "noCameraLayout"
        y: 40
        width: parent.width
        height: parent.height - 40
        color: Theme.background
        visible: false

        SideAnimation {
            id: sideAnimation
            x: 10
            ownCrane: ownCrane
        }
        Item {
            id: hiddenRow
            anchors.top: sideAnimation.bottom
            anchors.topMargin: 5
            width: 200
            height: 40
            visible: false
        }
        RunStatusLow {
            id: runStatusLow
            x: 10
            ownCrane: ownCrane
            anchors.top: hiddenRow.bottom
            anchors.topMargin: 5
            api: mainView.api
            onToast: mainView.toast(text, false, 500)
        }
    }

    SystemSetItem {
        id: settings
        anchors.fill: parent
        z: 2
        api: mainView.api
        onToast: mainView.toast(text, ok, top)
        onClosed: {
            settings.visible = false
            mainView.setMainViewShow(true)
            mainView.setSwiping(true)
        }
    }

    CommunicationDetailItem {
        id: communicationDetail
        objectName: "communicationDetail"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 25
        z: 2
        width: 770
        height: 500
    }
}
