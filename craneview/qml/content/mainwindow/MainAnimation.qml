import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/drawing.js" as Drawing
import "../systemSet"

// Side view of the crane (trolley and hook move with the live data) and the planform with
// the neighbouring cranes, on the operating screen's camera layout.
Rectangle {
    id: animation

    // The own crane's dimensions (OwnCrane); the operating screen shares its one instance.
    property QtObject ownCrane: OwnCrane { }
    readonly property real animationArmLen: ownCrane ? ownCrane.jibLength : NaN
    readonly property real animationTowerHigh: ownCrane ? ownCrane.height : NaN
    property bool towerType: true
    property string heightZeroStr: "top"
    property bool luffing: false
    property alias planform: planform
    // The retry of a merge that found no canvas yet.
    property alias redrawRetry: redrawTimer

    // Rope length and trolley travel span of the flat-top (true) and peaked pictures.
    readonly property real maxRope: towerType ? 315 : 295
    readonly property real trolleyStart: towerType ? 135 : 115

    signal toast(string text)

    function numberAt(data, index) {
        return parseFloat(data[index])
    }

    function getTowerData(data) {
        var rope = Drawing.ropeLength(numberAt(data, 5), animationTowerHigh, heightZeroStr, maxRope)
        rope_line.visible = !isNaN(rope)
        hook.visible = !isNaN(rope)
        if (!isNaN(rope))
            rope_line.height = rope
        var x = Drawing.trolleyX(numberAt(data, 6), animationArmLen, trolleyStart, 200)
        trolley.visible = !isNaN(x)
        if (!isNaN(x))
            trolley.x = x
        loadText.text = (data.length > 1 ? data[1] : Theme.missing) + "t"
        planform.getCurrentSelfData(numberAt(data, 4), numberAt(data, 6), animationArmLen)
    }

    // The jib length and height come from the own crane (the owner hands it the same list).
    function getWorKset(data) {
        var map = Drawing.worksetMap(data)
        if (map.hasOwnProperty("type")) {
            luffing = map["type"] === "swingboom"
            if (map["type"] === "cusp")
                towerType = false
            else if (map["type"] === "crop")
                towerType = true
        }
        if (map.hasOwnProperty("heightzero"))
            heightZeroStr = map["heightzero"]
    }

    function mergeAndDraw() {
        var merged = Drawing.mergeCranes(planform.collideProperyArry, planform.collideStatus, true)
        if (merged === null)
            return
        planform.collideFullList = merged
        var self = Drawing.selfOf(merged)
        if (self !== null) {
            planform.current_self_x = self.towerX
            planform.current_self_y = self.towerY
        }
        if (planform.collideProperyArry.length > 0)
            planform.getCollideListData(Drawing.restingData(merged, planform.lastCurrentData))
    }

    function getCollideList(data) {
        planform.collideProperyArry = data
        mergeAndDraw()
    }

    function getCollideListStatus(data) {
        planform.collideStatus = data
        if (data.length === 0)
            return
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

    width: 780
    height: 440
    radius: 10
    color: Theme.drawingPanel

    Item {
        id: crane
        x: 14
        width: 300
        height: 420
        anchors.verticalCenter: parent.verticalCenter
        visible: !animation.luffing

        Image {
            id: body
            width: 370
            height: 420
            source: animation.towerType ? "../pictureSource/mainWindowIcon/home_towerbody_01.png"
                                        : "../pictureSource/mainWindowIcon/home_towerbody_02.png"

            Text {
                objectName: "jibText"
                x: animation.towerType ? 210 : 200
                y: animation.towerType ? 10 : 5
                text: (isNaN(animation.animationArmLen) ? Theme.missing : animation.animationArmLen) + "m"
                font.family: Theme.fontYaHei
                font.pixelSize: 16
                color: "#FFFFFF"
            }
            Text {
                objectName: "heightText"
                x: animation.towerType ? 35 : 25
                y: 210
                text: (isNaN(animation.animationTowerHigh) ? Theme.missing
                                                           : animation.animationTowerHigh.toFixed(2)) + "m"
                font.family: Theme.fontYaHei
                font.pixelSize: 16
                color: "#FFFFFF"
            }
        }

        Image {
            id: trolley
            objectName: "sideTrolley"
            // Hidden until the live data give a position: nothing made up.
            visible: false
            x: 132
            y: animation.towerType ? 70 : 90
            width: 25
            height: 5
            source: "../pictureSource/mainWindowIcon/home_towerroll.png"
            Behavior on x { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
        }
        Image {
            id: rope_line
            objectName: "sideRope"
            visible: false
            x: trolley.x + trolley.width / 2 - width / 2
            y: trolley.y + trolley.height
            width: 21
            height: 271
            fillMode: Image.Stretch
            source: "../pictureSource/mainWindowIcon/home_towerline.png"
            Behavior on height { NumberAnimation { duration: 500 } }
        }
        Image {
            id: hook
            visible: false
            x: trolley.x + trolley.width / 2 - width / 2
            y: rope_line.y + rope_line.height
            width: 26
            height: 24
            source: "../pictureSource/mainWindowIcon/home_towerhook.png"
        }
        Text {
            id: loadText
            objectName: "loadText"
            // Placed under the hook; no hook drawn, no place for it.
            visible: hook.visible
            anchors.horizontalCenter: hook.horizontalCenter
            anchors.top: hook.bottom
            text: Theme.missing + "t"
            font.family: Theme.fontYaHei
            font.pixelSize: 16
            color: "#FFFFFF"
        }
    }

    Item {
        id: luffingCrane
        x: 14
        width: 360
        height: 420
        anchors.verticalCenter: parent.verticalCenter
        visible: animation.luffing

        Image {
            width: 360
            height: 420
            source: "../pictureSource/mainWindowIcon/swing_vorn/swing_body.png"
        }
        Text {
            x: 150
            y: 20
            text: (isNaN(animation.animationArmLen) ? Theme.missing : animation.animationArmLen) + "m"
            font.family: Theme.fontYaHei
            font.pixelSize: 16
            color: "#FFFFFF"
        }
        Text {
            x: 50
            y: 260
            text: (isNaN(animation.animationTowerHigh) ? Theme.missing
                                                       : animation.animationTowerHigh.toFixed(2)) + "m"
            font.family: Theme.fontYaHei
            font.pixelSize: 16
            color: "#FFFFFF"
        }
        Image {
            id: swingGantry
            x: 323
            y: 28
            width: 24
            height: 10
            source: "../pictureSource/mainWindowIcon/swing_vorn/swing_gantry.png"
        }
        Image {
            id: swingLifter
            x: swingGantry.x + swingGantry.width / 2 - width / 2
            y: swingGantry.y + swingGantry.height
            width: 21
            height: 271
            source: "../pictureSource/mainWindowIcon/swing_vorn/swing_lifter.png"
        }
        Image {
            x: swingGantry.x + swingGantry.width / 2 - width / 2
            y: swingLifter.y + swingLifter.height
            width: 26
            height: 24
            source: "../pictureSource/mainWindowIcon/swing_vorn/swing_hook.png"
        }
    }

    ColideDrewItem {
        id: planform
        objectName: "mainPlanform"
        x: 397
        y: 21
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
