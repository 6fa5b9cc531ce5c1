import QtQuick 2.10

// The busy spinner: a ring fading from white to the panel colour with a dot at its head,
// turning once every 800 ms.
Item {
    id: spinner

    readonly property real ringWidth: width / 6
    readonly property alias turning: turn.running

    width: 60
    height: 60

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var centre = width / 2
            var radius = centre - spinner.ringWidth / 2
            var gradient = ctx.createConicalGradient(centre, centre, Math.PI / 2)
            gradient.addColorStop(0.0, "#FFFFFF")
            gradient.addColorStop(1.0, "#2E3F67")
            ctx.lineWidth = spinner.ringWidth
            ctx.strokeStyle = gradient
            ctx.beginPath()
            ctx.arc(centre, centre, radius, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.fillStyle = "#102451"
            ctx.beginPath()
            ctx.arc(centre, spinner.ringWidth / 2, spinner.ringWidth / 2, 0, 2 * Math.PI)
            ctx.fill()
        }
        onWidthChanged: requestPaint()
    }

    RotationAnimator on rotation {
        id: turn
        from: 0
        to: 360
        duration: 800
        loops: Animation.Infinite
        running: spinner.visible
    }
}
