/*
 * Sends the face-service commands through one "Authentication" signal, gated by the service state
 * last read in getAuthStatus. Person lists arrive through stringToJson and replace personmsgList,
 * whose row numbers are the indexes the screens use to show, change and delete a person. An
 * enrolment photo's id waits in tempPersonID until it is confirmed. checkPassword sets
 * currentPermission from the configured admin password or from an installer code computed from
 * localClock.
 */
#include "qmlapi.h"

#include "busjson.h"
#include "config.h"
#include "identitylog.h"
#include "operators.h"
#include "permissionlevels.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

// Operators: the commands to the face-recognition service, its person lists, enrolment photos,
// the operator at the controls and its state; and the two permission levels that open the
// settings. Photos and identity card numbers never reach the log.

namespace {
// Service states compared with personAuthStatus, as last set in getAuthStatus.
const QString registering = QStringLiteral("register");
const QString recognising = QStringLiteral("identity");
} // namespace

void QmlApi::sendAuthenticationCommand(const QString &command, const char *label)
{
    timeT = QDateTime::currentMSecsSinceEpoch();
    const QString text = Operators::plainCommand(timeT, command);
    emit mqttCalibraionSignal(QStringLiteral("Authentication"), text);
    qCDebug(lcIdentity).noquote() << label << text;
}

bool QmlApi::personRegReport()
{
    // Asks for the person list; the answer comes back through cmdParsePersonList.
    sendAuthenticationCommand(QStringLiteral("AuthReport"), "report:");
    return true;
}

bool QmlApi::personRegReq()
{
    // A new enrolment is refused while the service is already registering.
    if (personAuthStatus == registering)
        return false;
    // The photo and id of an earlier enrolment must not be confirmed for the new person.
    currentTowerData.tempPersonID.clear();
    sendAuthenticationCommand(QStringLiteral("AuthRegReq"), "regreq:");
    return true;
}

bool QmlApi::personRegFlush()
{
    // Flush is sent only while registering, whereas cancel below is refused only while recognising
    // and so passes in an empty or any other state.
    if (personAuthStatus != registering)
        return false;
    sendAuthenticationCommand(QStringLiteral("AuthRegFlush"), "flush:");
    return true;
}

bool QmlApi::personRegCancel()
{
    if (personAuthStatus == recognising)
        return false;
    sendAuthenticationCommand(QStringLiteral("AuthRegCancel"), "cancel:");
    return true;
}

bool QmlApi::personRegCfm(QString personmsg)
{
    // A form without a '|' separator is refused before parsing. Expert permission cannot be
    // enrolled, and the confirmation goes out only with an id taken from a photo received since
    // the last request.
    if (!personmsg.contains(QLatin1Char('|')))
        return false;
    qCDebug(lcIdentity).noquote() << "input person que ren :" << Operators::loggable(personmsg);
    const std::optional<Operators::PersonForm> person = Operators::personForm(personmsg);
    if (!person || person->permission == Operators::expertPermission) {
        qCWarning(lcIdentity) << "enrolment refused: six fields and a permission of 0 to 2 needed";
        return false;
    }
    const QString &id = currentTowerData.tempPersonID;
    if (id.isEmpty()) {
        qCWarning(lcIdentity) << "enrolment refused: the service has taken no face since the "
                                 "enrolment request";
        return false;
    }
    timeT = QDateTime::currentMSecsSinceEpoch();
    // false in the confirmation marks a new enrolment; personAuthMod sends true for a change.
    emit mqttCalibraionSignal(QStringLiteral("Authentication"),
                              Operators::confirmation(timeT, false, id, *person));
    qCDebug(lcIdentity) << "que ren: person" << id;
    return true;
}

bool QmlApi::personAuthMod(QString personmsg)
{
    const std::optional<Operators::PersonForm> person = Operators::personForm(personmsg);
    // The form's row picks the listed person, and the id sent is that listed person's id at the
    // row.
    if (!person || person->row >= personmsgList.size()) {
        qCWarning(lcIdentity).noquote()
            << "change refused: six fields, a listed row and a permission of 0 to 3 needed:"
            << Operators::loggable(personmsg);
        return false;
    }
    const PersonMsg &listed = personmsgList.at(person->row);
    // An expert stays one, but nobody becomes one from this screen.
    if (person->permission == Operators::expertPermission &&
        listed.permission != Operators::expertPermission) {
        qCWarning(lcIdentity) << "change refused: expert permission cannot be granted here";
        return false;
    }
    timeT = QDateTime::currentMSecsSinceEpoch();
    emit mqttCalibraionSignal(QStringLiteral("Authentication"),
                              Operators::confirmation(timeT, true, listed.id, *person));
    qCDebug(lcIdentity).noquote() << "mode:" << Operators::loggable(personmsg);
    return true;
}

bool QmlApi::personAuthDel(int uuid)
{
    // uuid is a row index, not the service id.
    if (uuid < 0 || uuid >= personmsgList.size())
        return false;
    qCDebug(lcIdentity) << "------current uuid----------:" << uuid;
    timeT = QDateTime::currentMSecsSinceEpoch();
    const QString text = Operators::deletion(timeT, personmsgList.at(uuid).id);
    emit mqttCalibraionSignal(QStringLiteral("Authentication"), text);
    for (int i = 0; i < personmsgList.size(); ++i)
        qCDebug(lcIdentity) << "current id :" << i << personmsgList.at(i).id;
    // Rows are no longer the service's until it sends the list again.
    personmsgList.clear();
    qCDebug(lcIdentity).noquote() << "uuid" << uuid << "delect:" << text;
    return true;
}

bool QmlApi::getPersonMsg(int index)
{
    // Fills the person form and photo for a listed row; an index out of range changes nothing and
    // returns false.
    if (index < 0 || index >= personmsgList.size())
        return false;
    const PersonMsg &person = personmsgList.at(index);
    settowerPersonGetMsg({person.name, person.telephone, person.license, person.identity,
                          QString::number(person.permission)});
    // Copied into a local because base64StringQimage takes a non-const reference.
    QString photo = person.headIconBase64;
    settowerPersonIcon(base64StringQimage(photo));
    return true;
}

QString QmlApi::getPersonAuthStatus()
{
    return personAuthStatus;
}

void QmlApi::cmdParsePersonList(QJsonValue &value)
{
    // The new list replaces the old one entirely. A non-empty list buffers its last person and
    // shows its first; an empty list empties the rows but leaves the screen's list as it was.
    personmsgList = Operators::personList(value);
    QVector<QString> names;
    for (const PersonMsg &person : qAsConst(personmsgList))
        names.append(person.name);
    if (!personmsgList.isEmpty()) {
        personMsgBuffer = personmsgList.constLast();
        settowerPersonMsgList(names);
        getPersonMsg(0);
    }
    qCDebug(lcIdentity) << "person list:" << names;
}

void QmlApi::cmdParsePersonPicture(QJsonValue &value)
{
    QString photo;
    const QJsonArray elements = value.toArray();
    // Of several entries only the last one's id and photo remain. tempPersonID takes that id even
    // when its photo is empty or does not decode, and an empty array leaves it unchanged.
    for (const QJsonValue &element : elements) {
        currentTowerData.tempPersonID = element.toObject().value(QLatin1String("id")).toString();
        photo = element.toObject().value(QLatin1String("photo")).toString();
    }
    if (photo.isEmpty())
        return;
    const QImage picture = base64StringQimage(photo);
    qCDebug(lcIdentity) << "--------current icon size-------------:" << picture.size();
    if (picture.width() < 1) {
        qCWarning(lcIdentity) << "current icon error";
        return;
    }
    settowerPersonIcon(picture);
}

void QmlApi::cmdParseCurrentPerson(QJsonValue &value)
{
    const std::optional<Operators::OperatorReport> report = Operators::operatorReport(value);
    if (!report) {
        qCWarning(lcIdentity) << "operator report dropped: its \"registrations\" is no array";
        return;
    }
    // The face permission is updated from every accepted report, and the person fields are shown
    // even when the photo is missing or does not decode.
    currentFacePermission = report->faceLevel;
    if (!report->photo.isEmpty()) {
        QString photo = report->photo;
        const QImage picture = base64StringQimage(photo);
        if (picture.width() > 0)
            settowerCurrentPersonIcon(picture);
    }
    settowerCurrentPersonMsg(report->fields);
}

void QmlApi::getAuthListRegMsg(QString msg)
{
    // The list carries photos and identity card numbers: only its size is logged, once it
    // parsed (a refused text has its own line).
    if (stringToJson(QStringLiteral("Local/Authentication/Tx"), msg))
        qCDebug(lcIdentity) << "personlist data:" << msg.size() << "characters";
}

void QmlApi::getCurrentAuthRegMsg(QString msg)
{
    stringToJson(QStringLiteral("Local/Authentication"), msg);
}

void QmlApi::getAuthStatus(QString msg)
{
    const std::optional<QJsonObject> parsed =
        BusJson::parseObject(QStringLiteral("Local/Authentication/Status"), msg);
    if (!parsed)
        return;
    const QJsonArray states = parsed->value(QLatin1String("status")).toArray();
    // Only the first entry's status is kept. An empty array clears the state, which lets a request
    // and a cancel through and stops a flush.
    personAuthStatus = states.isEmpty()
                           ? QString()
                           : states.first().toObject().value(QLatin1String("status")).toString();
}

int QmlApi::getCurrentPersonPermisson()
{
    return currentPermission;
}

int QmlApi::getCurrentPersonFacePermisson()
{
    return currentFacePermission;
}

int QmlApi::checkPassword(QString text)
{
    // The admin password is read from the configuration and falls back to PermissionLevels'
    // default when it is not set there.
    const QString adminPassword =
        configIni
            ->readValue(QLatin1String(PermissionLevels::adminPasswordGroup),
                        QLatin1String(PermissionLevels::adminPasswordKey),
                        PermissionLevels::defaultAdminPassword())
            .toString();
    const int level = PermissionLevels::levelFor(text, adminPassword, getExportPassd());
    // A match raises currentPermission to administrator or installer; a refusal leaves the current
    // level unchanged.
    if (level == PermissionLevels::administrator)
        getAdminPermission();
    else if (level == PermissionLevels::installer)
        getExportPermission();
    // What was typed is never logged, only what it gave.
    if (level == PermissionLevels::none)
        qCDebug(lcIdentity) << "password refused";
    else
        qCDebug(lcIdentity) << "password accepted: level" << level;
    return level;
}

void QmlApi::getAdminPermission()
{
    currentPermission = PermissionLevels::administrator;
}

void QmlApi::getExportPermission()
{
    currentPermission = PermissionLevels::installer;
}

QString QmlApi::getExportPassd()
{
    // Computed from localClock's time on every call.
    return PermissionLevels::installerCode(localClock());
}

void QmlApi::setLocalClock(std::function<QDateTime()> clock)
{
    // Replaces the time source of the installer code; for example, a fixed clock makes the code
    // reproducible.
    localClock = std::move(clock);
}
