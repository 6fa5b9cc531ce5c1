#pragma once

#include "distancecalculation.h"
#include "foundationdata.h"

#include <QPointF>
#include <QThread>

#include <array>

// Fixed-fleet slewing check: once a second, for every ordered pair of a fixed table of five
// cranes, the plan distance between their jibs; an alarm when a pair comes within 10 m, once
// until the pair has been more than 10 m apart again. Headings here are compass-like: 0 along
// +y, 90 along +x. Nothing in the daemon creates one.
class MyModbus : public QThread, public QDrawingPaperView
{
    Q_OBJECT
public:
    static constexpr int fleetSize = 5;
    static constexpr float alarmDistance = 10.0f;
    static constexpr int checkIntervalMs = 1000;

    explicit MyModbus(QObject *parent = nullptr);

    // The fixed fleet; nothing fills it in the daemon.
    std::array<FoundationData, fleetSize> foundationData;

    // One pass over every ordered pair (the timer's work).
    void checkFleet();

    static QPointF calculateEndpoint(const QPointF &p, float length, float angle);

    static float rotationmatTmat(const FoundationData &a, const FoundationData &b);
    static float travelmatTmat(const FoundationData &a, const FoundationData &b);
    static float heightmatTmat(const FoundationData &a, const FoundationData &b);
    static float rotationTrotation(const FoundationData &a, const FoundationData &b);
    static float rotationTheight(const FoundationData &a, const FoundationData &b);
    static float rotationTbody(const FoundationData &a, const FoundationData &b);
    static float bodyTrotation(const FoundationData &a, const FoundationData &b);
    static float heighTrotation(const FoundationData &a, const FoundationData &b);

signals:
    void Alarmsignals(QString alarm, QString top);

protected:
    void run() override;

private:
    std::array<std::array<int, fleetSize>, fleetSize> m_latches{};
    QString m_alarmText;
};
