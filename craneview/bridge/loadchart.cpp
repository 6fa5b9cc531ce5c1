/*
 * Chart points are kept as texts and parsed again on every lookup. ratedLoad walks neighbouring
 * pairs in order, so it expects travels in ascending order.
 */
#include "loadchart.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace LoadChart {

QString pointText(double travel, double load)
{
    return QString::number(travel, 'f', 2) + QLatin1Char('|') + QString::number(load, 'f', 2);
}

namespace {
struct Point
{
    double travel;
    double load;
};

Point parsePoint(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char('|'));
    // A missing or unreadable field reads as 0.
    const double travel = fields.value(0).toDouble();
    const double load = fields.value(1).toDouble();
    return {travel, load};
}
} // namespace

double ratedLoad(const QVector<QString> &chart, double travel)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (chart.size() < 2 || std::isnan(travel))
        return none;
    for (int i = 0; i + 1 < chart.size(); ++i) {
        const Point near = parsePoint(chart.at(i));
        const Point far = parsePoint(chart.at(i + 1));
        // Example with 10|8, 20|6, 30|4: travel 5 gives 8 and 15 gives 6. Exactly 20 gives 6 on
        // the next pair, 30 falls through to the last-point check and gives 4, and 35 gives NaN.
        if (near.travel < travel && travel < far.travel)
            return far.load;
        if (travel <= near.travel)
            return near.load;
    }
    // At exactly the last point the chart still allows that point's load.
    const Point last = parsePoint(chart.constLast());
    if (travel == last.travel)
        return last.load;
    return none;
}

} // namespace LoadChart
