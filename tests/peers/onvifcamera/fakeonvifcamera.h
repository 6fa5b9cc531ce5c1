#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QThread;
class CameraServer;

// A dome camera as the cab computer sees it: answers WS-Discovery probes on the multicast
// group 239.255.255.250:3702 and serves the ONVIF device, media and PTZ services over HTTP on
// 127.0.0.1. Every SOAP request must carry a valid WS-Security UsernameToken password digest;
// requests are recorded for the test to inspect. Runs on a thread of its own so a test can
// call the blocking client.
class FakeOnvifCamera : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QString user = QStringLiteral("admin");
        QString password = QStringLiteral("zq52741963");
        quint16 httpPort = 0; // 0: any free port
        QString profileToken = QStringLiteral("Profile_1");
        bool withPtz = true; // whether the capabilities name a PTZ service
        bool answerProbes = true;
        // XAddrs texts sent in answer to each probe, one datagram each; empty: the camera's
        // own device-service address.
        QStringList discoveryAnswers;
        // Milliseconds between two of those datagrams; 0: all at once.
        int discoveryAnswerSpacingMs = 0;
    };

    struct Probe
    {
        QString messageId;
        QString to;
        QString action;
        QString types;
        bool hasScopes = false;
    };

    struct Request
    {
        QString path;
        QString operation;   // local name of the body's first element
        QString soapVersion; // "1.2" or "1.1"
        bool hasToken = false;
        bool digestValid = false;
        QString user;
        QString tokenId; // wsu:Id of the UsernameToken; empty when it carries none
        QString passwordType;
        QString messageId;
        // The operation element flattened: "Velocity/PanTilt@x" -> "0.5", "ProfileToken" -> ...
        QMap<QString, QString> fields;
        QByteArray body;
    };

    FakeOnvifCamera();
    explicit FakeOnvifCamera(const Settings &settings, QObject *parent = nullptr);
    ~FakeOnvifCamera() override;

    // Binds the discovery socket and the HTTP server; false (with the reason) when either fails.
    bool start(QString *error = nullptr);
    void stop();

    quint16 httpPort() const;
    QString baseAddress() const;          // http://127.0.0.1:<port>
    QString deviceServiceAddress() const; // baseAddress + /onvif/device_service
    QString mediaServiceAddress() const;
    QString ptzServiceAddress() const;

    QVector<Probe> probes() const;
    QVector<Request> requests() const;
    void clearRecords();

    // While held, requests are recorded but answered only when the hold ends (to a client
    // still waiting): a test releasing them from its own thread shows that the client did not
    // wait on that thread.
    void holdAnswers(bool held);

    // The digest a valid token carries, for the test's own checks.
    static QByteArray passwordDigest(const QByteArray &nonce, const QByteArray &created,
                                     const QByteArray &password);

private:
    friend class CameraServer;
    void recordProbe(const Probe &probe);
    void recordRequest(const Request &request);

    Settings m_settings;
    QThread *m_thread = nullptr;
    CameraServer *m_server = nullptr;
    quint16 m_httpPort = 0;
    mutable QMutex m_mutex;
    QVector<Probe> m_probes;
    QVector<Request> m_requests;
};
