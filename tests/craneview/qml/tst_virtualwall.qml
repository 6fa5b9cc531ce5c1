import QtQuick 2.10
import QtTest 1.2
import "qrc:/content/js/virtualwall.js" as VirtualWall
import "qrc:/content/systemSet"

// The virtual-wall page with the real tower view on the test's broker and a fake obstacle
// store: the point fields and their buttons, "确定", "完成图形" with its height rules,
// selecting and deleting walls, and what the page says while the store is not there.
TestCase {
    id: test
    name: "VirtualWallPage"
    when: windowShown
    visible: true
    width: 800
    height: 1280

    Component { id: pageComponent; VirtualWallItem { } }
    PlainTextCheck { id: check }

    property var page: null
    property var toasts: []
    readonly property string walls: "vicinity/obstacles_two_walls.json"

    function init() {
        qmlWarnings.take()
        verify(obstacleStore.reset())
    }

    function cleanup() {
        if (page)
            page.destroy()
        page = null
        wait(0)
        compare(qmlWarnings.take(), [])
    }

    // The page on a 50 m jib, linked to the broker; with `store`, the store's walls are in.
    function loadPage(store) {
        if (store)
            verify(obstacleStore.start(walls))
        page = pageComponent.createObject(test)
        verify(page !== null)
        toasts = []
        page.toast.connect(function (text, ok, top) {
            var list = toasts
            list.push([text, ok, top])
            toasts = list
        })
        page.setCurrentArmLen(["type|crop", "armlen|50.00", "reararm|15.20"])
        compare(page.designView.radius, 50)
        tryVerify(function () { return page.designView.linkConnected }, 30000, "no link")
        if (store)
            tryVerify(function () { return page.designView.obstaclesSynchronized }, 30000)
        return page
    }

    function lastToast() {
        return toasts.length > 0 ? toasts[toasts.length - 1][0] : ""
    }

    // A user's edit of a point field, not a value written in from the plan.
    function type(field, text) {
        page.pointEntry.mousePaintStatus = false
        field.text = text
    }

    function tapPlan(x, y) {
        page.pointEntry.mousePaintStatus = false
        mouseClick(page.designView, x, y)
    }

    function rowTexts(row) {
        var element = page.pointModel.get(row)
        return [element.number, element.radius, element.angle]
    }

    // The rules on their own

    function test_stepRules_data() {
        return [
            { tag: "empty becomes zero", text: "", step: 1, limit: 300, result: "0.000" },
            { tag: "missing becomes zero", text: "N/A", step: -1, limit: 300, result: "0.000" },
            { tag: "NaN becomes zero", text: "NaN", step: 1, limit: 360, result: "0.000" },
            { tag: "plus one", text: "0.000", step: 1, limit: 300, result: "1.000" },
            { tag: "minus one", text: "5", step: -1, limit: 300, result: "4.000" },
            { tag: "minus stops at zero", text: "0.5", step: -1, limit: 300, result: "0.000" },
            { tag: "negative minus is zero", text: "-5", step: -1, limit: 300, result: "0.000" },
            { tag: "below the limit", text: "299.5", step: 1, limit: 300, result: "300.500" },
            { tag: "radius at its limit", text: "300.000", step: 1, limit: 300, result: null },
            { tag: "radius at its limit, minus", text: "300.000", step: -1, limit: 300, result: null },
            { tag: "angle below its limit", text: "359", step: 1, limit: 360, result: "360.000" },
            { tag: "angle at its limit", text: "360", step: -1, limit: 360, result: null },
            { tag: "no number", text: "abc", step: 1, limit: 300, result: null }
        ]
    }

    function test_stepRules(data) {
        compare(VirtualWall.stepped(data.text, data.step, data.limit, "N/A"), data.result)
    }

    function test_heightAndFieldRules() {
        compare(VirtualWall.isUsableHeight("12.5"), true)
        compare(VirtualWall.isUsableHeight("0"), false)
        compare(VirtualWall.isUsableHeight("-3"), false)
        compare(VirtualWall.isUsableHeight(""), false)
        compare(VirtualWall.isUsableHeight("abc"), false)
        compare(VirtualWall.heightText(Infinity), "绝对禁止")
        compare(VirtualWall.heightText(12.5), "12.5")
        compare(VirtualWall.fieldValue("1.2.3", "N/A"), "N/A")
        compare(VirtualWall.fieldValue("", "N/A"), "N/A")
        compare(VirtualWall.fieldValue("25.000", "N/A"), "25.000")
        compare(VirtualWall.armLengthOf("armlen|60.00"), 60)
        compare(VirtualWall.armLengthOf("reararm|15.20"), null)
    }

    function test_linkStatusRules_data() {
        return [
            { tag: "all well", link: true, synced: true, stored: true, text: "" },
            { tag: "store's set not read", link: true, synced: false, stored: true,
              text: "正在读取障碍物数据，读取后才能修改" },
            { tag: "link down", link: false, synced: true, stored: true, text: "障碍物服务未连接" },
            { tag: "a wall not stored", link: true, synced: true, stored: false,
              text: "虚拟墙尚未存入障碍物服务" },
            { tag: "not stored, before the store's set", link: true, synced: false,
              stored: false, text: "虚拟墙尚未存入障碍物服务" },
            { tag: "not stored, link down", link: false, synced: true, stored: false,
              text: "障碍物服务未连接，虚拟墙尚未存入障碍物服务" }
        ]
    }

    function test_linkStatusRules(data) {
        compare(VirtualWall.linkStatusText(data.link, data.synced, data.stored), data.text)
    }

    // Point entry

    function test_plusOnAnEmptyRadiusStartsAtZeroThenSends() {
        loadPage(false)
        var entry = page.pointEntry
        type(entry.angleField, "90")
        compare(toasts, [])
        mouseClick(findChild(entry, "radiusPlus"))
        compare(entry.radiusField.text, "0.000")
        mouseClick(findChild(entry, "radiusPlus"))
        compare(entry.radiusField.text, "1.000")
        compare(page.designView.pendingPoint.r, 1)
        compare(page.designView.pendingPoint.theta, 90)
        mouseClick(findChild(entry, "anglePlus"))
        compare(entry.angleField.text, "91.000")
        compare(page.designView.pendingPoint.theta, 91)
        compare(toasts, [])
    }

    function test_stepButtonsAtTheLimitRefuse() {
        loadPage(false)
        var entry = page.pointEntry
        type(entry.radiusField, "300.000")
        mouseClick(findChild(entry, "radiusPlus"))
        compare(lastToast(), "数据超限！")
        compare(toasts[toasts.length - 1][1], false)
        compare(toasts[toasts.length - 1][2], 300)
        mouseClick(findChild(entry, "radiusMinus"))
        compare(toasts.length, 2)
        compare(entry.radiusField.text, "300.000")
    }

    function test_malformedFieldSendsNothing() {
        loadPage(false)
        var entry = page.pointEntry
        type(entry.angleField, "45")
        type(entry.radiusField, "20")
        compare(page.designView.pendingPoint.r, 20)
        type(entry.radiusField, "1.2.3")
        compare(lastToast(), "数据格式错误！")
        compare(page.designView.pendingPoint.r, 20)
    }

    function test_confirmPlacesOnlyAValidPoint() {
        loadPage(false)
        var entry = page.pointEntry
        mouseClick(entry.confirmButton)
        compare(lastToast(), "设置无效!")
        type(entry.angleField, "180")
        type(entry.radiusField, "20")
        verify(page.pendingStatus)
        mouseClick(entry.confirmButton)
        compare(page.pointModel.count, 2)
        compare(rowTexts(0), ["序号", "半径(m)", "角度(°)"])
        compare(rowTexts(1), ["1", "20.000", "180.000"])
        compare(page.pointModel.get(1).colour, "#415582")

        // Placing empties the fields: the next point is typed whole.
        compare(entry.radiusField.text, "N/A")
        compare(entry.angleField.text, "N/A")
        type(entry.angleField, "180")
        type(entry.radiusField, "30")
        mouseClick(entry.confirmButton)
        compare(page.pointModel.count, 3)
        compare(page.pointModel.get(2).colour, "#4B5E8B")
        // Straight back along the same bearing is refused and adds nothing.
        type(entry.angleField, "180")
        type(entry.radiusField, "25")
        verify(!page.pendingStatus)
        mouseClick(entry.confirmButton)
        compare(lastToast(), "设置无效!")
        compare(page.pointModel.count, 3)

        // "删除设置点" takes the last corner off the list again.
        mouseClick(page.wallOptions.removePointButton)
        compare(page.pointModel.count, 2)
    }

    function test_tapOnThePlanFillsTheFieldsWithoutSendingBack() {
        loadPage(false)
        // 100 px north of the centre of the 800 x 700 plan, 280 px for 50 m.
        mousePress(page.designView, 400, 250)
        compare(page.pointEntry.radiusField.text, "17.857")
        compare(page.pointEntry.angleField.text, "0.000")
        // The view keeps the tapped point, not the rounded field values.
        verify(Math.abs(page.designView.pendingPoint.r - 100 / 280 * 50) < 1e-9)
        mouseRelease(page.designView, 400, 250)
        compare(page.pointModel.count, 2)
        compare(rowTexts(1), ["1", "17.857", "0.000"])
        compare(page.pointEntry.radiusField.text, "N/A")
        compare(toasts, [])
    }

    // Storing walls

    function test_finishRefusesAHeightThatIsNoHeight_data() {
        return [
            { tag: "letters", height: "abc" },
            { tag: "empty", height: "" },
            { tag: "zero", height: "0" },
            { tag: "below zero", height: "-3" }
        ]
    }

    function test_finishRefusesAHeightThatIsNoHeight(data) {
        loadPage(true)
        var options = page.wallOptions
        page.storePendingPonit(20, 180); verify(page.storePonit())
        page.storePendingPonit(30, 180); verify(page.storePonit())
        page.storePendingPonit(30, 220); verify(page.storePonit())
        mouseClick(options.banButton)
        compare(options.banButton.mlabel, "否")
        verify(options.heightField.enabled)
        options.heightField.text = data.height
        options.nameField.text = "配电箱"
        toasts = []
        mouseClick(options.finishButton)
        compare(lastToast(), "障碍物高度数据设置错误，请检查！")
        compare(page.designView.getNameOfObstacles(), ["障碍物0", "配电房"])
        compare(page.pointModel.count, 4) // the drawing stays
        compare(options.heightField.text, "")
        compare(options.nameField.text, "")
        compare(obstacleStore.requestCount(), 0)
    }

    function test_finishStoresABanAndAWallWithAHeight() {
        loadPage(true)
        var options = page.wallOptions
        page.storePendingPonit(20, 180); page.storePonit()
        page.storePendingPonit(30, 180); page.storePonit()
        page.storePendingPonit(30, 220); page.storePonit()
        options.nameField.text = "塔吊房"
        mouseClick(options.finishButton)
        compare(toasts, [])
        compare(page.designView.getNameOfObstacles(), ["障碍物0", "配电房", "塔吊房"])
        compare(page.pointModel.count, 1)
        tryVerify(function () { return obstacleStore.requestCount() === 1 }, 30000)
        compare(obstacleStore.requestNames(0), ["障碍物0", "配电房", "塔吊房"])

        page.storePendingPonit(20, 250); page.storePonit()
        page.storePendingPonit(30, 250); page.storePonit()
        page.storePendingPonit(30, 280); page.storePonit()
        mouseClick(options.banButton)
        options.heightField.text = "6.5"
        options.nameField.text = "料场"
        mouseClick(options.finishButton)
        compare(toasts, [])
        compare(page.designView.getObstacleSet()[3].height, 6.5)
        compare(options.banButton.mlabel, "否")
        compare(page.getObstaclHeight(), 0) // the next wall keeps the toggle's "否"
        tryVerify(function () { return obstacleStore.requestCount() === 2 }, 30000)

        // An empty drawing cannot be stored.
        mouseClick(options.finishButton)
        compare(lastToast(), "障碍物高度数据设置错误，请检查！")
        options.heightField.text = "3"
        mouseClick(options.finishButton)
        compare(lastToast(), "图形保存失败，请检查！")
    }

    function test_heightFieldOnlyWhenNoBan() {
        loadPage(false)
        var options = page.wallOptions
        verify(!options.heightField.enabled)
        compare(options.heightField.m_back_color, "#A0AAC0")
        verify(page.designView.mandatoryDebarmentOfDesignObstacle)
        mouseClick(options.banButton)
        verify(options.heightField.enabled)
        compare(options.heightField.m_back_color, "#FFFFFF")
        verify(!page.designView.mandatoryDebarmentOfDesignObstacle)
        options.heightField.text = "1x"
        compare(lastToast(), "数据格式错误！\n请检查！")
        mouseClick(options.banButton)
        verify(page.designView.mandatoryDebarmentOfDesignObstacle)
    }

    // Selecting and deleting

    function test_selectDeselectAndDelete() {
        loadPage(true)
        mouseClick(page.deleteButton)
        compare(lastToast(), "未选择删除目标，删除失败！")

        // The absolute ban in the north, then the wall with a height in the east.
        tapPlan(400, 210)
        verify(page.selectedRecord.visible)
        verify(page.seletedObstaclPolygonStatus)
        compare(page.selectedRecord.mdata, "障碍物0")
        compare(page.selectedRecord.mheight, "绝对禁止")
        tapPlan(628, 390)
        compare(page.selectedRecord.mdata, "配电房")
        compare(page.selectedRecord.mheight, "12.5")

        // A tap on free ground ends the selection.
        tapPlan(200, 600)
        verify(!page.selectedRecord.visible)

        tapPlan(628, 390)
        mouseClick(page.deleteButton)
        verify(!page.selectedRecord.visible)
        compare(page.designView.getNameOfObstacles(), ["障碍物0"])
        tryVerify(function () { return obstacleStore.requestCount() === 1 }, 30000)
        compare(obstacleStore.requestNames(0), ["障碍物0"])
        mouseClick(page.deleteButton)
        compare(lastToast(), "未选择删除目标，删除失败！")
    }

    function test_deleteTakesTheSelectedWallWhateverItsName() {
        verify(obstacleStore.start("designviews/obstacles_same_name.json"))
        loadPage(false)
        tryVerify(function () { return page.designView.obstaclesSynchronized }, 30000)
        // The second of two walls with one name, in the south.
        tapPlan(400, 490)
        compare(page.selectedRecord.mheight, "9")
        mouseClick(page.deleteButton)
        compare(page.designView.getObstacleSet().length, 1)
        compare(page.designView.getObstacleSet()[0].height, 5)
        tryVerify(function () { return obstacleStore.requestCount() === 1 }, 30000)
    }

    // Wall names come back from the store: markup in one is shown as written.
    function test_storedNameIsShownAsWritten() {
        verify(obstacleStore.start("designviews/obstacle_markup_name.json"))
        loadPage(false)
        tryVerify(function () { return page.designView.obstaclesSynchronized }, 30000)
        tapPlan(400, 210)
        var name = findChild(page.selectedRecord, "recordName")
        compare(name.text, "<b>料</b><br>场")
        verify(check.showsAsWritten(name))
    }

    // The store

    function test_unsentWallIsToldToTheInstaller() {
        loadPage(false)
        page.designView.errorOccured(3)
        compare(toasts, [["虚拟墙未发送，连接恢复后自动重发！", false, 300]])
        page.designView.errorOccured(2)
        compare(toasts.length, 1)
    }

    function test_pageSaysWhyNothingCanBeStoredYet() {
        loadPage(false)
        compare(page.linkStatus.text, "正在读取障碍物数据，读取后才能修改")
        verify(page.linkStatus.visible)
        page.storePendingPonit(20, 180); page.storePonit()
        page.storePendingPonit(30, 180); page.storePonit()
        page.storePendingPonit(30, 220); page.storePonit()
        mouseClick(page.wallOptions.finishButton)
        compare(lastToast(), "障碍物数据未读取，暂不能修改！")
        compare(page.pointModel.count, 4)

        verify(obstacleStore.start(walls))
        tryVerify(function () { return !page.linkStatus.visible }, 30000)
        mouseClick(page.wallOptions.finishButton)
        compare(page.designView.getNameOfObstacles().length, 3)
    }

    function test_linkDownIsShownInRed() {
        page = pageComponent.createObject(test)
        compare(page.linkStatus.text, "障碍物服务未连接")
        compare(String(page.linkStatus.color), "#ff0000")
        tryVerify(function () { return page.designView.linkConnected }, 30000)
    }
}
