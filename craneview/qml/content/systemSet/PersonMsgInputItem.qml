import QtQuick 2.10
import ".."

// Personnel screen (placeholder until the personnel screens land): it keeps the lists the
// menu hands it.
PlaceholderPage {
    property var personList: []
    property var personDelMsg: []
    property int clearCount: 0

    function getPersonList(data) { personList = data }
    function getPersonDelMsg(data) { personDelMsg = data }
    function clearAll() { ++clearCount }

    title: ""
    color: "transparent"
}
