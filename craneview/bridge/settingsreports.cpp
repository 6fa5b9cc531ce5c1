/*
 * Reads the keepers' settings reports back into what the screens show. Most readers turn a JSON
 * value into "key|value" items or plain texts, and workset and cameraMounts also keep typed values
 * beside them. A number that is missing or not a JSON number becomes NaN and shows as "nan", so a
 * gap stays visible instead of reading as zero. For a value of the wrong shape, toArray and
 * toObject give empty containers, so the lists come out empty or hold placeholders.
 * craneRateValues alone parses raw bytes and gives a "|"-joined text.
 */
#include "settingsreports.h"

#include "busjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>

#include <limits>

namespace SettingsReports {

// The single item thresholds gives when the report yields no condition at all.
const char *const noThresholdItem = "config alarm is error,or config is null";

namespace {

// Stands for a number the report lacks or gives as something other than a JSON number.
constexpr double missing = std::numeric_limits<double>::quiet_NaN();

// NaN shows as "nan".
QString fixed(double value, int decimals)
{
    // For example, fixed(2.5, 2) is "2.50".
    return QString::number(value, 'f', decimals);
}

double numberOf(const QJsonValue &value)
{
    return value.toDouble(missing);
}

QString item(const QString &key, const QString &value)
{
    return key + QLatin1Char('|') + value;
}

} // namespace

QVector<WorksetElement> workset(const QJsonValue &value)
{
    QVector<WorksetElement> elements;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        // Only entries whose object contains "general" carry a workset, and each one found becomes
        // its own element.
        if (!object.value(QLatin1String("object")).toString().contains(QLatin1String("general")))
            continue;

        WorksetElement element;
        // Each adder puts an item only when its key is present, so the items follow the fixed key
        // order below rather than the report's order, and absent keys leave no gap.
        auto addNumber = [&](const char *key) -> std::optional<double> {
            const QLatin1String name(key);
            if (!object.contains(name))
                return std::nullopt;
            const double number = numberOf(object.value(name));
            element.items.append(item(name, fixed(number, 2)));
            return number;
        };
        auto addWhole = [&](const char *key) -> std::optional<int> {
            const QLatin1String name(key);
            if (!object.contains(name))
                return std::nullopt;
            // A whole number that fits an int; 0 for anything else (also 3.5, a text or 1e20).
            const int number = BusJson::wholeNumber(object.value(name)).value_or(0);
            element.items.append(item(name, QString::number(number)));
            return number;
        };
        auto addText = [&](const char *key, const char *fallback) -> std::optional<QString> {
            const QLatin1String name(key);
            if (!object.contains(name))
                return std::nullopt;
            // A value that is present but not a text takes the fallback, so "type": 3 reads as
            // crop.
            const QString text = object.value(name).toString(QLatin1String(fallback));
            element.items.append(item(name, text));
            return text;
        };

        element.jibLength = addNumber("armlen");
        const std::optional<double> firstSection = addNumber("fristsection");
        const std::optional<double> sectionHeight = addNumber("sectionhigh");
        const std::optional<int> sectionCount = addWhole("sectionnum");
        addWhole("rate");
        // The tower height needs all three values: 5.5 + 2.8 × 10 = 33.5. A section count of 3.5
        // reads 0 and gives 5.5, and a section height given as text reads NaN and gives NaN.
        if (firstSection && sectionHeight && sectionCount)
            element.towerHeight = *firstSection + *sectionHeight * *sectionCount;
        element.craneType = addText("type", "crop");
        addNumber("armwidth");
        addNumber("safelen");
        addNumber("reararm");
        addNumber("maxweight");
        addNumber("maxmoment");
        element.cameraType = addText("cameratype", "loadhook&wingear");
        // A height reference that is not a text is no reference at all.
        const QJsonValue heightZero = object.value(QLatin1String("heightzero"));
        if (heightZero.isString()) {
            element.heightZero = heightZero.toString();
            element.items.append(item(QStringLiteral("heightzero"), *element.heightZero));
        }
        elements.append(element);
    }
    return elements;
}

QString craneTypeName(const QString &type, const QString &current)
{
    // The substrings are checked in this order, so a type containing both crop and cusp reads 平头.
    // An unknown or empty type keeps the name already shown.
    if (type.contains(QLatin1String("crop")))
        return QStringLiteral("平头");
    if (type.contains(QLatin1String("cusp")))
        return QStringLiteral("尖头");
    if (type.contains(QLatin1String("swingboom")))
        return QStringLiteral("动臂");
    return current;
}

CalibrationLists calibration(const QJsonValue &value)
{
    struct Sensor
    {
        const char *property;
        QVector<QString> CalibrationLists::*list;
        int valueDecimals;
    };
    // Rotation values get one decimal and the other sensors two; AD values always get three.
    static const Sensor sensors[] = {
        {"weight@analog", &CalibrationLists::weight, 2},
        {"height@encoder", &CalibrationLists::height, 2},
        {"rotation@encoder", &CalibrationLists::rotation, 1},
        {"travel@encoder", &CalibrationLists::travel, 2},
        {"angle@encoder", &CalibrationLists::angle, 2},
    };

    CalibrationLists lists;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        const QString property = object.value(QLatin1String("property")).toString();
        // Properties must match whole, and a later entry for the same sensor replaces the earlier
        // list.
        for (const Sensor &sensor : sensors) {
            if (property != QLatin1String(sensor.property))
                continue;
            QVector<QString> points;
            const QJsonArray pointArray = object.value(QLatin1String("point")).toArray();
            for (const QJsonValue &pointValue : pointArray) {
                const QJsonObject point = pointValue.toObject();
                // For weight, AD 1234.5 with value 2 reads "1234.500|2.00"; a missing AD reads
                // "nan".
                points.append(item(
                    fixed(numberOf(point.value(QLatin1String("AD"))), 3),
                    fixed(numberOf(point.value(QLatin1String("value"))), sensor.valueDecimals)));
            }
            // An entry without points leaves the sensor's list as it was.
            if (!points.isEmpty())
                lists.*sensor.list = points;
            // The table's properties all differ, so the first match is the only one.
            break;
        }
    }
    return lists;
}

QVector<QString> timeDelays(const QJsonValue &value)
{
    // Always nine items in this order, with no key names attached; a missing value reads "nan", so
    // the positions never shift.
    static const char *const keys[] = {
        "hoistgearaccelerate",
        "hoistgearmoderate",
        "gantrygearaccelerate",
        "gantrygearmoderate",
        "rotationgearaccelerate",
        "rotationgearmoderate",
        "rotationbrake",
        "hoistbrake",
        "gantrybrake",
    };
    // A value that is not an object reads as empty and gives nine "nan" items.
    const QJsonObject object = value.toObject();
    QVector<QString> items;
    for (const char *key : keys)
        items.append(fixed(numberOf(object.value(QLatin1String(key))), 2));
    return items;
}

QVector<QString> thresholds(const QJsonValue &value)
{
    QVector<QString> items;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        if (!object.contains(QLatin1String("label")))
            continue;
        const QJsonValue labelValue = object.value(QLatin1String("label"));
        // A label that is not a text becomes " :N/A", whose name part is a single space.
        const QString label =
            labelValue.isString() ? labelValue.toString() : QStringLiteral(" :N/A");
        // The name is the text before the first ":", so "overload:main" gives "overload"; a label
        // without ":" is used whole.
        const QString name = label.section(QLatin1Char(':'), 0, 0);
        const QJsonArray conditions = object.value(QLatin1String("condition")).toArray();
        // Each condition gives its own item, so a label with two conditions appears twice under
        // the same name.
        for (const QJsonValue &conditionValue : conditions) {
            const QJsonObject condition = conditionValue.toObject();
            const QJsonValue limit = condition.value(QLatin1String("value"));
            // A limiter's limit is a switch.
            const bool isSwitch = condition.value(QLatin1String("object"))
                                      .toString()
                                      .contains(QLatin1String("limiter"));
            // toBool is true only for JSON true, so a limiter limit of true reads 1 and anything
            // else reads 0. Other limits are numbers with two decimals.
            items.append(item(name, isSwitch ? QString::number(limit.toBool() ? 1 : 0)
                                             : fixed(numberOf(limit), 2)));
        }
    }
    if (items.isEmpty())
        items.append(QLatin1String(noThresholdItem));
    return items;
}

QVector<bool> screenMasks(const QJsonValue &value)
{
    // Each object entry adds five masks in this key order, so the list length is a multiple of
    // five and entry n's hoist mask sits at index 5n.
    static const char *const keys[] = {"hoist", "travel", "rotation", "weight", "collide"};
    QVector<bool> masks;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        // Non-objects are skipped entirely and take no slots.
        if (!entry.isObject())
            continue;
        const QJsonObject object = entry.toObject();
        for (const char *key : keys) {
            // A value that is present but not a boolean reads false, meaning active.
            const QJsonValue mask = object.value(QLatin1String(key));
            // A function the keeper does not name is shown masked.
            masks.append(mask.isUndefined() ? true : mask.toBool(false));
        }
    }
    return masks;
}

QVector<CameraMount> cameraMounts(const QJsonValue &value)
{
    QVector<CameraMount> mounts;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        // Entries without type are skipped; a type that is not a text gives an empty position.
        if (!object.contains(QLatin1String("type")))
            continue;
        CameraMount mount;
        mount.position = object.value(QLatin1String("type")).toString();
        // Missing compensators stay NaN in the fields as well as in the items.
        mount.compensatorX = numberOf(object.value(QLatin1String("compensatorX")));
        mount.compensatorY = numberOf(object.value(QLatin1String("compensatorY")));
        mount.compensatorZ = numberOf(object.value(QLatin1String("compensatorZ")));
        const QJsonValue enlargement = object.value(QLatin1String("enlargement"));
        // Without an enlargement the camera keeps its plain zoom; the screen shows it missing.
        mount.enlargement = enlargement.toDouble(1.0);
        // Items are the position, then X, Y, Z and enlargement. The enlargement item comes from
        // the raw value, so a missing one shows "nan" while the field holds 1.0.
        mount.items = {mount.position, fixed(mount.compensatorX, 2), fixed(mount.compensatorY, 2),
                       fixed(mount.compensatorZ, 2), fixed(numberOf(enlargement), 2)};
        mounts.append(mount);
    }
    return mounts;
}

QString craneRateValues(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Bad JSON and a root that is not an object both give an empty text, the same as a report
    // without craneinfo.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    const QJsonObject root = document.object();
    if (!root.contains(QLatin1String("craneinfo")))
        return QString();

    // "travel@front_gantry" and "travel@rear_gantry" are compared whole, so that they do not
    // also take the longer ".hoist" labels.
    auto known = [](const QString &label) {
        return label.contains(QLatin1String("gantry_rail")) ||
               label == QLatin1String("travel@front_gantry") ||
               label.contains(QLatin1String("travel@front_gantry.hoist")) ||
               label.contains(QLatin1String("weight@front_gantry.hoist")) ||
               label == QLatin1String("travel@rear_gantry") ||
               label.contains(QLatin1String("travel@rear_gantry.hoist")) ||
               label.contains(QLatin1String("weight@rear_gantry.hoist"));
    };

    QStringList values;
    const QJsonArray array = root.value(QLatin1String("craneinfo")).toArray();
    // Values follow the report's array order, not the label order, and entries with other labels
    // are skipped. A data value that is no number reads 0.000; gantry_rail 12.5 followed by
    // travel@front_gantry 3 gives "12.500|3.000".
    for (const QJsonValue &entry : array) {
        const QJsonObject object = entry.toObject();
        if (known(object.value(QLatin1String("label")).toString()))
            values.append(fixed(object.value(QLatin1String("data")).toDouble(0.0), 3));
    }
    return values.join(QLatin1Char('|'));
}

} // namespace SettingsReports
