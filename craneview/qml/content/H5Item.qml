import QtQuick 2.10

// Camera web page (placeholder until the camera screens land).
PlaceholderPage {
    title: qsTr("摄像头配置")
}
