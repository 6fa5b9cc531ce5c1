/*
 * Test fixture shared by the dialer tests. It holds a temporary directory with a ScriptedModem
 * linked as ttyUSB2, an EC20 dialer running on its own thread over that directory, and readers for
 * the log the fake connection manager writes. Construct it, script the modem, then call start
 * once. putFakesOnPath must run before any start so the fake manager is found first on PATH.
 */
#pragma once

#include "ec20.h"
#include "modemstatus.h"
#include "scriptedmodem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <signal.h>

// The dialer on its own modem thread, talking to a scripted EC20 on "<dir>/ttyUSB2" and
// starting the fake quectel-CM, which notes each start in "<dir>/quectel-CM.log".
class DialerFixture
{
public:
    static void putFakesOnPath()
    {
        const QByteArray fakes = CRANE_SOURCE_DIR "/tests/peers/modem";
        // Prepended, so the fakes shadow any program of the same name further along PATH.
        qputenv("PATH", fakes + ':' + qgetenv("PATH"));
    }

    DialerFixture()
    {
        QVERIFY(dir.isValid());
        QVERIFY(modem.isValid());
        QVERIFY(ModemPeer::linkPort(dir.path(), QStringLiteral("ttyUSB"), 2, modem.path()));
        qputenv("CRANE_FAKE_CM_LOG", QFile::encodeName(managerLogPath()));
    }

    ~DialerFixture()
    {
        if (dialer)
            QMetaObject::invokeMethod(
                dialer, [this] { delete dialer; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    void start(const DialTimings &timings)
    {
        dialer = new EC20(record, timings, dir.path() + QStringLiteral("/ttyUSB%0"));
        dialer->moveToThread(&thread);
        thread.start();
    }

    QString managerLogPath() const { return dir.path() + QStringLiteral("/quectel-CM.log"); }

    // One entry per start of the connection manager: "<argument count> <arguments>".
    QStringList managerStarts() const
    {
        QStringList starts;
        QFile log(managerLogPath());
        if (!log.open(QIODevice::ReadOnly))
            return starts;
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                starts.append(QString::fromUtf8(line.mid(line.indexOf(' ') + 1)));
        }
        return starts;
    }

    qint64 lastManagerPid() const
    {
        QFile log(managerLogPath());
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
        // Each log line starts with the process id, which managerStarts strips and this reads from
        // the last line; an empty log makes it -1.
        return lines.last().split(' ').first().toLongLong();
    }

    QTemporaryDir dir;
    ModemPeer::ScriptedModem modem;
    Config record;
    QThread thread;
    EC20 *dialer = nullptr;
};
