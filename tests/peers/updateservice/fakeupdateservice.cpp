/*
 * Serves scripted HTTP answers on a loopback port the system picks. start() listens,
 * onNewConnection() wires each socket, and onReadyRead() buffers bytes per socket until the
 * headers and the announced body are in. It then records the request and either answers at once or
 * keeps it in m_held. Answers are looked up by method and path in m_answers, and anything
 * unscripted gets a 404. releaseHeldAnswers() sends the kept ones; a socket's disconnect drops its
 * buffer and any held entry before the socket is deleted.
 */
#include "fakeupdateservice.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {
QString key(const QString &method, const QString &path)
{
    return method + QLatin1Char(' ') + path;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 203:
        return "Non-Authoritative Information";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Any other status still gets a reason phrase, so the status line keeps its three parts.
        return "Status";
    }
}
} // namespace

FakeUpdateService::FakeUpdateService(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &FakeUpdateService::onNewConnection);
}

bool FakeUpdateService::start()
{
    // Port 0 lets the system choose a free port; baseUrl() reads it back, so it means something
    // only after start() returned true.
    return listen(QHostAddress::LocalHost, 0);
}

QString FakeUpdateService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void FakeUpdateService::setAnswer(const QString &method, const QString &path, const Answer &answer)
{
    m_answers.insert(key(method, path), answer);
}

QList<FakeUpdateService::Request> FakeUpdateService::requestsFor(const QString &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void FakeUpdateService::onNewConnection()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Walked backwards so removeAt does not shift entries still to be checked.
            for (int i = m_held.size() - 1; i >= 0; --i) {
                if (m_held.at(i).first == socket)
                    m_held.removeAt(i);
            }
            socket->deleteLater();
        });
    }
}

void FakeUpdateService::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Nothing is parsed until the blank line ending the headers has arrived; partial bytes stay in
    // the per-socket buffer for the next readyRead.
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // The first line, e.g. "GET /files/a HTTP/1.1", splits at spaces into method and path; missing
    // parts become empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    int contentLength = 0;
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        // Header names match case-insensitively; without a Content-Length the body is taken as
        // empty.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            contentLength = line.mid(colon + 1).trimmed().toInt();
    }
    // The request is whole once the buffer holds the header end, the four separator bytes and the
    // body. For example, headers ending at 40 with Content-Length 10 need 54 bytes.
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;

    Request request;
    request.method = QString::fromLatin1(requestLine.value(0));
    request.path = QString::fromLatin1(requestLine.value(1));
    request.body = buffer.mid(headerEnd + 4, contentLength);
    m_requests.append(request);
    buffer.clear();

    const Answer scripted = m_answers.value(key(request.method, request.path),
                                            Answer{404, QByteArray("not here"), false, false});
    if (scripted.held)
        m_held.append({socket, request});
    else
        answer(socket, request, scripted);
}

void FakeUpdateService::releaseHeldAnswers()
{
    // The list is copied and emptied first, so the loop walks a fixed set. Each answer is looked
    // up again at release time, so a setAnswer() made while the request was held decides what is
    // sent.
    const auto held = m_held;
    m_held.clear();
    for (const auto &entry : held) {
        Answer scripted = m_answers.value(key(entry.second.method, entry.second.path));
        scripted.held = false;
        answer(entry.first, entry.second, scripted);
    }
}

void FakeUpdateService::answer(QTcpSocket *socket, const Request &request, const Answer &answer)
{
    QByteArray response =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    if (!answer.withoutLength)
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    response += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    if (!answer.headersOnly)
        response += answer.truncated ? answer.body.left(answer.body.size() / 2) : answer.body;
    socket->write(response);
    socket->flush();
    emit requestServed(request.method, request.path);
    // With headersOnly the connection is left open, so the client keeps waiting for a body that
    // never comes.
    if (!answer.headersOnly)
        socket->disconnectFromHost();
}
