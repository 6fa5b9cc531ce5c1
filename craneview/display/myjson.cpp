/*
 * Decodes each "Local/Data" report into the TowerData record and emits its nineteen slot texts,
 * and decodes alarm reports into lines of four texts. myStringToJson parses the text, checks the
 * data gate and the upload kind, then walks tower, gantry and hoist, the work cycle, and generic
 * with its CMD levers; each step writes into mydata. sendSignal then formats the whole record. A
 * report without a tower or generic section resets what that section fills to noValue. Data and
 * alarm reports keep separate timestamp gates, so neither kind can hold back the other.
 */
#include "myjson.h"

#include "busjson.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {
constexpr double noValue = TowerRecord::noValue;

double number(const QJsonObject &object, const char *key)
{
    // A missing key or a value that is not a number gives noValue, so every field read through
    // here falls back to the same marker.
    return object.value(QLatin1String(key)).toDouble(noValue);
}

// Weight, travel, torque and the work cycle go through this; a NaN passes unchanged, since NaN < 0
// is false.
double notBelowZero(double value)
{
    return value < 0 ? 0.0 : value;
}

// printf form; a missing value is always the text "nan".
QString fixed(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    // The precision comes from the argument, so fixed(3.14159, 2) gives "3.14".
    return QString::asprintf("%.*f", decimals, value);
}
} // namespace

namespace LiveData {

double wrapRotation(double degrees)
{
    // Values up to and including 360, negatives and NaN are returned as they are.
    if (!(degrees > 360.0))
        return degrees;
    // Thousandths of a degree, folded below 360 and cut to whole degrees.
    const double thousandths = std::trunc(degrees * 1000.0);
    // Beyond about 9e18 the cast to qint64 would overflow, so such rotations give noValue.
    if (!std::isfinite(thousandths) || thousandths > 9.0e18)
        return noValue;
    // Example: 725.5 becomes 725500 thousandths; 725500 % 360000 is 5500, and the integer division
    // by 1000 gives 5.
    return double((qint64(thousandths) % 360000) / 1000);
}

QString leverText(Lever lever, int code)
{
    // Zero and negative codes give an empty text.
    if (code <= 0)
        return QString();
    static const char *const directions[3][2] = {
        {" 变幅向外", " 变幅向内"}, // trolley: 1 outward, 2 inward
        {" 回转向左", " 回转向右"}, // slewing: 1 left, 2 right
        {"起升向上", "起升向下"},   // hoist: 1 up, 2 down
    };
    // Example: code 35 (0x23) gives direction 2 and gear 3; for Slewing the text is " 回转向右 3 档". A
    // direction other than 1 or 2 gives an empty text, and a gear of 0 or above 5 leaves only the
    // direction.
    const int direction = code >> 4;
    if (direction != 1 && direction != 2)
        return QString();
    QString text = QString::fromUtf8(directions[int(lever)][direction - 1]);
    const int gear = code % 16;
    if (gear >= 1 && gear <= 5)
        text += QStringLiteral(" %1 档").arg(gear);
    return text;
}

QVector<QString> slotTexts(const TowerData &data)
{
    const Gantry &gantry = data.towerGantry;
    const Hoist &hoist = gantry.hoist;
    const Generic &generic = data.otherData;
    QVector<QString> list;
    list.reserve(Myjson::slotCount);
    // The screen reads the slots by position, so this order and the count of Myjson::slotCount
    // must not change. The tenth slot joins the hoist, rotation and travel lever texts. The work
    // cycle uses 'g' so that a whole count such as 42 shows as "42".
    list << fixed(hoist.weight, 1)
         << (std::isnan(generic.workCycle) ? QStringLiteral("nan")
                                           : QString::number(generic.workCycle, 'g', 6))
         << fixed(gantry.torque, 0) << fixed(data.rotation, 0) << fixed(hoist.height, 2)
         << fixed(gantry.travel, 2) << fixed(generic.wind, 1) << fixed(generic.level, 2)
         << fixed(generic.vertical, 1)
         << generic.order.cmd_hoist + generic.order.cmd_rotation + generic.order.cmd_travel
         << QString::number(generic.towerTpye) << QString::number(generic.gpsSignal)
         << fixed(data.rotationAD, 3) << fixed(gantry.travelAD, 3) << fixed(hoist.heightAD, 3)
         << fixed(hoist.weightAD, 3) << fixed(data.horizontal, 1) << fixed(data.vertical, 1)
         << fixed(data.angle, 1);
    return list;
}

} // namespace LiveData

Myjson::Myjson(QObject *parent)
    : QObject(nullptr)
{
    Q_UNUSED(parent)
}

void Myjson::myStringToJson(QString msg)
{
    const std::optional<QJsonObject> parsed =
        BusJson::parseObject(QStringLiteral("Local/Data"), msg);
    if (!parsed)
        return;
    const QJsonObject &object = *parsed;
    if (!object.contains(QLatin1String("timestamp"))) {
        qDebug() << "current json data not find timestamp!!";
        return;
    }
    // A missing or non-number stamp becomes 0, which the gate never passes. The stamp is stored in
    // mydata even when the report is refused further on.
    const qint64 timestamp = BusJson::truncatedNumber(object.value(QLatin1String("timestamp")));
    mydata.timestamp = timestamp;
    // Equal stamps are refused, so the same report delivered twice is decoded only once.
    if (!dataGate.passes(timestamp))
        return;
    if (!object.contains(QLatin1String("upload")))
        return;
    mydata.upload = object.value(QLatin1String("upload")).toString();
    if (mydata.upload != QLatin1String("data"))
        return;
    // The gate is committed only once the upload kind is known to be "data", so other uploads on
    // this topic neither pass the gate nor move it.
    dataGate.commit(timestamp);

    // clearTower also resets the work cycle. It runs before the work-cycle step, so a workcycle
    // section in the same report sets the work cycle again.
    if (object.contains(QLatin1String("tower")))
        analyzeJsonTower(object.value(QLatin1String("tower")));
    else
        clearTower();
    if (object.contains(QLatin1String("workcycle")))
        analyzeJsonWorkcycle(object.value(QLatin1String("workcycle")));
    if (object.contains(QLatin1String("generic")))
        analyzeJsonGeneric(object.value(QLatin1String("generic")));
    else
        clearGaneric();
    // sendList is overwritten with the fresh slot texts before they are emitted.
    sendSignal(sendList);
}

void Myjson::myAlarm(QString msg)
{
    const std::optional<QJsonObject> parsed =
        BusJson::parseObject(QStringLiteral("Local/Alarm"), msg);
    if (!parsed)
        return;
    const QJsonObject &object = *parsed;
    if (!object.contains(QLatin1String("timestamp")))
        return;
    const qint64 timestamp = BusJson::truncatedNumber(object.value(QLatin1String("timestamp")));
    mydata.timestamp = timestamp;
    // The gate is committed before "alarm" is checked, so a report without alarms still moves it.
    if (!alarmGate.passes(timestamp))
        return;
    alarmGate.commit(timestamp);
    if (!object.contains(QLatin1String("alarm")))
        return;

    const QJsonArray elements = object.value(QLatin1String("alarm")).toArray();
    for (const QJsonValue &elementValue : elements) {
        const QJsonObject element = elementValue.toObject();
        QVector<QString> line;
        // An element missing any of detail, source, kind or level is dropped without a signal,
        // though myalarm keeps the texts set for it so far.
        if (!element.contains(QLatin1String("detail")))
            continue;
        QString detail = element.value(QLatin1String("detail")).toString();
        // Index 11 puts the break after the eleventh character; an eleven-character detail gets
        // the break appended at its end.
        if (detail.size() > 10)
            detail.insert(11, QLatin1Char('\n'));
        myalarm.detailStr = QStringLiteral("detail|") + detail;
        line.append(myalarm.detailStr);
        if (!element.contains(QLatin1String("source")))
            continue;
        myalarm.sourceStr =
            QStringLiteral("source|") + element.value(QLatin1String("source")).toString();
        line.append(myalarm.sourceStr);
        if (!element.contains(QLatin1String("kind")))
            continue;
        myalarm.kindStr = QStringLiteral("kind|") + element.value(QLatin1String("kind")).toString();
        line.append(myalarm.kindStr);
        if (!element.contains(QLatin1String("level")))
            continue;
        // A level that is not a number gives 0.
        myalarm.levelStr = QStringLiteral("level|") +
                           QString::number(element.value(QLatin1String("level")).toInt());
        line.append(myalarm.levelStr);
        emit currentAlarmSignal(line);
    }
}

void Myjson::analyzeJsonTower(const QJsonValue &value)
{
    if (!value.isArray() && !value.isObject()) {
        qDebug() << "current json data type error!!";
        return;
    }
    // With several tower elements, each one overwrites the same fields, so the last one wins; the
    // same holds for gantries and hoists.
    const QJsonArray towers = value.toArray();
    for (const QJsonValue &towerValue : towers) {
        const QJsonObject tower = towerValue.toObject();
        analyzeJsonGantry(tower.value(QLatin1String("gantry")));
        mydata.rotation = LiveData::wrapRotation(number(tower, "rotation"));
        mydata.rotationAD = number(tower, "rotation@encoder");
        mydata.angle = number(tower, "angle");
        mydata.horizontal = number(tower, "horizontal");
        mydata.vertical = number(tower, "vertical");
    }
}

void Myjson::analyzeJsonGantry(const QJsonValue &value)
{
    if (!value.isArray() && !value.isObject())
        return;
    const QJsonArray gantries = value.toArray();
    Gantry &gantry = mydata.towerGantry;
    for (const QJsonValue &gantryValue : gantries) {
        const QJsonObject object = gantryValue.toObject();
        analyzeJsonHoist(object.value(QLatin1String("hoist")));
        gantry.travel = notBelowZero(number(object, "travel"));
        gantry.travelAD = number(object, "travel@encoder");
        // The ratio is scaled to a percentage, for example 0.85 to 85, which the slot shows with
        // no decimals.
        gantry.torque = notBelowZero(number(object, "momentratio") * 100.0);
    }
}

void Myjson::analyzeJsonHoist(const QJsonValue &value)
{
    if (!value.isArray() && !value.isObject())
        return;
    const QJsonArray hoists = value.toArray();
    Hoist &hoist = mydata.towerGantry.hoist;
    for (const QJsonValue &hoistValue : hoists) {
        const QJsonObject object = hoistValue.toObject();
        hoist.weight = notBelowZero(number(object, "weight"));
        hoist.weightAD = number(object, "weight@analog");
        hoist.height = number(object, "height");
        hoist.heightAD = number(object, "height@encoder");
        hoist.rateWeight = number(object, "rateweight");
    }
}

void Myjson::analyzeJsonGeneric(const QJsonValue &value)
{
    const QJsonObject generic = value.toObject();
    Generic &data = mydata.otherData;
    data.wind = number(generic, "wind");
    // A missing GPS or type code reads as 0.
    data.gpsSignal = generic.value(QLatin1String("gpsCODE")).toInt(0);
    data.towerTpye = generic.value(QLatin1String("typeCODE")).toInt(0);
    analyzeJsonCmd(generic.value(QLatin1String("CMD")));
}

void Myjson::analyzeJsonCmd(const QJsonValue &value)
{
    // Only the first CMD element is read. Without CMD the object is empty, so every lever code
    // reads 0 and every lever text is empty.
    const QJsonObject cmd = value.toArray().at(0).toObject();
    CMD &order = mydata.otherData.order;
    order.cmd_travel =
        LiveData::leverText(LiveData::Lever::Trolley, cmd.value(QLatin1String("travel")).toInt(0));
    order.cmd_rotation = LiveData::leverText(LiveData::Lever::Slewing,
                                             cmd.value(QLatin1String("rotation")).toInt(0));
    order.cmd_hoist =
        LiveData::leverText(LiveData::Lever::Hoist, cmd.value(QLatin1String("hoist")).toInt(0));
}

void Myjson::analyzeJsonWorkcycle(const QJsonValue &value)
{
    const QJsonArray counters = value.toArray();
    for (const QJsonValue &counterValue : counters) {
        const QJsonObject counter = counterValue.toObject();
        // Only counters whose source names the hoist count, and the last such counter wins. A
        // missing total reads as 0.
        if (!counter.value(QLatin1String("source"))
                 .toString()
                 .contains(QLatin1String("tower.gantry.hoist")))
            continue;
        mydata.otherData.workCycle =
            notBelowZero(double(counter.value(QLatin1String("totalcount")).toInt(0)));
    }
}

void Myjson::sendSignal(QVector<QString> &list)
{
    list = LiveData::slotTexts(mydata);
    emit currentDataSignal(list);
}

void Myjson::clearTower()
{
    mydata.rotation = noValue;
    mydata.rotationAD = noValue;
    mydata.angle = noValue;
    mydata.horizontal = noValue;
    mydata.vertical = noValue;
    clearGantry();
    clearHoist();
}

void Myjson::clearGantry()
{
    Gantry &gantry = mydata.towerGantry;
    gantry.travel = noValue;
    gantry.travelAD = noValue;
    gantry.torque = noValue;
    // rateWeight is reset here with the gantry; clearHoist leaves it alone.
    gantry.hoist.rateWeight = noValue;
}

void Myjson::clearHoist()
{
    Hoist &hoist = mydata.towerGantry.hoist;
    hoist.weight = noValue;
    hoist.weightAD = noValue;
    hoist.height = noValue;
    hoist.heightAD = noValue;
    // The work cycle is reset together with the hoist values.
    mydata.otherData.workCycle = noValue;
}

void Myjson::clearGaneric()
{
    mydata.otherData.wind = noValue;
}
