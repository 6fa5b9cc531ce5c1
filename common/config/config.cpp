/*
 * Singleton over one INI file: get_instance creates it on first use under config_lock, and every
 * read and write goes through the one shared QSettings.
 */
#include "config.h"

#include <QDebug>
#include <QFile>

QMutex config_lock;
Config *Config::instance = nullptr;

namespace {
const QString configFileName = QStringLiteral("./user_config.ini");
}

Config *Config::get_instance()
{
    QMutexLocker locker(&config_lock);
    if (!instance)
        instance = new Config;
    return instance;
}

Config::Config()
    : settings(new QSettings(configFileName, QSettings::IniFormat))
{
    if (!QFile::exists(configFileName))
        qDebug() << "find not config file...";
}

QVariant Config::readValue(QString currentGroups, const QString &key, const QVariant &defaultValue)
{
    // beginGroup sets the shared QSettings' current group until endGroup, so interleaved calls
    // from several threads would read under each other's group.
    settings->beginGroup(currentGroups);
    const QVariant value = settings->value(key, defaultValue);
    settings->endGroup();
    return value;
}

bool Config::writeValue(QString currentGroups, const QString &key, const QVariant &value)
{
    const QString path = currentGroups + QLatin1Char('/') + key;
    settings->setValue(path, value);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        qWarning() << "cannot write" << configFileName << "for" << path;
        return false;
    }
    // Compares the stored value with what QSettings now returns for the path, so a value that does
    // not read back equal gives false.
    return settings->value(path) == value;
}

QStringList Config::getHead()
{
    return settings->childGroups();
}
