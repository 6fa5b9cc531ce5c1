/*
 * Common text handling for the JSON managers. Incoming text is size-checked and parsed into an
 * object, then handed to the subclass's decodeJson. Outgoing text wraps the members from the
 * subclass's encodeJson in a root that carries version, timestamp and an optional extra member.
 */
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
    const std::optional<QJsonObject> root = readJson(json, topic);
    // decodeJson runs only when the text passed the size limit and parsed as an object.
    return root && updateFromObject(*root);
}

std::optional<QJsonObject> PersistentJsonManager::readJson(const std::string &json,
                                                           const QString &topic)
{
    // Oversize text is refused before any parsing work.
    if (json.size() > maximumJsonSize) {
        BusText::logRefusal(
            topic, qint64(json.size()),
            {QStringLiteral("larger than %1 bytes").arg(qulonglong(maximumJsonSize)), -1});
        return std::nullopt;
    }
    // Screened for repeated keys (which make Qt's parser leak); a refusal is logged without
    // the text.
    return BusText::parseObject(
        topic, QByteArray::fromRawData(json.data(), static_cast<int>(json.size())));
}

bool PersistentJsonManager::updateFromObject(const QJsonObject &root)
{
    std::string reason;
    // The subclass sets reason when it refuses a text, and the reason is logged with the manager's
    // name.
    if (!decodeJson(root, reason)) {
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
    // An empty key adds nothing; a pair such as ("upload", "Vicinity") adds "upload": "Vicinity".
    if (!rootProperty.first.empty()) {
        root.insert(QString::fromStdString(rootProperty.first),
                    QString::fromStdString(rootProperty.second));
    }
    // A refusal by the subclass yields an empty string.
    if (!encodeJson(root))
        return std::string();
    return QJsonDocument(root)
        .toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact)
        .toStdString();
}

// Subclass constructors call this, so decodeJson reaches their override. An empty text leaves the
// defaults untouched.
void PersistentJsonManager::takeInitialJson(const std::string &json)
{
    if (!json.empty())
        updateFromJson(json);
}
