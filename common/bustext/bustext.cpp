/*
 * Parses bus texts through JsonText and logs each refusal under one program-wide throttle. parse
 * and parseObject pass a failure to logRefusal. That function asks a shared RefusalThrottle, under
 * a mutex and against a steady clock, whether to write a line; refusalLine builds the line.
 */
#include "bustext.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

namespace BusText {

std::optional<QJsonDocument> parse(const QString &topic, const QByteArray &text)
{
    JsonText::Refusal refusal;
    std::optional<QJsonDocument> document = JsonText::parse(text, &refusal);
    if (!document)
        logRefusal(topic, text.size(), refusal);
    return document;
}

std::optional<QJsonObject> parseObject(const QString &topic, const QByteArray &text)
{
    JsonText::Refusal refusal;
    std::optional<QJsonObject> object = JsonText::parseObject(text, &refusal);
    if (!object)
        logRefusal(topic, text.size(), refusal);
    return object;
}

void logRefusal(const QString &topic, qint64 length, const JsonText::Refusal &refusal)
{
    // Readers of several threads share it: one budget for the whole program.
    static QMutex mutex;
    static RefusalThrottle throttle;
    static QElapsedTimer clock;
    RefusalThrottle::Decision decision;
    {
        QMutexLocker locker(&mutex);
        // The clock starts at the first refusal, so the times given to take() count from there.
        if (!clock.isValid())
            clock.start();
        decision = throttle.take(clock.elapsed());
    }
    // The line is built and written outside the lock, so a slow log handler does not hold up other
    // threads' throttle checks.
    if (decision.logged)
        qWarning().noquote() << refusalLine(topic, length, refusal, decision.unlogged);
}

QString refusalLine(const QString &topic, qint64 length, const JsonText::Refusal &refusal,
                    qint64 unlogged)
{
    QString line = QStringLiteral("bus text refused on \"%1\": %2 bytes, %3")
                       .arg(topic)
                       .arg(length)
                       .arg(refusal.reason);
    // An offset of -1 marks a text that parsed but was of the wrong kind, so no offset is told.
    if (refusal.offset >= 0)
        line += QStringLiteral(" at offset %1").arg(refusal.offset);
    if (unlogged > 0)
        line += QStringLiteral(" (%1 more refused since the last such line)").arg(unlogged);
    return line;
}

RefusalThrottle::Decision RefusalThrottle::take(qint64 nowMs)
{
    constexpr qint64 minuteMs = 60000;
    // A new minute starts at the first refusal 60000 ms or more after the last start. With ten
    // refusals logged by 5000, an eleventh at 5000 is counted. One at 61000 resets the count, is
    // logged and tells that 1.
    if (!m_started || nowMs - m_minuteStart >= minuteMs) {
        m_started = true;
        m_minuteStart = nowMs;
        m_lines = 0;
    }
    if (m_lines >= linesPerMinute) {
        ++m_unlogged;
        return {};
    }
    ++m_lines;
    const Decision decision{true, m_unlogged};
    m_unlogged = 0;
    return decision;
}

} // namespace BusText
