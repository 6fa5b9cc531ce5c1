/*
 * Turns the registration service's JSON arrays and answers into sorted screen lists and
 * "key|value" report lines, and builds the messages sent back to it. The list builders all go
 * through walkEntries, which hands every array entry to a callback with the last complete label
 * and id. Each builder then applies its own rule for left-out ids and empty labels. typeNames
 * turns a numeric type code into the type and control names that both typeList and reportEntries'
 * typeCode rely on. idOf, entryLabelled and projectsOf go the other way, from a chosen label back
 * to its entry or id, for request, registrationCommand and echoCommand.
 */
#include "registration.h"

#include "busjson.h"
#include "jsontemplate.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace Registration {

namespace {

// Compared with id.toString(), which gives an empty text for a numeric id, so only the string "-1"
// matches; the same holds for leftOutId.
const QString noneId = QStringLiteral("-1");
const QString noneLabel = QStringLiteral("无");
const QString leftOutId = QStringLiteral("0");
const QString unknown = QStringLiteral("未知");

QVector<QString> sorted(QVector<QString> list)
{
    // QString's order is that of the UTF-16 code units.
    std::sort(list.begin(), list.end());
    return list;
}

// Walks an array's entries; an entry lacking "label" or "id" keeps the values read before it.
template <typename Take> void walkEntries(const QJsonValue &array, Take take)
{
    // Null until the first entry with both keys, so entries before it reach the callback with null
    // values, which read as empty texts.
    QJsonValue label;
    QJsonValue id;
    const QJsonArray entries = array.toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        if (entry.contains(QLatin1String("label")) && entry.contains(QLatin1String("id"))) {
            label = entry.value(QLatin1String("label"));
            id = entry.value(QLatin1String("id"));
        }
        take(label, id);
    }
}

QString textOr(const QJsonObject &object, const char *key, const QString &fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

} // namespace

std::optional<TypeNames> typeNames(int code)
{
    // Codes below 16 have no type part. Above that only the bits from 16 up choose the type, e.g.
    // 97 >> 4 = 6; the low four bits are ignored, and type parts 3 and above 7 give no names. The
    // control name is the same for every type.
    if (code < 16)
        return std::nullopt;
    const QString generic = QStringLiteral("通用");
    switch (code >> 4) {
    case 1:
        return TypeNames{QStringLiteral("门机"), generic};
    case 2:
        return TypeNames{QStringLiteral("桥机"), generic};
    case 4:
        return TypeNames{QStringLiteral("架桥机"), generic};
    case 5:
        return TypeNames{QStringLiteral("挂篮"), generic};
    case 6:
        return TypeNames{QStringLiteral("塔机"), generic};
    case 7:
        return TypeNames{QStringLiteral("升降机"), generic};
    default:
        return std::nullopt;
    }
}

int integerId(const QJsonValue &id)
{
    // An id that BusJson::wholeNumber does not read as a whole number becomes 0.
    return BusJson::wholeNumber(id).value_or(0);
}

QVector<QString> labelList(const QJsonValue &array)
{
    QVector<QString> list;
    walkEntries(array, [&list](const QJsonValue &label, const QJsonValue &id) {
        list.append(id.toString() == noneId ? noneLabel : label.toString());
    });
    return sorted(list);
}

QVector<QString> departmentList(const QJsonValue &array)
{
    QVector<QString> list;
    QString kept;
    walkEntries(array, [&](const QJsonValue &label, const QJsonValue &id) {
        // An entry with an empty label repeats the last non-empty one. An entry with id "0" is
        // left out, but its label is still kept, e.g. {A,"0"},{"","2"} gives "A".
        if (!label.toString().isEmpty())
            kept = label.toString();
        if (id.toString() != leftOutId)
            list.append(kept);
    });
    return sorted(list);
}

QVector<QString> projectList(const QJsonValue &array)
{
    QVector<QString> list;
    QString item;
    walkEntries(array, [&](const QJsonValue &label, const QJsonValue &id) {
        // An entry with id "0" still adds a line, repeating the previous item (empty if it is the
        // first), so the list keeps one line per entry.
        if (id.toString() != leftOutId)
            item = label.toString();
        list.append(item);
    });
    return sorted(list);
}

QVector<QString> typeList(const QJsonValue &array, bool control, TypeNames &last)
{
    QVector<QString> list;
    walkEntries(array, [&](const QJsonValue &, const QJsonValue &id) {
        // last is shared with the caller and across calls: an entry whose code gives no names
        // repeats the names of the previous recognised one.
        if (const std::optional<TypeNames> names = typeNames(integerId(id)))
            last = *names;
        list.append(control ? last.control : last.type);
    });
    return sorted(list);
}

QString idOf(const QJsonValue &array, const QString &label, bool integerIds)
{
    const std::optional<QJsonObject> entry = entryLabelled(array, label);
    // An unknown label gives "0", the id that the list builders leave out.
    if (!entry)
        return leftOutId;
    const QJsonValue id = entry->value(QLatin1String("id"));
    // With integerIds the id becomes decimal text, and one not read as a whole number becomes "0".
    return integerIds ? QString::number(integerId(id)) : id.toString();
}

std::optional<QJsonObject> entryLabelled(const QJsonValue &array, const QString &label)
{
    const QJsonArray entries = array.toArray();
    for (const QJsonValue &value : entries) {
        const QJsonValue entryLabel = value.toObject().value(QLatin1String("label"));
        // The first string label that matches wins; a non-string label never matches.
        if (entryLabel.isString() && entryLabel.toString() == label)
            return value.toObject();
    }
    return std::nullopt;
}

std::optional<ProjectChoice> projectsOf(const QJsonValue &departments, const QString &department)
{
    const QJsonArray entries = departments.toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QJsonValue label = object.value(QLatin1String("label"));
        const bool named = label.isString() && label.toString() == department;
        // The first entry that is either named or has an empty or non-string label is taken, so an
        // unlabelled entry ahead of the named one wins, with named false.
        if (named || label.toString().isEmpty())
            return ProjectChoice{object.value(QLatin1String("project")), named};
    }
    return std::nullopt;
}

Timestamp answerTimestamp(const QJsonObject &answer)
{
    if (!answer.contains(QLatin1String("timestamp")))
        return Timestamp::Missing;
    const QJsonValue timestamp = answer.value(QLatin1String("timestamp"));
    // Any JSON number is accepted; a string only if it is non-empty and all ASCII digits. Null,
    // bool, objects and text such as "12a" are Refused.
    if (timestamp.isDouble())
        return Timestamp::Accepted;
    const QString text = timestamp.toString();
    const bool digits = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    return digits ? Timestamp::Accepted : Timestamp::Refused;
}

QVector<QString> answerIdentityList(const QJsonObject &reginfo)
{
    auto labelOf = [](const QJsonObject &object) {
        return object.value(QLatin1String("label")).toString();
    };
    QVector<QString> list;
    // Lines come in a fixed order: type, company, department, project, vendor, owner, then the
    // three generic members. A member missing inside a present object gives an empty value after
    // the "|".
    if (reginfo.contains(QLatin1String("type")))
        list.append(QStringLiteral("type|") +
                    labelOf(reginfo.value(QLatin1String("type")).toObject()));
    if (reginfo.contains(QLatin1String("company"))) {
        const QJsonObject company = reginfo.value(QLatin1String("company")).toObject();
        if (company.contains(QLatin1String("label")))
            list.append(QStringLiteral("company|") + labelOf(company));
        if (company.contains(QLatin1String("department"))) {
            const QJsonObject department = company.value(QLatin1String("department")).toObject();
            list.append(QStringLiteral("department|") + labelOf(department));
            if (department.contains(QLatin1String("project")))
                list.append(QStringLiteral("project|") +
                            labelOf(department.value(QLatin1String("project")).toObject()));
        }
    }
    for (const char *key : {"vendor", "owner"}) {
        if (reginfo.contains(QLatin1String(key)))
            list.append(QLatin1String(key) + QLatin1Char('|') +
                        labelOf(reginfo.value(QLatin1String(key)).toObject()));
    }
    if (reginfo.contains(QLatin1String("generic"))) {
        const QJsonObject generic = reginfo.value(QLatin1String("generic")).toObject();
        // All three generic lines are added whenever "generic" is present, even for members it
        // lacks.
        for (const char *key : {"linkman", "telephone", "fieldnumber"})
            list.append(QLatin1String(key) + QLatin1Char('|') +
                        generic.value(QLatin1String(key)).toString());
    }
    return list;
}

ReportEntries reportEntries(const QJsonObject &reginfo)
{
    auto entry = [](const char *key, const QJsonObject &object, const char *member) {
        // A member that is absent or not a string becomes the unknown text instead of an empty
        // one.
        return QLatin1String(key) + QLatin1Char('|') + textOr(object, member, unknown);
    };
    ReportEntries entries;
    if (reginfo.contains(QLatin1String("company"))) {
        const QJsonObject company = reginfo.value(QLatin1String("company")).toObject();
        entries.company = entry("company", company, "label");
        if (company.contains(QLatin1String("department"))) {
            const QJsonObject department = company.value(QLatin1String("department")).toObject();
            entries.department = entry("department", department, "label");
            if (department.contains(QLatin1String("project")))
                entries.project = entry(
                    "project", department.value(QLatin1String("project")).toObject(), "label");
        }
    }
    if (reginfo.contains(QLatin1String("vendor")))
        entries.vendor =
            entry("vendor", reginfo.value(QLatin1String("vendor")).toObject(), "label");
    if (reginfo.contains(QLatin1String("owner")))
        entries.owner = entry("owner", reginfo.value(QLatin1String("owner")).toObject(), "label");
    if (reginfo.contains(QLatin1String("generic"))) {
        const QJsonObject generic = reginfo.value(QLatin1String("generic")).toObject();
        entries.linkman = entry("linkman", generic, "linkman");
        entries.telephone = entry("telephone", generic, "telephone");
        entries.fieldnumber = entry("fieldnumber", generic, "fieldnumber");
    }
    if (reginfo.contains(QLatin1String("type"))) {
        entries.hasType = true;
        // A type id not read as a whole number gives 0, which typeNames turns into no names;
        // hasType still tells that the type was sent.
        entries.typeCode =
            integerId(reginfo.value(QLatin1String("type")).toObject().value(QLatin1String("id")));
    }
    return entries;
}

QString request(qint64 timestamp, bool force)
{
    const QString pattern =
        force ? QStringLiteral(R"({"version":"0.1.0","timestamp":%1,"command":"ReqRegForce"})")
              : QStringLiteral(R"({"version":"0.1.0","timestamp":%1,"command":"ReqReg"})");
    // The timestamp fills %1; the pattern has no other placeholders, so no further values are
    // passed.
    return JsonTemplate::fill(pattern, timestamp, {});
}

std::optional<QString> registrationCommand(qint64 timestamp, const QStringList &fields,
                                           const QStringList &ids)
{
    // Any count mismatch, or a type id that does not parse as an integer, gives no command rather
    // than a partly filled one.
    if (fields.size() != registrationFieldCount || ids.size() != 6)
        return std::nullopt;
    bool typeIdOk = false;
    const qint64 typeId = ids.at(0).toLongLong(&typeIdOk);
    if (!typeIdOk)
        return std::nullopt;

    using JsonTemplate::Value;
    // Only the timestamp and type id go in unquoted as numbers; every other id is quoted text,
    // matching the Value kinds below.
    static const QString pattern = QStringLiteral(
        R"({"version": "0.1.0","timestamp":%1,"command": "ReqDoReg","reginfo":{"type":{"id":%2,"label":"%3"},)"
        R"("company":{"id":"%4","label":"%5","department":{"id":"%6","label":"%7","project":{"id":"%8","label":"%9"}}},)"
        R"("vendor":{"id":"%10","label":"%11"},"owner":{"id":"%12","label":"%13"},)"
        R"("generic":{"linkman":"%14","telephone":"%15","fieldnumber":"%16"}}})");
    // ids[0] is the type id, ids[1..5] are the company, department, project, vendor and owner ids,
    // and fields[0..5] are their labels in the same order. fields[6..8] fill linkman, telephone
    // and fieldnumber.
    const QVector<Value> values{
        Value::integer(timestamp), Value::integer(typeId),    Value::text(fields.at(0)),
        Value::text(ids.at(1)),    Value::text(fields.at(1)), Value::text(ids.at(2)),
        Value::text(fields.at(2)), Value::text(ids.at(3)),    Value::text(fields.at(3)),
        Value::text(ids.at(4)),    Value::text(fields.at(4)), Value::text(ids.at(5)),
        Value::text(fields.at(5)), Value::text(fields.at(6)), Value::text(fields.at(7)),
        Value::text(fields.at(8)),
    };
    return JsonTemplate::fill(pattern, values);
}

QString echoCommand(qint64 timestamp, const QJsonValue &reginfo)
{
    QJsonObject message;
    message.insert(QStringLiteral("version"), QStringLiteral("0.1.0"));
    // QJsonValue holds numbers as double, which keeps millisecond timestamps exact up to 2^53.
    message.insert(QStringLiteral("timestamp"), double(timestamp));
    message.insert(QStringLiteral("command"), QStringLiteral("ReqDoReg"));
    // The received reginfo is sent back as it came, inserted as a value rather than filled into a
    // template, so its texts need no quoting.
    message.insert(QStringLiteral("reginfo"), reginfo);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

} // namespace Registration
