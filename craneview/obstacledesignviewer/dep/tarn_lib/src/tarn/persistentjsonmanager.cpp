#include "persistentjsonmanager.h"

#include "timeutil.h"

#include <bustext.h>

#include <QByteArray>
#include <QDebug>
#include <QJsonDocument>
#include <QString>

PersistentJsonManager::~PersistentJsonManager() = default;

bool PersistentJsonManager::updateFromJson(const std::string &json, const QString &topic)
{
    if (json.size() > maximumJsonSize) {
        qWarning().noquote() << managerName() << "refused a text of" << json.size()
                             << "bytes (limit" << maximumJsonSize << ")";
        return false;
    }

    // Screened for repeated keys (which make Qt's parser leak); a refusal is logged without
    // the text.
    const std::optional<QJsonObject> root = BusText::parseObject(
        topic, QByteArray::fromRawData(json.data(), static_cast<int>(json.size())));
    if (!root)
        return false;

    std::string reason;
    if (!decodeJson(*root, reason)) {
        qWarning().noquote() << managerName()
                             << "refused a text:" << QString::fromStdString(reason);
        return false;
    }
    return true;
}

std::string PersistentJsonManager::generateToJson(bool indented,
                                                  const RootProperty &rootProperty) const
{
    QJsonObject root;
    root.insert(QStringLiteral("version"), QStringLiteral("0.1.0"));
    root.insert(QStringLiteral("timestamp"),
                QJsonValue(static_cast<qint64>(TARN::Core::TimeUtil::getTimestamp().toInt64())));
    if (!rootProperty.first.empty()) {
        root.insert(QString::fromStdString(rootProperty.first),
                    QString::fromStdString(rootProperty.second));
    }
    if (!encodeJson(root))
        return std::string();
    return QJsonDocument(root)
        .toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact)
        .toStdString();
}

void PersistentJsonManager::takeInitialJson(const std::string &json)
{
    if (!json.empty())
        updateFromJson(json);
}
