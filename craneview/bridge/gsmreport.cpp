/*
 * Reads a "gsm" object member by member through one helper per value kind and builds the list that
 * fields returns.
 */
#include "gsmreport.h"

#include "busjson.h"

#include <QJsonValue>

namespace GsmReport {

namespace {
const QString missing = QStringLiteral("nan");

QString integerField(const QJsonObject &gsm, const char *key)
{
    const QJsonValue value = gsm.value(QLatin1String(key));
    if (value.isUndefined())
        return missing;
    // A value that is not a whole number (a text included) reads as 0.
    return QString::number(BusJson::wholeNumber(value).value_or(0));
}

QString numberField(const QJsonObject &gsm, const char *key)
{
    const QJsonValue value = gsm.value(QLatin1String(key));
    if (value.isUndefined())
        return missing;
    // A number is written with three decimals, so 121.5 becomes "121.500". A present value that is
    // not a number gives "0.000".
    return QString::number(value.isDouble() ? value.toDouble() : 0.0, 'f', 3);
}
} // namespace

QVector<QString> fields(const QJsonObject &gsm)
{
    QVector<QString> list;
    list.reserve(9);
    for (const char *key : {"cops", "signal", "service", "mode", "card", "connect"})
        list.append(integerField(gsm, key));
    list.append(numberField(gsm, "gpsx"));
    list.append(numberField(gsm, "gpsy"));
    const QJsonValue card = gsm.value(QLatin1String("QCCID"));
    // A present QCCID that is not a string also gives "nan", whereas the numeric members give 0.
    list.append(card.isUndefined() ? missing : card.isString() ? card.toString() : missing);
    return list;
}

} // namespace GsmReport
