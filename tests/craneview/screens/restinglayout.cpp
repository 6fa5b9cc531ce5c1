/*
 * Checks a screenshot, pixel by pixel, against where the screen should rest. An Edge reads two
 * neighbouring pixels across a boundary, and a ClearArea reads every pixel of a rectangle.
 * RestingLayout collects both kinds of probe, and offIn runs all of them and writes one sentence
 * for each probe that fails. shownIn is true only when that text is empty, so the pass/fail answer
 * and the failure message always come from the same checks.
 */
#include "restinglayout.h"

#include "screentools.h"

#include <QStringList>

namespace ScreenTools {

namespace {

// The step points out of the shape, so `outside` is the first pixel past the edge: leftEdge at
// (10, 1000) gives outside (9, 1000), and bottomEdge at (560, 154) gives (560, 155).
Edge edgeAcross(const QString &what, const QPoint &inside, const QPoint &step, const QColor &colour,
                int tolerance)
{
    return Edge{what, inside, inside + step, colour, tolerance};
}

QString describe(const QColor &colour)
{
    return colour.name().toUpper();
}

} // namespace

bool Edge::shownIn(const QImage &image) const
{
    // Both points are range-checked before any pixel is read, so a probe that falls off a smaller
    // picture fails instead of reading outside it.
    return image.rect().contains(inside) && image.rect().contains(outside) &&
           isNear(QColor(image.pixel(inside)), colour, tolerance) &&
           !isNear(QColor(image.pixel(outside)), colour, tolerance);
}

bool ClearArea::shownIn(const QImage &image) const
{
    // The whole rectangle must lie in the picture, because countNear counts only the part that
    // does; the count must then equal every pixel, e.g. 11 x 105 gives 1155.
    return image.rect().contains(area) &&
           countNear(image, area, colour, tolerance) == area.width() * area.height();
}

Edge leftEdge(const QString &what, const QPoint &inside, const QColor &colour, int tolerance)
{
    return edgeAcross(what, inside, QPoint(-1, 0), colour, tolerance);
}

Edge rightEdge(const QString &what, const QPoint &inside, const QColor &colour, int tolerance)
{
    return edgeAcross(what, inside, QPoint(1, 0), colour, tolerance);
}

Edge bottomEdge(const QString &what, const QPoint &inside, const QColor &colour, int tolerance)
{
    return edgeAcross(what, inside, QPoint(0, 1), colour, tolerance);
}

RestingLayout::RestingLayout(std::initializer_list<Edge> edges)
    : m_edges(edges)
{}

RestingLayout &RestingLayout::operator<<(const Edge &edge)
{
    m_edges.append(edge);
    return *this;
}

RestingLayout &RestingLayout::operator<<(const ClearArea &area)
{
    m_areas.append(area);
    return *this;
}

// Copies this layout and appends the other one's probes after its own, so `a + b` reports a's
// failures first.
RestingLayout RestingLayout::operator+(const RestingLayout &more) const
{
    RestingLayout both = *this;
    both.m_edges += more.m_edges;
    both.m_areas += more.m_areas;
    return both;
}

bool RestingLayout::shownIn(const QImage &image) const
{
    return offIn(image).isEmpty();
}

QString RestingLayout::offIn(const QImage &image) const
{
    // A null image comes from a failed grab; reporting it keeps shownIn false, since no probe
    // would run on it otherwise.
    if (image.isNull())
        return QStringLiteral("no picture of the screen");
    QStringList off;
    for (const Edge &edge : m_edges) {
        if (edge.shownIn(image))
            continue;
        // Describes a probe point by its actual colour, or as "nothing" when it lies outside the
        // picture.
        const auto at = [&](const QPoint &point) {
            return QStringLiteral("(%1, %2) shows %3")
                .arg(point.x())
                .arg(point.y())
                .arg(image.rect().contains(point) ? describe(QColor(image.pixel(point)))
                                                  : QStringLiteral("nothing"));
        };
        off << QStringLiteral("%1 is not at rest: %2 and %3, where the first should show %4 "
                              "and the second not")
                   .arg(edge.what, at(edge.inside), at(edge.outside), describe(edge.colour));
    }
    for (const ClearArea &area : m_areas) {
        if (!area.shownIn(image))
            off << QStringLiteral("%1 is not clear: not all of (%2, %3, %4 x %5) shows %6")
                       .arg(area.what)
                       .arg(area.area.x())
                       .arg(area.area.y())
                       .arg(area.area.width())
                       .arg(area.area.height())
                       .arg(describe(area.colour));
    }
    return off.join(QStringLiteral("; "));
}

} // namespace ScreenTools
