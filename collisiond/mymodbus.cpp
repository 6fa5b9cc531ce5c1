/*
 * Collision geometry for tower cranes. partsOf turns one crane's FoundationData into plan points
 * and a jib level. Each pair function places the parts of two cranes as 3D segments and measures
 * them with QDrawingPaperView::LineTLone. run() starts a timer in the thread's own event loop, and
 * on each tick checkFleet tests every ordered pair by jib-to-jib plan distance. It emits
 * Alarmsignals once per approach and re-arms a pair only after the pair is again beyond
 * alarmDistance.
 */
#include "mymodbus.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>
#include <QVector3D>

#include <cmath>

namespace {

// Plan points of one crane; the height is kept apart in jibLevel.
struct Parts
{
    QPointF mast;          // P
    QPointF jibTip;        // J
    QPointF trolley;       // T
    QPointF counterJibTip; // R
    float jibLevel = 0;    // L
};

Parts partsOf(const FoundationData &f)
{
    Parts p;
    p.mast = QPointF(f.location_X, f.location_Y);
    // The jib sits craneheight above the foundation level; the trolley line segments hang down
    // from here by the crane's `height`.
    p.jibLevel = f.craneheight + f.foundation;
    p.jibTip = MyModbus::calculateEndpoint(p.mast, f.armlen, f.rotation);
    p.trolley = MyModbus::calculateEndpoint(p.mast, f.travel, f.rotation);
    // The counter jib points the opposite way: a heading of 30 gives 210, and 200 gives 20.
    const float opposite = f.rotation < 180 ? f.rotation + 180 : f.rotation - 180;
    p.counterJibTip = MyModbus::calculateEndpoint(p.mast, f.reararm, opposite);
    return p;
}

QVector3D at(const QPointF &p, float z)
{
    return QVector3D(float(p.x()), float(p.y()), z);
}

float segmentDistance(const QVector3D &a1, const QVector3D &a2, const QVector3D &b1,
                      const QVector3D &b2)
{
    QVector3D nearest;
    // The nearest point that LineTLone writes is discarded; only its returned value is used.
    return QDrawingPaperView::LineTLone(a1, a2, b1, b2, nearest);
}

} // namespace

MyModbus::MyModbus(QObject *parent)
    : QThread(parent)
{}

QPointF MyModbus::calculateEndpoint(const QPointF &p, float length, float angle)
{
    // Bring a heading of a turn or more (or below 0) into [0, 360) first, so 360 points
    // where 0 does.
    if (std::isfinite(angle)) {
        // For example, 450 becomes 90 and -90 becomes 270; NaN and infinities skip this step and
        // stay as they are.
        angle = std::fmod(angle, 360.0f);
        if (angle < 0)
            angle += 360.0f;
    }
    float mathematical = angle;
    // Converts a compass heading to a mathematical angle: 0 (+y) becomes 90 and 90 (+x) becomes 0.
    // 180 takes the second branch and becomes 270, pointing along -y.
    if (angle <= 90)
        mathematical = 90 - angle;
    else if (angle < 360)
        mathematical = 360 - (angle - 90);
    const float radians = mathematical * 0.017453292f;
    return QPointF(p.x() + double(length) * std::cos(double(radians)),
                   p.y() + double(length) * std::sin(double(radians)));
}

float MyModbus::rotationmatTmat(const FoundationData &a, const FoundationData &b)
{
    const Parts pa = partsOf(a), pb = partsOf(b);
    // Both cranes are flattened to z = 0, giving the plan distance between the two jibs, from mast
    // to tip.
    return segmentDistance(at(pa.mast, 0), at(pa.jibTip, 0), at(pb.mast, 0), at(pb.jibTip, 0));
}

float MyModbus::travelmatTmat(const FoundationData &a, const FoundationData &b)
{
    const Parts pa = partsOf(a), pb = partsOf(b);
    return segmentDistance(at(pa.mast, 0), at(pa.jibTip, 0), at(pb.mast, 0), at(pb.trolley, 0));
}

float MyModbus::heightmatTmat(const FoundationData &a, const FoundationData &b)
{
    const Parts pa = partsOf(a), pb = partsOf(b);
    // b's segment drops from its trolley at jib level, down by b.height, while a's jib stays level
    // at a's own jib height.
    return segmentDistance(at(pa.mast, pa.jibLevel), at(pa.jibTip, pa.jibLevel),
                           at(pb.mast, pb.jibLevel), at(pb.trolley, pb.jibLevel - b.height));
}

float MyModbus::rotationTrotation(const FoundationData &a, const FoundationData &b)
{
    const Parts pa = partsOf(a), pb = partsOf(b);
    return segmentDistance(at(pa.counterJibTip, pa.jibLevel), at(pa.jibTip, pa.jibLevel),
                           at(pb.counterJibTip, pb.jibLevel), at(pb.jibTip, pb.jibLevel));
}

float MyModbus::rotationTheight(const FoundationData &a, const FoundationData &b)
{
    const Parts pa = partsOf(a), pb = partsOf(b);
    return segmentDistance(at(pa.counterJibTip, pa.jibLevel), at(pa.jibTip, pa.jibLevel),
                           at(pb.trolley, pb.jibLevel), at(pb.trolley, pb.jibLevel - b.height));
}

float MyModbus::rotationTbody(const FoundationData &a, const FoundationData &b)
{
    const Parts pa = partsOf(a), pb = partsOf(b);
    // b's mast is a vertical segment from its foundation up to its jib level.
    return segmentDistance(at(pa.counterJibTip, pa.jibLevel), at(pa.jibTip, pa.jibLevel),
                           at(pb.mast, b.foundation), at(pb.mast, pb.jibLevel));
}

float MyModbus::bodyTrotation(const FoundationData &a, const FoundationData &b)
{
    const Parts pa = partsOf(a), pb = partsOf(b);
    return segmentDistance(at(pa.mast, a.foundation), at(pa.mast, pa.jibLevel),
                           at(pb.counterJibTip, pb.jibLevel), at(pb.jibTip, pb.jibLevel));
}

float MyModbus::heighTrotation(const FoundationData &a, const FoundationData &b)
{
    const Parts pa = partsOf(a), pb = partsOf(b);
    return segmentDistance(at(pa.trolley, pa.jibLevel), at(pa.trolley, pa.jibLevel - a.height),
                           at(pb.counterJibTip, pb.jibLevel), at(pb.jibTip, pb.jibLevel));
}

void MyModbus::run()
{
    QTimer timer;
    // The timer is made inside run(), so it and checkFleet belong to this thread's event loop and
    // stop when exec() returns.
    connect(&timer, &QTimer::timeout, &timer, [this] { checkFleet(); });
    timer.start(checkIntervalMs);
    exec();
}

void MyModbus::checkFleet()
{
    qDebug() << "开始时间" << QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < fleetSize; ++i) {
        for (int j = 0; j < fleetSize; ++j) {
            // Computed for i == j as well, before the skip.
            const float distance =
                rotationmatTmat(foundationData[size_t(i)], foundationData[size_t(j)]);
            if (i == j)
                continue;
            qDebug() << foundationData[size_t(i)].name << foundationData[size_t(j)].name;
            qDebug() << "距离进入回转区域还有" << distance << "米";
            int &latch = m_latches[size_t(i)][size_t(j)];
            // A pair exactly at alarmDistance neither re-arms nor alarms. Crane i's count resets
            // whenever any one of its partners is beyond that distance.
            if (distance > alarmDistance) {
                foundationData[size_t(i)].alarmCount = 0;
                latch = 0;
            }
            // Latch trace: at 8 m with latch 0 it emits and the latch becomes 1. At 7 m on the
            // next pass it stays silent. At 12 m the latch clears, and at 9 m it alarms again.
            if (distance < alarmDistance && latch == 0) {
                m_alarmText = QStringLiteral("距离进入") + foundationData[size_t(j)].name +
                              QStringLiteral("回转区域还有") +
                              QString::number(double(distance), 'f', 2) + QStringLiteral("米");
                emit Alarmsignals(m_alarmText, foundationData[size_t(i)].top);
                ++foundationData[size_t(i)].alarmCount;
                ++latch;
            }
        }
    }
    qDebug() << "借借时间" << QDateTime::currentMSecsSinceEpoch();
}
