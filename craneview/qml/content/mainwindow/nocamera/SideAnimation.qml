import QtQuick 2.10
import "../../js/theme.js" as Theme
import "../../js/drawing.js" as Drawing
import ".."

// Large side view of the crane for cranes without cameras.
Rectangle {
    id: animation

    // The own crane's dimensions (OwnCrane); the operating screen shares its one instance.
    property QtObject ownCrane: OwnCrane { }
    readonly property real animationArmLen: ownCrane ? ownCrane.jibLength : NaN
    readonly property real animationTowerHigh: ownCrane ? ownCrane.height : NaN
    property bool towerType: true
    property string heightZeroStr: "top"

    readonly property real maxRope: towerType ? 450 : 420

    function getTowerData(data) {
        if (data.length < 7)
            return
        var rope = Drawing.ropeLength(parseFloat(data[5]), animationTowerHigh, heightZeroStr, maxRope)
        rope_line.visible = !isNaN(rope)
        hook.visible = !isNaN(rope)
        if (!isNaN(rope))
            rope_line.height = rope
        var x = Drawing.trolleyX(parseFloat(data[6]), animationArmLen, 140, 570)
        trolley.visible = !isNaN(x)
        if (!isNaN(x))
            trolley.x = x
        loadText.text = "W: " + data[1] + "t"
        slewingText.text = "Deg: " + data[4] + "°"
        travelText.text = "L: " + data[6] + "m"
        heightText.text = "H: " + data[5] + "m"
    }

    // The jib length and height come from the own crane (the owner hands it the same list).
    function getWorkSet(data) {
        var map = Drawing.worksetMap(data)
        if (map.hasOwnProperty("type"))
            towerType = map["type"] !== "cusp"
        if (map.hasOwnProperty("heightzero"))
            heightZeroStr = map["heightzero"]
    }

    width: 780
    height: 573
    radius: 10
    color: Theme.drawingPanel

    Image {
        id: body
        x: 14
        width: 760
        height: 560
        anchors.verticalCenter: parent.verticalCenter
        source: animation.towerType ? "../../pictureSource/mainWindowIcon/home_towerbody_01b.png"
                                    : "../../pictureSource/mainWindowIcon/home_towerbody_02b.png"

        Text {
            x: animation.towerType ? 20 : 20
            y: animation.towerType ? 250 : 280
            text: (isNaN(animation.animationTowerHigh) ? Theme.missing
                                                       : animation.animationTowerHigh.toFixed(2)) + "m"
            font.family: Theme.fontYaHei
            font.pixelSize: 16
            color: "#FFFFFF"
        }

        Image {
            id: trolley
            objectName: "noCameraTrolley"
            // Hidden until the live data give a position: nothing made up.
            visible: false
            x: 170
            y: animation.towerType ? 60 : 90
            width: 25
            height: 5
            source: "../../pictureSource/mainWindowIcon/home_towerroll.png"
            Behavior on x { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }
        }
        Image {
            id: rope_line
            objectName: "noCameraRope"
            visible: false
            x: trolley.x + trolley.width / 2 - width / 2
            y: trolley.y + trolley.height
            width: 21
            height: 271
            source: "../../pictureSource/mainWindowIcon/home_towerline.png"
            Behavior on height { NumberAnimation { duration: 500 } }

            Column {
                anchors.left: parent.right
                anchors.leftMargin: 5
                anchors.verticalCenter: parent.verticalCenter
                Text { id: slewingText; text: "Deg: N/A°"; font.family: Theme.fontYaHei; font.pixelSize: 16; color: "#FFFFFF" }
                Text { id: travelText; text: "L: N/Am"; font.family: Theme.fontYaHei; font.pixelSize: 16; color: "#FFFFFF" }
                Text { id: heightText; text: "H: N/Am"; font.family: Theme.fontYaHei; font.pixelSize: 16; color: "#FFFFFF" }
            }
        }
        Image {
            id: hook
            visible: false
            x: trolley.x + trolley.width / 2 - width / 2
            y: rope_line.y + rope_line.height
            width: 26
            height: 24
            source: "../../pictureSource/mainWindowIcon/home_towerhook.png"
        }
        Text {
            id: loadText
            // Placed under the hook; no hook drawn, no place for it.
            visible: hook.visible
            anchors.horizontalCenter: hook.horizontalCenter
            anchors.top: hook.bottom
            text: "W: N/At"
            font.family: Theme.fontYaHei
            font.pixelSize: 16
            color: "#FFFFFF"
        }
    }

    Text {
        x: body.x + (animation.towerType ? 380 : 390)
        y: animation.towerType ? 15 : 25
        text: (isNaN(animation.animationArmLen) ? Theme.missing : animation.animationArmLen) + "m"
        font.family: Theme.fontYaHei
        font.pixelSize: 16
        color: "#FFFFFF"
    }
}
