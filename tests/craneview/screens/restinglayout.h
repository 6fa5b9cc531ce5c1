#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <initializer_list>

namespace ScreenTools {

// A straight edge of the screen at rest, seen across it at two neighbouring pixels: `inside`
// shows `colour` (within `tolerance` per channel) and `outside` does not. Whatever is still
// sliding into place, or stands even one pixel off its place across the edge, fails it; a count
// of pixels over an area, or a probe away from the edge, can pass a picture a few pixels off.
struct Edge
{
    QString what;
    QPoint inside;
    QPoint outside;
    QColor colour;
    int tolerance = 6;

    bool shownIn(const QImage &image) const;
};

// Room that shows nothing but `colour` at rest: a place that something moving away has left,
// or that something moving in has not reached.
struct ClearArea
{
    QString what;
    QRect area;
    QColor colour;
    int tolerance = 6;

    bool shownIn(const QImage &image) const;
};

// The edge whose first pixel inside is `inside`, with its neighbour across the edge outside.
Edge leftEdge(const QString &what, const QPoint &inside, const QColor &colour, int tolerance = 6);
Edge rightEdge(const QString &what, const QPoint &inside, const QColor &colour, int tolerance = 6);
Edge bottomEdge(const QString &what, const QPoint &inside, const QColor &colour, int tolerance = 6);

// What a screen shows once nothing moves any more, known by edges at their exact pixels and,
// where something moved away, by the room it left. A test reads its probes only from a picture
// that shows all of them: a picture that merely stopped changing may be a frame of a slide that
// a program short of CPU left on screen.
class RestingLayout
{
public:
    RestingLayout() = default;
    RestingLayout(std::initializer_list<Edge> edges);

    RestingLayout &operator<<(const Edge &edge);
    RestingLayout &operator<<(const ClearArea &area);
    RestingLayout operator+(const RestingLayout &more) const;

    bool shownIn(const QImage &image) const;
    // What `image` does not show where it rests, for a failure message; empty when it shows the
    // screen at rest.
    QString offIn(const QImage &image) const;

private:
    QVector<Edge> m_edges;
    QVector<ClearArea> m_areas;
};

} // namespace ScreenTools

// Fails the test unless `image` shows the screen at rest as `layout` knows it.
#define VERIFY_AT_REST(layout, image)                                                              \
    QVERIFY2((layout).shownIn(image), qPrintable((layout).offIn(image)))
