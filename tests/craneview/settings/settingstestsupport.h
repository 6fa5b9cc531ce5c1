#pragma once

#include "../core/coretestsupport.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtTest>

namespace SettingsTest {

// A recorded message: a path relative to tests/fixtures ("settings/workset.json").
inline QString fixture(const QString &path)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

inline QJsonObject parsed(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON (%s): %s", qPrintable(error.errorString()), qPrintable(text));
    return document.object();
}

// The settings file the bridge reads as it starts: both cameras on loopback, so that nothing a
// test triggers can reach a LAN address.
inline void writeSettingsFile(const QByteArray &extraGroups = QByteArray())
{
    QFile settings(QStringLiteral("user_config.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("[videoIp]\ngunip=127.0.0.1\nballip=127.0.0.1\n" + extraGroups);
}

inline QByteArray fileContent(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace SettingsTest
