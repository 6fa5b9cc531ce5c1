import QtQuick 2.10

// Operator page (placeholder until the personnel screens land).
PlaceholderPage {
    property var currentPerson: []

    function getCurrentPerson(currnetPersonMsg) {
        currentPerson = currnetPersonMsg
    }

    title: qsTr("操作人员")
}
