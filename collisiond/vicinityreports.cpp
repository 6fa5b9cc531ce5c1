// The three vicinity reports. Their timestamp is fixed so that an unchanged situation gives a
// byte-identical text, which is how the engine decides whether to send.
#include "jcjj.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Below 2^53, so the double written into the envelope is exact.
constexpr qint64 reportTimestamp = 1690796770999;

// Callers add "self" and "neighbours" to this; VisualAngleChangeAngle replaces the timestamp.
QJsonObject envelope(const QString &upload)
{
    return {{QStringLiteral("version"), QStringLiteral("0.1.0")},
            {QStringLiteral("timestamp"), double(reportTimestamp)},
            {QStringLiteral("upload"), upload}};
}

// Positions and poses are truncated toward zero to hundredths (12.349 -> 12.34).
double hundredths(float value)
{
    // The product is formed in float before truncation: -0.567 gives -56.7, cut to -56, written as
    // -0.56.
    return double(std::trunc(value * 100.0f)) / 100.0;
}

// Truncation toward zero to hundredths in double precision.
double hundredthsOf(double value)
{
    // Used for the QPointF results of Local_basis, which are already double.
    return std::trunc(value * 100.0) / 100.0;
}

QString indented(const QJsonObject &report)
{
    // QJsonObject keeps its keys sorted, so equal values always give the same text, which is what
    // lets the fixed timestamp yield byte-identical reports.
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented));
}

// The own crane in a vicinity report: at the origin of its own plan.
QJsonObject ownAttributes(const FoundationData &own)
{
    // x and y go out as the integer 0, and safelen is written under "safedistance".
    return {{QStringLiteral("duid"), own.top},
            {QStringLiteral("label"), own.name},
            {QStringLiteral("type"), own.type},
            {QStringLiteral("x"), 0},
            {QStringLiteral("y"), 0},
            {QStringLiteral("armlenth"), double(own.armlen)},
            {QStringLiteral("heightzero"), own.heightzero},
            {QStringLiteral("craneheight"), double(own.craneheight)},
            {QStringLiteral("armwidth"), double(own.armwidth)},
            {QStringLiteral("safedistance"), double(own.safelen)}};
}

// A neighbour in a vicinity report, its mast at (x, y) in the report's plan.
QJsonObject neighbourAttributes(const tBasis &record, double x, double y)
{
    // Same members as ownAttributes, so self and neighbours share one layout; safedistance comes
    // from the record itself.
    return {{QStringLiteral("duid"), record.top},
            {QStringLiteral("label"), record.name},
            {QStringLiteral("type"), record.type},
            {QStringLiteral("x"), x},
            {QStringLiteral("y"), y},
            {QStringLiteral("armlenth"), double(record.armlen)},
            {QStringLiteral("heightzero"), record.heightzero},
            {QStringLiteral("craneheight"), double(record.craneheight)},
            {QStringLiteral("armwidth"), double(record.armwidth)},
            {QStringLiteral("safedistance"), double(record.safedistance)}};
}

// A neighbour in an attitude report, its slewing as seen from the own crane.
QJsonObject neighbourAttitude(const tBasis &record, float slewing)
{
    return {{QStringLiteral("duid"), record.top},
            {QStringLiteral("label"), record.name},
            {QStringLiteral("slewing"), hundredths(slewing)},
            {QStringLiteral("luffing"), hundredths(record.travel)},
            {QStringLiteral("hoisting"), hundredths(record.height)}};
}

} // namespace

QString JCJJ::VicinitytoV(const FoundationData &own, const QList<tBasis> &list)
{
    // Neighbours are placed at absolute_X and absolute_Y truncated to hundredths, and self and
    // every neighbour gain reararm, which VisualAngleChangeBask leaves out.
    QJsonObject report = envelope(QStringLiteral("Vicinity"));
    QJsonObject self = ownAttributes(own);
    self.insert(QStringLiteral("reararm"), double(own.reararm));
    report.insert(QStringLiteral("self"), self);
    QJsonArray neighbours;
    for (const tBasis &record : list) {
        QJsonObject neighbour = neighbourAttributes(record, hundredths(record.absolute_X),
                                                    hundredths(record.absolute_Y));
        neighbour.insert(QStringLiteral("reararm"), double(record.reararm));
        neighbours.append(neighbour);
    }
    report.insert(QStringLiteral("neighbours"), neighbours);
    return indented(report);
}

QString JCJJ::VicinityAttribute(const FoundationData &own, const QList<tBasis> &list)
{
    // Gives the same text as VicinitytoV.
    return VicinitytoV(own, list);
}

QString JCJJ::VicinityAttitude(const FoundationData &own, const QList<tBasis> &list)
{
    QJsonObject report = envelope(QStringLiteral("Attitude"));
    // The own pose goes out as read: rotation as slewing, travel as luffing, height as hoisting.
    report.insert(QStringLiteral("self"),
                  QJsonObject{{QStringLiteral("label"), own.name},
                              {QStringLiteral("slewing"), hundredths(own.rotation)},
                              {QStringLiteral("luffing"), hundredths(own.travel)},
                              {QStringLiteral("hoisting"), hundredths(own.height)}});
    QJsonArray neighbours;
    for (const tBasis &record : list) {
        // The own slewing reading at which the own jib would lie parallel to the neighbour's;
        // deliberately not brought into [0, 360).
        const float slewing = record.moffset - HcalculateDegree(record.rotation, record.hoffset);
        // For example, moffset 30 and a HcalculateDegree result of 50 give -20, written as -20 and
        // not 340.
        neighbours.append(neighbourAttitude(record, slewing));
    }
    report.insert(QStringLiteral("neighbours"), neighbours);
    return indented(report);
}

QString JCJJ::VicinityStatus(const QList<tBasis> &list)
{
    QJsonObject report = envelope(QStringLiteral("VicinityStatus"));
    QJsonArray neighbours;
    for (const tBasis &record : list) {
        // A neighbour is offline only when its ageTicks exceed onlineAgeLimit; an age equal to the
        // limit still reads online.
        neighbours.append(QJsonObject{{QStringLiteral("duid"), record.top},
                                      {QStringLiteral("status"), record.ageTicks > onlineAgeLimit
                                                                     ? QStringLiteral("offline")
                                                                     : QStringLiteral("online")}});
    }
    report.insert(QStringLiteral("neighbours"), neighbours);
    return indented(report);
}

QString JCJJ::VisualAngleChangeBask(const FoundationData &own, const QList<tBasis> &list)
{
    QJsonObject report = envelope(QStringLiteral("Vicinity"));
    report.insert(QStringLiteral("self"), ownAttributes(own));
    QJsonArray neighbours;
    // Each neighbour's angle is its moffset less the own rotation, so a change in own slewing
    // moves every neighbour in the plan.
    for (const tBasis &record : list) {
        // The own jib points up the page.
        const QPointF turned = Local_basis(record.location_X, record.moffset - own.rotation);
        // The axes are swapped with one sign change: turned (0, 5) is written as x 5, y 0, and (5,
        // 0) as x 0, y -5. Self gets no reararm here.
        neighbours.append(
            neighbourAttributes(record, hundredthsOf(turned.y()), hundredthsOf(-turned.x())));
    }
    report.insert(QStringLiteral("neighbours"), neighbours);
    return indented(report);
}

QString JCJJ::VisualAngleChangeAngle(const FoundationData &own, const QList<tBasis> &list)
{
    // Stamped with the current time, so unlike the other reports two calls rarely give the same
    // text.
    return VisualAngleChangeAngle(own, list, QDateTime::currentMSecsSinceEpoch());
}

QString JCJJ::VisualAngleChangeAngle(const FoundationData &own, const QList<tBasis> &list,
                                     qint64 timestamp)
{
    QJsonObject report = envelope(QStringLiteral("Attitude"));
    // insert replaces the envelope's fixed timestamp with the given one.
    report.insert(QStringLiteral("timestamp"), double(timestamp));
    // Own slewing is 0 here, and own.rotation moves into each neighbour's slewing instead: moffset
    // 30, own rotation 10 and a HcalculateDegree result of 50 give -10.
    report.insert(QStringLiteral("self"),
                  QJsonObject{{QStringLiteral("label"), own.name},
                              {QStringLiteral("slewing"), 0},
                              {QStringLiteral("luffing"), hundredths(own.travel)},
                              {QStringLiteral("hoisting"), hundredths(own.height)}});
    QJsonArray neighbours;
    for (const tBasis &record : list) {
        const float slewing =
            record.moffset + own.rotation - HcalculateDegree(record.rotation, record.hoffset);
        neighbours.append(neighbourAttitude(record, slewing));
    }
    report.insert(QStringLiteral("neighbours"), neighbours);
    return indented(report);
}
