/*
 * Runs device registration against a relay over the bus. The request methods stamp timeT, count
 * one expected answer and emit "Reg" commands through mqttCalibraionSignal. getRegHead parses each
 * answer, stores the choice trees for type, company, vendor and owner, and echoes the held
 * identity once per pending request. getRegMsg and the getReg* helpers turn those trees into
 * picker lists, caching the department and project trees as the user picks. regDevice turns the
 * picked labels into ids through regCheckId. cmdParseReginfo stores the settings keeper's report
 * in regInfocash and in the published list.
 */
#include "qmlapi.h"

#include "busjson.h"
#include "identitylog.h"
#include "registration.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

// Device registration: the identity report of the settings keeper, the requests to the
// registration relay and its answers, and the choice lists of the registration form.

namespace {
// cmdParseReginfo appends "|1" or "|0" to this text before publishing it through
// settowerOtherRemind.
const QString identityMissing = QStringLiteral("设备信息未录入！\n请在设置页配置。");
} // namespace

void QmlApi::regDeviceRequest()
{
    // timeT is shared by every sender in this class, so it always holds the stamp of the last
    // command sent.
    timeT = QDateTime::currentMSecsSinceEpoch();
    expectRegistrationAnswer();
    emit mqttCalibraionSignal(QStringLiteral("Reg"), Registration::request(timeT, false));
}

void QmlApi::regFroceDeviceRequest()
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    expectRegistrationAnswer();
    // The only difference from regDeviceRequest is the true flag passed to Registration::request.
    emit mqttCalibraionSignal(QStringLiteral("Reg"), Registration::request(timeT, true));
}

void QmlApi::expectRegistrationAnswer()
{
    // Each request adds one, so two quick requests allow two identity echoes; getRegHead consumes
    // one for each accepted answer that is not ResRegDone.
    ++pendingRegEchoes;
    // An answer later than the form waits for is one nobody asked for any more.
    regAnswerTimer->start();
}

void QmlApi::setRegistrationAnswerWindow(int milliseconds)
{
    regAnswerTimer->setInterval(milliseconds);
}

void QmlApi::regDevice(QString regMessage)
{
    qCDebug(lcIdentity).noquote() << "registration:" << regMessage;
    const QStringList fields = regMessage.split(QLatin1Char('|'));
    // Empty fields count: "A||C" splits into three fields, one of them empty.
    if (fields.size() != Registration::registrationFieldCount) {
        qCWarning(lcIdentity) << "registration refused: it needs"
                              << Registration::registrationFieldCount << "fields, not"
                              << fields.size();
        return;
    }
    // Department and project ids are looked up under the company and department chosen, as
    // their pickers would select them: a change of registration keeps the department and
    // project shown without opening those pickers, and ids of another company must not stay.
    const std::optional<QJsonObject> company =
        Registration::entryLabelled(regCompayJsonValue, fields.at(1));
    // When the company label is not found, the department tree becomes null, so the department and
    // project ids looked up below come from empty trees.
    regDepartmentJsonValue = company ? company->value(QLatin1String("department")) : QJsonValue();
    const std::optional<Registration::ProjectChoice> projects =
        Registration::projectsOf(regDepartmentJsonValue, fields.at(2));
    regProjectJsonValue = projects ? projects->projects : QJsonValue();

    timeT = QDateTime::currentMSecsSinceEpoch();
    // The ids follow fields 0 to 5 in order; Registration::registrationCommand receives all fields
    // alongside them.
    const QStringList ids{
        regCheckId(QStringLiteral("type"), fields.at(0)),
        regCheckId(QStringLiteral("company"), fields.at(1)),
        regCheckId(QStringLiteral("department"), fields.at(2)),
        regCheckId(QStringLiteral("project"), fields.at(3)),
        regCheckId(QStringLiteral("vendor"), fields.at(4)),
        regCheckId(QStringLiteral("owner"), fields.at(5)),
    };
    const std::optional<QString> text = Registration::registrationCommand(timeT, fields, ids);
    // On refusal nothing is sent, but timeT has already been overwritten.
    if (!text) {
        qCWarning(lcIdentity) << "registration refused: type id" << ids.at(0)
                              << "is no whole number";
        return;
    }
    qCDebug(lcIdentity).noquote() << "registration request:" << *text;
    emit mqttCalibraionSignal(QStringLiteral("Reg"), *text);
}

void QmlApi::regCfmDeviceInfo(const QJsonValue &reginfo)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    const QString text = Registration::echoCommand(timeT, reginfo);
    qCDebug(lcIdentity).noquote() << "already register:" << text;
    emit mqttCalibraionSignal(QStringLiteral("Reg"), text);
}

void QmlApi::getRegInfoCash()
{
    // An unregistered cache publishes nothing, leaving the earlier list in place.
    if (!regInfocash.registed)
        return;
    setregReginfo({regInfocash.company, regInfocash.contrlSystem, regInfocash.craneType,
                   regInfocash.fieldnumber, regInfocash.linkman, regInfocash.owner,
                   regInfocash.phoneNumber, regInfocash.project, regInfocash.subcompany,
                   regInfocash.vender});
}

bool QmlApi::getRegFunishStatus()
{
    return regStatus;
}

void QmlApi::setRegStatus(bool status)
{
    // Only sets the flag; nothing is emitted.
    regStatus = status;
}

void QmlApi::getRegHead(QString msg)
{
    const std::optional<QJsonObject> parsed =
        BusJson::parseObject(QStringLiteral("Remote/Response"), msg);
    if (!parsed)
        return;
    const QJsonObject &answer = *parsed;
    // A missing timestamp drops the answer silently. A refused one also blocks the pickers,
    // through regMsgError.
    switch (Registration::answerTimestamp(answer)) {
    case Registration::Timestamp::Missing:
        return;
    case Registration::Timestamp::Refused:
        // Until an answer brings new choice trees, the pickers offer nothing.
        regMsgError = true;
        qCWarning(lcIdentity) << "relay answer refused: its timestamp is no number";
        return;
    case Registration::Timestamp::Accepted:
        break;
    }

    const bool done =
        answer.value(QLatin1String("command")).toString() == QLatin1String("ResRegDone");
    // regStatus is only ever set true here; setRegStatus is the only way shown to clear it.
    if (done)
        regStatus = true;
    // The identity the relay holds is confirmed once, in the answer to a registration request;
    // a confirmation of the registration itself, or an answer nobody asked for, is not echoed,
    // so that a relay that attaches the identity to every answer cannot start an endless
    // exchange.
    const bool echo = !done && pendingRegEchoes > 0;
    // The counter is consumed even when the answer has no reginfo. With one pending request, an
    // answer without identity uses it up, and a later answer with identity is not echoed.
    if (echo)
        --pendingRegEchoes;

    if (answer.contains(QLatin1String("registrable"))) {
        // All four trees are replaced together and the pickers are unblocked. The department and
        // project trees stay as they were until the next pick.
        regValue = answer.value(QLatin1String("registrable"));
        const QJsonObject trees = regValue.toObject();
        regTypeJsonValue = trees.value(QLatin1String("type"));
        regCompayJsonValue = trees.value(QLatin1String("company"));
        regVendorJsonValue = trees.value(QLatin1String("vendor"));
        regOwnerJsonValue = trees.value(QLatin1String("owner"));
        regMsgError = false;
    }

    if (answer.contains(QLatin1String("reginfo"))) {
        regExsitValue = answer.value(QLatin1String("reginfo"));
        // Only an object is echoed; any other reginfo value is still turned into the published
        // list.
        if (echo && regExsitValue.isObject())
            regCfmDeviceInfo(regExsitValue);
        const QVector<QString> list = Registration::answerIdentityList(regExsitValue.toObject());
        qCDebug(lcIdentity) << "++++reg list++++" << list;
        setregReginfo(list);
    }
}

void QmlApi::cmdParseReginfo(QJsonValue &value)
{
    const Registration::ReportEntries entries = Registration::reportEntries(value.toObject());
    QVector<QString> list;
    auto take = [&list](const QString &entry, QString &cached) {
        // An empty entry is skipped and its cached field keeps the previous value, so regInfocash
        // can mix old and new reports.
        if (entry.isEmpty())
            return;
        list.append(entry);
        cached = entry;
    };
    take(entries.company, regInfocash.company);
    take(entries.department, regInfocash.subcompany);
    take(entries.project, regInfocash.project);
    take(entries.vendor, regInfocash.vender);
    take(entries.owner, regInfocash.owner);
    take(entries.linkman, regInfocash.linkman);
    take(entries.telephone, regInfocash.phoneNumber);
    take(entries.fieldnumber, regInfocash.fieldnumber);
    if (entries.hasType) {
        // If the code is unknown, AnalyseType leaves the previous names, so these two entries
        // repeat the earlier type. Because of their prefixes they are never empty.
        AnalyseType(entries.typeCode);
        take(QStringLiteral("type|") + regDevType, regInfocash.craneType);
        take(QStringLiteral("contrl|") + regDevContrl, regInfocash.contrlSystem);
    }

    if (list.isEmpty()) {
        settowerOtherRemind(identityMissing + QStringLiteral("|1"));
        return;
    }
    setregReginfo(list);
    settowerOtherRemind(identityMissing + QStringLiteral("|0"));
    qCDebug(lcIdentity) << "register msg:" << list;
}

QVector<QString> QmlApi::getRegMsg(QString kind, QString parent)
{
    if (kind == QLatin1String("company"))
        return getRegCompany(regCompayJsonValue);
    if (kind == QLatin1String("vendor"))
        return getRegVendor(regVendorJsonValue);
    if (kind == QLatin1String("owner"))
        return getRegOwner(regOwnerJsonValue);
    // Both kinds go to getRegType; any kind other than "type" makes typeList produce the control
    // list.
    if (kind == QLatin1String("type") || kind == QLatin1String("type_contrl"))
        return getRegType(kind, regTypeJsonValue);
    if (kind == QLatin1String("department")) {
        const std::optional<QJsonObject> company =
            Registration::entryLabelled(regCompayJsonValue, parent);
        if (!company)
            return {};
        // Choosing a company replaces the department tree, but the project tree stays as it was
        // until a department is picked.
        regDepartmentJsonValue = company->value(QLatin1String("department"));
        return getRegDepartment(regDepartmentJsonValue);
    }
    if (kind == QLatin1String("project")) {
        const std::optional<Registration::ProjectChoice> choice =
            Registration::projectsOf(regDepartmentJsonValue, parent);
        if (!choice)
            return {};
        regProjectJsonValue = choice->projects;
        // A project tree without labels is listed in the same format as departments.
        return choice->labelled ? getRegProject(regProjectJsonValue)
                                : getRegDepartment(regProjectJsonValue);
    }
    return {};
}

QString QmlApi::regCheckId(QString kind, QString label)
{
    // The 无 label maps to id -1 without any lookup.
    if (label == QStringLiteral("无"))
        return QStringLiteral("-1");
    const QMap<QString, const QJsonValue *> arrays{
        {QStringLiteral("company"), &regCompayJsonValue},
        {QStringLiteral("vendor"), &regVendorJsonValue},
        {QStringLiteral("owner"), &regOwnerJsonValue},
        {QStringLiteral("department"), &regDepartmentJsonValue},
        {QStringLiteral("project"), &regProjectJsonValue},
        {QStringLiteral("type"), &regTypeJsonValue},
    };
    const QJsonValue *array = arrays.value(kind, nullptr);
    // An unknown kind also gives -1.
    if (!array)
        return QStringLiteral("-1");
    // Only type ids are looked up with the third argument true.
    return Registration::idOf(*array, label, kind == QLatin1String("type"));
}

QVector<QString> QmlApi::getRegType(QString kind, QJsonValue value)
{
    if (regMsgError)
        return {};
    // typeList starts from the current names and may replace them; they are stored back for
    // AnalyseType and regDevice to read.
    Registration::TypeNames last{regDevType, regDevContrl};
    const QVector<QString> list =
        Registration::typeList(value, kind != QLatin1String("type"), last);
    regDevType = last.type;
    regDevContrl = last.control;
    return list;
}

QVector<QString> QmlApi::getRegCompany(QJsonValue value)
{
    // While regMsgError is set, every picker list is empty.
    return regMsgError ? QVector<QString>() : Registration::labelList(value);
}

QVector<QString> QmlApi::getRegDepartment(QJsonValue value)
{
    if (regMsgError)
        return {};
    const QVector<QString> list = Registration::departmentList(value);
    if (!list.isEmpty())
        qCDebug(lcIdentity) << " qml deparetment:" << list;
    return list;
}

QVector<QString> QmlApi::getRegProject(QJsonValue value)
{
    if (regMsgError)
        return {};
    const QVector<QString> list = Registration::projectList(value);
    qCDebug(lcIdentity) << "+++++++=project list:" << list;
    if (!list.isEmpty())
        qCDebug(lcIdentity) << " qml project:" << list;
    return list;
}

QVector<QString> QmlApi::getRegVendor(QJsonValue value)
{
    return regMsgError ? QVector<QString>() : Registration::labelList(value);
}

QVector<QString> QmlApi::getRegOwner(QJsonValue value)
{
    return regMsgError ? QVector<QString>() : Registration::labelList(value);
}

void QmlApi::AnalyseType(int code)
{
    // An unknown code leaves both names unchanged.
    if (const std::optional<Registration::TypeNames> names = Registration::typeNames(code)) {
        regDevType = names->type;
        regDevContrl = names->control;
    }
}
