import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/steer.js" as Steer
import "qrc:/content/js/wind.js" as Wind
import "qrc:/content/mainwindow"

TestCase {
    id: test
    name: "OperatingScreen"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: viewComponent; MainView { width: 800; height: 1280 } }
    Component { id: swipeComponent; QtObject { property bool interactive: true; property int currentIndex: 1 } }

    function liveData(overrides) {
        var data = []
        for (var i = 0; i < 20; ++i)
            data.push(String(i))
        for (var key in overrides)
            data[key] = overrides[key]
        return data
    }

    function fieldItem(view, name) {
        return findChild(view, name)
    }

    function fieldValue(view, name) {
        return findChild(fieldItem(view, name), "valueText").text
    }

    function test_dragOffsetPicksTheDirection_data() {
        return [
            { tag: "right", dx: 10, dy: -2, command: "contrlPTZRight" },
            { tag: "right-up", dx: 10, dy: -10, command: "contrlPTZRightUp" },
            { tag: "right-down", dx: 10, dy: 10, command: "contrlPTZRightDown" },
            { tag: "left-up", dx: -10, dy: -10, command: "contrlPTZLeftUp" },
            { tag: "left-down", dx: -10, dy: 12, command: "contrlPTZLeftDown" },
            { tag: "down, steep", dx: -3, dy: 12, command: "contrlPTZDown" },
            { tag: "up, straight", dx: 0, dy: -4, command: "contrlPTZUp" },
            { tag: "left, flat", dx: -9, dy: 0, command: "contrlPTZLeft" },
            { tag: "ratio exactly 0.35", dx: 20, dy: 7, command: "" },
            { tag: "ratio exactly 3", dx: -5, dy: 15, command: "" },
            { tag: "no offset", dx: 0, dy: 0, command: "" }
        ]
    }

    function test_dragOffsetPicksTheDirection(data) {
        compare(Steer.command(data.dx, data.dy), data.command)
    }

    function test_windSpeedInBeaufortSteps_data() {
        return [
            { tag: "calm", text: "0.3", beaufort: true, shown: "0" },
            { tag: "8 is 4", text: "8", beaufort: true, shown: "4" },
            { tag: "8.01 is 5", text: "8.01", beaufort: true, shown: "5" },
            { tag: "32.7 is 11", text: "32.7", beaufort: true, shown: "11" },
            { tag: "32.8 is above 12", text: "32.8", beaufort: true, shown: ">12" },
            { tag: "missing stays missing", text: "N/A", beaufort: true, shown: "N/A" },
            { tag: "metres per second as received", text: "8.0", beaufort: false, shown: "8.0" }
        ]
    }

    function test_windSpeedInBeaufortSteps(data) {
        compare(Wind.display(data.text, data.beaufort), data.shown)
    }

    function test_liveDataFillsTheFields() {
        var api = createTemporaryObject(apiComponent, test)
        var view = createTemporaryObject(viewComponent, test, { api: api })
        view.getTowerData(liveData({ 3: "N/A", 7: "8.01", 10: "起升" }))
        compare(fieldValue(view, "loadField"), "1")
        compare(fieldValue(view, "momentField"), "N/A")
        compare(findChild(fieldItem(view, "momentField"), "valueText").color, "#9fa9c0")
        compare(fieldValue(view, "windField"), "5")
        compare(fieldValue(view, "travelField"), "6")
        compare(fieldValue(view, "levelField"), "18")
        compare(fieldValue(view, "verticalField"), "17")
        compare(fieldValue(view, "ratedLoad"), "0")
        compare(fieldValue(view, "commandLine"), "起升")
        compare(fieldItem(view, "heightField").mlabel, "下   降")
    }

    function test_luffingJibShowsTheJibAngle() {
        var api = createTemporaryObject(apiComponent, test)
        var view = createTemporaryObject(viewComponent, test, { api: api })
        view.getWorkset(["type|swingboom"])
        view.getTowerData(liveData({}))
        compare(fieldItem(view, "travelField").mlabel, "角    度")
        compare(fieldItem(view, "travelField").uint, "度")
        compare(fieldValue(view, "travelField"), "19")
    }

    function test_cameraTypeSetsTheLayout_data() {
        return [
            { tag: "both", type: "loadhook&wingear", hookWidth: 770, hookVisible: true, winchWidth: 255, winchVisible: true, cameraLayout: true },
            { tag: "hook only", type: "loadhook", hookWidth: 770, hookVisible: true, winchWidth: 255, winchVisible: false, cameraLayout: true },
            { tag: "winch only", type: "wingear", hookWidth: 255, hookVisible: false, winchWidth: 770, winchVisible: true, cameraLayout: true },
            { tag: "no camera", type: "nouse", hookWidth: 770, hookVisible: false, winchWidth: 255, winchVisible: false, cameraLayout: false }
        ]
    }

    function test_cameraTypeSetsTheLayout(data) {
        var api = createTemporaryObject(apiComponent, test)
        var view = createTemporaryObject(viewComponent, test, { api: api })
        view.getWorkset(["cameratype|" + data.type])
        compare(view.hookView.width, data.hookWidth)
        compare(view.hookView.visible, data.hookVisible)
        compare(view.winchView.width, data.winchWidth)
        compare(view.winchView.visible, data.winchVisible)
        compare(view.cameraLayout.visible, data.cameraLayout)
        compare(view.noCameraLayout.visible, !data.cameraLayout)
        compare(view.useCameraStatus, data.type !== "nouse")
    }

    function test_tapOnHookInsetSwapsBack() {
        var api = createTemporaryObject(apiComponent, test)
        var view = createTemporaryObject(viewComponent, test, { api: api })
        view.getWorkset(["cameratype|wingear"])
        view.hookReleased()
        compare(view.hookView.width, 770)
        compare(view.winchView.width, 255)
        compare(api.callsNamed("contrlPTZStop").length, 1)
    }

    function test_dragSteersAndAutoFollowComesBackAfterThreeSeconds() {
        var api = createTemporaryObject(apiComponent, test, { autoFallow: true })
        var swipe = createTemporaryObject(swipeComponent, test)
        var view = createTemporaryObject(viewComponent, test, { api: api, swipe: swipe })
        view.hookPressed(100, 300)
        compare(api.autoFallow, false)
        compare(swipe.interactive, false)
        view.touchScenePoint = Qt.point(110, 290)
        view.dragTick()
        compare(api.callsNamed("contrlPTZRightUp").length, 1)

        // Auto-follow switched on elsewhere: the drag stops and hands control back.
        api.autoFallow = true
        view.dragTick()
        verify(!view.dragTimer.running)
        verify(view.handBackTimer.running)
        for (var tick = 0; tick < 5; ++tick)
            view.handBackTick()
        compare(swipe.interactive, false)
        view.handBackTick()
        compare(api.autoFallow, true)
        compare(swipe.interactive, true)
        verify(!view.handBackTimer.running)
        compare(view.ptzCount, 0)
    }

    function test_cameraSettingsNeedRights() {
        var api = createTemporaryObject(apiComponent, test)
        var view = createTemporaryObject(viewComponent, test, { api: api })
        var toasts = []
        view.toast.connect(function (text, ok, top) { toasts.push([text, ok, top]) })
        var grid = view.runStatus
        // The camera-settings icon sits 10 left of the voice icon at x 731.
        mouseClick(grid, 731 - 10 - 16, 24 + 15)
        compare(toasts, [["无权限!", false, 300]])
        api.permission = 2
        mouseClick(grid, 731 - 10 - 16, 24 + 15)
        compare(api.callsNamed("getReadAutoFalowCalibration").length, 1)
    }
}
