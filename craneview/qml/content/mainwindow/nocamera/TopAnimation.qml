import QtQuick 2.10
import "../../js/theme.js" as Theme
import "../../js/drawing.js" as Drawing
import "../../systemSet"
import ".."

// Planform panel of the no-camera layout.
Rectangle {
    id: animation

    // The own crane's dimensions (OwnCrane); the operating screen shares its one instance.
    property QtObject ownCrane: OwnCrane { }
    readonly property real animationArmLen: ownCrane ? ownCrane.jibLength : NaN
    property alias planform: planform

    signal toast(string text)

    function getTowerData(data) {
        if (data.length >= 7)
            planform.getCurrentSelfData(parseFloat(data[4]), parseFloat(data[6]), animationArmLen)
    }

    function mergeAndDraw() {
        if (planform.collideStatus.length === 0 || planform.collideProperyArry.length === 0)
            return
        var merged = Drawing.mergeCranes(planform.collideProperyArry, planform.collideStatus, false)
        if (merged === null)
            return
        planform.collideFullList = merged
        var self = Drawing.selfOf(merged)
        if (self !== null) {
            planform.current_self_x = self.towerX
            planform.current_self_y = self.towerY
        }
        planform.getCollideListData(Drawing.restingData(merged, planform.lastCurrentData))
    }

    function getCollideList(data) {
        planform.collideProperyArry = data
        mergeAndDraw()
    }

    function getCollideListStatus(data) {
        planform.collideStatus = data
        if (planform.collideProperyArry.length > 1) {
            if (planform.getCanveasStatus())
                mergeAndDraw()
            else
                redrawTimer.start()
        }
    }

    function getCollideListData(data) {
        planform.lastCurrentData = data
        planform.getCollideListData(data)
    }

    // The planform's metres-to-pixels scale follows the own jib only.
    onAnimationArmLenChanged: planform.arm_len_c = animationArmLen

    width: 488
    height: 488
    radius: 10
    color: Theme.drawingPanel

    ColideDrewItem {
        id: planform
        x: 71
        y: 33
        width: 360
        height: 360
        drawArea: 0.7
        arm_len_c: animation.animationArmLen
        onLimitReached: animation.toast(text)
    }

    PlanformButtons {
        anchors.top: planform.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: planform.horizontalCenter
        planform: planform
    }

    Timer {
        id: redrawTimer
        interval: 500
        repeat: true
        onTriggered: {
            if (planform.getCanveasStatus()) {
                animation.mergeAndDraw()
                stop()
            }
        }
    }
}
