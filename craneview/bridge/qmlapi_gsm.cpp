/*
 * Turns a "Local/GSM" report into the text list shown for the cellular link. Only reports with
 * upload "gsm" and a timestamp that gsmGate passes fill the list; any other, or unparsable, text
 * sets an empty list. The timestamp is stored even when the gate refuses it.
 */
#include "qmlapi.h"

#include "busjson.h"
#include "gsmreport.h"

#include <QJsonObject>

// Cellular link status: "Local/GSM" to the nine texts of the 4G card.

void QmlApi::gsmData(QString msg)
{
    QVector<QString> list;

    const std::optional<QJsonObject> parsed =
        BusJson::parseObject(QStringLiteral("Local/GSM"), msg);
    const QJsonObject object = parsed.value_or(QJsonObject());

    if (parsed && object.contains(QLatin1String("timestamp"))) {
        const qint64 timestamp = BusJson::truncatedNumber(object.value(QLatin1String("timestamp")));
        currentTowerData.timestamp = timestamp;
        if (gsmGate.passes(timestamp) &&
            object.value(QLatin1String("upload")).toString() == QLatin1String("gsm")) {
            gsmGate.commit(timestamp);
            const QJsonObject gsm = object.value(QLatin1String("gsm")).toObject();
            list = GsmReport::fields(gsm);
            // The last field becomes cmCard, the code that createQrcode sends for "2", but only
            // when QCCID is a string.
            if (gsm.value(QLatin1String("QCCID")).isString())
                currentTowerData.cmCard = list.constLast();
        }
    }

    setgsmData(list);
}
