import QtQuick 2.10
import QtTest 1.2

// Texts that other services send (history records, alarms of unknown kinds, addresses, card
// and device ids) reach the screens as text: markup in them is shown as written, in every view
// that shows them.
TestCase {
    id: test
    name: "BusTexts"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: apiComponent; FakeQmlApi { } }
    PlainTextCheck { id: check }

    readonly property string markup: "<b>粗</b><br>体"

    property var api: null
    property var shell: null

    function init() {
        qmlWarnings.take()
        api = createTemporaryObject(apiComponent, test)
        var component = Qt.createComponent("qrc:/content/Shell.qml")
        compare(component.status, Component.Ready, component.errorString())
        shell = component.createObject(test, { api: api, selfCheckInterval: 500 })
        verify(shell !== null)
    }

    function cleanup() {
        if (shell)
            shell.destroy()
        shell = null
        wait(0)
        compare(qmlWarnings.take(), [])
    }

    // Every text item under `root` whose text holds `part`.
    function itemsShowing(root, part) {
        var found = []
        var children = root.children || []
        for (var i = 0; i < children.length; ++i) {
            var child = children[i]
            if (typeof child.text === "string" && child.lineCount !== undefined
                    && child.text.indexOf(part) >= 0)
                found.push(child)
            found = found.concat(itemsShowing(child, part))
        }
        return found
    }

    function test_markupFromOtherServicesIsShownAsWritten_data() {
        return [
            { tag: "history records", scope: "historyRecord", views: 3,
              send: function (text) {
                  shell.swipeView.currentIndex = 3
                  findChild(shell, "historyRecord").chooseType("alarm")
                  api.dbRecvQueryDataToUIChanged(["timestamp:1765700000000|detail:" + text + "|source:"
                      + text + "|kind:" + text + "|level:10|triggered:触发"])
              } },
            { tag: "alarm of an unknown kind: pop-up, bottom line and record", scope: "", views: 3,
              send: function (text) { api.towerAlarmChanged(text + "|1") } },
            { tag: "device address", scope: "deviceItem", views: 1,
              send: function (text) { api.devIp = text; shell.deviceItem.poll() } },
            { tag: "cellular card id", scope: "majorviewItem", views: 1,
              send: function (text) { api.gsmDataChanged(["1", "4", "2", "9", "1", "1", "113.1", "23.2", text]) } },
            { tag: "network addresses", scope: "majorviewItem", views: 2,
              send: function (text) { api.regDevMsgChanged([text, text]) } },
            { tag: "device id", scope: "majorviewItem", views: 1,
              send: function (text) { api.regDuidChanged(text) } }
        ]
    }

    function test_markupFromOtherServicesIsShownAsWritten(data) {
        data.send(markup)
        var root = data.scope === "" ? shell : findChild(shell, data.scope)
        verify(root !== null, data.scope)
        tryVerify(function () { return itemsShowing(root, markup).length >= data.views }, 3000,
                  "the text is not shown")
        var asMarkup = itemsShowing(root, markup).filter(function (item) {
            return !check.showsAsWritten(item)
        }).map(function (item) { return (item.objectName || "a view") + ": " + item.text })
        compare(asMarkup, [], "views that lay the text out as markup")
    }
}
