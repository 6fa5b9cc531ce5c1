import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/drawing.js" as Drawing
import "qrc:/content/mainwindow"
import "qrc:/content/mainwindow/nocamera"
import "qrc:/content/systemSet"

TestCase {
    id: test
    name: "CraneDrawings"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: animationComponent; MainAnimation { } }
    Component { id: topComponent; TopAnimation { } }
    Component { id: sideComponent; SideAnimation { } }
    Component { id: ownCraneComponent; OwnCrane { } }
    Component { id: viewComponent; MainView { width: 800; height: 1280 } }
    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: planformComponent; ColideDrewItem { width: 360; height: 360; drawArea: 0.7 } }

    function test_ropeLength_data() {
        return [
            { tag: "flat-top, top reference, hook at H", h: 50, H: 50, ref: "top", max: 315, rope: 315 },
            { tag: "peaked, top reference, hook at H", h: 50, H: 50, ref: "top", max: 295, rope: 295 },
            { tag: "bottom reference, hook at H", h: 50, H: 50, ref: "bottom", max: 315, rope: 0 },
            { tag: "above H counts as H", h: 80, H: 50, ref: "top", max: 315, rope: 315 },
            { tag: "half way from the bottom", h: 25, H: 50, ref: "bottom", max: 315, rope: 157.5 },
            { tag: "negative height gives no rope", h: -5, H: 50, ref: "top", max: 315, rope: 0 },
            { tag: "crane height 0 draws nothing", h: 10, H: 0, ref: "top", max: 315, rope: NaN },
            { tag: "crane height not a number", h: 10, H: NaN, ref: "top", max: 315, rope: NaN },
            { tag: "hook height missing", h: NaN, H: 50, ref: "top", max: 315, rope: NaN }
        ]
    }

    function test_ropeLength(data) {
        var rope = Drawing.ropeLength(data.h, data.H, data.ref, data.max)
        if (isNaN(data.rope))
            verify(isNaN(rope))
        else
            fuzzyCompare(rope, data.rope, 1e-9)
    }

    function test_trolleyPosition_data() {
        return [
            { tag: "start", t: 0, L: 60, x: 135 },
            { tag: "end", t: 60, L: 60, x: 335 },
            { tag: "beyond the jib end", t: 75, L: 60, x: 335 },
            { tag: "negative travel", t: -3, L: 60, x: 135 },
            { tag: "half", t: 30, L: 60, x: 235 },
            { tag: "jib length 0 draws nothing", t: 10, L: 0, x: NaN },
            { tag: "jib length not a number", t: 10, L: NaN, x: NaN }
        ]
    }

    function test_trolleyPosition(data) {
        var x = Drawing.trolleyX(data.t, data.L, 135, 200)
        if (isNaN(data.x))
            verify(isNaN(x))
        else
            fuzzyCompare(x, data.x, 1e-9)
    }

    function test_planformJibRotation_data() {
        return [
            { tag: "0 points up", theta: 0, rotation: 270 },
            { tag: "90 points right", theta: 90, rotation: 0 },
            { tag: "180 points down", theta: 180, rotation: 90 },
            { tag: "270 points left", theta: 270, rotation: 180 }
        ]
    }

    function test_planformJibRotation(data) {
        compare(Drawing.jibRotation(data.theta), data.rotation)
        var planform = createTemporaryObject(planformComponent, test)
        planform.getCurrentSelfData(data.theta, 10, 50)
        compare(planform.pointPostion, data.rotation)
        verify(findChild(planform, "planformJib").visible)
    }

    function test_planformGuardsAgainstMissingNumbers() {
        var planform = createTemporaryObject(planformComponent, test)
        planform.getCurrentSelfData(NaN, NaN, 50)
        verify(!findChild(planform, "planformJib").visible)
        planform.getCurrentSelfData(90, 10, 0)
        verify(findChild(planform, "planformJib").visible)
        verify(!findChild(planform, "planformTrolley").visible)
        compare(Drawing.neighbourCircle(360, 360, 62.3, 0, 0, 0, 20, 10, 40), null)
        compare(Drawing.neighbourCircle(360, 360, 0, 50, 0, 0, 20, 10, 40), null)
    }

    // Pixels in the trolley's white: what an operator reads as the trolley or the hook.
    function trolleyWhitePixels(item) {
        var count = -1
        item.grabToImage(function (result) { count = pictures.countNear(result.image, "#FFFFFF", 24) })
        tryVerify(function () { return count >= 0 }, 5000, "no picture of the planform")
        return count
    }

    function test_planformShowsNoTrolleyBeforeTheJibLengthIsKnown_data() {
        return [
            { tag: "camera layout", component: animationComponent },
            { tag: "no-camera layout", component: topComponent }
        ]
    }

    // Live data with a travel of 41 m, but no work set: the jib may show its direction, but
    // nothing on it may look like a trolley at the jib root.
    function test_planformShowsNoTrolleyBeforeTheJibLengthIsKnown(data) {
        var drawing = createTemporaryObject(data.component, test)
        var live = ["0", "2.5", "", "", "45", "20", "41"]
        drawing.getTowerData(live)
        var planform = drawing.planform
        verify(findChild(planform, "planformJib").visible)
        compare(trolleyWhitePixels(planform), 0)

        drawing.ownCrane.takeWorkset(["armlen|60"])
        drawing.getTowerData(live)
        verify(trolleyWhitePixels(planform) > 100, "the trolley is drawn once the jib length is known")
    }

    function test_neighbourPlacedByOwnJibScale() {
        var circle = Drawing.neighbourCircle(360, 360, 178 * 0.35, 50, 5, 5, 25, 15, 40)
        fuzzyCompare(circle.x - 180, 24.92, 1e-6)
        fuzzyCompare(circle.y - 180, 12.46, 1e-6)
        fuzzyCompare(circle.r, 49.84, 1e-6)
        var end = Drawing.jibEnd(0, 0, 10, 90)
        fuzzyCompare(end.x, 10, 1e-9)
        fuzzyCompare(end.y, 0, 1e-9)
    }

    function test_sideViewFollowsLiveData() {
        var view = createTemporaryObject(animationComponent, test)
        var workset = ["armlen|50", "fristsection|10", "sectionhigh|5", "sectionnum|8", "type|crop", "heightzero|bottom"]
        view.ownCrane.takeWorkset(workset)
        view.getWorKset(workset)
        compare(view.animationArmLen, 50)
        compare(view.animationTowerHigh, 50)
        compare(findChild(view, "heightText").text, "50.00m")
        var data = ["0", "2.5", "", "", "90", "25", "25"]
        view.getTowerData(data)
        tryCompare(findChild(view, "sideRope"), "height", 157.5, 2000)
        tryCompare(findChild(view, "sideTrolley"), "x", 235, 2000)
        compare(findChild(view, "loadText").text, "2.5t")
        compare(view.planform.pointPostion, 0)
    }

    function test_sideViewDrawsNothingForAZeroCraneHeight() {
        var view = createTemporaryObject(animationComponent, test)
        view.ownCrane.takeWorkset(["fristsection|0", "sectionhigh|0", "sectionnum|0"])
        view.getTowerData(["0", "1", "", "", "0", "10", "10"])
        verify(!findChild(view, "sideRope").visible)
        view.getTowerData(["0", "1", "", "", "0", "N/A", "10"])
        verify(!findChild(view, "sideRope").visible)
    }

    readonly property var cranes: [
        "self|towerNumber@A1|label@#1|towerX@5|towerY@5|towerArmLen@50|towerHeight@40",
        "other|towerNumber@A12|label@#12|towerX@25|towerY@15|towerArmLen@40|towerHeight@45",
        "other|towerNumber@B2|label@|towerX@-20|towerY@0|towerArmLen@30|towerHeight@45"
    ]

    function test_neighboursMergeByExactDeviceId() {
        var merged = Drawing.mergeCranes(cranes, ["A1|offline", "A12|conflicted"], true)
        compare(merged.length, 2, "B2 has no state yet; A1's state belongs to the own crane only")
        compare(Drawing.parseCrane(merged[0]).status, "online")
        compare(Drawing.parseCrane(merged[1]).towerNumber, "A12")
        compare(Drawing.parseCrane(merged[1]).status, "conflicted")
        var drawn = Drawing.neighboursToDraw(merged, ["A1|30", "A12|45"])
        compare(drawn.length, 1)
        compare(drawn[0].name, "#12")
        compare(drawn[0].slewing, 45)
        compare(Drawing.neighboursToDraw(Drawing.mergeCranes(cranes, ["B2|online"], true), ["B2|10"])[0].name, "B2")
    }

    function test_ownCraneAloneRescalesTheOperatingPlanform() {
        var view = createTemporaryObject(animationComponent, test)
        view.ownCrane.takeCraneList([cranes[0]])
        view.getCollideList([cranes[0]])
        fuzzyCompare(view.planform.drawSacle, 0.35, 1e-9)
        compare(view.planform.neighbours.length, 0)
        compare(view.planform.arm_len_c, 50)
        var top = createTemporaryObject(topComponent, test)
        top.getCollideList([cranes[0]])
        compare(top.planform.drawSacle, 1, "the no-camera planform waits for a status list")
    }

    function test_craneThatLeftTheListIsNoLongerDrawn() {
        var view = createTemporaryObject(animationComponent, test)
        tryVerify(function () { return view.planform.getCanveasStatus() }, 2000)
        view.getCollideList(cranes)
        view.getCollideListStatus(["A12|online", "B2|offline"])
        view.getCollideListData(["A12|10", "B2|20"])
        compare(view.planform.neighbours.length, 2)
        view.getCollideList([cranes[0], cranes[1]])
        view.getCollideListData(["A12|10", "B2|20"])
        compare(view.planform.neighbours.length, 1)
        compare(view.planform.neighbours[0].name, "#12")
    }

    function test_zoomStopsAtItsLimits() {
        var planform = createTemporaryObject(planformComponent, test)
        var limits = []
        planform.limitReached.connect(function (text) { limits.push(text) })
        for (var i = 0; i < 30; ++i)
            planform.setSub()
        fuzzyCompare(planform.layerScale, 0.5, 1e-9)
        compare(limits[limits.length - 1], "缩小下限！")
        for (i = 0; i < 80; ++i)
            planform.setAdd()
        fuzzyCompare(planform.layerScale, 2, 1e-9)
        compare(limits[limits.length - 1], "放大上限！")
        planform.setReturn()
        compare(planform.layerScale, 1)
    }

    function test_redrawnListKeepsTheLastKnownSlewing() {
        var view = createTemporaryObject(animationComponent, test)
        tryVerify(function () { return view.planform.getCanveasStatus() }, 2000)
        view.getCollideList(cranes)
        view.getCollideListStatus(["A12|online", "B2|offline"])
        view.getCollideListData(["A12|200"])
        view.getCollideListStatus(["A12|online", "B2|online"])
        var slewings = view.planform.neighbours.map(function (n) { return n.name + ":" + n.slewing })
        compare(slewings, ["#12:200", "B2:NaN"], "a slewing not known yet is not made up as north")
    }

    function test_ownDimensionsComeFromTheWorksetElseTheOwnRecord_data() {
        return [
            { tag: "nothing known", workset: [], cranes: [], jib: NaN, height: NaN },
            { tag: "own record only", workset: [], cranes: [cranes[0]], jib: 50, height: NaN },
            { tag: "work set wins", workset: ["armlen|55.50", "fristsection|10", "sectionhigh|2", "sectionnum|5"],
              cranes: [cranes[0]], jib: 55.5, height: 20 },
            { tag: "work set without a usable jib", workset: ["armlen|0"], cranes: [cranes[0]], jib: 50, height: NaN },
            { tag: "neighbours only", workset: [], cranes: [cranes[1]], jib: NaN, height: NaN },
            { tag: "work set jib not a number", workset: ["armlen|abc"], cranes: [], jib: NaN, height: NaN }
        ]
    }

    function test_ownDimensionsComeFromTheWorksetElseTheOwnRecord(data) {
        var own = createTemporaryObject(ownCraneComponent, test)
        own.takeCraneList(data.cranes)
        own.takeWorkset(data.workset)
        if (isNaN(data.jib))
            verify(isNaN(own.jibLength), String(own.jibLength))
        else
            compare(own.jibLength, data.jib)
        if (isNaN(data.height))
            verify(isNaN(own.height), String(own.height))
        else
            compare(own.height, data.height)
    }

    // A 70 m own jib and a neighbour 105 m away with a 40 m jib: the working circles overlap
    // by 5 m, and stay drawn overlapping whatever arrives after the vicinity report.
    function test_planformScaleFollowsOnlyTheOwnJib() {
        var api = createTemporaryObject(apiComponent, test)
        var view = createTemporaryObject(viewComponent, test, { api: api })
        var planform = view.mainAnimation.planform
        tryVerify(function () { return planform.getCanveasStatus() }, 2000)
        view.getCollideList(["self|towerNumber@A1|label@#1|towerX@0|towerY@0|towerArmLen@70|towerHeight@40",
                             "other|towerNumber@A12|label@#12|towerX@105|towerY@0|towerArmLen@40|towerHeight@45"])
        view.getCollideListStatus(["A12|online"])
        view.getCollideCurrentData(["A12|270"])

        function overlapInPixels() {
            var n = planform.neighbours[0]
            var circle = planform.neighbourCircleOf(planform.current_self_x, planform.current_self_y,
                                                    n.x, n.y, n.arm)
            return planform.ownCircleRadius() + circle.r - (circle.x - planform.width / 2)
        }
        var pixelsPerMetre = planform.ownCircleRadius() / 70
        fuzzyCompare(overlapInPixels(), 5 * pixelsPerMetre, 1e-6)

        var data = []
        for (var i = 0; i < 20; ++i)
            data.push("10")
        view.getTowerData(data)
        compare(planform.arm_len_c, 70)
        fuzzyCompare(overlapInPixels(), 5 * pixelsPerMetre, 1e-6)
        view.getCollideListStatus(["A12|conflicted"])
        view.getTowerData(data)
        fuzzyCompare(overlapInPixels(), 5 * pixelsPerMetre, 1e-6)
        compare(view.mainAnimation.animationArmLen, 70, "every drawing uses the same own jib")
        compare(view.sideAnimation.animationArmLen, 70)
        compare(view.runStatusLow.topAnimation.planform.arm_len_c, 70)

        view.getWorkset(["armlen|60", "fristsection|10", "sectionhigh|5", "sectionnum|6"])
        compare(planform.arm_len_c, 60, "the work set, once given, is the one source")
        view.getCollideList(["self|towerNumber@A1|label@#1|towerX@0|towerY@0|towerArmLen@70|towerHeight@40",
                             "other|towerNumber@A12|label@#12|towerX@105|towerY@0|towerArmLen@40|towerHeight@45"])
        view.getTowerData(data)
        compare(planform.arm_len_c, 60)
        compare(view.runStatusLow.topAnimation.planform.arm_len_c, 60)
    }

    // Before any work set the side views draw no jib, height, trolley or rope of a crane
    // nobody configured; the planform draws its own jib but no trolley and no neighbour.
    function test_noMadeUpCraneBeforeAWorkset() {
        var api = createTemporaryObject(apiComponent, test)
        var view = createTemporaryObject(viewComponent, test, { api: api })
        var side = view.mainAnimation
        // Before any live data not even the jib's direction is known.
        for (var name of ["sideRope", "sideTrolley"])
            verify(!findChild(side, name).visible, name)
        for (var other of ["noCameraRope", "noCameraTrolley"])
            verify(!findChild(view.sideAnimation, other).visible, other)
        verify(!findChild(side.planform, "planformJib").visible)
        verify(!findChild(side.planform, "planformTrolley").visible)

        var data = []
        for (var i = 0; i < 20; ++i)
            data.push("10")
        view.getTowerData(data)
        compare(findChild(side, "jibText").text, "N/Am")
        compare(findChild(side, "heightText").text, "N/Am")
        verify(!findChild(side, "sideRope").visible)
        verify(!findChild(side, "sideTrolley").visible)
        verify(!findChild(side.planform, "planformTrolley").visible)
        verify(findChild(side.planform, "planformJib").visible)
        verify(isNaN(view.sideAnimation.animationArmLen))
        verify(isNaN(view.sideAnimation.animationTowerHigh))

        view.getWorkset(["armlen|50", "fristsection|10", "sectionhigh|5", "sectionnum|8"])
        view.getTowerData(data)
        compare(findChild(side, "jibText").text, "50m")
        compare(findChild(side, "heightText").text, "50.00m")
        verify(findChild(side, "sideRope").visible)
        verify(findChild(side, "sideTrolley").visible)
        verify(findChild(side.planform, "planformTrolley").visible)
    }
}
