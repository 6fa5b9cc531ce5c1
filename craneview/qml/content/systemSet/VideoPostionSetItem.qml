import QtQuick 2.10
import ".."

// Hook-camera mount screen (placeholder until the camera screens land): it keeps the camera
// settings the menu hands it.
PlaceholderPage {
    property var videoSet: []

    function getVideoSet(data) {
        videoSet = data
    }

    title: ""
    color: "transparent"
}
