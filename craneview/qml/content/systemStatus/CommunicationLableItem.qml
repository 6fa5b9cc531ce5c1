import QtQuick 2.10

// One line of the 4G card: label and value.
Rectangle {
    property string mdata: "N/A"
    property string mlabel: ""
    property string mColor: "#FFFFFF"

    width: 200
    height: 40
    color: "transparent"

    CMText {
        anchors.verticalCenter: parent.verticalCenter
        mtext: mlabel
        mcolor: "#9FBCFD"
    }
    CMText {
        objectName: "valueText"
        x: 120
        anchors.verticalCenter: parent.verticalCenter
        mtext: mdata
        mcolor: mColor
    }
}
