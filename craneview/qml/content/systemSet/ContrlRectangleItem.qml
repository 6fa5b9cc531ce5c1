import QtQuick 2.10
import "../js/theme.js" as Theme

// A block of four alarm limits, two above two.
Rectangle {
    id: block

    property string mlabel1: ""
    property string mlabel2: ""
    property string mlabel3: ""
    property string mlabel4: ""
    property string type: ""
    property bool mVisable1: true
    property bool mVisable2: true
    property bool mVisable3: true
    property bool mVisable4: true
    property alias field1: field1
    property alias field2: field2
    property alias field3: field3
    property alias field4: field4

    signal toast(string text, bool ok, int top)

    function setAalarm(values) {
        var fields = [field1, field2, field3, field4]
        for (var i = 0; i < 4; ++i)
            fields[i].setInputdata(values[i])
    }

    function getLabel1Input() { return field1.getInputdata() }
    function getLabel2Input() { return field2.getInputdata() }
    function getLabel3Input() { return field3.getInputdata() }
    function getLabel4Input() { return field4.getInputdata() }

    width: 770
    height: 180
    radius: 10
    color: Theme.card

    Column {
        x: 25
        y: 37
        spacing: 17
        ContrlRectangle { id: field1; objectName: block.type + "1"; mlabel: block.mlabel1; mtype: block.type; visible: block.mVisable1; onToast: block.toast(text, ok, top) }
        ContrlRectangle { id: field2; objectName: block.type + "2"; mlabel: block.mlabel2; mtype: block.type; visible: block.mVisable2; onToast: block.toast(text, ok, top) }
    }
    Column {
        x: 25 + 336 + 61
        y: 37
        spacing: 17
        ContrlRectangle { id: field3; objectName: block.type + "3"; mlabel: block.mlabel3; mtype: block.type; visible: block.mVisable3; onToast: block.toast(text, ok, top) }
        ContrlRectangle { id: field4; objectName: block.type + "4"; mlabel: block.mlabel4; mtype: block.type; visible: block.mVisable4; onToast: block.toast(text, ok, top) }
    }
}
