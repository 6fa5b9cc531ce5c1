#pragma once

#include "distancecalculation.h"
#include "foundationdata.h"

#include <QList>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QThread>
#include <QVector3D>

#include <atomic>

// The collision engine. It keeps the neighbour list, places each neighbour on a plan frame
// centred on the own crane and, whenever a neighbour's record arrives, refreshes it,
// publishes the vicinity reports that changed and runs the slewing check (jib against jib in
// plan) and the structure check (four parts against four parts in 3D) for that pair. Whenever
// the own record arrives, it runs both checks again against every online neighbour.
//
// The object lives in the main thread, where its slots run; its own thread only ages the
// neighbour list once per tick. The list is shared by the two and guarded by one mutex.
class JCJJ : public QThread, public QDrawingPaperView
{
    Q_OBJECT
public:
    static constexpr int slewingAlarmLevel = 15;
    static constexpr int structureAlarmLevel = 25;
    // A neighbour whose age counter is above this is reported "offline".
    static constexpr int onlineAgeLimit = 9;
    static constexpr float positioningArmLength = 999.0f;

    explicit JCJJ(int ageingIntervalMs = 1000, QObject *parent = nullptr);

    // Appends the records of "jcjj.txt" to the neighbour list; false when the file is
    // missing or unusable (logged).
    bool ConfigureStaticRead();
    // Writes the neighbour list to "jcjj.txt" (temporary file, then rename).
    bool ConfigureStaticWrit();

    // One tick of the ageing timer. A neighbour that turns offline has the status report sent
    // by the main thread (queued), where every other report is built, so reports leave in the
    // order of the states they describe.
    void ageNeighbours();
    // Ticks of the ageing so far; any thread may read it.
    quint64 ageingTicks() const { return m_ageingTicks.load(); }
    QList<tBasis> neighbours() const;
    FoundationData ownRecord() const { return MParameter; }

    // Geometry (angles in degrees).
    static float McalculateDegree(float a, float b);
    static float HcalculateDegree(float a, float b);
    static QPointF calculateEndpoint(const QPointF &p, float length, float angle);
    static QPointF Local_basis(float length, float angle);
    // A crane whose work-set type names a luffing jib ("swingboom") with a usable jib length and
    // travel; one without them keeps the flat form (logged once per crane).
    static bool isLuffing(const FoundationData &f);
    // How far the jib reaches in plan: a luffing jib its working radius (travel clamped to
    // [0, jib length]), any other the jib length.
    static float planReach(const FoundationData &f);
    // Heading of a crane in the collision frame; `neighbour` 0 is the own crane.
    static float heading(const FoundationData &f, int neighbour);
    static void rotationT3D(const FoundationData &f, float length, float z, QVector3D *begin,
                            QVector3D *end, int neighbour);
    // The same family for the counter-jib, for a neighbour's jib turned about, and for the
    // hoist rope hanging at `length`; kept for the other checks of the crane's parts.
    static void rotationT3DREAR(const FoundationData &f, float length, float z, QVector3D *begin,
                                QVector3D *end, int neighbour);
    static void rotationT3DBrack(const FoundationData &f, float length, float z, QVector3D *begin,
                                 QVector3D *end, int neighbour);
    static void heightT3D(const FoundationData &f, float length, float z, QVector3D *begin,
                          QVector3D *end, int neighbour);
    static QList<Line_3D> Lineto3D(const FoundationData &f, int neighbour);

    // The three vicinity reports (fixed timestamp, indented JSON).
    static QString VicinitytoV(const FoundationData &own, const QList<tBasis> &list);
    static QString VicinityAttribute(const FoundationData &own, const QList<tBasis> &list);
    static QString VicinityAttitude(const FoundationData &own, const QList<tBasis> &list);
    static QString VicinityStatus(const QList<tBasis> &list);
    // Variants of "Vicinity" and "Attitude" in a plan that turns with the own jib.
    static QString VisualAngleChangeBask(const FoundationData &own, const QList<tBasis> &list);
    static QString VisualAngleChangeAngle(const FoundationData &own, const QList<tBasis> &list);
    static QString VisualAngleChangeAngle(const FoundationData &own, const QList<tBasis> &list,
                                          qint64 timestamp);

public slots:
    // The own crane, on every live-data message of the local bus; runs both checks again
    // against every online neighbour with its last record.
    void mylocal(FoundationData data);
    // One neighbour heard on the platform broker, with its fresh pose.
    void CollideSlots(FoundationData foundata);
    // Raises every alarm the engine holds as raised once more: the screen may have missed
    // them while the local bus was down (they travel at QoS 0).
    void republishRaisedAlarms();

signals:
    void CollideMessageSignals(QString alarm, int level, QString top, bool triggered);
    void VicinityAttributeSignals(QString tring);
    void VicinitytoVSignals(QString top, QString tring);
    void VicinityAttitudeSignals(QString tring);
    void VicinityAttitudeSignals(QString top, QString tring);
    void VicinityStatusSignals(QString tring);
    void VicinityStatusSignals(QString top, QString tring);

protected:
    void run() override;

private:
    void positionNeighbour(const FoundationData &incoming);
    // The neighbour's record placed in the collision frame of its pair; turns the own record
    // to match.
    FoundationData placePair(const tBasis &record, const FoundationData &incoming);
    // Both checks against every online neighbour's last record, after the own crane moved.
    void recheckOnlineNeighbours();
    void publishReports(const QString &prefix);
    // Returns the distance in plan.
    float slewingCheck(tBasis &record, const FoundationData &incoming, const QString &ownName);
    void publishStatus(const QString &prefix);
    void publishStatusAfterAgeing();
    void structureCheck(tBasis &record, const FoundationData &incoming, const QString &ownName);
    bool writeNeighbourFile() const;

    const int m_ageingIntervalMs;
    std::atomic<quint64> m_ageingTicks{0};
    mutable QMutex m_mutex; // guards basis
    QList<tBasis> basis;
    FoundationData MParameter;
    QString m_lastAttitude;
    QString m_lastAttribute;
    QString m_lastStatus;
};
