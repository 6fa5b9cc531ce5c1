import QtQml 2.2

// Stands in for the bridge object: the Changed signals the shell listens to, the operations
// the screens call (recorded in `calls`) and the answers they poll.
QtObject {
    id: api

    property var calls: []
    property string configType: "loadhook&wingear"
    property string heightZero: "top"
    property string towerType: "平头"
    property string devIp: ""
    property bool autoFallow: false
    property bool faceVideo: false
    property var hoistVideo: ({ "autoFallow": false, "wingear": false })
    property int permission: 0
    property int facePermission: 0
    // What the settings writers answer, by member name; true when not set.
    property var results: ({})
    // The registration relay's lists by picker kind, and whether it confirmed the last save.
    property var regLists: ({})
    property bool regFinished: false
    property int regPolls: 0
    property int regConfirmAt: 0
    // Texts the password check accepts, with the level each gives.
    property var passwords: ({})
    property string authStatus: ""

    signal towerDataChanged(var currentData)
    signal towerAlarmChanged(string currentAlarm)
    signal towerFaultChanged(string currentFault)
    signal towerViolationChanged(string currentViolation)
    signal towerRemindChanged(string currentRemind)
    signal towerOtherRemindChanged(string currentRemind)
    signal towerRecordChanged(string currentRecord)
    signal towerSensorStatusChanged(var status)
    signal configWorksetChanged(var config)
    signal gsmDataChanged(var gsm)
    signal regDevMsgChanged(var devMsg)
    signal regDuidChanged(string duid)
    signal towerCollideListChanged(var collideList)
    signal towerCollideCurrentDataChanged(var collideData)
    signal towerCollideListStatusChanged(var collideStatus)
    signal videoRtspChanged(var rtsp)
    signal dbRecvQueryDataToUIChanged(var dbDataList)

    function record(name, args) {
        var list = calls
        list.push({ name: name, args: args })
        calls = list
    }
    function callsNamed(name) {
        return calls.filter(function (call) { return call.name === name })
    }
    function clear() { calls = [] }

    function getConfigType() { return configType }
    function getHeightZero() { return heightZero }
    function getLimitHeightZero() { return heightZero }
    function getTowerType() { return towerType }
    function getDevIp() { return devIp }
    function getFaceVideoStatus() { return faceVideo }
    function getHoistVideoStatus(type) { return hoistVideo[type] === true }
    function setHoistVideoStatus(type, status) { record("setHoistVideoStatus", [type, status]) }
    function getAutoFallow() { return autoFallow }
    function setAutoFallow(status) { autoFallow = status; record("setAutoFallow", [status]) }
    function getCurrentPersonPermisson() { return permission }
    function getCurrentPersonFacePermisson() { return facePermission }
    function getReadAutoFalowCalibration() { record("getReadAutoFalowCalibration", []) }
    function setJackingStatus(status) { record("setJackingStatus", [status]) }
    function standAlarmVoices(status) { record("standAlarmVoices", [status]) }
    function writeOperation(a, b, c, d) { record("writeOperation", [a, b, c, d]) }
    function setVideoShow(channel) { record("setVideoShow", [channel]); return true }
    function getPTZUI() { record("getPTZUI", []) }
    function rtspInit() { record("rtspInit", []) }
    function contrlPTZUp(v) { record("contrlPTZUp", [v]) }
    function contrlPTZDown(v) { record("contrlPTZDown", [v]) }
    function contrlPTZLeft(v) { record("contrlPTZLeft", [v]) }
    function contrlPTZRight(v) { record("contrlPTZRight", [v]) }
    function contrlPTZLeftUp(v) { record("contrlPTZLeftUp", [v]) }
    function contrlPTZLeftDown(v) { record("contrlPTZLeftDown", [v]) }
    function contrlPTZRightUp(v) { record("contrlPTZRightUp", [v]) }
    function contrlPTZRightDown(v) { record("contrlPTZRightDown", [v]) }
    function contrlPTZZoomAdd(v) { record("contrlPTZZoomAdd", [v]) }
    function contrlPTZZoomSub(v) { record("contrlPTZZoomSub", [v]) }
    function contrlPTZStop(v) { record("contrlPTZStop", [v]) }
    function returnPTZ(v) { record("returnPTZ", [v]) }
    function uiQueryCmd(cmd) { record("uiQueryCmd", [cmd]) }
    // Camera screens.
    function setAutoFallowCalibrationData(data) { record("setAutoFallowCalibrationData", [data]); return true }
    function writeConfig(group, key, value) { return answer("writeConfig", [group, key, value]) }
    function readConfig() { record("readConfig", []); return true }
    function videoBackPlayer(start, end) { record("videoBackPlayer", [start, end]) }
    function setWidgetSize(w, h) { record("setWidgetSize", [w, h]) }
    function setWidgeMove(x, y) { record("setWidgeMove", [x, y]) }

    // Settings writers: recorded, answering what `results` says.
    function answer(name, args) {
        record(name, args)
        return results.hasOwnProperty(name) ? results[name] : true
    }
    function writeConfigWorkset(values) { return answer("writeConfigWorkset", [values]) }
    function writeConfigTorque(values) { return answer("writeConfigTorque", [values]) }
    function writeCalibration(key, point) { return answer("writeCalibration", [key, point]) }
    function deleteCalibration(key, point) { return answer("deleteCalibration", [key, point]) }
    function clearCalibration(key) { return answer("clearCalibration", [key]) }
    function writeTimeCalibration(values) { return answer("writeTimeCalibration", [values]) }
    function writeAlarm(name, level, object, property, comparison, value) {
        return answer("writeAlarm", [name, level, object, property, comparison, value])
    }
    function clearAlarm() { return answer("clearAlarm", []) }
    function writeConfigScreen(key, masked) { return answer("writeConfigScreen", [key, masked]) }
    function writeConfigVideoPostion(values) { return answer("writeConfigVideoPostion", [values]) }
    function setAllCollideListPostion(row, x, y) { return answer("setAllCollideListPostion", [row, x, y]) }
    function writeCollideList() { return answer("writeCollideList", []) }
    function setAllCollideClear() { return answer("setAllCollideClear", []) }
    function getRegInfoCash() { record("getRegInfoCash", []) }
    function personRegReport() { return answer("personRegReport", []) }
    function personRegCancel() { return answer("personRegCancel", []) }
    // Registration, operators and passwords.
    function regDeviceRequest() { record("regDeviceRequest", []) }
    function regFroceDeviceRequest() { record("regFroceDeviceRequest", []) }
    function regDevice(text) { record("regDevice", [text]) }
    function getRegMsg(kind, parent) {
        record("getRegMsg", [kind, parent])
        return regLists.hasOwnProperty(kind) ? regLists[kind] : []
    }
    // The relay confirms at poll regConfirmAt (0: only when regFinished is set).
    function getRegFunishStatus() {
        ++regPolls
        return regFinished || (regConfirmAt > 0 && regPolls >= regConfirmAt)
    }
    function setRegStatus(status) { regFinished = status; record("setRegStatus", [status]) }
    function checkPassword(text) {
        record("checkPassword", [text])
        var level = passwords.hasOwnProperty(text) ? passwords[text] : 0
        if (level > 0)
            permission = level
        return level
    }
    function createQrcode(text) { record("createQrcode", [text]) }
    function personRegReq() { return answer("personRegReq", []) }
    function personRegFlush() { return answer("personRegFlush", []) }
    function personRegCfm(text) { return answer("personRegCfm", [text]) }
    function personAuthDel(index) { return answer("personAuthDel", [index]) }
    function personAuthMod(text) { return answer("personAuthMod", [text]) }
    function getPersonMsg(index) { return answer("getPersonMsg", [index]) }
    function getPersonAuthStatus() { return authStatus }
}
