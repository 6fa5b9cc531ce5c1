#pragma once

#include "jsontext.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <optional>

// Reading a JSON text that came on a bus topic, and the one way every program logs a text it
// refuses: its topic, its length and the parser's reason and offset, never its content (bus
// texts carry photos and identity card numbers).
//
// Refusals are logged at most ten a minute in each program and the rest counted; the count is
// told with the next line logged. A peer sending nothing but bad texts would otherwise write a
// line for each: the log fills and is deleted at its size limit with what came before, and in
// the programs whose handler opens the log file for every line, a burst of such texts slows the
// reader so much that the messages behind them pile up in the thread queues, memory the program
// does not give back.
namespace BusText {

std::optional<QJsonDocument> parse(const QString &topic, const QByteArray &text);
std::optional<QJsonObject> parseObject(const QString &topic, const QByteArray &text);

// Logs (or counts) a refused text; for readers with checks of their own after parsing.
void logRefusal(const QString &topic, qint64 length, const JsonText::Refusal &refusal);

// The log line; `unlogged` refusals were counted but not logged since the previous line.
QString refusalLine(const QString &topic, qint64 length, const JsonText::Refusal &refusal,
                    qint64 unlogged = 0);

// Which refusals get a line: the first ten of each minute, a minute being counted from the
// first refusal after the previous minute ended.
class RefusalThrottle
{
public:
    static constexpr int linesPerMinute = 10;

    struct Decision
    {
        bool logged = false;
        qint64 unlogged = 0; // counted since the previous line, told with this one
    };

    // A refusal at `nowMs` (milliseconds of a steady clock).
    Decision take(qint64 nowMs);

private:
    bool m_started = false;
    qint64 m_minuteStart = 0;
    int m_lines = 0;
    qint64 m_unlogged = 0;
};

} // namespace BusText
