import QtQuick 2.10
import TowerObstacleDesinView 1.0
import "../js/theme.js" as Theme
import "../js/virtualwall.js" as VirtualWall
import ".."

// The virtual-wall page of the settings menu: points typed, stepped or tapped on the plan of
// the crane build a wall, which is stored as an absolute ban or with a height and a name;
// stored walls are selected on the plan and deleted. The plan's own link takes every change to
// the obstacle store. Messages go up as toast(text, ok, top).
Item {
    id: wallPage

    property bool pendingStatus: false
    property bool obstacleValidStatus: false
    property bool seletedObstaclPolygonStatus: false
    property alias designView: designView
    property alias pointEntry: pointEntry
    property alias wallOptions: wallOptions
    property alias pointModel: pointModel
    property alias selectedRecord: selectedRecord
    property alias deleteButton: deleteButton
    property alias linkStatus: linkStatus

    signal toast(string text, bool ok, int top)

    function warn(text) {
        toast(text, false, 300)
    }

    function storePonit() {
        return designView.storeDesignPendingPoint()
    }

    function storePendingPonit(rValue, angleValue) {
        designView.setPendingPoint(rValue, angleValue)
    }

    function delatePoint() {
        designView.resetPointOfDesignObstacle()
    }

    function setBan(status) {
        designView.setMandatoryDebarmentOfDesignObstacle(status)
    }

    function setObstaclNeame(name) {
        designView.setNameOfDesignObstacle(name)
    }

    function setFinish() {
        return designView.storeDesignObstaclePoints()
    }

    // The work set's list of "key|value" items; its "armlen" item is the jib length.
    function setCurrentArmLen(data) {
        for (var i = 0; i < data.length; ++i) {
            var length = VirtualWall.armLengthOf(data[i])
            if (length === null)
                continue
            console.log("++++++++++++++++++++virtual wall set arm len+++++++++++++++++++++++:"
                        + data[i])
            designView.setRadius(length)
        }
    }

    function setObstacleHeight(data) {
        var height = Number(data)
        if (height < 0)
            return
        designView.setHeightOfDesignObstacle(height)
    }

    function getObstaclHeight() {
        return designView.getHeightOfOfDesignObstacle()
    }

    function finishFailed() {
        warn(designView.obstaclesSynchronized ? VirtualWall.storeFailed
                                              : VirtualWall.storeNotRead)
    }

    function deleteSelected() {
        if (!selectedRecord.visible) {
            warn(VirtualWall.nothingSelected)
            return
        }
        if (!designView.deleteSelectedObstacle()) {
            if (!designView.obstaclesSynchronized) {
                warn(VirtualWall.storeNotRead)
                return
            }
            warn(VirtualWall.nothingSelected)
        }
        selectedRecord.visible = false
    }

    function showPendingPoint() {
        var point = designView.pendingPoint
        pointEntry.setInputDataAngle(VirtualWall.coordinateText(point.theta, Theme.missing))
        pointEntry.setInputDataR(VirtualWall.coordinateText(point.r, Theme.missing))
    }

    function showDesignPoints() {
        while (pointModel.count > 1)
            pointModel.remove(pointModel.count - 1)
        var design = designView.getDesignObstacle()
        for (var i = 0; i < design.vertexCount; ++i) {
            var vertex = design.vertexAt(i)
            var row = pointModel.count
            pointModel.append({
                number: String(row),
                radius: VirtualWall.coordinateText(vertex.r, Theme.missing),
                angle: VirtualWall.coordinateText(vertex.theta, Theme.missing),
                colour: row % 2 === 1 ? "#415582" : "#4B5E8B"
            })
        }
    }

    function showSelection() {
        seletedObstaclPolygonStatus = designView.isSeletedObstaclPolygon()
        if (!seletedObstaclPolygonStatus) {
            console.log("未选择障碍物.")
            selectedRecord.visible = false
            return
        }
        var wall = designView.selectdObstaclPolygon()
        selectedRecord.mdata = wall.name
        selectedRecord.mheight = VirtualWall.heightText(wall.height)
        selectedRecord.visible = true
    }

    width: 800
    height: planArea.y + planArea.height

    VirtualWallRectangle {
        id: pointEntry
        objectName: "pointEntry"
        y: 10
        page: wallPage
    }

    Text {
        id: listTitle
        anchors.top: pointEntry.bottom
        anchors.topMargin: 10
        text: qsTr("障碍记录：")
        font.family: Theme.fontRegular
        font.pixelSize: 16
        color: "#6C96F9"
    }

    ListModel {
        id: pointModel
        ListElement { number: qsTr("序号"); radius: qsTr("半径(m)"); angle: qsTr("角度(°)"); colour: "#102451" }
    }

    ListView {
        id: pointList
        objectName: "pointList"
        anchors.top: listTitle.bottom
        anchors.topMargin: 11
        width: 700
        height: 250
        orientation: ListView.Vertical
        clip: true
        spacing: 1
        model: pointModel
        delegate: RecordRectangle {
            width: 700
            height: 45
            mnumber: model.number
            mADValue: model.radius
            measureValue: model.angle
            mcolor: model.colour
            mdelateStatus: false
        }
    }

    VirtualWallSetItem {
        id: wallOptions
        objectName: "wallOptions"
        anchors.top: pointList.bottom
        anchors.topMargin: 10
        page: wallPage
    }

    MyButton {
        id: deleteButton
        objectName: "deleteButton"
        anchors.top: wallOptions.bottom
        anchors.topMargin: 20
        width: 100
        height: 44
        mlabel: qsTr("删除选项")
        mfontFamily: Theme.fontRegular
        onReleaseSignal: wallPage.deleteSelected()
    }

    VirtualWallRecordText {
        id: selectedRecord
        objectName: "selectedRecord"
        anchors.left: deleteButton.right
        anchors.leftMargin: 10
        anchors.top: deleteButton.top
        mcolor: "#23E142"
        visible: false
    }

    Item {
        id: planArea
        anchors.top: deleteButton.bottom
        width: 800
        height: 700

        TowerObstacleDesinView {
            id: designView
            objectName: "designView"
            anchors.fill: parent
            radius: 0
            radiusUnit: qsTr("米")
            color: "#23E142"
            designColor: "#FFFFFF"
            obstacleColor: "#FFFF00"
            enabled: true
            edgeRatio: 0.2
            onPendingPointChanged: wallPage.showPendingPoint()
            onDesignPointChanged: wallPage.showDesignPoints()
            onDesignPointsStoreableChanged: wallPage.obstacleValidStatus = isStorable
            onPendingPointValidStatusChanged: wallPage.pendingStatus = isValid
            onObstaclesChanged: console.log("onObstaclesChanged", designView.getNameOfObstacles())
            onObstaclePolygonSelectChanged: wallPage.showSelection()
            onErrorOccured: {
                if (err === 3)
                    wallPage.warn(VirtualWall.notSent)
            }
        }

        // While the obstacle store cannot be reached or has not sent its walls, nothing can be
        // stored or deleted: the page says why; and it says so as long as the store does not
        // hold a wall stored or deleted here.
        Text {
            id: linkStatus
            objectName: "linkStatus"
            x: 10
            y: 10
            text: VirtualWall.linkStatusText(designView.linkConnected,
                                             designView.obstaclesSynchronized,
                                             designView.obstaclesStored)
            visible: text !== ""
            color: !designView.linkConnected ? "#FF0000" : Theme.alarmYellow
            font.family: Theme.fontRegular
            font.pixelSize: 18
        }
    }
}
