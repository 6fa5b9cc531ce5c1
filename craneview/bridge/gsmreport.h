#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace GsmReport {
// The nine texts of a "gsm" object: cops, signal, service, mode, card, connect (integers),
// gpsx, gpsy (three decimals) and QCCID; "nan" for an absent key.
QVector<QString> fields(const QJsonObject &gsm);
} // namespace GsmReport
