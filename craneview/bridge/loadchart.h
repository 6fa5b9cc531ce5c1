#pragma once

#include <QString>
#include <QVector>

namespace LoadChart {
// One chart point as the load-chart parser stores it: travel and load, two decimals each,
// joined by "|".
QString pointText(double travel, double load);

// The rated load at a trolley travel: up to and including the first point that point's load;
// between two points the load of the farther one; exactly on a point that point's load (the
// last point included); beyond the last point, with fewer than two points or for a NaN
// travel: NaN.
double ratedLoad(const QVector<QString> &chart, double travel);
} // namespace LoadChart
