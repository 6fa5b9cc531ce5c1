#pragma once

#include <QObject>
#include <QString>
#include <QVector>

// The history screen's road to the history store: takes the screen's query commands and the
// store's answers, and hands decoded rows back to the screen. The bridge holds it through
// this interface and wires it once.
class QueryAPI : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    // The screen's command: "data" or "alarm", start and end in milliseconds since the
    // epoch and the page size, joined by "|"; or "previous"; or "next".
    virtual void recvUIQueryCommand(QString cmd) = 0;
    // The history store's answer from "Local/History/Result".
    virtual void recvQueryDBData(QString data) = 0;
    // The language of the rows.
    virtual void recvUILanguage(QString lang) = 0;

signals:
    // A request for the store under the publish key `type` (a history query: "QueryHistory").
    void sendQueryCommandSignal(QString type, QString msg);
    // Decoded rows for the history screen.
    void recvQueryDataSignal(QVector<QString> rows);
};
