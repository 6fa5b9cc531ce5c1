#pragma once

#include <QString>
#include <QVector3D>

// One part of a crane as a 3D segment: "大臂" (jib), "塔身" (mast), "吊绳" (hoist rope) or
// "后臂" (counter-jib).
struct Line_3D
{
    QString name;
    QVector3D start;
    QVector3D end;
};

// Distance operations shared by the collision engine and the fixed-fleet check. Computed in
// double precision; the float results are what the callers compare with their thresholds.
class QDrawingPaperView
{
public:
    // Distance from `point` to the segment a-b (a == b is a point).
    static float calculateDistance(const QVector3D &point, const QVector3D &a, const QVector3D &b);

    // True minimum distance between the segments a1-a2 and b1-b2, symmetric in its arguments;
    // handles zero-length and parallel segments. `nearest` receives the point of b1-b2 that
    // is closest to a1-a2.
    static float LineTLone(const QVector3D &a1, const QVector3D &a2, const QVector3D &b1,
                           const QVector3D &b2, QVector3D &nearest);
};
