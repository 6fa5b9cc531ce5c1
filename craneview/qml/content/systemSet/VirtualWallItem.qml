import QtQuick 2.10
import ".."

// Virtual-wall screen (placeholder until the virtual-wall screens land): it keeps the work
// set the menu hands it.
PlaceholderPage {
    property var workset: []

    function setCurrentArmLen(data) {
        workset = data
    }

    title: ""
    color: "transparent"
}
