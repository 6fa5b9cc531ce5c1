/*
 * Captures Qt log messages into one process-wide list by installing a static handler. The handler
 * records each text and then forwards it to the handler that was installed before. Every instance
 * shares the same list, mutex and saved handler, all held in function-local statics.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the messages logged while it exists (from any thread) and passes them on to the
// handler that was installed before it.
class LogCapture
{
public:
    LogCapture() { previous() = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture()
    {
        qInstallMessageHandler(previous());
        QMutexLocker locker(&mutex());
        // The list is cleared after the old handler is restored, so the next capture starts empty.
        lines().clear();
    }

    static QStringList messages()
    {
        QMutexLocker locker(&mutex());
        return lines();
    }
    static int count(const QString &message)
    {
        QMutexLocker locker(&mutex());
        // count matches whole messages only: "broker down" is counted by countContaining("down")
        // but not by count("down").
        return int(lines().count(message));
    }
    static bool contains(const QString &message) { return count(message) > 0; }
    // The messages that hold `part` somewhere.
    static int countContaining(const QString &part)
    {
        QMutexLocker locker(&mutex());
        return int(lines().filter(part).size());
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        {
            QMutexLocker locker(&mutex());
            // The lock is released before forwarding, so the previous handler's work never holds
            // the mutex.
            lines().append(text);
        }
        if (previous())
            previous()(type, context, text);
    }
    static QtMessageHandler &previous()
    {
        // Function-local statics give this header-only class one shared instance each without an
        // out-of-class definition.
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QMutex &mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QStringList &lines()
    {
        static QStringList instance;
        return instance;
    }
};
