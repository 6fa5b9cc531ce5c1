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
// Settings screens: buttons, tiles, list headers and the unselected tab text.
var settingsButton = "#2B5CCD"
var settingsTile = "#324672"
var listHeader = "#102451"
var tabText = "#7F9FEA"
var pressed = "#000000"
var inactiveGrey = "#696969"

var fontRegular = "NotoSansHans-Regular"
var fontMedium = "NotoSansHans-Medium"
var fontBold = "NotoSansHans-Bold"
var fontYaHei = "MicrosoftYaHei"
var fontYaHeiBold = "MicrosoftYaHei-Bold"

// Shown wherever a value is missing or invalid.
var missing = "N/A"

// The toast's top position a caller passes to leave it where the last toast stood.
var toastTopUnchanged = -1
