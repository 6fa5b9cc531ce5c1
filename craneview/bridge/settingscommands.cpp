/*
 * Turns the screens' "|"-joined settings edits into the command and upload texts sent to the
 * keepers. Each builder with screen values splits them with fields, checks the count, and hands a
 * pattern with numbered places and a list of Values to JsonTemplate::fill. Number places go in as
 * Value::number, quoted places as Value::text, and prebuilt JSON fragments as Value::json. The
 * timestamp fills %1 of every command pattern. clearCalibration, resetThreshold and operation use
 * the fill overload that takes the timestamp and a list of texts, and return its text directly.
 */
#include "settingscommands.h"

#include "jsontemplate.h"

#include <QStringList>
#include <QVector>

using JsonTemplate::Value;

namespace SettingsCommands {

namespace {

// Fields joined by "|", empty fields kept so that a missing value counts.
QStringList fields(const QString &values)
{
    // An empty text gives one empty field and a trailing "|" gives an extra one, so both fail the
    // count checks instead of shifting values; for example "1|2|" splits into three fields.
    return values.split(QLatin1Char('|'));
}

Value timestampValue(qint64 timestamp)
{
    return Value::integer(timestamp);
}

// The timestamp, then every field as a number place.
QVector<Value> timestampAndNumbers(qint64 timestamp, const QStringList &parts)
{
    // The result holds parts.size() + 1 values, matching places %1 onward; seven crane-rate fields
    // fill %2 to %8.
    QVector<Value> values{timestampValue(timestamp)};
    for (const QString &part : parts)
        values.append(Value::number(part));
    return values;
}

} // namespace

std::optional<QString> craneRate(qint64 timestamp, const QString &values)
{
    const QStringList parts = fields(values);
    // Exactly seven fields, one per label of the template, in the template's order.
    if (parts.size() != 7)
        return std::nullopt;
    // A zero is what an unreadable value became before it was stored; it is never sent.
    for (const QString &part : parts) {
        if (part.toDouble() == 0.0)
            return std::nullopt;
    }
    return JsonTemplate::fill(
        QStringLiteral(
            "{\"version\":\"0.1.0\",\"timestamp\": %1 ,\"upload\":\"craneinfo\",\"craneinfo\":"
            "[{\"label\":\"gantry_rail\",\"data\": %2 },{\"label\":\"travel@front_gantry\", "
            "\"data\":%3},{\"label\":\"travel@front_gantry.hoist\", \"data\": %4 },{\"label\":"
            "\"weight@front_gantry.hoist\", \"data\": %5 },{\"label\":\"travel@rear_gantry\", "
            "\"data\":%6},{\"label\":\"travel@rear_gantry.hoist\", \"data\": %7 },{\"label\":"
            "\"weight@rear_gantry.hoist\", \"data\": %8 }]}"),
        timestampAndNumbers(timestamp, parts));
}

std::optional<QString> workset(qint64 timestamp, const QString &values)
{
    const QStringList parts = fields(values);
    // Thirteen fields fill fifteen places, because the timestamp comes first and craneheight is
    // computed rather than given.
    if (parts.size() != 13)
        return std::nullopt;
    // Fields 1 to 3 are fristsection, sectionhigh and sectionnum, the inputs of the tower height.
    const double firstSection = parts.at(1).toDouble();
    const double sectionHeight = parts.at(2).toDouble();
    const double sectionCount = parts.at(3).toDouble();
    // The section values are checked as number places below; a text that is no number gives
    // an invalid place there before the height matters.
    const double towerHeight = firstSection + sectionHeight * sectionCount;
    // craneheight (%10) sits between safelen (part 7) and reararm (part 8), so parts 8 to 12 fill
    // %11 to %15; type, cameratype and heightzero are quoted places. Example: fields 5.5, 2.8 and
    // 10 give 5.5 + 2.8 × 10 = 33.5, written with two decimals.
    return JsonTemplate::fill(
        QStringLiteral(
            "{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": \"CfgWorkset\", "
            "\"workset\": [{\"armlen\": %2,\"fristsection\": %3,\"sectionhigh\": %4,"
            "\"sectionnum\": %5,\"rate\": %6,\"type\": \"%7\",\"armwidth\": %8,\"safelen\": %9,"
            "\"craneheight\": %10,\"reararm\": %11,\"maxweight\": %12,\"maxmoment\": %13,"
            "\"cameratype\": \"%14\",\"heightzero\": \"%15\"}]}"),
        {timestampValue(timestamp), Value::number(parts.at(0)), Value::number(parts.at(1)),
         Value::number(parts.at(2)), Value::number(parts.at(3)), Value::number(parts.at(4)),
         Value::text(parts.at(5)), Value::number(parts.at(6)), Value::number(parts.at(7)),
         Value::number(towerHeight, 'f', 2), Value::number(parts.at(8)), Value::number(parts.at(9)),
         Value::number(parts.at(10)), Value::text(parts.at(11)), Value::text(parts.at(12))});
}

std::optional<QString> moment(qint64 timestamp, const QString &values)
{
    const QStringList parts = fields(values);
    // Only whole pairs are taken. An empty text splits into one field and is refused, as is any
    // odd count such as "10|5|20".
    if (parts.size() % 2 != 0)
        return std::nullopt;
    QStringList points;
    // Each point is filled on its own, and one bad travel or load empties the whole command;
    // "10|5|20|3" gives two points, travel 10 with load 5 and travel 20 with load 3.
    for (int i = 0; i < parts.size(); i += 2) {
        const std::optional<QString> point =
            JsonTemplate::fill(QStringLiteral("{\"travel\":%1,\"weight\":%2}"),
                               {Value::number(parts.at(i)), Value::number(parts.at(i + 1))});
        if (!point)
            return std::nullopt;
        points.append(*point);
    }
    // The joined points are already JSON, so they go in through Value::json between the brackets
    // of "point".
    return JsonTemplate::fill(
        QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": \"CfgMoment\","
                       "\"moment\": [{\"type\": \"moment\",\"point\": [%2]}]}"),
        {timestampValue(timestamp), Value::json(points.join(QLatin1Char(',')))});
}

QString calibrationObject(const QString &key)
{
    // Weight and height share tower.gantry.hoist, while rotation and angle share tower. The key
    // must match whole, so "weight@analog2" falls to general.
    if (key == QLatin1String("weight@analog"))
        return QStringLiteral("tower.gantry.hoist");
    if (key == QLatin1String("travel@encoder"))
        return QStringLiteral("tower.gantry");
    if (key == QLatin1String("rotation@encoder"))
        return QStringLiteral("tower");
    if (key == QLatin1String("height@encoder"))
        return QStringLiteral("tower.gantry.hoist");
    if (key == QLatin1String("angle@encoder"))
        return QStringLiteral("tower");
    return QStringLiteral("general");
}

std::optional<QString> calibrationPoint(PointCommand command, qint64 timestamp, const QString &key,
                                        const QString &point)
{
    const QStringList parts = fields(point);
    // A point is exactly "AD|value"; any other count is refused.
    if (parts.size() != 2)
        return std::nullopt;
    // The two patterns differ in the command name and in the spacing before the closing brackets,
    // and both spacings are kept as they stand.
    const QString pattern =
        command == PointCommand::Write
            ? QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": "
                             "\"WriteCalibration\",\"calibration\":[ {\"object\":\"%2\","
                             "\"property\":\"%3\",\"point\":[{\"AD\":%4,\"value\":%5}]}]}")
            : QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": "
                             "\"DeleteCalibration\",\"calibration\":[ {\"object\":\"%2\","
                             "\"property\":\"%3\",\"point\":[{\"AD\":%4,\"value\":%5} ] }]}");
    // The object comes from the key, so a point for an unknown key is filed under general.
    return JsonTemplate::fill(pattern, {timestampValue(timestamp),
                                        Value::text(calibrationObject(key)), Value::text(key),
                                        Value::number(parts.at(0)), Value::number(parts.at(1))});
}

QString clearCalibration(qint64 timestamp, const QString &key)
{
    // Object and key are texts only, so this overload returns the command outright and there is no
    // count to check.
    return JsonTemplate::fill(
        QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": "
                       "\"ClearCalibration\",\"calibration\":[ {\"object\":\"%2\","
                       "\"property\":\"%3\" }]}"),
        timestamp, {calibrationObject(key), key});
}

std::optional<QString> timeDelay(qint64 timestamp, const QString &values)
{
    const QStringList parts = fields(values);
    // Nine fields fill %2 to %10 in the order of the time-delay keys, and every one is a number
    // place.
    if (parts.size() != 9)
        return std::nullopt;
    return JsonTemplate::fill(
        QStringLiteral(
            "{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": \"WriteTimeDelay\","
            "\"timedelay\":{\"hoistgearaccelerate\":%2,\"hoistgearmoderate\":%3,"
            "\"gantrygearaccelerate\":%4,\"gantrygearmoderate\":%5,\"rotationgearaccelerate\":%6,"
            "\"rotationgearmoderate\":%7,\"rotationbrake\":%8,\"hoistbrake\":%9,"
            "\"gantrybrake\":%10}}"),
        timestampAndNumbers(timestamp, parts));
}

std::optional<QString> threshold(qint64 timestamp, const QString &name, int level,
                                 const QString &object, const QString &property,
                                 const QString &comparison, double value)
{
    // Label, object, property and comparison operator are quoted texts; the limit is the one free
    // number, so 12.3456789 goes out as 12.3457.
    return JsonTemplate::fill(
        QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": "
                       "\"WriteThreshold\",\"threshold\": [{\"label\": \"%2\",\"level\": %3,"
                       "\"condition\": [{\"object\": \"%4\",\"property\": \"%5\",\"operator\": "
                       "\"%6\",\"value\": %7}]}]}"),
        {timestampValue(timestamp), Value::text(name), Value::integer(level), Value::text(object),
         Value::text(property), Value::text(comparison), Value::number(value, 'g', 6)});
}

QString resetThreshold(qint64 timestamp)
{
    // The threshold list is always empty, so the timestamp is the only value.
    return JsonTemplate::fill(QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": "
                                             "%1,\"command\": \"ResetThreshold\",\"threshold\": "
                                             "[]}"),
                              timestamp, {});
}

QString screen(qint64 timestamp, const QString &key, bool masked)
{
    // key becomes a JSON member name and masked becomes its value, so masking hoist writes
    // {"hoist":true}.
    return *JsonTemplate::fill(
        QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": \"CfgScreen\",  "
                       "\"screen\":[{\"%2\":%3} ]}"),
        {timestampValue(timestamp), Value::text(key), Value::boolean(masked)});
}

QString operation(qint64 timestamp, const QString &mainpage, const QString &subpage,
                  const QString &funcpage, const QString &operation)
{
    // The object is fixed as KOSA, and the four page and action names fill %2 to %5 as texts.
    return JsonTemplate::fill(
        QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"upload\": \"Operation\", "
                       "\"operation\":[{\"object\":\"KOSA\",\"mainpage\": \"%2\",\"subpage\": "
                       "\"%3\",\"funcpage\": \"%4\",\"operation\": \"%5\"}]}"),
        timestamp, {mainpage, subpage, funcpage, operation});
}

std::optional<QString> generic(qint64 timestamp, const QString &values)
{
    const QStringList parts = fields(values);
    // Five fields: the first is the mount position, filled as a text, and the other four are
    // number places.
    if (parts.size() != 5)
        return std::nullopt;
    return JsonTemplate::fill(
        QStringLiteral("{\"version\": \"0.1.0\",\"timestamp\": %1,\"command\": \"CfgGeneric\",  "
                       "\"generic\":[{\"type\": \"%2\",\"compensatorX\": %3,\"compensatorY\": %4,"
                       "\"compensatorZ\": %5,\"enlargement\": %6}]}"),
        {timestampValue(timestamp), Value::text(parts.at(0)), Value::number(parts.at(1)),
         Value::number(parts.at(2)), Value::number(parts.at(3)), Value::number(parts.at(4))});
}

} // namespace SettingsCommands
