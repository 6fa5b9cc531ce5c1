#pragma once

#include "updatemsg.h"

#include <QByteArray>
#include <QFile>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Where the updater finds its service, its key and its folders, and how long it waits.
struct UpdaterSettings
{
    QString serviceBase;      // base URL of the update service
    QString publicKeyPath;    // PEM public key that signs packages; empty: never install
    QString packageDirectory; // where packages are downloaded and unpacked
    QString recordPath = QStringLiteral(".updateConfig");
    int queryInterval = 3000;
    int stepTimeout = 30000;
    qint64 maxBytes = defaultMaxBytes; // a larger download is stopped and refused

    static constexpr qint64 defaultMaxBytes = 512LL * 1024 * 1024;

    // INI group "update" (keys "service", "publickey" and "maxbytes") and
    // CRANE_UPDATE_PACKAGE_DIR.
    static UpdaterSettings load();
};

// The over-the-air updater. Lives in a thread of its own; the bridge reaches it only through
// queued signals. One update runs at a time, from the query or order to the installation log.
class Updatever : public QObject
{
    Q_OBJECT
public:
    explicit Updatever(const UpdaterSettings &settings, QObject *parent = nullptr);
    ~Updatever() override;

    UpdateMsg currentRecord() const { return m_current; }

public slots:
    // Starts the version query; called once the updater runs in its thread.
    void start();
    void setBusDeviceId(const QString &deviceId);
    void recvMqttVerisonSlots(const QString &type, const QString &msg);
    void localMqttMsgSlots(const QString &type, const QString &msg);
    void fristRequestSlots();

signals:
    void versionToMqttSignal(const QString &type, const QString &msg);
    // One update has ended: installed, or dropped with a logged reason.
    void updateFinished(bool installed);

private slots:
    void updatePakageZipSlots();
    void updatePakageFinishedSlots();

private:
    enum class Stage { Idle, Querying, Ordering, Downloading, FetchingSignature, Reporting };

    QNetworkAccessManager *network();
    QNetworkReply *post(const QString &url, const QByteArray &body);
    void handleServiceReply(const QByteArray &reply);
    void startDownload();
    void onSignatureFinished();
    void installVerifiedPackage();
    void refuseOversizedDownload(qint64 bytes);
    void discardPackage();
    void finish(bool installed);

    UpdaterSettings m_settings;
    QString m_busDeviceId;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QNetworkRequest m_request;
    QFile m_packageFile;
    QString m_packageName;
    qint64 m_downloaded = 0;
    UpdateMsg m_current;
    UpdateMsg m_fresh;
    QTimer *m_queryTimer = nullptr;
    int m_packetLoss = 100;
    Stage m_stage = Stage::Idle;
};
