#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// Process-wide store of the settings that must survive a restart, over "./user_config.ini".
// Reads and writes are not locked: callers on several threads serialise them themselves.
class Config
{
public:
    static Config *get_instance();

    QVariant readValue(QString currentGroups, const QString &key, const QVariant &defaultValue);
    // Stores the value and writes the file; false when the value does not read back or the
    // file could not be written.
    bool writeValue(QString currentGroups, const QString &key, const QVariant &value);
    QStringList getHead();

private:
    Config();
    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;

    QSettings *settings;
    static Config *instance;
};

extern QMutex config_lock;
