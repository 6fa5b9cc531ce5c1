#include "persistentjsonmanager.h"

#include "timeutil.h"

#include <QByteArray>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

PersistentJsonManager::~PersistentJsonManager() = default;

bool PersistentJsonManager::updateFromJson(const std::string &json)
{
    if (json.size() > maximumJsonSize) {
        qWarning().noquote() << managerName() << "refused a text of" << json.size()
                             << "bytes (limit" << maximumJsonSize << ")";
        return false;
    }

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(json.data(), static_cast<int>(json.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << managerName() << "refused a text that is not a JSON object:"
                             << (error.error != QJsonParseError::NoError ? error.errorString()
                                                                         : QString())
                             << QString::fromStdString(json.substr(0, 200));
        return false;
    }

    std::string reason;
    if (!decodeJson(document.object(), reason)) {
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
