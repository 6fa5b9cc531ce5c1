#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

// The history screen's road to the history store: turns the screen's query commands into
// "GetHistory" requests, keeps the paging state and hands decoded rows back to the screen.
// Lives on the GUI thread with the bridge, which holds it through this class and wires it once.
//
// Paging: a new query empties the page stack and asks from its begin; "next" pushes the begin
// of the page on screen and asks from 1 ms after its end; "previous" pops and asks from the
// popped begin. The page on screen is what the last answer's "summary" said.
class QueryAPI : public QObject
{
    Q_OBJECT

public:
    // The bridge owns and deletes the decoder; it has no parent.
    explicit QueryAPI(QObject *parent = nullptr);

    // The rows of one answer of the store; none in this base.
    virtual QVector<QString> queryCurrentData(QString text);

    // The request a command makes with the present state, or nothing for a command that asks
    // for nothing ("previous" with an empty stack, "next" without a page, anything else).
    // Updates the paging state as the request is made.
    std::optional<QString> requestFor(const QString &cmd, qint64 now);

public slots:
    // The screen's command: "data" or "alarm", begin and end in milliseconds since the epoch
    // and the page size, joined by "|"; or "previous"; or "next".
    void recvUIQueryCommand(QString cmd);
    // The history store's answer from "Local/History/Result".
    void recvQueryDBData(QString text);
    // The language of the rows: "cn" or "en".
    void recvUILanguage(QString lang);

signals:
    // A request for the store under the publish key `type` ("QueryHistory").
    void sendQueryCommandSignal(QString type, QString sendmsg);
    // Decoded rows for the history screen.
    void recvQueryDataSignal(QVector<QString> currentQueryData);

protected:
    // The rows of an answer, or nothing when the answer is refused (logged where refused): the
    // screen then keeps what it shows. The base takes every answer as queryCurrentData gives it.
    virtual std::optional<QVector<QString>> answerRows(const QString &text);

    // Begin and end of the page on screen; -1 before the first page and after an empty one.
    qint64 currentStartTime = -1;
    qint64 currentEndTime = -1;
    // Begin of the page asked for last by a new query or by "previous".
    qint64 upPageStartTime = 0;
    // "history" type of the last answer, and the type of the current query.
    QString recvDataType;
    QString sendDataType;
    // Begins of the pages left by "next".
    QList<qint64> startTimeList;
    QString c_language = QStringLiteral("cn");
    // Time of the last command, in milliseconds since the epoch.
    qint64 timeT = 0;
    qint64 queryBegin = 0;
    qint64 queryEnd = 0;
    int queryMax = 50;
};
