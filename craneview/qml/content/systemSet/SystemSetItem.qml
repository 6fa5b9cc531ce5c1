import QtQuick 2.10
import ".."

// Settings hub overlay (placeholder until the settings screens land). It takes every list
// the operating screen forwards, so those screens can slot in without touching the shell.
PlaceholderPage {
    id: settings

    property var api: null
    property var received: ({})

    signal closed()

    function keep(name, value) {
        var copy = received
        copy[name] = value
        received = copy
    }

    function getWorkset(data) { keep("workset", data) }
    function getTowerData(data) { keep("towerData", data) }
    function getCollideList(data) { keep("collideList", data) }
    function getCollideListData(data) { keep("collideData", data) }
    function getCollideListStatus(data) { keep("collideStatus", data) }
    function getRotationAD(value) { keep("rotationAD", value) }
    function getGantryAD(value) { keep("gantryAD", value) }
    function getAngleAD(value) { keep("angleAD", value) }
    function getHeightAD(value) { keep("heightAD", value) }
    function getWeightAD(value) { keep("weightAD", value) }
    function getRegisterInfo(data) { keep("registerInfo", data) }
    function setAlarm(data) { keep("alarm", data) }
    function getScreenStatus(data) { keep("screen", data) }
    function getMomentList(data) { keep("moment", data) }
    function getGeneric(data) { keep("generic", data) }
    function getWeightCalibrationData(data) { keep("weightCalibration", data) }
    function getGantryCalibrationData(data) { keep("gantryCalibration", data) }
    function getHeightCalibrationData(data) { keep("heightCalibration", data) }
    function getRotationCalibrationData(data) { keep("rotationCalibration", data) }
    function getAngleCalibrationData(data) { keep("angleCalibration", data) }
    function getTimeCalibrationData(data) { keep("timeCalibration", data) }
    function getPersonList(data) { keep("personList", data) }
    function getPersonDelMsg(data) { keep("personDel", data) }

    title: qsTr("系统设置")
    visible: false

    MouseArea {
        anchors.fill: parent
        onClicked: settings.closed()
    }
}
