/*
 * Checks ids before they go into MQTT topics. accept runs isUsable over a list, stops and logs at
 * the first bad id; an empty list passes.
 */
#include "topiclevel.h"

#include <QDebug>

namespace TopicLevel {

bool isUsable(const QString &level)
{
    return !level.isEmpty() && !level.contains(QLatin1Char('/')) &&
           !level.contains(QLatin1Char('+')) && !level.contains(QLatin1Char('#'));
}

bool accept(const QString &what, const QStringList &ids)
{
    for (const QString &id : ids) {
        if (!isUsable(id)) {
            qWarning().noquote() << what << "refused: id" << QStringLiteral("\"%1\"").arg(id)
                                 << "is empty or holds '/', '+' or '#'";
            return false;
        }
    }
    return true;
}

} // namespace TopicLevel
