#pragma once

#include <QString>
#include <QStringList>

// Ids that programs put into MQTT topics (device id, company, project, ...). An id that is
// empty or holds the level separator or a wildcard would reshape a topic: a publish on it is
// a protocol error the broker answers by dropping the connection, a subscription on it hears
// other devices' topics.
namespace TopicLevel {

// Not empty and free of '/', '+' and '#'.
bool isUsable(const QString &level);

// Checks every id; the first one that is not usable is logged as "<what> refused: ..." and
// false is returned.
bool accept(const QString &what, const QStringList &ids);

} // namespace TopicLevel
