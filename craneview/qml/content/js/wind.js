.pragma library
// Wind speed as shown on the running-state grid.

var beaufortLimits = [
    [32.7, ">12"], [28.5, "11"], [24.5, "10"], [20.8, "9"], [17.2, "8"], [13.9, "7"],
    [10.8, "6"], [8, "5"], [5.5, "4"], [3.4, "3"], [1.6, "2"], [0.3, "1"]
]

// `text` is the received value in m/s; the missing-value text and texts that are not a
// number pass through unchanged.
function display(text, beaufort) {
    if (!beaufort)
        return text
    var speed = parseFloat(text)
    if (isNaN(speed))
        return text
    for (var i = 0; i < beaufortLimits.length; ++i)
        if (speed > beaufortLimits[i][0])
            return beaufortLimits[i][1]
    return "0"
}
