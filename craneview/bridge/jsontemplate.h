#pragma once

#include <QString>
#include <QStringList>

// Fills the fixed JSON texts that peers depend on. Each text value is escaped for a JSON
// string, so an argument can never end its string early or add keys.
namespace JsonTemplate {
QString escaped(const QString &text);
// Replaces %1, %2, ... in `pattern`: the timestamp as digits, then the escaped texts.
QString fill(const QString &pattern, qint64 timestamp, const QStringList &texts);
} // namespace JsonTemplate
