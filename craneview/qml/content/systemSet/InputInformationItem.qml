import QtQuick 2.10
import ".."

// Device information and registration screen (placeholder until the registration screens
// land): it keeps the registration the menu hands it and the access it was given.
PlaceholderPage {
    property var registerInfo: []
    // "read", "low" or "high"; how the fields were last coloured.
    property string access: ""
    property bool readOnlyColoured: false

    function getRegisterInfo(data) { registerInfo = data }
    function setOnlyReadPermission() { access = "read" }
    function setRegLowPermission() { access = "low" }
    function setRegHighPermission() { access = "high" }
    function setOnlyReadColor() { readOnlyColoured = true }

    title: ""
    color: "transparent"
}
