.pragma library
// The 4G detail card's rows from the cellular status list.

var red = "#FE0808"
var white = "#FFFFFF"
var green = "#23E142"

function pick(table, value, fallback) {
    return table.hasOwnProperty(value) ? table[value] : fallback
}

// An empty or short list (a refused report) gives the fallback texts.
function rows(gsm) {
    var number = function (i) { return i < gsm.length ? Number(gsm[i]) : NaN }
    var text = function (i) { return i < gsm.length ? String(gsm[i]) : "N/A" }
    var signal = number(1)
    var signalPicture = (signal >= 0 && signal <= 5 && Math.floor(signal) === signal)
            ? "net_big_" + signal + ".png" : "net_big_0.png"
    return {
        operator: pick({ 1: ["中国移动", white], 2: ["中国联通", white], 3: ["中国电信", white] },
                       number(0), ["未知", red]),
        signal: [text(1), white],
        signalPicture: signalPicture,
        service: pick({ 1: ["有限制服务", white], 2: ["有效服务", white], 3: ["有限制区服务", white] },
                      number(2), ["无服务", red]),
        mode: pick({ 2: ["CDMA", red], 3: ["GSM/GPRS", white], 4: ["HDR", white], 5: ["WCDMA", white],
                     8: ["CDMA&HDR", white], 9: ["LTE", white], 15: ["TD-SCDMA", white] },
                   number(3), ["未知", red]),
        sim: pick({ 1: ["SIM卡已插入", green] }, number(4), ["SIM卡未找到", red]),
        link: pick({ 1: ["已经连接", green], 2: ["已经连接", green], 3: ["断开连接", "#FFFF00"] },
                   number(5), ["未连接", red]),
        location: gsm.length > 7 ? text(6) + "E," + text(7) + "N" : "N/A",
        card: text(8)
    }
}
