import QtQuick 2.10
import "../js/drawing.js" as Drawing

// The planform: the own jib turned by the slewing reading inside its circle, and the
// neighbouring cranes as circles with their jibs, coloured by their state.
Item {
    id: planform

    property var collideProperyArry: []
    property var collideStatus: []
    // Merged crane texts (crane text + "|status@" + state), written by the owner.
    property var collideFullList: []
    property real arm_len_c: 0
    property real current_self_x: 0
    property real current_self_y: 0
    property real drawSacle: 1
    property real drawArea: 1
    property real arm_len_ui: jib.width * (1 - 35 / 213)
    property real pointPostion: 270
    property bool scanOtherTowerStatus: false
    // What the canvas draws besides the own circle.
    property var neighbours: []
    // The last current-data list of the owner, whose slewings a redraw of the list keeps.
    property var lastCurrentData: []
    // Trolley travel as a share of the jib, so the trolley stays on the jib when it rescales.
    property real trolleyShare: 0
    readonly property alias layerScale: layer.scale

    signal limitReached(string text)

    function getCanveasStatus() {
        return canvas.available
    }

    function getCollideListData(data) {
        scanOtherTowerStatus = true
        layer.scale = 1
        drawSacle = 0.5 * drawArea
        arm_len_ui = jib.width * (1 - 35 / 213)
        neighbours = Drawing.neighboursToDraw(collideFullList, data)
        canvas.requestPaint()
    }

    function getCurrentSelfData(theta, travel, len) {
        arm_len_c = len
        var rotation = Drawing.jibRotation(theta)
        jib.visible = !isNaN(rotation)
        if (!isNaN(rotation))
            pointPostion = rotation
        var x = Drawing.planformTrolleyX(213, travel, len)
        trolley.visible = !isNaN(x)
        if (!isNaN(x))
            trolleyShare = (x - 44) / (213 - 59)
    }

    function setAdd() {
        var next = layer.scale + 0.02
        if (next > 2) {
            next = 2
            limitReached("放大上限！")
        }
        layer.scale = next
        canvas.requestPaint()
    }

    function setSub() {
        var next = layer.scale - 0.02
        if (next < 0.5) {
            next = 0.5
            limitReached("缩小下限！")
        }
        layer.scale = next
        canvas.requestPaint()
    }

    function setReturn() {
        layer.scale = 1
        if (scanOtherTowerStatus)
            drawSacle = 0.5 * drawArea
        canvas.requestPaint()
    }

    function clearCanvas() {
        if (!canvas.available)
            return
        neighbours = []
        var ctx = canvas.getContext("2d")
        ctx.clearRect(0, 0, canvas.width, canvas.height)
        canvas.requestPaint()
    }

    function clearAll() {
        neighbours = []
        layer.scale = 1
        drawSacle = 1
        arm_len_ui = jib.width * (1 - 35 / 213)
        canvas.requestPaint()
    }

    function drawSelf(ctx) {
        ctx.beginPath()
        ctx.strokeStyle = "#DB9E17"
        ctx.lineWidth = 1 / layer.scale
        ctx.arc(layer.width / 2, layer.height / 2, ownCircleRadius(), 0, 2 * Math.PI)
        ctx.stroke()
    }

    // Where a neighbour's working circle lies on the layer, in pixels, or null while the own
    // jib length (the scale) is not known.
    function neighbourCircleOf(main_x, main_y, x, y, r) {
        return Drawing.neighbourCircle(layer.width, layer.height, arm_len_ui, arm_len_c,
                                       main_x, main_y, x, y, r)
    }

    // Radius of the own working circle in pixels.
    function ownCircleRadius() {
        return jib.width * (1 - 35 / 213)
    }

    function setAxis_xy(status, label, ctx, main_x, main_y, x, y, r, theta) {
        var circle = neighbourCircleOf(main_x, main_y, x, y, r)
        if (circle === null)
            return
        if (status !== "offline" && status !== "online" && status !== "conflicted")
            console.log("neighbour crane", label, "has an unknown state:", status)
        var colour = Drawing.statusColour(status)
        ctx.beginPath()
        ctx.strokeStyle = colour
        ctx.lineWidth = 1 / layer.scale
        ctx.arc(circle.x, circle.y, circle.r, 0, 2 * Math.PI)
        ctx.stroke()
        ctx.fillStyle = colour
        ctx.font = "14px sans-serif"
        ctx.textAlign = "center"
        ctx.fillText(label, circle.x, circle.y + 10)
        if (isFinite(theta)) {
            var end = Drawing.jibEnd(circle.x, circle.y, circle.r, theta)
            ctx.beginPath()
            ctx.strokeStyle = "#DB9E17"
            ctx.lineWidth = 3 / layer.scale
            ctx.moveTo(circle.x, circle.y)
            ctx.lineTo(end.x, end.y)
            ctx.stroke()
        }
    }

    // A new scale moves every neighbour.
    onArm_len_cChanged: canvas.requestPaint()

    width: 760
    height: 680
    clip: true

    Behavior on trolleyShare { NumberAnimation { duration: 500; easing.type: Easing.InOutQuad } }

    Item {
        id: layer
        width: planform.width
        height: planform.height
        transformOrigin: Item.Center

        Canvas {
            id: canvas
            anchors.fill: parent
            onPaint: {
                var ctx = getContext("2d")
                ctx.clearRect(0, 0, width, height)
                planform.drawSelf(ctx)
                for (var i = 0; i < planform.neighbours.length; ++i) {
                    var n = planform.neighbours[i]
                    planform.setAxis_xy(n.status, n.name, ctx, planform.current_self_x,
                                        planform.current_self_y, n.x, n.y, n.arm, n.slewing)
                }
            }
        }

        Image {
            id: jib
            objectName: "planformJib"
            // Hidden until the live data give a position: nothing made up.
            visible: false
            width: 213 * planform.drawSacle
            height: 15 * planform.drawSacle
            x: layer.width / 2 - width * 35 / 213
            y: layer.height / 2 - height / 2
            source: "../pictureSource/mainWindowIcon/planform/home_pic_dongbi.png"
            transform: Rotation {
                origin.x: jib.width * 35 / 213
                origin.y: jib.height / 2
                angle: planform.pointPostion
            }
            onWidthChanged: canvas.requestPaint()

            Image {
                id: trolley
                objectName: "planformTrolley"
                // Hidden until the live data give a position: nothing made up.
                visible: false
                width: 17 * planform.drawSacle
                height: width
                x: jib.width * 44 / 213 + jib.width * (1 - 59 / 213) * planform.trolleyShare
                y: (jib.height - height) / 2
                source: "../pictureSource/mainWindowIcon/planform/home_pic_xiaoche.png"
            }
        }
    }

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: planform.scanOtherTowerStatus = false
    }
}
