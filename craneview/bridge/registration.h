#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Device registration with the platform through the registration relay: the request texts, the
// relay's choice trees turned into picker lists, the id lookup of a chosen entry and the
// identity lists the screens show. Plain functions over the JSON; the bridge keeps the state.
namespace Registration {

// The crane type and control-system names of a type code.
struct TypeNames
{
    QString type;
    QString control;
};

// The names of a type code (code >> 4 selects them); nothing for a code that changes nothing
// (below 16, 48..63, 128 and above).
std::optional<TypeNames> typeNames(int code);

// An entry's "id" read as an integer, 0 when it is not a whole number.
int integerId(const QJsonValue &id);

// Picker lists of the choice trees, sorted by UTF-16 code units. Entries lacking "label" or
// "id" repeat the values of the entry before them.
// Companies, manufacturers and owners: the label, "无" for the id "-1".
QVector<QString> labelList(const QJsonValue &array);
// Departments: the last non-empty label; entries with the id "0" are left out.
QVector<QString> departmentList(const QJsonValue &array);
// Projects: the label of each entry whose id is not "0"; an entry with the id "0" repeats the
// text before it.
QVector<QString> projectList(const QJsonValue &array);
// Types: each entry's type name (or control-system name), through the type code table;
// `last` carries the names the table last gave in and out.
QVector<QString> typeList(const QJsonValue &array, bool control, TypeNames &last);

// The id of the first entry of `array` whose label is `label`: the "id" text, or for types the
// integer id in decimal; "0" when none matches or there is no array.
QString idOf(const QJsonValue &array, const QString &label, bool integerIds);

// The first entry of `array` whose "label" is `label`; nothing when none is.
std::optional<QJsonObject> entryLabelled(const QJsonValue &array, const QString &label);

// The projects the project picker offers under a department: that department's, or those of a
// department without a label, which serve every department.
struct ProjectChoice
{
    QJsonValue projects;
    bool labelled = false; // the department named, not one without a label
};
// Walks the departments in order: the first that is labelled `department`, or has no label,
// decides; nothing when none does.
std::optional<ProjectChoice> projectsOf(const QJsonValue &departments, const QString &department);

// How a relay answer's "timestamp" is taken: a number or a text of digits is accepted; any
// other value refuses the answer; no timestamp at all ignores it.
enum class Timestamp { Missing, Accepted, Refused };
Timestamp answerTimestamp(const QJsonObject &answer);

// The identity list of a relay answer's "reginfo" (labels empty when missing).
QVector<QString> answerIdentityList(const QJsonObject &reginfo);

// What an identity report names, each entry with its key and "|" ("company|建工集团"); a label
// that is missing or no text reads "未知". Entries of members the report lacks stay empty.
struct ReportEntries
{
    QString company;
    QString department;
    QString project;
    QString vendor;
    QString owner;
    QString linkman;
    QString telephone;
    QString fieldnumber;
    bool hasType = false;
    int typeCode = 0;
};
ReportEntries reportEntries(const QJsonObject &reginfo);

// "ReqReg" and "ReqRegForce".
QString request(qint64 timestamp, bool force);

// The fields of the registration form, in order: type, company, department, project, vendor,
// owner, contact person, telephone, site number.
constexpr int registrationFieldCount = 9;

// "ReqDoReg" from the nine fields and the ids of type, company, department, project, vendor and
// owner. Texts are escaped; the type id goes in as a number only when it is a whole number.
// Nothing when the counts are wrong or the type id is no whole number.
std::optional<QString> registrationCommand(qint64 timestamp, const QStringList &fields,
                                           const QStringList &ids);

// How long an answer to a registration request may still be echoed: the registration form's
// 16 polls of 2 s.
constexpr int answerPolls = 16;
constexpr int answerPollInterval = 2000;
constexpr int answerWindow = answerPolls * answerPollInterval;

// "ReqDoReg" carrying an identity object unchanged (the echo of a relay answer).
QString echoCommand(qint64 timestamp, const QJsonValue &reginfo);

} // namespace Registration
