/*
 * Implements the fake camera: a CameraServer object, moved to a thread owned by FakeOnvifCamera,
 * binds a UDP socket for WS-Discovery probes and a TCP server for SOAP over HTTP. Probes and
 * requests are parsed with QDomDocument and stored through recordProbe and recordRequest under the
 * camera's mutex. They are answered from XML fixture files whose %NAME% placeholders are filled
 * in. Calls from the test's thread reach the server only through blocking queued invocations, so
 * start, stop and holdAnswers return after the server has acted. stop deletes the server on its
 * own thread before ending that thread.
 */
#include "fakeonvifcamera.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>

namespace {

const QHostAddress discoveryGroup(QStringLiteral("239.255.255.250"));
constexpr quint16 discoveryPort = 3702;
const QString soap12Namespace = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString soap11Namespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString wsuNamespace = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
// Cap on bytes buffered for one HTTP request; a connection that sends more is aborted in
// readRequest.
constexpr int maximumRequestSize = 1024 * 1024;

// Reads a fixture as UTF-8 text on every call; a missing file ends the process through qFatal
// rather than giving an empty answer.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(ONVIF_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fake camera: missing fixture %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// Escapes text put into fixture XML (for example '<' becomes '&lt;' and '&' becomes '&amp;'), so
// values taken from a probe or from settings cannot break the document.
QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Matches on local name only, ignoring namespace prefixes, and returns a null element when nothing
// matches or the parent is itself null.
QDomElement firstChildNamed(const QDomElement &parent, const QString &localName)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.localName() == localName)
            return child;
    }
    return QDomElement();
}

// Walks down one first-matching child per name; once a step fails the null element is returned, so
// callers test only the result.
QDomElement childPath(QDomElement element, const QStringList &localNames)
{
    for (const QString &name : localNames) {
        element = firstChildNamed(element, name);
        if (element.isNull())
            break;
    }
    return element;
}

// Records every attribute and every leaf element below element into fields, keyed by the
// slash-joined local names. For <ContinuousMove><ProfileToken>P</ProfileToken><Velocity><PanTilt
// x="0.5"/></Velocity></ContinuousMove> it gives ProfileToken -> P, Velocity/PanTilt@x -> 0.5 and
// Velocity/PanTilt -> an empty text.
void flatten(const QDomElement &element, const QString &path, QMap<QString, QString> *fields)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int index = 0; index < attributes.count(); ++index) {
        const QDomAttr attribute = attributes.item(index).toAttr();
        // Namespace declarations are not data and are left out.
        if (attribute.prefix() != QLatin1String("xmlns") &&
            attribute.name() != QLatin1String("xmlns"))
            fields->insert(path + QLatin1Char('@') + attribute.localName(), attribute.value());
    }
    bool hasChildElements = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        hasChildElements = true;
        flatten(child,
                path.isEmpty() ? child.localName() : path + QLatin1Char('/') + child.localName(),
                fields);
    }
    // The root call has an empty path, so the operation element itself is never stored as a leaf;
    // only elements without child elements contribute their text.
    if (!hasChildElements && !path.isEmpty())
        fields->insert(path, element.text());
}

// Builds a complete HTTP/1.1 response; Content-Length counts UTF-8 bytes rather than characters,
// and Connection: close matches send, which closes the socket after each answer.
QByteArray httpResponse(int status, const QByteArray &reason, const QString &body,
                        const QByteArray &contentType)
{
    const QByteArray payload = body.toUtf8();
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    response += "Content-Type: " + contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(payload.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    return response + payload;
}

} // namespace

// Lives on the camera's thread: owns the sockets and answers.
class CameraServer : public QObject
{
    Q_OBJECT

public:
    CameraServer(FakeOnvifCamera *camera, const FakeOnvifCamera::Settings &settings)
        : m_camera(camera)
        , m_settings(settings)
    {}

    // Runs on the server's thread from FakeOnvifCamera::start. It returns false with a reason at
    // the first failing step; sockets created before that step are children of this object and go
    // when it is deleted.
    bool listen(QString *error, quint16 *port)
    {
        m_udp = new QUdpSocket(this);
        // ShareAddress and ReuseAddressHint let port 3702 be bound while other programs on the
        // host also listen for discovery.
        if (!m_udp->bind(QHostAddress::AnyIPv4, discoveryPort,
                         QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            *error = QStringLiteral("discovery socket: ") + m_udp->errorString();
            return false;
        }
        const QNetworkInterface loopback =
            QNetworkInterface::interfaceFromName(QStringLiteral("lo"));
        // Joins the group on the loopback interface when one named lo exists, so probes sent
        // locally arrive; otherwise the system picks the interface.
        const bool joined = loopback.isValid() ? m_udp->joinMulticastGroup(discoveryGroup, loopback)
                                               : m_udp->joinMulticastGroup(discoveryGroup);
        if (!joined) {
            *error = QStringLiteral("multicast group: ") + m_udp->errorString();
            return false;
        }
        connect(m_udp, &QUdpSocket::readyRead, this, &CameraServer::readProbes);

        m_tcp = new QTcpServer(this);
        // A httpPort of 0 asks for any free port; the port actually bound is read back below and
        // reported through port.
        if (!m_tcp->listen(QHostAddress::LocalHost, m_settings.httpPort)) {
            *error = QStringLiteral("HTTP server: ") + m_tcp->errorString();
            return false;
        }
        *port = m_tcp->serverPort();
        // Base address put into discovery answers and capability responses, built from the port
        // actually bound.
        m_base = QStringLiteral("http://127.0.0.1:%1").arg(*port);
        connect(m_tcp, &QTcpServer::newConnection, this, &CameraServer::acceptConnections);
        return true;
    }

    // Holding only queues replies made from now on. Releasing sends, in arrival order, each queued
    // reply whose socket still exists and is connected, then empties the queue; replies for
    // sockets already gone are dropped.
    void holdAnswers(bool held)
    {
        m_holding = held;
        if (held)
            return;
        for (const HeldAnswer &answer : qAsConst(m_held)) {
            if (answer.socket && answer.socket->state() == QAbstractSocket::ConnectedState)
                send(answer.socket, answer.reply);
        }
        m_held.clear();
    }

private:
    // Drains all pending datagrams; ones that are not XML or carry no Body/Probe are skipped
    // without a record. Each probe is recorded even when answerProbes is off, then answered with
    // one ProbeMatches datagram per discovery answer, sent back to the sender's address and port.
    void readProbes()
    {
        while (m_udp->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_udp->receiveDatagram();
            QDomDocument document;
            if (!document.setContent(datagram.data(), true))
                continue;
            const QDomElement envelope = document.documentElement();
            const QDomElement header = firstChildNamed(envelope, QStringLiteral("Header"));
            const QDomElement probeElement =
                childPath(envelope, {QStringLiteral("Body"), QStringLiteral("Probe")});
            if (probeElement.isNull())
                continue;
            FakeOnvifCamera::Probe probe;
            probe.messageId = firstChildNamed(header, QStringLiteral("MessageID")).text();
            probe.to = firstChildNamed(header, QStringLiteral("To")).text();
            probe.action = firstChildNamed(header, QStringLiteral("Action")).text();
            probe.types = firstChildNamed(probeElement, QStringLiteral("Types")).text();
            // Only whether a Scopes element is present is kept, not its content.
            probe.hasScopes = !firstChildNamed(probeElement, QStringLiteral("Scopes")).isNull();
            m_camera->recordProbe(probe);
            if (!m_settings.answerProbes)
                continue;

            const QStringList answers =
                m_settings.discoveryAnswers.isEmpty()
                    ? QStringList{m_base + QStringLiteral("/onvif/device_service")}
                    : m_settings.discoveryAnswers;
            const QHostAddress sender = datagram.senderAddress();
            const auto senderPort = static_cast<quint16>(datagram.senderPort());
            // With discoveryAnswerSpacingMs of 50 and three answers, the datagrams go out after 0,
            // 50 and 100 ms, timed by single-shot timers on this thread.
            int delayMs = 0;
            for (const QString &xaddrs : answers) {
                QString answer = fixture(QStringLiteral("probe-matches.xml"));
                answer.replace(QStringLiteral("%MESSAGE_ID%"),
                               QUuid::createUuid().toString(QUuid::WithoutBraces));
                // The endpoint id is made once per server, so every answer from the same start
                // carries the same one.
                answer.replace(QStringLiteral("%ENDPOINT_ID%"), m_endpointId);
                // RelatesTo echoes the probe's MessageID so the client can match the answer to its
                // probe.
                answer.replace(QStringLiteral("%RELATES_TO%"), xmlEscaped(probe.messageId));
                answer.replace(QStringLiteral("%XADDRS%"), xmlEscaped(xaddrs));
                if (m_settings.discoveryAnswerSpacingMs <= 0) {
                    m_udp->writeDatagram(answer.toUtf8(), sender, senderPort);
                    continue;
                }
                // The lambda holds copies of the answer and the sender, and the timer is tied to
                // this object, so a pending send is dropped if the server is deleted first.
                QTimer::singleShot(delayMs, this, [this, answer, sender, senderPort] {
                    m_udp->writeDatagram(answer.toUtf8(), sender, senderPort);
                });
                delayMs += m_settings.discoveryAnswerSpacingMs;
            }
        }
    }

    void acceptConnections()
    {
        // Each socket is a child of the TCP server, is read through readRequest and deletes itself
        // after it disconnects.
        while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Accumulates bytes per socket until the headers and a full Content-Length body are in. For
    // headers ending at offset 200 and Content-Length 120, the body starts at 204 and the request
    // is complete once 324 bytes have arrived; until then the method returns and waits for more.
    void readRequest(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (buffer.size() > maximumRequestSize) {
            socket->abort();
            m_buffers.remove(socket);
            return;
        }
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> headerLines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = headerLines.value(0).trimmed().split(' ');
        // Header names are compared case-insensitively; when the header repeats, the last value
        // wins.
        int contentLength = -1;
        for (const QByteArray &line : headerLines) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                contentLength = line.mid(colon + 1).trimmed().toInt();
        }
        // Without Content-Length the end of the body is unknown, so the request is refused with
        // 411 and the connection closed.
        if (contentLength < 0) {
            socket->write(httpResponse(411, "Length Required", QString(), "text/plain"));
            socket->disconnectFromHost();
            m_buffers.remove(socket);
            return;
        }
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        const QByteArray body = buffer.mid(headerEnd + 4, contentLength);
        m_buffers.remove(socket);
        // The second word of the request line is the path; a malformed request line gives an empty
        // path.
        const QByteArray reply = answer(QString::fromLatin1(requestLine.value(1)), body);
        if (m_holding)
            m_held.append({socket, reply});
        else
            send(socket, reply);
    }

    // The reply is written and the connection is closed once the pending data has been flushed.
    static void send(QTcpSocket *socket, const QByteArray &reply)
    {
        socket->write(reply);
        socket->disconnectFromHost();
    }

    // Parses the SOAP envelope, records what it found, then picks the reply. Every parsed request
    // is recorded before the digest check, so rejected ones also appear in requests(). Requests
    // without a valid digest, and any operation not listed below, get a 400 carrying the
    // not-authorized fault fixture.
    QByteArray answer(const QString &path, const QByteArray &body)
    {
        FakeOnvifCamera::Request request;
        request.path = path;
        request.body = body;
        QDomDocument document;
        // A body that is not XML is recorded with only its path and raw body.
        if (!document.setContent(body, true)) {
            m_camera->recordRequest(request);
            return httpResponse(400, "Bad Request", QString(), "text/plain");
        }
        const QDomElement envelope = document.documentElement();
        // The SOAP version comes from the envelope namespace; any other namespace leaves it empty,
        // and such a request gets the 1.2 content type.
        request.soapVersion = envelope.namespaceURI() == soap12Namespace   ? QStringLiteral("1.2")
                              : envelope.namespaceURI() == soap11Namespace ? QStringLiteral("1.1")
                                                                           : QString();
        const QDomElement header = firstChildNamed(envelope, QStringLiteral("Header"));
        request.messageId = firstChildNamed(header, QStringLiteral("MessageID")).text();
        const QDomElement token =
            childPath(header, {QStringLiteral("Security"), QStringLiteral("UsernameToken")});
        if (!token.isNull()) {
            request.hasToken = true;
            // Looked up by namespace, so the attribute counts only if it is wsu:Id.
            request.tokenId = token.attributeNS(wsuNamespace, QStringLiteral("Id"));
            request.user = firstChildNamed(token, QStringLiteral("Username")).text();
            const QDomElement password = firstChildNamed(token, QStringLiteral("Password"));
            request.passwordType = password.attribute(QStringLiteral("Type"));
            // The Nonce text is Base64 and is decoded to raw bytes before hashing; Created is
            // hashed as its text.
            const QByteArray nonce = QByteArray::fromBase64(
                firstChildNamed(token, QStringLiteral("Nonce")).text().toLatin1());
            const QByteArray created =
                firstChildNamed(token, QStringLiteral("Created")).text().toUtf8();
            const QByteArray expected =
                FakeOnvifCamera::passwordDigest(nonce, created, m_settings.password.toUtf8());
            // Valid only when the user matches, nonce and created are both present, the password
            // is typed as a digest and its text equals the digest computed from the configured
            // password. A request with no token keeps digestValid false.
            request.digestValid = request.user == m_settings.user && !nonce.isEmpty() &&
                                  !created.isEmpty() &&
                                  request.passwordType.endsWith(QLatin1String("#PasswordDigest")) &&
                                  password.text().toLatin1() == expected;
        }
        // The operation is the Body's first child element, whatever its namespace.
        const QDomElement operation =
            firstChildNamed(envelope, QStringLiteral("Body")).firstChildElement();
        request.operation = operation.localName();
        flatten(operation, QString(), &request.fields);
        m_camera->recordRequest(request);

        // The reply uses the content type that matches the request's SOAP version.
        const QByteArray contentType = request.soapVersion == QLatin1String("1.1")
                                           ? QByteArray("text/xml; charset=utf-8")
                                           : QByteArray("application/soap+xml; charset=utf-8");
        if (!request.digestValid)
            return httpResponse(400, "Bad Request",
                                fixture(QStringLiteral("not-authorized-fault.xml")), contentType);

        QString response;
        if (request.operation == QLatin1String("GetCapabilities")) {
            response = fixture(QStringLiteral("get-capabilities-response.xml"));
            // %PTZ% is filled before %BASE%, so the base inside the inserted PTZ block is replaced
            // too; with withPtz off the placeholder becomes empty.
            response.replace(QStringLiteral("%PTZ%"),
                             m_settings.withPtz
                                 ? QStringLiteral("<tt:PTZ><tt:XAddr>%BASE%/onvif/PTZ"
                                                  "</tt:XAddr></tt:PTZ>")
                                 : QString());
            response.replace(QStringLiteral("%BASE%"), m_base);
        } else if (request.operation == QLatin1String("GetProfiles")) {
            response = fixture(QStringLiteral("get-profiles-response.xml"));
            response.replace(QStringLiteral("%TOKEN%"), xmlEscaped(m_settings.profileToken));
        } else if (request.operation == QLatin1String("GetStreamUri")) {
            const QString token = request.fields.value(QStringLiteral("ProfileToken"));
            response = fixture(QStringLiteral("get-stream-uri-response.xml"));
            response.replace(QStringLiteral("%HOST%"), QStringLiteral("127.0.0.1"));
            // The configured profile token gets channel 101; any other token, including an absent
            // one, gets 102.
            response.replace(QStringLiteral("%CHANNEL%"), token == m_settings.profileToken
                                                              ? QStringLiteral("101")
                                                              : QStringLiteral("102"));
            response.replace(QStringLiteral("%TOKEN%"), xmlEscaped(token));
        } else if (request.operation == QLatin1String("ContinuousMove") ||
                   request.operation == QLatin1String("AbsoluteMove") ||
                   request.operation == QLatin1String("RelativeMove")) {
            response = fixture(QStringLiteral("empty-response.xml"));
            // The empty response element is named after the move operation, for example
            // tptz:ContinuousMoveResponse.
            response.replace(QStringLiteral("%RESPONSE%"), QStringLiteral("tptz:") +
                                                               request.operation +
                                                               QStringLiteral("Response"));
        } else {
            return httpResponse(400, "Bad Request",
                                fixture(QStringLiteral("not-authorized-fault.xml")), contentType);
        }
        return httpResponse(200, "OK", response, contentType);
    }

    FakeOnvifCamera *m_camera;
    FakeOnvifCamera::Settings m_settings;
    QUdpSocket *m_udp = nullptr;
    QTcpServer *m_tcp = nullptr;
    QString m_base;
    // A fresh UUID per server instance, used as the endpoint reference in every discovery answer.
    QString m_endpointId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Partial requests per socket, keyed by pointer; an entry is removed once a request completes
    // or is refused.
    QHash<QTcpSocket *, QByteArray> m_buffers;
    struct HeldAnswer
    {
        // QPointer becomes null when the socket is deleted after disconnecting, which holdAnswers
        // checks before sending.
        QPointer<QTcpSocket> socket;
        QByteArray reply;
    };
    bool m_holding = false;
    QVector<HeldAnswer> m_held;
};

// Delegates to the settings constructor with default settings and no parent.
FakeOnvifCamera::FakeOnvifCamera()
    : FakeOnvifCamera(Settings())
{}

FakeOnvifCamera::FakeOnvifCamera(const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

// stop blocks until the server is deleted on its own thread, so the thread never outlives the
// camera.
FakeOnvifCamera::~FakeOnvifCamera()
{
    stop();
}

// Stops any previous run first, then moves a new server to a new thread. The listen call is queued
// to that thread and blocks this one until it returns, which keeps the locals captured by
// reference valid. On failure everything is torn down and the reason is passed out when error is
// given. Calling it from the camera's own thread would deadlock on the blocking call.
bool FakeOnvifCamera::start(QString *error)
{
    stop();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("fake ONVIF camera"));
    m_server = new CameraServer(this, m_settings);
    m_server->moveToThread(m_thread);
    m_thread->start();
    bool listening = false;
    QString reason;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        m_server, [&] { listening = m_server->listen(&reason, &port); },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        stop();
        if (error)
            *error = reason;
        return false;
    }
    m_httpPort = port;
    return true;
}

// Does nothing when not started. The server is deleted on its thread, closing its sockets there,
// before the thread is asked to quit and is joined.
void FakeOnvifCamera::stop()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_server = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

// Zero until a start succeeds; stop leaves the last bound port in place.
quint16 FakeOnvifCamera::httpPort() const
{
    return m_httpPort;
}

QString FakeOnvifCamera::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort);
}

QString FakeOnvifCamera::deviceServiceAddress() const
{
    return baseAddress() + QStringLiteral("/onvif/device_service");
}

QString FakeOnvifCamera::mediaServiceAddress() const
{
    return baseAddress() + QStringLiteral("/onvif/Media");
}

QString FakeOnvifCamera::ptzServiceAddress() const
{
    return baseAddress() + QStringLiteral("/onvif/PTZ");
}

// Returns a copy taken under the mutex, since the server thread appends concurrently.
QVector<FakeOnvifCamera::Probe> FakeOnvifCamera::probes() const
{
    QMutexLocker locker(&m_mutex);
    return m_probes;
}

QVector<FakeOnvifCamera::Request> FakeOnvifCamera::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

// Clears both records together under the mutex.
void FakeOnvifCamera::clearRecords()
{
    QMutexLocker locker(&m_mutex);
    m_probes.clear();
    m_requests.clear();
}

// Forwarded to the server thread, blocking until applied, so a request arriving afterwards sees
// the new state. Does nothing before start.
void FakeOnvifCamera::holdAnswers(bool held)
{
    if (m_server)
        QMetaObject::invokeMethod(
            m_server, [this, held] { m_server->holdAnswers(held); }, Qt::BlockingQueuedConnection);
}

// Base64 of SHA-1 over the raw nonce bytes, the Created text and the password, concatenated in
// that order; answer compares the token's Password text with this.
QByteArray FakeOnvifCamera::passwordDigest(const QByteArray &nonce, const QByteArray &created,
                                           const QByteArray &password)
{
    return QCryptographicHash::hash(nonce + created + password, QCryptographicHash::Sha1)
        .toBase64();
}

// Called from the server thread; the mutex guards the list against readers on the test's thread.
void FakeOnvifCamera::recordProbe(const Probe &probe)
{
    QMutexLocker locker(&m_mutex);
    m_probes.append(probe);
}

void FakeOnvifCamera::recordRequest(const Request &request)
{
    QMutexLocker locker(&m_mutex);
    m_requests.append(request);
}

#include "fakeonvifcamera.moc"
