#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace CoreTest {

inline QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/craneview/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

inline QString fixtureText(const QString &name)
{
    return QString::fromUtf8(fixture(name));
}

inline QJsonObject fixtureObject(const QString &name)
{
    return QJsonDocument::fromJson(fixture(name)).object();
}

inline QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Calls a slot of the object (private ones included) in the caller's thread.
inline void call(QObject *object, const char *slot, const QString &text)
{
    QVERIFY2(QMetaObject::invokeMethod(object, slot, Qt::DirectConnection, Q_ARG(QString, text)),
             slot);
}

// Runs `read` in the worker's own thread (after everything queued there) and returns its result.
template <typename Read> auto inWorkerThread(QObject *worker, Read read)
{
    decltype(read()) result{};
    QMetaObject::invokeMethod(
        worker, [&] { result = read(); }, Qt::BlockingQueuedConnection);
    return result;
}

// Puts the recording `play` stand-in first on PATH, clips under a temporary folder.
class StubPlayer
{
public:
    StubPlayer()
    {
        log = directory.filePath(QStringLiteral("play.log"));
        qputenv("CRANE_PLAY_LOG", QFile::encodeName(log));
        qputenv("CRANE_VOICE_DIR", QFile::encodeName(directory.filePath(QStringLiteral("voices"))));
        const QByteArray stubs = QByteArray(CRANE_SOURCE_DIR "/tests/craneview/core/stubs");
        const QByteArray path = qgetenv("PATH");
        if (!path.startsWith(stubs))
            qputenv("PATH", stubs + ':' + path);
        qunsetenv("CRANE_PLAY_SLEEP");
    }

    QString clipDirectory() const { return directory.filePath(QStringLiteral("voices")) + '/'; }

    // One entry per call of the player: its arguments, each in brackets.
    QStringList calls() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    void clear() { QFile::remove(log); }

private:
    QTemporaryDir directory;
    QString log;
};

} // namespace CoreTest
