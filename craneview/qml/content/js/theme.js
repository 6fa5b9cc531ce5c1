.pragma library
// Colours, fonts and the missing-value text shared by the screens.

var background = "#213053"
var card = "#2E3F67"
var drawingPanel = "#3A4E7A"
var valueGreen = "#23E142"
var missingGrey = "#9FA9C0"
var labelBlue = "#A3C7E5"
var white = "#FFFFFF"
var alarmYellow = "#FFFF00"

var fontRegular = "NotoSansHans-Regular"
var fontMedium = "NotoSansHans-Medium"
var fontBold = "NotoSansHans-Bold"
var fontYaHei = "MicrosoftYaHei"
var fontYaHeiBold = "MicrosoftYaHei-Bold"

// Shown wherever a value is missing or invalid.
var missing = "N/A"
