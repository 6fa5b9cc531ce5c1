#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// One software version as the update service and ".updateConfig" know it.
struct UpdateMsg
{
    QString built = QStringLiteral("vorn");
    QString duid;
    int type = 96;
    QString ver;
    bool force = false;
    bool newest = false;
    int category = 0; // 0 newest version, 1 historic version
    QString logUrl;
    QString hisUrl;
    QString url;
    qint64 timestamp = 0;

    // A record with the three service endpoints under the given base URL.
    static UpdateMsg forService(const QString &serviceBase);
};

namespace UpdateRecord {

// Bodies sent to the update service (indented JSON).
QByteArray queryBody(const UpdateMsg &record, qint64 now);
QByteArray orderBody(const UpdateMsg &record, qint64 now);

// ".updateConfig": the seven members of an installed version.
QByteArray installedRecord(const UpdateMsg &record);
// Reads the installed version into `record`; false when the file does not open. A file that
// holds no JSON object leaves the record as it was.
bool readInstalled(const QString &path, UpdateMsg &record, QJsonObject *readObject = nullptr);
// Replaces the file atomically; false (and the old file kept) when it cannot be written.
bool writeInstalled(const QString &path, const UpdateMsg &record);

// Takes a service reply into the fresh record: true when it offers a package ("code" 200 and a
// non-empty "data"."url"); otherwise the record keeps everything but possibly the url.
bool applyServiceReply(const QByteArray &reply, UpdateMsg &fresh);
// Takes the "data" object of a platform order into the fresh record.
void applyOrder(const QString &payload, UpdateMsg &fresh);

// The "gsm"."lost" value of a "Local/GSM" report, 100 when unreadable or outside 0..100.
int packetLossFromReport(const QString &payload);

// Why a finished download (no network error) is not the whole package: a status other than
// 200, fewer or more bytes than the server announced (-1: none announced), or a failed write.
// Empty when it is complete.
QString downloadProblem(int httpStatus, qint64 announcedBytes, qint64 receivedBytes, bool written);

// The package's file name: the URL's last path segment when it is a plain archive name
// (letters, digits, ".", "_", "-", ending in ".zip"), else "update.zip".
QString packageNameFromUrl(const QString &url);
// The folder the archive holds: the name with every ".zip" removed.
QString packageBaseName(const QString &packageName);

} // namespace UpdateRecord
