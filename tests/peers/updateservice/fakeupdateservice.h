#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>

// The update service as the updater sees it: answers each method and path with a scripted
// status and body, and records every request. Serves HTTP/1.1 on 127.0.0.1, one request per
// connection.
class FakeUpdateService : public QTcpServer
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        // Announce the whole body but send only half of it, then hang up.
        bool truncated = false;
        // Keep the answer back until releaseHeldAnswers().
        bool held = false;
        // Send no Content-Length: the body ends when the connection does.
        bool withoutLength = false;
        // Send the status and headers only; the body never comes.
        bool headersOnly = false;
    };

    struct Request
    {
        QString method;
        QString path;
        QByteArray body;
    };

    explicit FakeUpdateService(QObject *parent = nullptr);

    bool start();
    QString baseUrl() const;

    void setAnswer(const QString &method, const QString &path, const Answer &answer);
    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsFor(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    void releaseHeldAnswers();

signals:
    void requestServed(const QString &method, const QString &path);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request, const Answer &answer);

    QHash<QString, Answer> m_answers;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QTcpSocket *, Request>> m_held;
};
