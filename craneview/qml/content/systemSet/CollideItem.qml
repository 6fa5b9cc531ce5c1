import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/drawing.js" as Drawing
import "../js/collidelist.js" as CollideList
import "../mainwindow"
import ".."

// The own crane and its neighbours as the anti-collision daemon reports them, with the site
// positions the installer types, and the planform that shows them.
Item {
    id: collide

    property var api: null
    // The neighbours' last attitudes, kept by the planform so that a redraw of the list keeps
    // their jibs.
    property alias lastCurrentData: planform.lastCurrentData
    property alias rows: rowModel
    property alias planform: planform
    property alias retryTimer: retryTimer
    property alias dialog: dialog
    property alias noDeviceText: noDeviceText

    signal toast(string text, bool ok, int top)

    // Positions typed but not saved yet, by row name: a new list keeps them.
    function editedPositions() {
        var edited = {}
        for (var i = 0; i < rowModel.count; ++i) {
            var row = rowModel.get(i)
            if (row.edited)
                edited[row.name] = { x: row.x, y: row.y }
        }
        return edited
    }

    function getCollideList(data) {
        var edited = editedPositions()
        rowModel.clear()
        planform.collideProperyArry = data
        if (planform.collideStatus.length === 0 || data.length === 0)
            return
        var merged = Drawing.mergeCranes(data, planform.collideStatus, false)
        if (merged === null)
            return
        planform.collideFullList = merged
        var own = Drawing.selfOf(merged)
        if (own !== null) {
            planform.current_self_x = own.towerX
            planform.current_self_y = own.towerY
            planform.arm_len_c = own.towerArmLen
        }
        var rows = CollideList.rowsOf(merged)
        for (var i = 0; i < rows.length; ++i) {
            var row = rows[i]
            if (row.editable && edited.hasOwnProperty(row.name)) {
                row.x = edited[row.name].x
                row.y = edited[row.name].y
                row.edited = true
            }
            row.xRefused = false
            row.yRefused = false
            rowModel.append(row)
        }
        planform.getCollideListData(Drawing.restingData(merged, lastCurrentData))
    }

    function getCollideListStatus(data) {
        planform.collideStatus = data
        if (planform.collideProperyArry.length <= 1)
            return
        if (planform.getCanveasStatus())
            getCollideList(planform.collideProperyArry)
        else
            retryTimer.start()
    }

    function getCollideListData(data) {
        lastCurrentData = data
        planform.getCollideListData(data)
    }

    // The work set's "armlen" item is the own jib length, the planform's scale.
    function setCurrentArmLen(data) {
        var map = Drawing.worksetMap(data)
        if (map.hasOwnProperty("armlen"))
            planform.arm_len_c = parseFloat(map["armlen"])
    }

    function getCurrentSelfData(data) {
        planform.getCurrentSelfData(parseFloat(data[4]), parseFloat(data[6]), planform.arm_len_c)
    }

    function edit(index, key, text) {
        rowModel.setProperty(index, key, text)
        rowModel.setProperty(index, "edited", true)
        rowModel.setProperty(index, key === "x" ? "xRefused" : "yRefused", false)
    }

    function save() {
        if (rowModel.count === 0) {
            toast(qsTr("无附近设备！"), false, 300)
            return
        }
        var rows = []
        for (var i = 0; i < rowModel.count; ++i)
            rows.push(rowModel.get(i))
        var actions = CollideList.saveActions(rows)
        if (actions.refused.length > 0) {
            for (var r = 0; r < actions.refused.length; ++r) {
                var index = actions.refused[r]
                rowModel.setProperty(index, "xRefused", !CollideList.isPosition(rows[index].x))
                rowModel.setProperty(index, "yRefused", !CollideList.isPosition(rows[index].y))
            }
            toast(qsTr("数据格式错误！\n请检查。"), false, 300)
            return
        }
        if (!api)
            return
        for (var p = 0; p < actions.positions.length; ++p) {
            var position = actions.positions[p]
            if (!api.setAllCollideListPostion(position.row, position.x, position.y)) {
                toast(qsTr("保存失败！"), false, 300)
                return
            }
        }
        if (!api.writeCollideList()) {
            toast(qsTr("保存失败！"), false, 300)
            return
        }
        for (var e = 0; e < rowModel.count; ++e)
            rowModel.setProperty(e, "edited", false)
        toast(qsTr("保存成功!"), true, 300)
    }

    function clearConfirmed() {
        if (!api || !api.setAllCollideClear()) {
            toast(qsTr("删除失败！"), false, 300)
            return
        }
        if (rowModel.count > 0) {
            rowModel.clear()
            planform.clearAll()
            planform.collideProperyArry = []
            planform.collideFullList = []
            planform.collideStatus = []
        }
        toast(qsTr("删除成功！"), true, 300)
    }

    width: 765
    height: 1100

    ListModel { id: rowModel }

    Timer {
        id: retryTimer
        interval: 500
        repeat: true
        onTriggered: {
            if (planform.getCanveasStatus()) {
                stop()
                collide.getCollideList(planform.collideProperyArry)
            }
        }
    }

    CollideInputTitleItem {
        id: header
        y: 20
    }

    Item {
        id: listArea
        anchors.top: header.bottom
        anchors.topMargin: 1
        width: 765
        height: 250

        Text {
            id: noDeviceText
            objectName: "noDeviceText"
            anchors.centerIn: parent
            visible: rowModel.count === 0
            text: qsTr("未扫描到同类型设备！")
            font.family: Theme.fontRegular
            font.pixelSize: 30
            color: Theme.settingsButton
        }

        ListView {
            objectName: "collideList"
            anchors.fill: parent
            spacing: 1
            clip: true
            model: rowModel
            delegate: CollideInputItem {
                width: 755
                name: model.name
                towerX: model.x
                towerY: model.y
                armLength: model.arm
                towerHeight: model.height
                rowColour: model.colour
                editable: model.editable
                xRefused: model.xRefused
                yRefused: model.yRefused
                onXEdited: collide.edit(index, "x", text)
                onYEdited: collide.edit(index, "y", text)
            }
        }
    }

    Row {
        id: buttons
        anchors.top: listArea.bottom
        anchors.topMargin: 20
        spacing: 40
        visible: rowModel.count > 0
        MyButton {
            objectName: "collideClear"
            width: 360
            height: 50
            mfontpixSize: 20
            mlabel: qsTr("全部清除")
            onReleaseSignal: {
                dialog.mremideText = qsTr("是否确认删除列表所有选项！")
                dialog.visible = true
            }
        }
        MyButton {
            objectName: "collideSave"
            width: 360
            height: 50
            mfontpixSize: 20
            mlabel: qsTr("全部保存")
            onReleaseSignal: collide.save()
        }
    }

    ColideDrewItem {
        id: planform
        objectName: "settingsPlanform"
        anchors.top: buttons.bottom
        anchors.topMargin: 20
        width: 765
        height: 620
        onLimitReached: collide.toast(text, false, 300)
    }

    PlanformButtons {
        anchors.top: planform.bottom
        anchors.topMargin: 20
        anchors.horizontalCenter: planform.horizontalCenter
        planform: planform
    }

    MyRemidDialog {
        id: dialog
        winHeight: 300
        onMyOKClicked: collide.clearConfirmed()
    }
}
