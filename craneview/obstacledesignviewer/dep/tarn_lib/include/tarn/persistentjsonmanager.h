#ifndef TARN_PERSISTENTJSONMANAGER_H
#define TARN_PERSISTENTJSONMANAGER_H

#include <QJsonObject>
#include <QString>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

// Base of the managers that keep crane data decoded from JSON texts and write it back as JSON.
// The managed data is guarded by one non-recursive mutex, taken through the managers' lock
// views and by updateFromJson and generateToJson.
//
// Every text a manager generates is a bus envelope: "version" "0.1.0", "timestamp" (now, in
// milliseconds since the epoch), the caller's root member (for example "command":
// "CfgVicinity") and the manager's own members. The layouts are documented with each manager.
class PersistentJsonManager
{
public:
    using RootProperty = std::pair<std::string, std::string>;

    // Texts larger than this are refused without being parsed.
    static constexpr size_t maximumJsonSize = 4 * 1024 * 1024;

    PersistentJsonManager() = default;
    PersistentJsonManager(const PersistentJsonManager &) = delete;
    PersistentJsonManager &operator=(const PersistentJsonManager &) = delete;
    virtual ~PersistentJsonManager();

    // Takes the data from a JSON text (UTF-8). False, with a log line, when the text is not
    // taken; the data then stays as it was. An accepted text replaces the data whole. `topic`
    // names where a bus text came from in the line of a refused text.
    bool updateFromJson(const std::string &json, const QString &topic = QString());

    // The two steps of updateFromJson, for callers that tell a text refused as JSON from one
    // whose data is refused: the root object of a text (nothing, with the refusal logged, for
    // a text too large, not JSON or not an object), and taking the data from it.
    static std::optional<QJsonObject> readJson(const std::string &json, const QString &topic);
    bool updateFromObject(const QJsonObject &root);

    // The data as a JSON text, compact or indented, with the root member when its key is not
    // empty. Empty when the manager has nothing to write.
    std::string generateToJson(bool indented, const RootProperty &rootProperty) const;

    // The mutex that guards the managed data; lockable through a const manager.
    std::mutex &mutex() const { return _mutex; }

protected:
    // Decodes the root object; on success stores the result under mutex() and returns true.
    // On failure sets `reason` and leaves the data unchanged.
    virtual bool decodeJson(const QJsonObject &root, std::string &reason) = 0;
    // Adds the manager's members to `root`, taking mutex() while reading; false when there is
    // nothing to write.
    virtual bool encodeJson(QJsonObject &root) const = 0;
    virtual const char *managerName() const = 0;

    // For constructors: take an initial text if one was given.
    void takeInitialJson(const std::string &json);

private:
    mutable std::mutex _mutex;
};

#endif // TARN_PERSISTENTJSONMANAGER_H
