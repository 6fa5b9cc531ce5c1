#pragma once

#include "queryapi.h"

// The crane's history decoder. Not built yet: it notes what it is given, sends no request
// and decodes no rows, so the history screen stays empty.
class QueryTower : public QueryAPI
{
    Q_OBJECT

public:
    explicit QueryTower(QObject *parent = nullptr);

public slots:
    void recvUIQueryCommand(QString cmd) override;
    void recvQueryDBData(QString data) override;
    void recvUILanguage(QString lang) override;
};
