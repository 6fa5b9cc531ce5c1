/*
 * Reads and writes the daemon's JSON state files. write and read move whole byte arrays to and
 * from disk, parseObject and parseArray turn text into a JSON object or array, and the
 * ToJson/FromJson pairs map records and alarms to and from that JSON. The readers are lenient:
 * readNumber and readText copy a member only when it has the expected JSON type. Anything missing
 * or malformed therefore keeps the record's prior or default value. No state is shared between
 * calls.
 */
#include "statefiles.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

namespace StateFiles {

namespace {

// Copies a JSON number into a float field; a missing member or one of another type leaves the
// field as it was, silently. The double is narrowed to float first, and only a finite result is
// stored.
void readNumber(const QJsonObject &object, const char *key, float *field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return;
    const float number = float(value.toDouble());
    if (std::isfinite(number))
        *field = number;
    else
        qWarning() << "state file value" << key << "is not finite, ignored";
}

// Only a JSON string is copied, an empty one included; null, numbers and missing members leave the
// field untouched.
void readText(const QJsonObject &object, const char *key, QString *field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        *field = value.toString();
}

} // namespace

bool write(const QString &fileName, const QByteArray &content)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so on any
    // failure here the old file stays as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical() << "Failed to open existing file." << fileName << file.errorString();
        return false;
    }
    file.write(content);
    // commit also fails when an earlier write failed, so the outcome of write surfaces here.
    if (!file.commit()) {
        qCritical() << "Failed to open existing file." << fileName << file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "Failed to open existing file." << fileName;
        return std::nullopt;
    }
    // An empty file gives an empty array, not nullopt; the parse step then reports it.
    return file.readAll();
}

void echo(const QString &label, const QByteArray &text)
{
    // The label is encoded as UTF-8 and one newline ends the line; fflush makes the line appear at
    // once even when standard output is a pipe or file and so fully buffered.
    const QByteArray line = label.toUtf8() + text + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

std::optional<QJsonObject> parseObject(const QString &fileName, const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Any document that is not an object ends here: invalid text, but also a valid array, for
    // which the logged error text reports no error.
    if (!document.isObject()) {
        qDebug() << "JSON parse error: 读取配置文件错误" << fileName << error.errorString()
                 << "- defaults kept";
        return std::nullopt;
    }
    return document.object();
}

std::optional<QJsonArray> parseArray(const QString &fileName, const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Null means the text did not parse, an empty text included; a parsed object is told apart
    // below, so the log says which case it was.
    if (document.isNull()) {
        qDebug() << "JSON is null. Parsing error: " << error.errorString() << fileName;
        return std::nullopt;
    }
    if (!document.isArray()) {
        qDebug() << "JSON is not an array" << fileName;
        return std::nullopt;
    }
    return document.array();
}

// The 13 members are exactly those localDataFromJson reads back, so the file round-trips; floats
// go out as JSON doubles.
QJsonObject localDataToJson(const FoundationData &r)
{
    return {{QStringLiteral("armlen"), double(r.armlen)},
            {QStringLiteral("craneheight"), double(r.craneheight)},
            {QStringLiteral("foundation"), double(r.foundation)},
            {QStringLiteral("reararm"), double(r.reararm)},
            {QStringLiteral("offset"), double(r.offset)},
            {QStringLiteral("safelen"), double(r.safelen)},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("MqttTop"), r.MqttTop},
            {QStringLiteral("MqttDataTop"), r.MqttDataTop},
            {QStringLiteral("top"), r.top},
            {QStringLiteral("armwidth"), double(r.armwidth)},
            {QStringLiteral("type"), r.type},
            {QStringLiteral("heightzero"), r.heightzero}};
}

// Updates r in place rather than building a new record, so the caller's values act as defaults for
// every member the file lacks.
void localDataFromJson(const QJsonObject &o, FoundationData &r)
{
    readNumber(o, "armlen", &r.armlen);
    readNumber(o, "craneheight", &r.craneheight);
    readNumber(o, "foundation", &r.foundation);
    readNumber(o, "reararm", &r.reararm);
    readNumber(o, "offset", &r.offset);
    // safelen is the one member not read by readNumber; it goes through takeSafeDistance with the
    // source label "state file".
    takeSafeDistance(o.value(QLatin1String("safelen")), r, "state file");
    readText(o, "name", &r.name);
    readText(o, "MqttTop", &r.MqttTop);
    readText(o, "MqttDataTop", &r.MqttDataTop);
    readText(o, "top", &r.top);
    readNumber(o, "armwidth", &r.armwidth);
    readText(o, "type", &r.type);
    readText(o, "heightzero", &r.heightzero);
}

QJsonArray platformNeighboursToJson(const QList<FoundationData> &list)
{
    QJsonArray array;
    for (const FoundationData &r : list) {
        // Ten members: safelen, MqttTop and MqttDataTop of a neighbour are not stored in this
        // file.
        array.append(QJsonObject{{QStringLiteral("top"), r.top},
                                 {QStringLiteral("name"), r.name},
                                 {QStringLiteral("armlen"), double(r.armlen)},
                                 {QStringLiteral("reararm"), double(r.reararm)},
                                 {QStringLiteral("craneheight"), double(r.craneheight)},
                                 {QStringLiteral("foundation"), double(r.foundation)},
                                 {QStringLiteral("offset"), double(r.offset)},
                                 {QStringLiteral("type"), r.type},
                                 {QStringLiteral("heightzero"), r.heightzero},
                                 {QStringLiteral("armwidth"), double(r.armwidth)}});
    }
    return array;
}

QList<FoundationData> platformNeighboursFromJson(const QJsonArray &array)
{
    QList<FoundationData> list;
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        // A fresh record per element, so a member missing here takes FoundationData's default, not
        // the value of the element before.
        FoundationData r;
        readText(o, "top", &r.top);
        // Checked before any other member is read, so a record whose top is missing, not a string
        // or empty is dropped whole; two records with the same top are both kept.
        if (r.top.isEmpty()) {
            qWarning() << "mymqtt.txt: record without a device id skipped";
            continue;
        }
        readText(o, "name", &r.name);
        readNumber(o, "armlen", &r.armlen);
        readNumber(o, "reararm", &r.reararm);
        readNumber(o, "craneheight", &r.craneheight);
        readNumber(o, "foundation", &r.foundation);
        readNumber(o, "offset", &r.offset);
        readText(o, "type", &r.type);
        readText(o, "heightzero", &r.heightzero);
        readNumber(o, "armwidth", &r.armwidth);
        list.append(r);
    }
    return list;
}

QJsonArray engineNeighboursToJson(const QList<tBasis> &list)
{
    QJsonArray array;
    for (const tBasis &r : list) {
        // Twelve members; armlen, reararm and safedistance, which the vicinity reports use, are
        // not among them.
        array.append(QJsonObject{{QStringLiteral("location_X"), double(r.location_X)},
                                 {QStringLiteral("location_Y"), double(r.location_Y)},
                                 {QStringLiteral("moffset"), double(r.moffset)},
                                 {QStringLiteral("hoffset"), double(r.hoffset)},
                                 {QStringLiteral("top"), r.top},
                                 {QStringLiteral("name"), r.name},
                                 {QStringLiteral("absolute_X"), double(r.absolute_X)},
                                 {QStringLiteral("absolute_Y"), double(r.absolute_Y)},
                                 {QStringLiteral("armwidth"), double(r.armwidth)},
                                 {QStringLiteral("craneheight"), double(r.craneheight)},
                                 {QStringLiteral("heightzero"), r.heightzero},
                                 {QStringLiteral("type"), r.type}});
    }
    return array;
}

QList<tBasis> engineNeighboursFromJson(const QJsonArray &array)
{
    QList<tBasis> list;
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        tBasis r;
        readText(o, "top", &r.top);
        if (r.top.isEmpty()) {
            qWarning() << "jcjj.txt: record without a device id skipped";
            continue;
        }
        readNumber(o, "location_X", &r.location_X);
        readNumber(o, "location_Y", &r.location_Y);
        readNumber(o, "moffset", &r.moffset);
        readNumber(o, "hoffset", &r.hoffset);
        readText(o, "name", &r.name);
        readNumber(o, "absolute_X", &r.absolute_X);
        readNumber(o, "absolute_Y", &r.absolute_Y);
        readNumber(o, "armwidth", &r.armwidth);
        readNumber(o, "craneheight", &r.craneheight);
        readText(o, "heightzero", &r.heightzero);
        readText(o, "type", &r.type);
        list.append(r);
    }
    return list;
}

QJsonArray alarmsToJson(const QList<CollisionAlarm> &alarms)
{
    QJsonArray array;
    // The level goes out as a JSON number; alarmsFromJson takes it back only when it is whole.
    for (const CollisionAlarm &alarm : alarms)
        array.append(QJsonObject{{QStringLiteral("detail"), alarm.alarm},
                                 {QStringLiteral("level"), alarm.level}});
    return array;
}

QList<CollisionAlarm> alarmsFromJson(const QJsonArray &array, int limit)
{
    QList<CollisionAlarm> alarms;
    int skipped = 0;
    for (const QJsonValue &element : array) {
        // toObject on a non-object gives an empty object, so such an element fails the detail
        // check below and counts as skipped.
        const QJsonValue detail = element.toObject().value(QLatin1String("detail"));
        const QJsonValue level = element.toObject().value(QLatin1String("level"));
        const double number = level.toDouble();
        // The level must be whole and within plus or minus one million, so the int conversion
        // cannot overflow: 3.0 becomes 3, while 2.5, the string "3" or 1e7 are skipped.
        if (!detail.isString() || !level.isDouble() || number != std::trunc(number) ||
            std::abs(number) > 1e6) {
            ++skipped;
            continue;
        }
        const CollisionAlarm alarm{detail.toString(), int(number)};
        // A repeat of an alarm already taken is dropped without being counted as skipped.
        if (alarms.contains(alarm))
            continue;
        // The limit is checked only when a new distinct alarm arrives, so exactly limit alarms
        // give no warning; with limit 0 the first valid alarm ends the loop and the result is
        // empty.
        if (alarms.size() >= limit) {
            qWarning() << "alarms.txt: more than" << limit << "alarms, the rest ignored";
            break;
        }
        alarms.append(alarm);
    }
    if (skipped > 0)
        qWarning() << "alarms.txt:" << skipped << "elements that are no alarm skipped";
    return alarms;
}

} // namespace StateFiles
