#include "busjson.h"

#include <QDebug>
#include <QJsonDocument>

namespace BusJson {

QByteArray textBytes(const QString &msg)
{
    QByteArray bytes = msg.toUtf8();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

std::optional<QJsonObject> parseObject(const QString &msg)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(textBytes(msg), &error);
    if (document.isNull() || error.error != QJsonParseError::NoError) {
        qDebug() << " json msg error:" << msg;
        return std::nullopt;
    }
    return document.object();
}

} // namespace BusJson
