import QtQuick 2.10

// A page of the settings area whose content is made the first time it is needed, so that
// pages nobody opens cost nothing at start-up.
SettingsPanel {
    id: page

    // The content's file, read and made only when the page is first needed.
    property url content: ""
    property int contentX: 15
    property int contentY: 82
    readonly property alias item: loader.item

    signal loaded()

    // The content, made now if it was not yet.
    function load() {
        loader.active = true
        return loader.item
    }

    anchors.fill: parent

    Loader {
        id: loader
        x: page.contentX
        y: page.contentY
        active: false
        source: page.content
        onLoaded: page.loaded()
    }
}
