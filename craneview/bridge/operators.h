#pragma once

#include "qmlapirecords.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVector>

#include <optional>

// The exchange with the face-recognition service: the command texts, the operator form the
// personnel screen sends, and the service's person lists and operator reports read into
// records. Plain functions; the bridge keeps the state.
namespace Operators {

// Permission levels of an operator: 0 none, 1 driver, 2 administrator, 3 expert.
constexpr int highestPermission = 3;
constexpr int expertPermission = 3;

// "AuthReport", "AuthRegReq", "AuthRegFlush", "AuthRegCancel".
QString plainCommand(qint64 timestamp, const QString &command);

// One operator as the personnel screen sends it: row|name|licence|identity card|telephone|
// permission, exactly six fields, the row and the permission whole numbers written in digits.
struct PersonForm
{
    int row = -1;
    QString name;
    QString license;
    QString identity;
    QString telephone;
    int permission = 0;
};
std::optional<PersonForm> personForm(const QString &text);

// "AuthRegCfm" or "AuthMod" for the person with the service id `id`.
QString confirmation(qint64 timestamp, bool modification, const QString &id,
                     const PersonForm &person);
// "AuthDel" for the person with the service id `id`.
QString deletion(qint64 timestamp, const QString &id);

// A permission value of the service: its whole number 0..3, else 0.
int permissionOf(const QJsonValue &value);

// The persons of a person-list reply, in reply order.
QList<PersonMsg> personList(const QJsonValue &registrations);

// The operator report of "Local/Authentication": five fields per person (name, telephone,
// licence, identity card, permission digits), the face level it gives and the photo of the
// last person. A person who is not enrolled, or whose permission is missing, null, no whole
// number or outside 0..3, has level 0; of several persons the lowest counts; an empty array is
// an unknown person at level 0.
struct OperatorReport
{
    QVector<QString> fields;
    int faceLevel = 0;
    QString photo;
};
std::optional<OperatorReport> operatorReport(const QJsonValue &registrations);

// The operator form text for a log line: the identity card number masked.
QString loggable(const QString &formText);

} // namespace Operators
