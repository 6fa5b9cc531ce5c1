import QtQuick 2.10
import "../js/drawing.js" as Drawing

// The own crane's jib length and height in metres: the one place every drawing of the
// operating screen reads them from, so the side view, the trolley and the planform's scale
// always agree. The work set is the crane's own configuration and wins once it has given a
// value; until then the own record of the vicinity report gives the jib length. NaN until a
// source gives a usable value: nothing is then drawn to a made-up scale.
QtObject {
    id: ownCrane

    // "armlen" and "fristsection" + "sectionhigh" x "sectionnum" of the last work set.
    property real worksetJibLength: NaN
    property real worksetHeight: NaN
    // "towerArmLen" of the "self|" record of the last crane list.
    property real vicinityJibLength: NaN

    readonly property real jibLength: Drawing.firstUsable([worksetJibLength, vicinityJibLength])
    readonly property real height: Drawing.firstUsable([worksetHeight])

    // A work-set list ("key|value" texts); keys it does not carry leave their values.
    function takeWorkset(list) {
        var map = Drawing.worksetMap(list)
        if (map.hasOwnProperty("armlen"))
            worksetJibLength = parseFloat(map["armlen"])
        if (map.hasOwnProperty("fristsection") || map.hasOwnProperty("sectionhigh")
                || map.hasOwnProperty("sectionnum"))
            worksetHeight = Drawing.craneHeight(map)
    }

    // A crane list of the vicinity report; a list without the own record leaves the value.
    function takeCraneList(list) {
        for (var i = 0; i < list.length; ++i) {
            var crane = Drawing.parseCrane(list[i])
            if (crane.role === "self") {
                vicinityJibLength = crane.towerArmLen
                return
            }
        }
    }
}
