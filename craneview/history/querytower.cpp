#include "querytower.h"

#include <QDebug>

QueryTower::QueryTower(QObject *parent)
    : QueryAPI(parent)
{}

void QueryTower::recvUIQueryCommand(QString cmd)
{
    qDebug() << "history query not available, command dropped:" << cmd;
}

void QueryTower::recvQueryDBData(QString data)
{
    qDebug() << "history query not available, answer dropped:" << data.size() << "bytes";
}

void QueryTower::recvUILanguage(QString lang)
{
    qDebug() << "history query not available, language ignored:" << lang;
}
