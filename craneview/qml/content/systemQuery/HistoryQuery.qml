import QtQuick 2.10
import ".."

// History page (placeholder until the history screens land).
PlaceholderPage {
    property var rows: []

    function getDbData(dbDataList) {
        rows = dbDataList
    }

    title: qsTr("历史记录查询")
}
