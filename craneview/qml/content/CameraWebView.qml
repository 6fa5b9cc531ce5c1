import QtQuick 2.10
import QtWebEngine 1.5

// The web view of the camera page; pages that ask for a new window open in it.
WebEngineView {
    id: view

    onNewViewRequested: request.openIn(view)
}
