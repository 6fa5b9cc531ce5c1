/*
 * Turns ping output into a whole-number loss percentage.
 */
#include "pingloss.h"

#include <QRegularExpression>

namespace PingLoss {

int fromOutput(const QString &output)
{
    static const QRegularExpression summary(QStringLiteral("([0-9.]+)% packet loss"));
    const QRegularExpressionMatch match = summary.match(output);
    if (!match.hasMatch())
        return 100;
    bool ok = false;
    const double percent = match.captured(1).toDouble(&ok);
    // Unparsable or out-of-range figures count as total loss.
    if (!ok || percent < 0 || percent > 100)
        return 100;
    // For example, "33.3% packet loss" gives 33.
    return qRound(percent);
}

} // namespace PingLoss
