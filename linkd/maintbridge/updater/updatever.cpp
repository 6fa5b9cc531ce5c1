/*
 * Keeps one over-the-air update in flight at a time, from a timed version query or a platform
 * order through download, signature check, installation and a log post. The query timer calls
 * fristRequestSlots, while recvMqttVerisonSlots handles orders; both post through one shared
 * request template, and handleServiceReply starts the download only for a forced offer. The
 * package is streamed to a file, then "<url>.sig" is fetched and checked before PackageInstaller
 * runs. m_stage gates new starts, and m_reply points at the current reply so stale handlers bail
 * out. Every path that drops or completes an update calls finish, which returns to Idle and emits
 * updateFinished.
 */
#include "updatever.h"

#include "packageinstaller.h"
#include "packagesignature.h"

#include <config.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// Placeholder in the documentation address range: installers set "update"/"service".
const char *const defaultServiceBase = "http://192.0.2.1:8080";
// Applied to every request through the m_request template, so each query, download and signature
// fetch is abandoned after 60 s without progress.
constexpr int transferTimeoutMs = 60000;
// A detached signature is a few hundred bytes; anything larger is not one.
constexpr qint64 signatureSizeLimit = 64 * 1024;

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

int httpStatus(QNetworkReply *reply)
{
    // A reply that carries no HTTP status (for example after a connection error) reads as 0 here,
    // which is never the 200 the callers require.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString errorName(QNetworkReply::NetworkError error)
{
    // valueToKey gives a null name for a value outside the enum, which becomes an empty string.
    return QString::fromLatin1(
        QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

} // namespace

// Only the service base, public key path, size limit and package folder come from outside;
// recordPath, queryInterval and stepTimeout keep the struct defaults.
UpdaterSettings UpdaterSettings::load()
{
    Config *config = Config::get_instance();
    UpdaterSettings settings;
    settings.serviceBase = config
                               ->readValue(QStringLiteral("update"), QStringLiteral("service"),
                                           QString::fromLatin1(defaultServiceBase))
                               .toString();
    settings.publicKeyPath =
        config->readValue(QStringLiteral("update"), QStringLiteral("publickey"), QString())
            .toString();
    bool ok = false;
    const qint64 maxBytes = config
                                ->readValue(QStringLiteral("update"), QStringLiteral("maxbytes"),
                                            UpdaterSettings::defaultMaxBytes)
                                .toLongLong(&ok);
    // A value that is not a number ("abc") or is 0 or negative is refused with a warning, and
    // maxBytes keeps the 512 MiB default from the struct.
    if (ok && maxBytes > 0)
        settings.maxBytes = maxBytes;
    else
        qWarning() << "update/maxbytes is not a positive number of bytes; using"
                   << UpdaterSettings::defaultMaxBytes;
    settings.packageDirectory =
        qEnvironmentVariable("CRANE_UPDATE_PACKAGE_DIR", QStringLiteral("/root/"));
    return settings;
}

// m_fresh is copied from m_current before the body reads ".updateConfig", so m_fresh starts with
// only the service endpoints and defaults, never the installed version.
Updatever::Updatever(const UpdaterSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_current(UpdateMsg::forService(settings.serviceBase))
    , m_fresh(m_current)
    , m_queryTimer(new QTimer(this))
{
    QJsonObject installed;
    // False only when the record file cannot be opened; a file without a JSON object leaves
    // m_current as forService built it and `installed` empty, so nothing is logged.
    if (!UpdateRecord::readInstalled(m_settings.recordPath, m_current, &installed))
        qDebug() << "read update config file json is error";
    else if (!installed.isEmpty())
        qDebug().noquote() << "-----current version :-----:"
                           << QString::fromUtf8(
                                  QJsonDocument(installed).toJson(QJsonDocument::Compact));

    // Every later request copies m_request, so the JSON content type and the transfer timeout set
    // here reach all of them.
    m_request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    m_request.setTransferTimeout(transferTimeoutMs);
    m_queryTimer->setInterval(m_settings.queryInterval);
    connect(m_queryTimer, &QTimer::timeout, this, &Updatever::fristRequestSlots);
}

Updatever::~Updatever() = default;

void Updatever::start()
{
    m_queryTimer->start();
}

void Updatever::setBusDeviceId(const QString &deviceId)
{
    m_busDeviceId = deviceId;
}

QNetworkAccessManager *Updatever::network()
{
    // Made on first use, inside the updater's own thread.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

QNetworkReply *Updatever::post(const QString &url, const QByteArray &body)
{
    // A copy, so the URL set here never leaks into the shared template.
    QNetworkRequest request(m_request);
    request.setUrl(QUrl(url));
    return network()->post(request, body);
}

void Updatever::localMqttMsgSlots(const QString &type, const QString &msg)
{
    // Every other message type is ignored. m_packetLoss starts at 100, so no query runs until a
    // GSM report with a loss under 10 arrives.
    if (type == QLatin1String("Local/GSM"))
        m_packetLoss = UpdateRecord::packetLossFromReport(msg);
}

void Updatever::fristRequestSlots()
{
    // A tick while an update runs (or over a poor link) tries again at the next one.
    if (m_packetLoss >= 10 || m_stage != Stage::Idle)
        return;
    // The record's own duid wins; only a record without one takes the bus device id, which is
    // itself empty until setBusDeviceId runs.
    if (m_current.duid.isEmpty())
        m_current.duid = m_busDeviceId;
    m_stage = Stage::Querying;
    QNetworkReply *reply = post(m_current.url, UpdateRecord::queryBody(m_current, now()));
    m_reply = reply;
    // A network error only returns to Idle and the timer keeps running, so the query is retried at
    // the next tick; any other reply stops the timer before it is handled.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qDebug() << "server http return is error";
            m_stage = Stage::Idle;
            return;
        }
        m_queryTimer->stop();
        handleServiceReply(reply->readAll());
    });
}

void Updatever::recvMqttVerisonSlots(const QString &type, const QString &msg)
{
    // "version" asks for the newest package, "hisversion" for a historic one; any other type is
    // dropped.
    const bool newest = type == QLatin1String("version");
    if (!newest && type != QLatin1String("hisversion"))
        return;
    if (m_stage != Stage::Idle) {
        qWarning() << "update order refused, another update is running:" << type;
        return;
    }
    UpdateRecord::applyOrder(msg, m_fresh);
    if (m_current.duid.isEmpty())
        m_current.duid = m_busDeviceId;

    QByteArray body;
    // The newest-version order sends the installed record, so the service answers relative to what
    // runs now; the historic order sends m_fresh, which applyOrder has just filled with the
    // requested version. category is set after applyOrder and so overrides any value the order
    // carried.
    if (newest) {
        m_fresh.category = 0;
        qDebug() << "start update newest verison.";
        body = UpdateRecord::orderBody(m_current, now());
    } else {
        m_fresh.category = 1;
        qDebug() << "start update history verison.";
        body = UpdateRecord::orderBody(m_fresh, now());
    }
    m_stage = Stage::Ordering;
    QNetworkReply *reply = post(m_fresh.url, body);
    m_reply = reply;
    // Unlike a failed query, a failed order ends the update with finish(false) and is not retried.
    connect(reply, &QNetworkReply::finished, this, [this, reply, newest] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qDebug() << (newest ? "get newest version, server http return is error"
                                : "get histversion ,server http return is error");
            finish(false);
            return;
        }
        handleServiceReply(reply->readAll());
    });
}

void Updatever::handleServiceReply(const QByteArray &reply)
{
    qDebug().noquote() << "recv json:" << QString::fromUtf8(reply);
    // An offer is taken only when it has a package URL and the force flag is set; any other reply
    // ends the update without installing.
    if (!UpdateRecord::applyServiceReply(reply, m_fresh) || !m_fresh.force) {
        finish(false);
        return;
    }
    startDownload();
}

void Updatever::startDownload()
{
    // Checked before any byte is fetched, so a device without a key never downloads a package.
    if (m_settings.publicKeyPath.isEmpty()) {
        qWarning() << "update refused: no public key to check packages with (INI group"
                   << "\"update\", key \"publickey\")";
        finish(false);
        return;
    }
    m_packageName = UpdateRecord::packageNameFromUrl(m_fresh.url);
    const QString path = QDir(m_settings.packageDirectory).filePath(m_packageName);
    // Closes a handle still open from an earlier download before the file is switched.
    if (m_packageFile.isOpen())
        m_packageFile.close();
    m_packageFile.setFileName(path);
    // Removing first means a leftover package of the same name can never mix with the new bytes.
    QFile::remove(path);
    if (!m_packageFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug().noquote() << "crate file pakeage is error: " << path;
        finish(false);
        return;
    }
    qDebug().noquote() << "crate file pakeage is ok: " << path;

    QNetworkRequest request(m_request);
    request.setUrl(QUrl(m_fresh.url));
    m_stage = Stage::Downloading;
    // Reset here because the size limit in updatePakageZipSlots counts from zero for each
    // download.
    m_downloaded = 0;
    QNetworkReply *reply = network()->get(request);
    m_reply = reply;
    // A package announced larger than the limit is refused before its body is read.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        // With the default limit of 536870912 bytes, a Content-Length of 600 MiB is refused here,
        // before readyRead delivers any body.
        if (declared.isValid() && declared.toLongLong() > m_settings.maxBytes)
            refuseOversizedDownload(declared.toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, this, &Updatever::updatePakageZipSlots);
    connect(reply, &QNetworkReply::finished, this, &Updatever::updatePakageFinishedSlots);
}

void Updatever::updatePakageZipSlots()
{
    // Null once the download was refused or the update ended, so late readyRead signals read
    // nothing.
    if (!m_reply)
        return;
    // Straight to the file, chunk by chunk: a package is never held in memory.
    while (m_reply && m_reply->bytesAvailable() > 0) {
        // At most 64 KiB per read; the loop repeats until the reply's buffer is empty.
        const QByteArray chunk = m_reply->read(64 * 1024);
        m_downloaded += chunk.size();
        // Counted before writing, so the chunk that crosses the limit is never written: with a
        // limit of 100 and 90 bytes written, a 20-byte chunk gives 110 and refuses the download.
        if (m_downloaded > m_settings.maxBytes) {
            refuseOversizedDownload(m_downloaded);
            return;
        }
        // The write result is not checked here; a failed write shows up later as a QFile error
        // when the download finishes.
        m_packageFile.write(chunk);
        qDebug() << "down load file ing ..... byte:" << chunk.size();
    }
}

void Updatever::refuseOversizedDownload(qint64 bytes)
{
    // Kept in a local because m_reply is cleared before abort, so any handler reached during the
    // abort finds no current reply.
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    qWarning() << "update refused: package" << m_fresh.url << "has" << bytes
               << "bytes or more, above the limit of" << m_settings.maxBytes
               << "(INI group \"update\", key \"maxbytes\")";
    m_reply = nullptr;
    // Cut before abort so the finished signal that abort raises never reaches
    // updatePakageFinishedSlots.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    discardPackage();
    finish(false);
}

void Updatever::updatePakageFinishedSlots()
{
    // Null when the download was already refused, so a finished signal after that does nothing.
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    // Drains the bytes still buffered in the reply into the file before it is flushed and closed.
    updatePakageZipSlots();
    // False when the final flush fails or any earlier write left an error on the file.
    const bool written = m_packageFile.flush() && m_packageFile.error() == QFile::NoError;
    m_packageFile.close();

    if (reply->error() != QNetworkReply::NoError) {
        qDebug().noquote() << "server http return is error，get  update pakage is error :"
                           << errorName(reply->error());
        discardPackage();
        finish(false);
        return;
    }
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // -1 stands for no Content-Length header; the file's size on disk after closing is the
    // received count, so bytes lost in writing count as missing.
    const QString problem = UpdateRecord::downloadProblem(
        httpStatus(reply), declared.isValid() ? declared.toLongLong() : -1, m_packageFile.size(),
        written);
    if (!problem.isEmpty()) {
        qWarning() << "download of" << m_fresh.url << "refused:" << problem;
        discardPackage();
        finish(false);
        return;
    }
    qDebug().noquote() << "download is ok: filie name" << m_packageFile.fileName();

    QNetworkRequest request(m_request);
    // The detached signature is expected next to the package, at the same URL with ".sig"
    // appended.
    request.setUrl(QUrl(m_fresh.url + QStringLiteral(".sig")));
    m_stage = Stage::FetchingSignature;
    QNetworkReply *signatureReply = network()->get(request);
    m_reply = signatureReply;
    connect(signatureReply, &QNetworkReply::finished, this, &Updatever::onSignatureFinished);
}

void Updatever::onSignatureFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    // Anything but a clean reply with status exactly 200 and at most 64 KiB of body is refused,
    // and the package file is deleted.
    if (reply->error() != QNetworkReply::NoError || httpStatus(reply) != 200 ||
        reply->bytesAvailable() > signatureSizeLimit) {
        qWarning() << "update refused: no signature for" << m_fresh.url << errorName(reply->error())
                   << "HTTP" << httpStatus(reply);
        discardPackage();
        finish(false);
        return;
    }
    QString why;
    // Checks the package file on disk against the signature bytes and the configured public key;
    // `why` carries the reason on failure.
    if (!PackageSignature::verify(m_packageFile.fileName(), reply->readAll(),
                                  m_settings.publicKeyPath, &why)) {
        qWarning().noquote() << "update refused:" << m_packageFile.fileName() << why;
        discardPackage();
        finish(false);
        return;
    }
    installVerifiedPackage();
}

void Updatever::installVerifiedPackage()
{
    // Each install step is bounded by the configured step timeout.
    PackageInstaller installer(m_settings.stepTimeout);
    QString why;
    if (!installer.install(m_packageFile.fileName(), m_packageName, m_settings.packageDirectory,
                           &why)) {
        qDebug().noquote() << "install pakage is error" << why;
        discardPackage();
        finish(false);
        return;
    }
    qDebug() << "install pakage is ok";
    // A record that cannot be written is only logged; the package is installed and the update
    // still ends as installed.
    if (!UpdateRecord::writeInstalled(m_settings.recordPath, m_fresh))
        qWarning() << "cannot write" << m_settings.recordPath << "for the installed version";

    // The log names the version that ran before; the new one counts from the next start.
    m_stage = Stage::Reporting;
    QNetworkReply *reply = post(m_current.logUrl, UpdateRecord::queryBody(m_current, now()));
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            qDebug() << "uoload verison log,server http return is error";
        // The update counts as installed whether or not the log reached the service.
        finish(true);
    });
}

void Updatever::discardPackage()
{
    m_packageFile.close();
    // The name is empty before the first download, and then nothing is removed.
    if (!m_packageFile.fileName().isEmpty())
        QFile::remove(m_packageFile.fileName());
}

void Updatever::finish(bool installed)
{
    // The query timer is not restarted here; after a finished update only an order or another
    // start() begins a new one.
    m_stage = Stage::Idle;
    m_reply = nullptr;
    emit updateFinished(installed);
}
