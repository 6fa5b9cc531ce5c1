/*
 * Builds and reads the updater's JSON texts. These are the request bodies for the version service,
 * the installed-version record on disk, the service's reply and the platform's version order. It
 * also checks a GSM loss report, a finished download and the package's file name. Numbers pass
 * through integerOf, which accepts JSON numbers or decimal texts and rejects values outside 64
 * bits. Texts from outside are parsed through parseObject.
 */
#include "updatemsg.h"

#include <bustext.h>
#include <jsontext.h>

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

// Holds the five members shared by every body; the timestamp is stored as a JSON double, exact
// only up to 2^53.
QJsonObject versionObject(const UpdateMsg &record, qint64 timestamp)
{
    return QJsonObject{{QStringLiteral("built"), record.built},
                       {QStringLiteral("duid"), record.duid},
                       {QStringLiteral("type"), record.type},
                       {QStringLiteral("ver"), record.ver},
                       {QStringLiteral("timestamp"), double(timestamp)}};
}

// Platform orders and service replies come from outside: texts that repeat a key are refused.
QJsonObject parseObject(const QByteArray &text, bool *ok)
{
    // For a refused text, ok is false and an empty object comes back.
    const std::optional<QJsonObject> object = JsonText::parseObject(text);
    *ok = object.has_value();
    return object.value_or(QJsonObject());
}

// Numbers may come as JSON numbers or as decimal texts. A number outside the 64-bit range
// is no value at all (converting it would be undefined).
qint64 integerOf(const QJsonValue &value, qint64 fallback, bool *ok = nullptr)
{
    // 2^63: the first double that no qint64 holds.
    constexpr double limit = 9223372036854775808.0;
    bool converted = false;
    qint64 result = fallback;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Example: 1e19 is beyond the limit and keeps the fallback, while -2^63 itself fits. The
        // cast truncates toward zero, so 3.9 gives 3.
        converted = std::isfinite(number) && number >= -limit && number < limit;
        if (converted)
            result = qint64(number);
    } else if (value.isString()) {
        // Surrounding whitespace is trimmed, so " 42 " gives 42; "4.2" or an empty text fails and
        // keeps the fallback.
        result = value.toString().trimmed().toLongLong(&converted);
        if (!converted)
            result = fallback;
    }
    if (ok)
        *ok = converted;
    return result;
}

// An int member; anything outside the int range counts as missing.
int intOf(const QJsonValue &value)
{
    // Example: 3000000000 is outside the int range and yields 0, the same as a missing member.
    const qint64 type = integerOf(value, 0);
    return type >= std::numeric_limits<int>::min() && type <= std::numeric_limits<int>::max()
               ? int(type)
               : 0;
}

void applyVersionMembers(const QJsonObject &data, UpdateMsg &record)
{
    record.force = data.value(QLatin1String("force")).toBool();
    record.built = data.value(QLatin1String("built")).toString();
    record.duid = data.value(QLatin1String("duid")).toString();
    record.type = intOf(data.value(QLatin1String("type")));
    record.ver = data.value(QLatin1String("ver")).toString();
    record.newest = data.value(QLatin1String("newest")).toBool();
}

} // namespace

// Trailing slashes are stripped so the paths join with a single slash; "srv//" and "srv" give the
// same URLs.
UpdateMsg UpdateMsg::forService(const QString &serviceBase)
{
    QString base = serviceBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    UpdateMsg record;
    record.logUrl = base + QStringLiteral("/api/deviceVer/addUpdateVerLog");
    record.hisUrl = base + QStringLiteral("/api/deviceVer/getHisUpdateVer");
    record.url = base + QStringLiteral("/api/deviceVer/getUpdateVer");
    return record;
}

namespace UpdateRecord {

QByteArray queryBody(const UpdateMsg &record, qint64 now)
{
    return QJsonDocument(versionObject(record, now)).toJson(QJsonDocument::Indented);
}

// An order adds force and single, both true, to the version members.
QByteArray orderBody(const UpdateMsg &record, qint64 now)
{
    QJsonObject body = versionObject(record, now);
    body.insert(QStringLiteral("force"), true);
    body.insert(QStringLiteral("single"), true);
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

QByteArray installedRecord(const UpdateMsg &record)
{
    QJsonObject body = versionObject(record, record.timestamp);
    body.insert(QStringLiteral("force"), record.force);
    body.insert(QStringLiteral("category"), record.category);
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

// Returns false only when the file cannot be opened. Content that does not parse still returns
// true and leaves record and readObject unchanged.
bool readInstalled(const QString &path, UpdateMsg &record, QJsonObject *readObject)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool ok = false;
    const QJsonObject object = parseObject(file.readAll(), &ok);
    if (!ok)
        return true;
    record.built = object.value(QLatin1String("built")).toString();
    record.duid = object.value(QLatin1String("duid")).toString();
    record.type = intOf(object.value(QLatin1String("type")));
    record.ver = object.value(QLatin1String("ver")).toString();
    record.timestamp = integerOf(object.value(QLatin1String("timestamp")), 0);
    record.force = object.value(QLatin1String("force")).toBool();
    record.category = intOf(object.value(QLatin1String("category")));
    if (readObject)
        *readObject = object;
    return true;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed write keeps
// the previous record.
bool writeInstalled(const QString &path, const UpdateMsg &record)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // The indented form already ends with a line end.
    file.write(installedRecord(record));
    return file.commit();
}

// A reply counts only with code 200 and a non-empty data.url; the timestamp comes from the top
// level, not from data. On a code-200 reply without a url, fresh.url is already cleared when false
// is returned.
bool applyServiceReply(const QByteArray &reply, UpdateMsg &fresh)
{
    bool ok = false;
    const QJsonObject object = parseObject(reply, &ok);
    if (!ok || integerOf(object.value(QLatin1String("code")), 0) != 200)
        return false;
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    fresh.url = data.value(QLatin1String("url")).toString();
    if (fresh.url.isEmpty())
        return false;
    applyVersionMembers(data, fresh);
    fresh.timestamp = integerOf(object.value(QLatin1String("timestamp")), 0);
    return true;
}

// An unparsable order leaves fresh unchanged. Otherwise, members missing from data overwrite fresh
// with defaults, and url may become empty.
void applyOrder(const QString &payload, UpdateMsg &fresh)
{
    bool ok = false;
    const QJsonObject object = parseObject(payload.toUtf8(), &ok);
    if (!ok)
        return;
    const QJsonObject data = object.value(QLatin1String("data")).toObject();
    applyVersionMembers(data, fresh);
    fresh.url = data.value(QLatin1String("url")).toString();
}

// Every failure reads as 100 % loss: an unparsable report, a missing gsm.lost, or an unconvertible
// or out-of-range value.
int packetLossFromReport(const QString &payload)
{
    const std::optional<QJsonObject> parsed =
        BusText::parseObject(QStringLiteral("Local/GSM"), payload.toUtf8());
    if (!parsed)
        return 100;
    const QJsonObject &object = *parsed;
    const QJsonValue lost =
        object.value(QLatin1String("gsm")).toObject().value(QLatin1String("lost"));
    bool converted = false;
    const qint64 value = integerOf(lost, 100, &converted);
    // A loss outside 0..100 % is no measurement; reading it as 0 % would let the updater
    // download over a link it cannot trust.
    return converted && value >= 0 && value <= 100 ? int(value) : 100;
}

// Returns an empty string when the download is usable, otherwise the first problem found. A
// negative announced size skips the size check. Example: status 200, 1000 announced, 900 received
// gives "900 bytes received of the 1000 announced".
QString downloadProblem(int httpStatus, qint64 announcedBytes, qint64 receivedBytes, bool written)
{
    // Anything but 200 is not the package itself (a partial or a proxy's content).
    if (httpStatus != 200)
        return QStringLiteral("HTTP status %1").arg(httpStatus);
    if (announcedBytes >= 0 && announcedBytes != receivedBytes)
        return QStringLiteral("%1 bytes received of the %2 announced")
            .arg(receivedBytes)
            .arg(announcedBytes);
    if (!written)
        return QStringLiteral("the package file could not be written");
    return {};
}

// Takes the text after the last '/' and accepts only letters, digits, '.', '_' and '-' ending in
// ".zip"; anything else, including a query string, becomes "update.zip". Example: ".../fw_1.2.zip"
// keeps "fw_1.2.zip".
QString packageNameFromUrl(const QString &url)
{
    static const QRegularExpression plainArchive(QStringLiteral("^[A-Za-z0-9._-]+\\.zip$"));
    static const QRegularExpression dotsOnly(QStringLiteral("^\\.*$"));
    const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
    // "...zip" would name the folder "..": the install script would run outside the staging
    // folder.
    if (!plainArchive.match(name).hasMatch() || dotsOnly.match(packageBaseName(name)).hasMatch())
        return QStringLiteral("update.zip");
    return name;
}

// Removes every ".zip" in the name, not only the suffix; "fw.zip" gives "fw".
QString packageBaseName(const QString &packageName)
{
    QString base = packageName;
    return base.remove(QStringLiteral(".zip"));
}

} // namespace UpdateRecord
