import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/camera.js" as Camera
import "qrc:/content/mainwindow"
import "qrc:/content/systemSet"
import "qrc:/content"

TestCase {
    id: test
    name: "CameraScreens"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    Component { id: fieldComponent; AutoFallowInputItem { } }
    Component { id: panelComponent; AutoFallowCalibrationItem { } }
    Component { id: playbackComponent; VideoBackItem { } }
    Component { id: mountComponent; VideoPostionSetItem { } }
    Component { id: webComponent; H5Item { webViewEnabled: false } }

    function toastsOf(item) {
        var toasts = []
        item.toast.connect(function (text, ok, top) { toasts.push([text, ok]) })
        return toasts
    }

    function test_calibrationFieldSteps_data() {
        return [
            { tag: "plus past the upper limit starts again at 0", text: "1.00", up: true, shown: "0.00", sent: "H50|0.00" },
            { tag: "minus on N/A", text: "N/A", up: false, shown: "0.00", sent: "H50|0.00" },
            { tag: "plus on empty", text: "", up: true, shown: "0.00", sent: "H50|0.00" },
            { tag: "plus", text: "0.50", up: true, shown: "0.51", sent: "H50|0.51" },
            { tag: "minus to the lower limit", text: "-0.99", up: false, shown: "-1.00", sent: "H50|-1.00" },
            { tag: "minus at the lower limit", text: "-1.00", up: false, shown: "0.00", sent: "H50|0.00" },
            { tag: "plus on text", text: "abc", up: true, shown: "0.00", sent: "H50|0.00" },
            { tag: "tower top up to 50", key: "topH|", min: 0, max: 50, text: "49.99", up: true, shown: "50.00", sent: "topH|50.00" },
            { tag: "tower top below 0 refused", key: "topH|", min: 0, max: 50, text: "0.005", up: false, shown: "-0.01", sent: "" }
        ]
    }

    function test_calibrationFieldSteps(data) {
        var api = createTemporaryObject(apiComponent, test)
        var properties = { api: api }
        if (data.key !== undefined) {
            properties.mType = data.key
            properties.minValue = data.min
            properties.maxValue = data.max
        }
        var field = createTemporaryObject(fieldComponent, test, properties)
        var toasts = toastsOf(field)
        field.setData(data.text)
        if (data.up)
            mouseClick(findChild(field, "plus"))
        else
            mouseClick(findChild(field, "minus"))
        compare(field.text, data.shown)
        var sent = api.callsNamed("setAutoFallowCalibrationData")
        if (data.sent === "") {
            compare(sent.length, 0)
            compare(toasts, [["输入错误!", false]])
        } else {
            compare(sent.length, 1)
            compare(sent[0].args[0], data.sent)
            compare(toasts, [])
        }
    }

    function test_calibrationFieldValue_data() {
        return [
            { tag: "two points", text: "0.1.2", value: "N/A" },
            { tag: "above the limit", text: "1.5", value: "N/A" },
            { tag: "below the limit", text: "-1.01", value: "N/A" },
            { tag: "empty", text: "", value: "N/A" },
            { tag: "missing", text: "N/A", value: "N/A" },
            { tag: "exponent", text: "1e-1", value: "N/A" },
            { tag: "inner minus", text: "0-1", value: "N/A" },
            { tag: "negative", text: "-0.5", value: "-0.5" },
            { tag: "as typed", text: "0.10", value: "0.10" }
        ]
    }

    function test_calibrationFieldValue(data) {
        compare(Camera.fieldValue(data.text, -1.0, 1.0), data.value)
    }

    function test_calibrationPanelSavesAllEightOrNothing() {
        var api = createTemporaryObject(apiComponent, test)
        var panel = createTemporaryObject(panelComponent, test, { api: api })
        var toasts = toastsOf(panel)
        panel.getAutoFallowCalibration([0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.25, 12])
        compare(findChild(panel, "H150").text, "0.3")
        compare(findChild(panel, "X").text, "0.25")
        compare(findChild(panel, "topH").text, "12")

        findChild(panel, "H200").setData("0.1.2")
        mouseClick(findChild(panel, "saveButton"))
        compare(toasts, [["数据格式错误!", false]])
        compare(api.callsNamed("writeConfig").length, 0)
        compare(api.callsNamed("readConfig").length, 0)

        findChild(panel, "H200").setData("0.4")
        mouseClick(findChild(panel, "saveButton"))
        compare(toasts[1], ["保存成功!", true])
        var writes = api.callsNamed("writeConfig").map(function (call) {
            return call.args.join("=")
        })
        compare(writes, ["autoFallowCalibration=H50=0.1", "autoFallowCalibration=H100=0.2",
                         "autoFallowCalibration=H150=0.3", "autoFallowCalibration=H200=0.4",
                         "autoFallowCalibration=H250=0.5", "autoFallowCalibration=H300=0.6",
                         "autoFallowCalibration=X=0.25", "autoFallowCalibration=topH=12"])
        compare(api.calls[api.calls.length - 1].name, "readConfig")

        // A list of another length leaves the fields as they are.
        panel.getAutoFallowCalibration([0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9])
        compare(toasts[2], ["摄像头数据缺失!", false])
        compare(findChild(panel, "H50").text, "0.1")
    }

    // A value the settings file does not take is not reported as saved.
    function test_calibrationPanelReportsAValueNotStored() {
        var api = createTemporaryObject(apiComponent, test)
        api.results = { writeConfig: false }
        var panel = createTemporaryObject(panelComponent, test, { api: api })
        var toasts = toastsOf(panel)
        panel.getAutoFallowCalibration([0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.25, 12])
        mouseClick(findChild(panel, "saveButton"))
        compare(api.callsNamed("writeConfig").length, 8)
        compare(api.calls[api.calls.length - 1].name, "readConfig")
        compare(toasts, [["保存失败！", false]])
    }

    function test_playbackTimesAreUtc_data() {
        return [
            { tag: "a week back", value: 0, start: "20210906t054153z" },
            { tag: "an hour later", value: 3600, start: "20210906t064153z" },
            { tag: "now", value: Camera.weekSeconds, start: "20210913t054153z" }
        ]
    }

    function test_playbackTimesAreUtc(data) {
        var api = createTemporaryObject(apiComponent, test)
        var now = new Date(Date.UTC(2021, 8, 13, 5, 41, 53))
        var bar = createTemporaryObject(playbackComponent, test,
                                        { api: api, visible: true, now: function () { return now } })
        bar.choose(data.value)
        var moment = new Date(now.getTime() - (Camera.weekSeconds - data.value) * 1000)
        // The box shows the board's local time.
        compare(bar.timeText, Qt.formatDateTime(moment, "yyyy-MM-dd HH:mm:ss"))
        if (moment.getTimezoneOffset() === -480 && data.value === 0)
            compare(bar.timeText, "2021-09-06 13:41:53")
        mouseClick(findChild(bar, "confirmButton"))
        var sent = api.callsNamed("videoBackPlayer")
        compare(sent.length, 1)
        compare(sent[0].args, [data.start, "20210913t054153z"])
    }

    function test_untouchedPlaybackSliderSendsAnEmptyStart() {
        var api = createTemporaryObject(apiComponent, test)
        var now = new Date(Date.UTC(2021, 8, 13, 5, 41, 53))
        var bar = createTemporaryObject(playbackComponent, test,
                                        { api: api, now: function () { return now } })
        bar.confirm()
        compare(api.callsNamed("videoBackPlayer")[0].args, ["", "20210913t054153z"])
        compare(bar.endTimeStr, "20210913t054153z")
    }

    function test_mountScreenTakesOnlyKnownPositions() {
        var api = createTemporaryObject(apiComponent, test)
        var page = createTemporaryObject(mountComponent, test, { api: api })
        compare(page.videoPostionStr, "armheadpostion")
        page.getVideoSet(["nowhere", "1", "2", "3", "1.0"])
        compare(page.xField.text, "")
        compare(page.videoPostionStr, "armheadpostion")

        page.getVideoSet(["gantrypostion", "1.5", "-2", "0", "1.2"])
        compare(page.videoPostionStr, "gantrypostion")
        compare([page.xField.text, page.yField.text, page.zField.text, page.enlargementField.text],
                ["1.5", "-2", "0", "1.2"])
        compare([page.positionButton(0).enabled, page.positionButton(1).enabled,
                 page.positionButton(2).enabled], [false, true, false])
        compare(page.positionButton(1).chosen, true)
        compare(String(page.positionButton(1).color), "#2e3f67")
        compare(String(page.positionButton(0).color), "#000000")

        // "位置变更" opens all three; picking one moves the mark.
        mouseClick(page.changeButton)
        verify(page.positionButton(0).enabled && page.positionButton(2).enabled)
        mouseClick(page.positionButton(2))
        compare(page.videoPostionStr, "armendpostion")
        compare([page.positionButton(1).chosen, page.positionButton(2).chosen], [false, true])
    }

    function test_mountRecordChecks_data() {
        return [
            { tag: "negative compensation accepted", fields: ["-1.5", "2", "0", "1.2"], sent: "armendpostion|-1.5|2|0|1.2", toast: "保存成功！" },
            { tag: "zero enlargement accepted", fields: ["0", "0", "0", "0"], sent: "armendpostion|0|0|0|0", toast: "保存成功！" },
            { tag: "negative enlargement refused", fields: ["1", "2", "3", "-0.5"], sent: "", toast: "数据格式错误！\n请检查。" },
            { tag: "empty field refused", fields: ["1", "", "3", "1"], sent: "", toast: "数据格式错误！\n请检查。" },
            { tag: "text refused", fields: ["1", "2", "a", "1"], sent: "", toast: "数据格式错误！\n请检查。" },
            { tag: "two points refused", fields: ["1.2.3", "2", "3", "1"], sent: "", toast: "数据格式错误！\n请检查。" }
        ]
    }

    function test_mountRecordChecks(data) {
        var api = createTemporaryObject(apiComponent, test)
        var page = createTemporaryObject(mountComponent, test, { api: api })
        page.changedVideoPostion(3)
        var fields = [page.xField, page.yField, page.zField, page.enlargementField]
        for (var i = 0; i < 4; ++i)
            fields[i].setcurrent(data.fields[i])
        var toasts = toastsOf(page)
        mouseClick(findChild(page, "saveButton"))
        var sent = api.callsNamed("writeConfigVideoPostion")
        if (data.sent === "") {
            compare(sent.length, 0)
        } else {
            compare(sent.length, 1)
            compare(sent[0].args[0], data.sent)
        }
        compare(toasts[toasts.length - 1], [data.toast, data.sent !== ""])
        if (data.fields[1] === "")
            compare(page.yField.errorText, "当前输入项为空，请检查")
    }

    // A record the bridge does not send is not reported as saved.
    function test_mountRecordTheBridgeRefusesIsNotSaved() {
        var api = createTemporaryObject(apiComponent, test)
        api.results = { writeConfigVideoPostion: false }
        var page = createTemporaryObject(mountComponent, test, { api: api })
        page.changedVideoPostion(3)
        var fields = [page.xField, page.yField, page.zField, page.enlargementField]
        for (var i = 0; i < 4; ++i)
            fields[i].setcurrent("1")
        var toasts = toastsOf(page)
        mouseClick(findChild(page, "saveButton"))
        compare(api.callsNamed("writeConfigVideoPostion").length, 1)
        compare(toasts, [["保存失败！", false]])
    }

    function test_entryFieldComplainsOnlyAboutWhatCannotBecomeANumber() {
        var page = createTemporaryObject(mountComponent, test)
        var toasts = toastsOf(page)
        var texts = ["-", "-0.", "-0.5", "", ".5"]
        for (var i = 0; i < texts.length; ++i)
            page.xField.setcurrent(texts[i])
        compare(toasts, [])
        page.xField.setcurrent("0.5a")
        compare(toasts, [["数据格式错误！\n请检查。", false]])
    }

    function test_webAddressRules_data() {
        return [
            { tag: "bare LAN address", text: "192.168.1.64", go: "http://192.168.1.64/doc/page/config.asp", enter: "http://192.168.1.64/doc/page/config.asp" },
            { tag: "with scheme", text: "http://192.168.1.64", go: "http://192.168.1.64/doc/page/config.asp", enter: "http://192.168.1.64" },
            { tag: "with port", text: "192.168.1.64:8080", go: "http://192.168.1.64:8080/doc/page/config.asp", enter: "http://192.168.1.64:8080/doc/page/config.asp" },
            { tag: "10.0. range: go only", text: "10.0.3.7", go: "http://10.0.3.7/doc/page/config.asp", enter: "" },
            { tag: "10.0.0. range", text: "10.0.0.9", go: "http://10.0.0.9/doc/page/config.asp", enter: "http://10.0.0.9/doc/page/config.asp" },
            { tag: "other private range", text: "172.16.0.1", go: "", enter: "" },
            { tag: "range in the path", text: "example.com/192.168.1.1", go: "", enter: "" },
            { tag: "range in the query", text: "http://example.com/?h=192.168.1.1", go: "", enter: "" },
            { tag: "range as a sub-domain", text: "192.168.1.1.example.com", go: "", enter: "" },
            { tag: "range as user name", text: "http://192.168.1.1@example.com", go: "", enter: "" },
            { tag: "not a number", text: "192.168.1.999", go: "", enter: "" },
            { tag: "empty", text: "", go: "", enter: "" }
        ]
    }

    function test_webAddressRules(data) {
        compare(Camera.goAddress(data.text), data.go)
        compare(Camera.returnAddress(data.text), data.enter)
    }

    function test_webPageOpensOnlyCameraAddressesAndStepsTheReloadActions() {
        var api = createTemporaryObject(apiComponent, test)
        var page = createTemporaryObject(webComponent, test, { api: api })
        page.addressField.text = "example.com/192.168.1.1"
        mouseClick(findChild(page, "go"))
        compare(page.pageAddress, "")
        page.addressField.text = "192.168.1.64"
        mouseClick(findChild(page, "go"))
        compare(page.pageAddress, "http://192.168.1.64/doc/page/config.asp")
        compare(page.addressField.text, "http://192.168.1.64/doc/page/config.asp")

        for (var press = 0; press < 5; ++press)
            mouseClick(findChild(page, "reload"))
        var steps = api.calls.map(function (call) { return call.name + "(" + call.args.join(",") + ")" })
        compare(steps, ["setWidgetSize(400,640)", "setWidgeMove(100,200)", "setWidgetSize(800,1280)",
                        "setWidgeMove(0,0)", "setWidgetSize(400,640)"])
    }

    function savePicture(item, name) {
        var saved = false
        item.grabToImage(function (result) { saved = result.saveToFile(screenshotDir + "/" + name) })
        tryVerify(function () { return saved }, 5000, name)
    }

    // Pictures of the camera panels with typical content, for a person to look at.
    function test_zz_panelPictures() {
        var api = createTemporaryObject(apiComponent, test)
        var panel = createTemporaryObject(panelComponent, test, { api: api })
        panel.getAutoFallowCalibration([0.1, 0.12, 0.15, 0.2, 0.25, 0.3, 0, 10])
        savePicture(panel, "camera-calibration-panel.png")
        panel.destroy()

        var now = new Date(Date.UTC(2021, 8, 13, 5, 41, 53))
        var bar = createTemporaryObject(playbackComponent, test,
                                        { api: api, visible: true, now: function () { return now } })
        bar.slider.value = 400000
        bar.choose(400000)
        savePicture(bar, "camera-playback-bar.png")
        bar.destroy()

        var page = createTemporaryObject(mountComponent, test, { api: api })
        page.getVideoSet(["gantrypostion", "1.5", "-2", "0", "1.2"])
        page.enlargementField.setcurrent("")
        page.enlargementField.getcurrent()
        savePicture(page, "camera-mount-screen.png")
        page.destroy()

        var web = createTemporaryObject(webComponent, test, { api: api, height: 200 })
        web.addressField.text = "192.168.1.64"
        savePicture(web, "camera-web-page-bar.png")
    }
}
