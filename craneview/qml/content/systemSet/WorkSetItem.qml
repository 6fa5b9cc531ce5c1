import QtQuick 2.10
import "../js/theme.js" as Theme
import "../js/drawing.js" as Drawing
import "../js/workset.js" as Workset
import ".."

// The work set (crane type, dimensions, reeving, height reference, cameras) and the load
// chart, as the keeper reports them; saved with the bridge's work-set and load-chart writers.
Item {
    id: workSet

    property var api: null
    property string towerType: "crop"
    property alias jibButton: jibButton
    property alias headButton: headButton
    property alias heightText: heightValue
    property alias cameraChooser: cameraChooser
    property alias heightReference: heightReference
    property alias rateField: rateField
    property alias columns: columnModel
    property alias heightTimer: heightTimer

    signal toast(string text, bool ok, int top)

    // The number fields by work-set key.
    function fields() {
        return { armlen: armLength, reararm: rearArm, armwidth: armWidth, maxmoment: maxMoment,
                 safelen: safeDistance, maxweight: maxWeight, fristsection: firstSection,
                 sectionhigh: sectionHeight, sectionnum: sectionCount }
    }

    function field(key) {
        return fields()[key]
    }

    function showType(type) {
        if (type === "cusp" || type === "crop") {
            jibButton.mlabel = qsTr("平臂")
            headButton.mlabel = type === "cusp" ? qsTr("尖头") : qsTr("平头")
            headButton.visible = true
        } else if (type === "swingboom") {
            jibButton.mlabel = qsTr("动臂")
            headButton.visible = false
        } else {
            return
        }
        towerType = type
    }

    function headType() {
        return headButton.mlabel === qsTr("尖头") ? "cusp" : "crop"
    }

    function jibReleased() {
        if (jibButton.mlabel === qsTr("动臂")) {
            jibButton.mlabel = qsTr("平臂")
            headButton.visible = true
            towerType = headType()
        } else {
            jibButton.mlabel = qsTr("动臂")
            headButton.visible = false
            towerType = "swingboom"
        }
    }

    function headReleased() {
        headButton.mlabel = headButton.mlabel === qsTr("平头") ? qsTr("尖头") : qsTr("平头")
        towerType = headType()
    }

    function getWorkset(data) {
        var map = Drawing.worksetMap(data)
        var byKey = fields()
        for (var key in map) {
            if (byKey.hasOwnProperty(key))
                byKey[key].setData(map[key])
            else if (key === "rate")
                rateField.setData(map[key])
            else if (key === "type")
                showType(map[key])
            else if (key === "cameratype")
                cameraChooser.setCameraType(map[key])
            else if (key === "heightzero")
                heightReference.setCalibrationHeightPos(map[key])
        }
    }

    function updateHeight() {
        var height = Workset.towerHeight(firstSection.getData(), sectionHeight.getData(),
                                         sectionCount.getData())
        if (height !== null)
            heightValue.text = height
    }

    function saveWorkset() {
        var values = { rate: rateField.getCurrentRate() }
        var byKey = fields()
        for (var key in byKey)
            values[key] = byKey[key].getData()
        var text = Workset.worksetText(values, towerType, cameraChooser.getCameraType(),
                                       heightReference.getCalibrationHeightPos())
        if (text === null) {
            toast(qsTr("数据格式错误！\n请检查。"), false, 300)
            return
        }
        if (api && api.writeConfigWorkset(text))
            toast(qsTr("保存成功！"), true, Theme.toastTopUnchanged)
        else
            toast(qsTr("保存失败！"), false, 300)
    }

    function getMomentList(data) {
        columnModel.clear()
        var columns = Workset.momentColumns(data)
        for (var i = 0; i < columns.length; ++i)
            columnModel.append(columns[i])
    }

    function addColumn() {
        columnModel.append({ number: String(columnModel.count + 1), travel: "", load: "" })
    }

    function removeColumn() {
        if (columnModel.count > 0)
            columnModel.remove(columnModel.count - 1)
    }

    function saveMoment() {
        if (columnModel.count === 0) {
            toast(qsTr("无数据项！\n请检查！"), false, 300)
            return
        }
        var columns = []
        for (var i = 0; i < columnModel.count; ++i)
            columns.push(columnModel.get(i))
        var text = Workset.momentText(columns)
        if (text === null) {
            toast(qsTr("当前数据错误\n或不完整！请检查！"), false, 600)
            return
        }
        if (api && api.writeConfigTorque(text))
            toast(qsTr("保存成功！"), true, 600)
        else
            toast(qsTr("保存失败！"), false, 600)
    }

    width: 770
    height: 1087

    ListModel {
        id: columnModel
        Component.onCompleted: {
            for (var i = 1; i <= 5; ++i)
                append({ number: String(i), travel: "", load: "" })
        }
    }

    Timer {
        id: heightTimer
        interval: 1000
        repeat: true
        running: true
        onTriggered: workSet.updateHeight()
    }

    Text {
        id: worksetTitle
        x: 9
        text: qsTr("常用设置")
        font.family: Theme.fontYaHeiBold
        font.pixelSize: 20
        font.bold: true
        color: Theme.white
    }

    Rectangle {
        id: worksetPanel
        objectName: "worksetPanel"
        anchors.top: worksetTitle.bottom
        anchors.topMargin: 12
        width: 770
        height: 600
        radius: 10
        color: Theme.card

        Column {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Row {
                height: 44
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("塔吊类型：")
                    font.family: Theme.fontRegular
                    font.pixelSize: 18
                    color: Theme.white
                }
                MyButton {
                    id: jibButton
                    objectName: "jibButton"
                    width: 100
                    height: 44
                    mfontpixSize: 20
                    // Before the first report the page shows what it would send: a flat-top
                    // jib ("crop").
                    mlabel: qsTr("平臂")
                    onReleaseSignal: workSet.jibReleased()
                }
                MyButton {
                    id: headButton
                    objectName: "headButton"
                    width: 100
                    height: 44
                    mfontpixSize: 20
                    mlabel: qsTr("平头")
                    onReleaseSignal: workSet.headReleased()
                }
            }
            Row {
                spacing: 30
                WorkSetInputRectangle { id: armLength; objectName: "armlen"; mlable: qsTr("主臂长度："); onToast: workSet.toast(text, ok, top) }
                WorkSetInputRectangle { id: rearArm; objectName: "reararm"; mlable: qsTr("后臂长度："); onToast: workSet.toast(text, ok, top) }
            }
            Row {
                spacing: 30
                WorkSetInputRectangle { id: armWidth; objectName: "armwidth"; mlable: qsTr("主臂宽度："); onToast: workSet.toast(text, ok, top) }
                WorkSetInputRectangle { id: maxMoment; objectName: "maxmoment"; mlable: qsTr("最大力矩："); muint: qsTr("吨.米"); onToast: workSet.toast(text, ok, top) }
            }
            Row {
                spacing: 30
                WorkSetInputRectangle { id: safeDistance; objectName: "safelen"; mlable: qsTr("安全距离："); onToast: workSet.toast(text, ok, top) }
                WorkSetInputRectangle { id: maxWeight; objectName: "maxweight"; mlable: qsTr("最大吊重："); muint: qsTr("吨"); onToast: workSet.toast(text, ok, top) }
            }
            Row {
                spacing: 30
                Item {
                    width: 350
                    height: 44
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("塔高:")
                        font.family: Theme.fontRegular
                        font.pixelSize: 18
                        color: Theme.white
                    }
                    Text {
                        id: heightValue
                        objectName: "towerHeightText"
                        x: 100
                        anchors.verticalCenter: parent.verticalCenter
                        text: Theme.missing
                        font.family: Theme.fontBold
                        font.pixelSize: 20
                        font.bold: true
                        color: Theme.valueGreen
                    }
                    Text {
                        anchors.left: heightValue.right
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("米")
                        font.family: Theme.fontYaHei
                        font.pixelSize: 14
                        color: Theme.white
                    }
                }
                WorkSetInputRectangle { id: firstSection; objectName: "fristsection"; mlable: qsTr("首节高度："); onToast: workSet.toast(text, ok, top) }
            }
            Row {
                spacing: 30
                WorkSetInputRectangle { id: sectionHeight; objectName: "sectionhigh"; mlable: qsTr("节高："); onToast: workSet.toast(text, ok, top) }
                WorkSetInputRectangle { id: sectionCount; objectName: "sectionnum"; mlable: qsTr("节数："); muint: ""; mfixed: 0; onToast: workSet.toast(text, ok, top) }
            }
            Row {
                spacing: 30
                WorkSetRateItem { id: rateField; objectName: "rate"; width: 350; onToast: workSet.toast(text, ok, top) }
                WorksetCalibrationHeightPos { id: heightReference; objectName: "heightzero" }
            }
            WorksetCameraItem { id: cameraChooser; objectName: "cameratype" }
            MyButton {
                objectName: "worksetSave"
                width: 720
                height: 50
                radius: 10
                mfontpixSize: 20
                mlabel: qsTr("保存")
                onReleaseSignal: workSet.saveWorkset()
            }
        }
    }

    Text {
        id: momentTitle
        anchors.top: worksetPanel.bottom
        anchors.topMargin: 17
        x: 9
        text: qsTr("力矩曲线设置：")
        font.family: Theme.fontYaHeiBold
        font.pixelSize: 20
        font.bold: true
        color: Theme.white
    }

    Rectangle {
        id: momentPanel
        objectName: "momentPanel"
        anchors.top: momentTitle.bottom
        anchors.topMargin: 12
        width: 770
        height: 390
        radius: 10
        color: Theme.card

        Column {
            id: rowHeaders
            x: 30
            y: 20
            spacing: 1
            Repeater {
                model: [qsTr("元素序号"), qsTr("幅度（m）"), qsTr("重量（t）")]
                Rectangle {
                    width: 110
                    height: 50
                    color: index === 0 ? Theme.pressed : "#141D32"
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        font.family: Theme.fontRegular
                        font.pixelSize: 16
                        color: Theme.white
                    }
                }
            }
        }

        ListView {
            id: columnList
            objectName: "momentColumns"
            anchors.left: rowHeaders.right
            anchors.leftMargin: 2
            y: 20
            width: 630
            height: 152
            orientation: ListView.Horizontal
            spacing: 2
            clip: true
            model: columnModel
            delegate: Torque {
                torqueNumber: model.number
                torqueGantry: model.travel
                torqueWeight: model.load
                onGantryEdited: columnModel.setProperty(index, "travel", text)
                onWeightEdited: columnModel.setProperty(index, "load", text)
                onToast: workSet.toast(text, ok, top)
            }
        }

        Text {
            id: operationTitle
            x: 30
            y: 200
            text: qsTr("数据操作:")
            font.family: Theme.fontYaHeiBold
            font.pixelSize: 20
            font.bold: true
            color: Theme.white
        }

        Row {
            id: columnButtons
            x: 30
            anchors.top: operationTitle.bottom
            anchors.topMargin: 20
            spacing: 15
            IconButton {
                objectName: "addColumn"
                mlabel: qsTr("增加元素")
                micon: "../pictureSource/systemSetIcon/jiahao.png"
                onClicked: workSet.addColumn()
            }
            IconButton {
                objectName: "removeColumn"
                mlabel: qsTr("删除元素")
                micon: "../pictureSource/systemSetIcon/jianhao.png"
                onClicked: workSet.removeColumn()
            }
        }

        MyButton {
            objectName: "momentSave"
            x: 25
            anchors.top: columnButtons.bottom
            anchors.topMargin: 20
            width: 720
            height: 44
            radius: 10
            mfontpixSize: 20
            mlabel: qsTr("保存")
            onReleaseSignal: workSet.saveMoment()
        }
    }
}
