import QtQuick 2.10
import QtQuick.VirtualKeyboard 2.1
import "js/theme.js" as Theme
import "js/camera.js" as Camera

// The cameras' own configuration page, shown in a web view. The web engine is loaded with the
// first page opened, so swiping past this page costs nothing.
Rectangle {
    id: page

    property var api: null
    property int mwidgetW: 800
    property int mwidgetH: 1280
    property int _conut: 0
    // The address the web view shows; set by "go>>>" and Return.
    property string pageAddress: ""
    // Tests without a web engine leave it off.
    property bool webViewEnabled: true
    property alias addressField: addressField
    readonly property var view: webLoader.item

    function open(url) {
        if (url === "")
            return
        addressField.text = url
        pageAddress = url
        if (view)
            view.url = url
    }

    function go() {
        open(Camera.goAddress(addressField.text))
    }

    function enter() {
        open(Camera.returnAddress(addressField.text))
    }

    // The field follows the view while it shows a camera's address.
    function viewAddressChanged(url) {
        if (Camera.isCameraHost(addressField.text, Camera.returnRanges))
            addressField.text = url
    }

    // Four steps, one per press, then again from the first.
    function reload() {
        if (api) {
            if (_conut === 0)
                api.setWidgetSize(400, 640)
            else if (_conut === 1)
                api.setWidgeMove(100, 200)
            else if (_conut === 2)
                api.setWidgetSize(800, 1280)
            else
                api.setWidgeMove(0, 0)
        }
        _conut = (_conut + 1) % 4
    }

    width: mwidgetW
    height: mwidgetH
    color: Theme.background

    Rectangle {
        id: bar
        width: parent.width
        height: 70
        color: "#E4EEF9"
        z: 1

        Row {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Repeater {
                model: [
                    { label: "<--", name: "back" },
                    { label: "-->", name: "forward" },
                    { label: "刷新", name: "refresh" },
                    { label: "重载", name: "reload" }
                ]
                Rectangle {
                    readonly property bool possible: modelData.name === "back"
                                                     ? page.view !== null && page.view.canGoBack
                                                     : modelData.name === "forward"
                                                       ? page.view !== null && page.view.canGoForward
                                                       : true
                    objectName: modelData.name
                    width: 70
                    height: 44
                    radius: 5
                    color: possible ? "#2B5CCD" : "#999999"
                    Text {
                        anchors.centerIn: parent
                        text: modelData.label
                        color: Theme.white
                        font.family: Theme.fontRegular
                        font.pixelSize: 18
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (modelData.name === "reload")
                                page.reload()
                            else if (page.view && modelData.name === "back")
                                page.view.goBack()
                            else if (page.view && modelData.name === "forward")
                                page.view.goForward()
                            else if (page.view)
                                page.view.reload()
                        }
                    }
                }
            }

            TextField {
                id: addressField
                objectName: "addressField"
                width: 328
                height: 44
                fontPixelSize: 20
                previewText: "请输入网址"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                enterKeyAction: EnterKeyAction.Go
                onEnterKeyClicked: page.enter()
            }

            Rectangle {
                objectName: "go"
                width: 80
                height: 44
                radius: 5
                color: goArea.pressed ? "#000000" : "#2B5CCD"
                Text {
                    anchors.centerIn: parent
                    text: "go>>>"
                    color: Theme.white
                    font.family: Theme.fontRegular
                    font.pixelSize: 18
                }
                MouseArea {
                    id: goArea
                    anchors.fill: parent
                    onClicked: page.go()
                }
            }
        }
    }

    Loader {
        id: webLoader
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        active: page.webViewEnabled && page.pageAddress !== ""
        source: "CameraWebView.qml"
        onLoaded: item.url = page.pageAddress
    }

    Connections {
        target: webLoader.item
        ignoreUnknownSignals: true
        function onUrlChanged() { page.viewAddressChanged(String(webLoader.item.url)) }
    }
}
