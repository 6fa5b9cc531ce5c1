/*
 * Builds the operator commands sent to the registration relay and reads its answers. Outgoing
 * commands are filled through JsonTemplate, so every text member is escaped. Incoming
 * registrations are read by lenient helpers that turn a missing, null or out-of-range member into
 * an empty text, a placeholder or 0 instead of refusing the element. personForm checks the
 * screen's six-field form text, and loggable masks that form's identity field before logging.
 */
#include "operators.h"

#include "busjson.h"
#include "jsontemplate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace Operators {

namespace {

const QString notEnrolled = QStringLiteral("未注册");
const QString hidden = QStringLiteral("****");
constexpr int formFieldCount = 6;

// A whole number written in plain digits ("07" included); nothing for anything else.
std::optional<int> digitsValue(const QString &text)
{
    // At most nine digits, so toInt cannot overflow an int; signs, spaces and an empty field are
    // refused. "07" gives 7, while "-1" and "1234567890" give nothing.
    if (text.isEmpty() || text.size() > 9 || !std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    return text.toInt();
}

QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// A text member of the operator report: null is replaced, anything else read as text.
QString reportText(const QJsonObject &object, const char *key, const QString &forNull)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // An absent key reads as an empty text, not as the placeholder; only JSON null is replaced.
    return value.isNull() ? forNull : value.toString();
}

} // namespace

QString plainCommand(qint64 timestamp, const QString &command)
{
    return JsonTemplate::fill(
        QStringLiteral(R"({"version": "0.1.0","timestamp": %1,"command": "%2"})"), timestamp,
        {command});
}

std::optional<PersonForm> personForm(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char('|'));
    // The form is row|name|license|identity|telephone|permission. Only the row and the permission
    // are checked; the four texts are taken as typed.
    if (fields.size() != formFieldCount)
        return std::nullopt;
    const std::optional<int> row = digitsValue(fields.at(0));
    const std::optional<int> permission = digitsValue(fields.at(5));
    if (!row || !permission || *permission > highestPermission)
        return std::nullopt;
    PersonForm form;
    form.row = *row;
    form.name = fields.at(1);
    form.license = fields.at(2);
    form.identity = fields.at(3);
    form.telephone = fields.at(4);
    form.permission = *permission;
    return form;
}

QString confirmation(qint64 timestamp, bool modification, const QString &id,
                     const PersonForm &person)
{
    // %2 is the command, AuthMod for a change and AuthRegCfm for a new registration; the photo is
    // always sent as null.
    static const QString pattern = QStringLiteral(
        R"({"version": "0.1.0","timestamp": %1,"command": "%2","registrations": [{"id": "%3",)"
        R"("name": "%4","license": "%5","identity": "%6","telephone": "%7","permission": %8,)"
        R"("photo": null}]})");
    using JsonTemplate::Value;
    const QVector<Value> values{
        Value::integer(timestamp),
        Value::text(modification ? QStringLiteral("AuthMod") : QStringLiteral("AuthRegCfm")),
        Value::text(id),
        Value::text(person.name),
        Value::text(person.license),
        Value::text(person.identity),
        Value::text(person.telephone),
        Value::integer(person.permission),
    };
    // Texts and integers are always valid.
    return *JsonTemplate::fill(pattern, values);
}

QString deletion(qint64 timestamp, const QString &id)
{
    return JsonTemplate::fill(
        QStringLiteral(
            R"({"version": "0.1.0","timestamp": %1,"command": "AuthDel","registrations": [{"id": "%2"}]})"),
        timestamp, {id});
}

int permissionOf(const QJsonValue &value)
{
    const std::optional<int> number = BusJson::wholeNumber(value);
    // Anything BusJson::wholeNumber does not accept, and any number outside 0..highestPermission,
    // gives 0.
    return number && *number >= 0 && *number <= highestPermission ? *number : 0;
}

QList<PersonMsg> personList(const QJsonValue &registrations)
{
    QList<PersonMsg> persons;
    // A value that is not an array gives an empty array and so an empty list. An element that is
    // not an object yields a person with empty texts.
    const QJsonArray elements = registrations.toArray();
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        PersonMsg person;
        person.id = textOf(element, "id");
        person.name = textOf(element, "name");
        person.license = textOf(element, "license");
        person.identity = textOf(element, "identity");
        person.telephone = textOf(element, "telephone");
        person.permission = quint8(permissionOf(element.value(QLatin1String("permission"))));
        person.headIconBase64 = textOf(element, "photo");
        persons.append(person);
    }
    return persons;
}

std::optional<OperatorReport> operatorReport(const QJsonValue &registrations)
{
    if (!registrations.isArray())
        return std::nullopt;
    OperatorReport report;
    const QJsonArray elements = registrations.toArray();
    if (elements.isEmpty()) {
        // An empty list still yields one row: the not-enrolled name, three hidden texts and level
        // 0.
        report.fields = {notEnrolled, hidden, hidden, hidden, QStringLiteral("0")};
        return report;
    }
    int lowest = highestPermission;
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        const QString name = reportText(element, "name", notEnrolled);
        // A null name becomes the not-enrolled text and so forces level 0, whatever the permission
        // says.
        const int level =
            name == notEnrolled ? 0 : permissionOf(element.value(QLatin1String("permission")));
        report.fields.append(name);
        report.fields.append(reportText(element, "telephone", hidden));
        report.fields.append(reportText(element, "license", hidden));
        report.fields.append(reportText(element, "identity", hidden));
        report.fields.append(QString::number(level));
        // Each element overwrites the photo, so the last element's photo is the one kept.
        report.photo = textOf(element, "photo");
        // faceLevel ends as the lowest level of all elements; levels 3 and 1 give 1.
        lowest = std::min(lowest, level);
    }
    report.faceLevel = lowest;
    return report;
}

QString loggable(const QString &formText)
{
    QStringList fields = formText.split(QLatin1Char('|'));
    // Field 3 is the identity number in the form layout. A text with fewer than four fields is
    // returned unchanged.
    if (fields.size() > 3)
        fields[3] = hidden;
    return fields.join(QLatin1Char('|'));
}

} // namespace Operators
