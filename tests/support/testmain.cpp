#include "testmain.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVector>

#include <cstdio>

namespace {

enum class Stage {
    Idle,        // no run: every message goes to standard error
    HandingOver, // the tests run: other threads' messages wait for the test's thread
    Ending,      // QtTest's log is ending: other threads' messages go to standard error
};

struct QueuedMessage
{
    QtMsgType type;
    QByteArray file;
    QByteArray function;
    QByteArray category;
    int line;
    QString text;
};

// What the handler shares between the threads. It lives as long as the process: a thread may
// still be in the handler when a run ends.
struct Handover
{
    QMutex mutex;
    Stage stage = Stage::Idle;
    QVector<QueuedMessage> queued;
    bool takePosted = false;
    // On the test's thread, for the posted takes; never deleted, so that a thread that has let
    // go of the lock may still post to it.
    QObject *receiver = nullptr;
    // Set before the handler is installed and read on the test's thread only.
    Qt::HANDLE testThread = nullptr;
    QtMessageHandler logger = nullptr; // QtTest's
};

Handover &handover()
{
    static auto *instance = new Handover;
    return *instance;
}

QueuedMessage queued(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    return {type,
            QByteArray(context.file),
            QByteArray(context.function),
            QByteArray(context.category),
            context.line,
            text};
}

const char *orNull(const QByteArray &text)
{
    return text.isNull() ? nullptr : text.constData();
}

QMessageLogContext contextOf(const QueuedMessage &message)
{
    return QMessageLogContext(orNull(message.file), message.line, orNull(message.function),
                              orNull(message.category));
}

// As Qt's own handler writes it when none is installed.
void writeToStandardError(const QueuedMessage &message)
{
    const QByteArray line =
        qFormatLogMessage(message.type, contextOf(message), message.text).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

void log(Stage stage, QtMessageHandler logger, const QueuedMessage &message)
{
    if (stage == Stage::Idle || !logger) {
        writeToStandardError(message);
        return;
    }
    logger(message.type, contextOf(message), message.text);
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Handover &shared = handover();
    if (QThread::currentThreadId() == shared.testThread) {
        // What other threads logged before goes first.
        TestSupport::takeThreadMessages();
        Stage stage;
        {
            QMutexLocker locker(&shared.mutex);
            stage = shared.stage;
        }
        log(stage, shared.logger, queued(type, context, text));
        return;
    }

    bool post = false;
    {
        QMutexLocker locker(&shared.mutex);
        if (shared.stage != Stage::HandingOver || type == QtFatalMsg) {
            // Nobody waits for the test's thread: a fatal message ends the process when this
            // returns, and QtTest's log is ending or over.
            for (const QueuedMessage &message : qAsConst(shared.queued))
                writeToStandardError(message);
            shared.queued.clear();
            writeToStandardError(queued(type, context, text));
            return;
        }
        shared.queued.append(queued(type, context, text));
        post = !shared.takePosted;
        shared.takePosted = true;
    }
    // Posted outside the lock: posting may log, and that comes back here.
    if (post)
        QMetaObject::invokeMethod(
            shared.receiver, [] { TestSupport::takeThreadMessages(); }, Qt::QueuedConnection);
}

} // namespace

namespace TestSupport {

void takeThreadMessages()
{
    Handover &shared = handover();
    if (QThread::currentThreadId() != shared.testThread)
        return;
    QVector<QueuedMessage> messages;
    Stage stage;
    {
        QMutexLocker locker(&shared.mutex);
        messages.swap(shared.queued);
        shared.takePosted = false;
        stage = shared.stage;
    }
    for (const QueuedMessage &message : qAsConst(messages))
        log(stage, shared.logger, message);
}

void beginThreadMessageHandover()
{
    Handover &shared = handover();
    if (shared.testThread)
        return; // one run a process
    shared.testThread = QThread::currentThreadId();
    shared.receiver = new QObject;
    {
        QMutexLocker locker(&shared.mutex);
        shared.stage = Stage::HandingOver;
    }
    // QtTest's handler, installed when its log started, is the one the queued messages go to.
    shared.logger = qInstallMessageHandler(&handleMessage);
}

void endThreadMessageHandover()
{
    Handover &shared = handover();
    if (QThread::currentThreadId() != shared.testThread)
        return;
    {
        QMutexLocker locker(&shared.mutex);
        shared.stage = Stage::Ending;
    }
    takeThreadMessages();
}

int execTests(QObject *testObject, int argc, char **argv)
{
    QTest::qInit(testObject, argc, argv);
    beginThreadMessageHandover();
    const int failures = QTest::qRun();
    endThreadMessageHandover();
    // Puts back the handler from before qInit(), ours no more.
    QTest::qCleanup();
    Handover &shared = handover();
    QMutexLocker locker(&shared.mutex);
    shared.stage = Stage::Idle;
    return failures;
}

} // namespace TestSupport
