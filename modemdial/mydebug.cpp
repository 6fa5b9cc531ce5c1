/*
 * Routes every Qt log message through one static handler. The handler stamps and formats the
 * message, signals it to listeners through the registered Mydebug, and appends it to the
 * size-limited file.
 */
#include "mydebug.h"

#include "debugfilelog.h"
#include "logfile.h"

#include <QDateTime>
#include <QRecursiveMutex>

Mydebug *Mydebug::mydebug = nullptr;

Mydebug::Mydebug(QObject *parent)
    : QObject(parent)
{
    mydebug = this;
    // When the handler runs in another thread, this connection is queued. The re-emission of
    // deliverMsgSignal therefore happens in this object's thread.
    connect(this, &Mydebug::deliverMsgStaticSignal, this, &Mydebug::deliverMsgStaticSlot);
}

Mydebug::~Mydebug()
{
    // The pointer is cleared only if it still names this object, so a newer registration survives.
    if (mydebug == this)
        mydebug = nullptr;
}

void Mydebug::deliverMsgStaticSlot(QString msg)
{
    if (mydebug)
        emit mydebug->deliverMsgSignal(msg);
}

void Mydebug::myMessageOutput(QtMsgType type, const QMessageLogContext &context,
                              const QString &message)
{
    // Recursive: a listener in the logging thread that logs again must not deadlock.
    static QRecursiveMutex mutex;
    QMutexLocker locker(&mutex);

    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("[yyyy/MM/dd hh:mm:ss.zzz]"));
    const QString line = DebugFileLog::formatLine(type, context, message, now);
    if (mydebug)
        emit mydebug->deliverMsgStaticSignal(line);
    LogFile::append(QString::fromLatin1(fileName), sizeLimit, line);
}
