#pragma once

#include <QString>

namespace PingLoss {
// Packet loss in percent from the output of `ping` (iputils or BusyBox): the number before
// "% packet loss", fractions rounded. Output without that figure means nothing got through,
// so it counts as total loss.
int fromOutput(const QString &output);
} // namespace PingLoss
