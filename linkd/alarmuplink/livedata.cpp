/*
 * Decodes live-data reports into JsonData and builds platform address parts from the identity
 * reports. decodeLiveData reads the wind from generic, then walks towers, gantries and hoists,
 * storing each quantity in its rounded text or gram form. It ends with recomputeRuleValues, which
 * reads those stored forms back as floats, so the rules see the same rounding that the text
 * carries. The two topic helpers pull ids out of their reports and pass them through
 * TopicLevel::accept before building a prefix or returning the id.
 */
#include "livedata.h"

#include <topiclevel.h>

#include <QJsonArray>
#include <QJsonValue>

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// printf's "%.Nf" (rounded from the exact binary value, ties to even), but independent of
// the process locale, which may use a decimal comma.
QString fixed(double value, int decimals)
{
    char buffer[400];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value,
                                      std::chars_format::fixed, decimals);
    // A conversion that does not fit the buffer gives "0" instead of a cut-off number.
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

quint32 weightInGrams(double weight)
{
    // Truncates toward zero: a weight of 2.0009 gives 2000.
    const double scaled = std::trunc(weight * 1000.0);
    if (!(scaled > 0)) // negative, zero or not a number
        return 0;
    // Saturates instead of overflowing the conversion to quint32.
    if (scaled >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(scaled);
}

void decodeHoist(const QJsonObject &hoist, JsonData &data)
{
    // For example a height of 21.456 is stored as "21.46".
    data.hight = fixed(hoist.value(QLatin1String("height")).toDouble(), 2);
    data.weight = weightInGrams(hoist.value(QLatin1String("weight")).toDouble());
}

void decodeGantry(const QJsonObject &gantry, JsonData &data)
{
    const QJsonArray hoists = gantry.value(QLatin1String("hoist")).toArray();
    for (const QJsonValue &hoist : hoists)
        decodeHoist(hoist.toObject(), data);
    data.travel = fixed(gantry.value(QLatin1String("travel")).toDouble(), 2);
    data.moment = fixed(gantry.value(QLatin1String("moment")).toDouble(), 2);
    // The ratio arrives as a fraction: 0.8734 is stored as "87.3" percent.
    data.momentration = fixed(gantry.value(QLatin1String("momentratio")).toDouble() * 100.0, 1);
}

void decodeTower(const QJsonObject &tower, JsonData &data)
{
    const QJsonArray gantries = tower.value(QLatin1String("gantry")).toArray();
    for (const QJsonValue &gantry : gantries)
        decodeGantry(gantry.toObject(), data);
    data.rotation = fixed(tower.value(QLatin1String("rotation")).toDouble(), 1);
    // The inclinations are kept raw; their sign is dropped only when the rule values are computed.
    data.horizontal = tower.value(QLatin1String("horizontal")).toDouble();
    data.vertical = tower.value(QLatin1String("vertical")).toDouble();
}

} // namespace

void decodeLiveData(const QJsonObject &report, JsonData &data)
{
    const double wind =
        report.value(QLatin1String("generic")).toObject().value(QLatin1String("wind")).toDouble();
    // Unlike the array levels, the wind is overwritten by every report: a report without
    // generic.wind sets it to "0.0".
    data.wind = fixed(wind, 1);

    const QJsonArray towers = report.value(QLatin1String("tower")).toArray();
    for (const QJsonValue &tower : towers)
        decodeTower(tower.toObject(), data);

    recomputeRuleValues(data);
}

void recomputeRuleValues(JsonData &data)
{
    // QString::toFloat reads the C-locale text that fixed() wrote. Empty text, from a quantity
    // never reported, reads as 0.
    data.windValue = data.wind.toFloat();
    data.hightValue = data.hight.toFloat();
    data.travelValue = data.travel.toFloat();
    data.rotationValue = data.rotation.toFloat();
    // Grams back to the load as a float: 2000 gives 2.0.
    data.weightValue = float(qint32(data.weight)) / 1000.0f;
    // The rules see the magnitude of the inclination, so -1.5 and 1.5 both read as 1.5.
    data.horizontalValue = float(std::fabs(data.horizontal));
    data.verticalValue = float(std::fabs(data.vertical));
    data.momentrationValue = data.momentration.toFloat();
    data.momentValue = data.moment.toFloat();
}

std::optional<QString> platformTopicPrefix(const QJsonObject &identityReport)
{
    const QJsonObject reginfo = identityReport.value(QLatin1String("reginfo")).toObject();
    // A missing type id gives 0 and still forms a prefix; only the five string ids go through the
    // check.
    const int type =
        reginfo.value(QLatin1String("type")).toObject().value(QLatin1String("id")).toInt();
    const QJsonObject company = reginfo.value(QLatin1String("company")).toObject();
    const QJsonObject department = company.value(QLatin1String("department")).toObject();
    const QJsonObject project = department.value(QLatin1String("project")).toObject();
    const auto idOf = [](const QJsonObject &object) {
        return object.value(QLatin1String("id")).toString();
    };
    // The list order is the order of the levels in the topic.
    const QStringList ids{idOf(company), idOf(department), idOf(project),
                          idOf(reginfo.value(QLatin1String("vendor")).toObject()),
                          idOf(reginfo.value(QLatin1String("owner")).toObject())};
    if (!TopicLevel::accept(QStringLiteral("identity"), ids))
        return std::nullopt;
    // For example type 3 with the ids c, d, p, v, o gives "F/3/0/c/d/p/v/o/0/"; the trailing slash
    // lets the device id be appended directly.
    return QLatin1String("F/") + QString::number(type) + QLatin1String("/0/") +
           ids.join(QLatin1Char('/')) + QLatin1String("/0/");
}

std::optional<QString> deviceIdOf(const QJsonObject &deviceIdReport)
{
    const QString id = deviceIdReport.value(QLatin1String("duid"))
                           .toObject()
                           .value(QLatin1String("value"))
                           .toString();
    // A missing duid or value reaches the check as an empty string.
    if (!TopicLevel::accept(QStringLiteral("device id"), {id}))
        return std::nullopt;
    return id;
}
