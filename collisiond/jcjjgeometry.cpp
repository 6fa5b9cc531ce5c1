// Angle arithmetic, plan end points and the 3D parts of a crane in the collision frame of a
// pair: the own mast at the origin, the neighbour's at (location_X, 0), z up from the ground.
#include "jcjj.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

QPointF basePoint(const FoundationData &f, int neighbour)
{
    // The neighbour's parts all start from its exact mast position, so they stay straight.
    return neighbour == 0 ? QPointF(0, 0) : QPointF(f.location_X, 0);
}

QVector3D at(const QPointF &p, float z)
{
    return QVector3D(float(p.x()), float(p.y()), z);
}

// Once per crane, so a work set that stays unusable does not fill the log at the pose rate.
void reportFlatFallbackOnce(const FoundationData &f)
{
    static QMutex mutex;
    static QSet<QString> reported;
    const QString crane = f.top + QLatin1Char('|') + f.name;
    QMutexLocker locker(&mutex);
    if (reported.contains(crane))
        return;
    reported.insert(crane);
    qWarning().noquote() << QStringLiteral("crane %1 is a luffing jib without a usable jib "
                                           "length (%2) or travel (%3); checked as a flat jib")
                                .arg(f.top.isEmpty() ? QStringLiteral("(no device id)") : f.top)
                                .arg(double(f.armlen))
                                .arg(double(f.travel));
}

} // namespace

float JCJJ::McalculateDegree(float a, float b)
{
    const float difference = b - a;
    float result = float(std::fmod(double(difference), 360.0));
    if (result < 0)
        result += 360.0f;
    if (result >= 360.0f) // a tiny negative remainder rounds up to 360 in single precision
        result = 0.0f;
    return result;
}

float JCJJ::HcalculateDegree(float a, float b)
{
    float turned = b - 180.0f;
    if (turned < 0)
        turned += 360.0f;
    return McalculateDegree(a, turned);
}

QPointF JCJJ::calculateEndpoint(const QPointF &p, float length, float angle)
{
    const float radians = angle * 0.017453292f;
    return QPointF(p.x() + double(length) * std::cos(double(radians)),
                   p.y() + double(length) * std::sin(double(radians)));
}

QPointF JCJJ::Local_basis(float length, float angle)
{
    return calculateEndpoint(QPointF(0, 0), length, angle);
}

bool JCJJ::isLuffing(const FoundationData &f)
{
    if (!f.type.contains(QLatin1String("swingboom")))
        return false;
    if (std::isfinite(f.armlen) && f.armlen > 0 && std::isfinite(f.travel))
        return true;
    reportFlatFallbackOnce(f);
    return false;
}

float JCJJ::planReach(const FoundationData &f)
{
    // A luffing crane's "travel" is its working radius: the tip's distance from the mast.
    return isLuffing(f) ? std::clamp(f.travel, 0.0f, f.armlen) : f.armlen;
}

float JCJJ::heading(const FoundationData &f, int neighbour)
{
    return neighbour == 0 ? McalculateDegree(f.rotation, f.offset)
                          : HcalculateDegree(f.rotation, f.offset);
}

void JCJJ::rotationT3D(const FoundationData &f, float length, float z, QVector3D *begin,
                       QVector3D *end, int neighbour)
{
    const QPointF base = basePoint(f, neighbour);
    *begin = at(base, z);
    *end = at(calculateEndpoint(base, length, heading(f, neighbour)), z);
}

void JCJJ::rotationT3DREAR(const FoundationData &f, float length, float z, QVector3D *begin,
                           QVector3D *end, int neighbour)
{
    FoundationData turned = f;
    turned.rotation = f.rotation + 180.0f;
    rotationT3D(turned, length, z, begin, end, neighbour);
}

void JCJJ::rotationT3DBrack(const FoundationData &f, float length, float z, QVector3D *begin,
                            QVector3D *end, int neighbour)
{
    const QPointF base = basePoint(f, neighbour);
    const float theta = neighbour == 0 ? heading(f, 0) : heading(f, neighbour) + 180.0f;
    *begin = at(base, z);
    *end = at(calculateEndpoint(base, length, theta), z);
}

void JCJJ::heightT3D(const FoundationData &f, float length, float z, QVector3D *begin,
                     QVector3D *end, int neighbour)
{
    const QPointF hook = calculateEndpoint(basePoint(f, neighbour), length, heading(f, neighbour));
    *begin = at(hook, z);
    *end = at(hook, z - f.height);
}

QList<Line_3D> JCJJ::Lineto3D(const FoundationData &f, int neighbour)
{
    const float jibHeight = f.craneheight + f.foundation;
    const float theta = heading(f, neighbour);
    const QPointF base = basePoint(f, neighbour);
    // A flat jib lies at crane height and the rope hangs from the trolley; a luffing jib rises
    // from its foot to the tip at the working radius, and the rope hangs from the tip.
    float tipRadius = f.armlen;
    float tipHeight = jibHeight;
    float ropeRadius = f.travel;
    if (isLuffing(f)) {
        tipRadius = planReach(f);
        const double length = f.armlen;
        const double radius = tipRadius;
        tipHeight = jibHeight + float(std::sqrt(length * length - radius * radius));
        ropeRadius = tipRadius;
    }
    const QPointF rope = calculateEndpoint(base, ropeRadius, theta);
    // "bottom": the reading is the hook's height above ground; otherwise it is measured down
    // from where the rope leaves the jib.
    const float hookHeight =
        f.heightzero == QLatin1String("bottom") ? f.height : tipHeight - f.height;

    return {
        {QStringLiteral("大臂"), at(base, jibHeight),
         at(calculateEndpoint(base, tipRadius, theta), tipHeight)},
        {QStringLiteral("塔身"), at(base, 0), at(base, jibHeight)},
        {QStringLiteral("吊绳"), at(rope, tipHeight), at(rope, hookHeight)},
        {QStringLiteral("后臂"), at(base, jibHeight),
         at(calculateEndpoint(base, f.reararm, theta + 180.0f), jibHeight)},
    };
}
