/*
 * Implements the engine's two data paths. A neighbour record from the platform may first
 * reposition that neighbour. If the neighbour is listed, its entry is refreshed, the changed
 * reports are sent and both checks run. An own record replaces the own state and reruns the checks
 * against online neighbours. Each alarm is latched per neighbour and part pair, so raising and
 * withdrawing are emitted once per threshold crossing, and the ageing thread only counts under the
 * mutex, handing status reports back to the main thread.
 */
#include "jcjj.h"

#include "statefiles.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QTimer>

#include <limits>

namespace {

// Linear search by device id: the first match wins, and the result is -1 when there is none.
int indexOfDevice(const QList<tBasis> &list, const QString &top)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).top == top)
            return i;
    }
    return -1;
}

QString metres(float distance)
{
    return QString::number(double(distance), 'f', 2);
}

} // namespace

JCJJ::JCJJ(int ageingIntervalMs, QObject *parent)
    : QThread(parent)
    , m_ageingIntervalMs(ageingIntervalMs)
{}

// The timer is created inside run, so it and its timeout lambda live in the engine's own thread;
// exec keeps them running until the thread quits.
void JCJJ::run()
{
    QTimer ageing;
    connect(&ageing, &QTimer::timeout, &ageing, [this] { ageNeighbours(); });
    ageing.start(m_ageingIntervalMs);
    exec();
}

void JCJJ::ageNeighbours()
{
    bool turnedOffline = false;
    {
        QMutexLocker locker(&m_mutex);
        for (tBasis &record : basis) {
            // Saturates rather than wrapping, so a long-silent neighbour never comes back as
            // online.
            if (record.ageTicks < std::numeric_limits<qint32>::max())
                ++record.ageTicks;
            // Only the tick that crosses the limit sets the flag, so the status is queued once per
            // transition: at the default 1000 ms tick, on the tenth silent tick.
            if (record.ageTicks == onlineAgeLimit + 1)
                turnedOffline = true;
        }
    }
    // Without this, a silent neighbour stays "online" on the screen until another one speaks,
    // and with one neighbour for ever.
    if (turnedOffline)
        QMetaObject::invokeMethod(this, &JCJJ::publishStatusAfterAgeing, Qt::QueuedConnection);
    // Atomic, because the alive report reads it from another thread.
    ++m_ageingTicks;
}

void JCJJ::publishStatusAfterAgeing()
{
    // Runs in the main thread through the queued call; the mutex is still needed because the
    // ageing thread touches the list.
    QMutexLocker locker(&m_mutex);
    publishStatus(MParameter.MqttDataTop + MParameter.top);
}

QList<tBasis> JCJJ::neighbours() const
{
    QMutexLocker locker(&m_mutex);
    return basis;
}

bool JCJJ::ConfigureStaticRead()
{
    QMutexLocker locker(&m_mutex);
    const std::optional<QByteArray> text = StateFiles::read(StateFiles::engineNeighboursFile);
    if (!text)
        return false;
    StateFiles::echo(QStringLiteral("jcjj.txt配置文件"), *text);
    const std::optional<QJsonArray> array =
        StateFiles::parseArray(StateFiles::engineNeighboursFile, *text);
    if (!array)
        return false;
    // Appends rather than replaces. A second call would duplicate entries, and indexOfDevice would
    // only ever find the first.
    basis.append(StateFiles::engineNeighboursFromJson(*array));
    return true;
}

bool JCJJ::ConfigureStaticWrit()
{
    QMutexLocker locker(&m_mutex);
    return writeNeighbourFile();
}

// Reads basis without locking: callers must hold the mutex.
bool JCJJ::writeNeighbourFile() const
{
    const QByteArray text =
        QJsonDocument(StateFiles::engineNeighboursToJson(basis)).toJson(QJsonDocument::Compact);
    if (!StateFiles::write(StateFiles::engineNeighboursFile, text))
        return false;
    StateFiles::echo(QStringLiteral("jcjj.txt配置文件写入"), text);
    return true;
}

void JCJJ::mylocal(FoundationData data)
{
    if (!hasFiniteNumbers(data)) {
        qWarning() << "own crane record with a value that is not finite ignored;"
                      " last valid state stays in force";
        return;
    }
    MParameter = data;
    recheckOnlineNeighbours();
}

void JCJJ::CollideSlots(FoundationData foundata)
{
    // A record without an id could never match a listed neighbour.
    if (foundata.top.isEmpty()) {
        qWarning() << "neighbour record without a device id dropped";
        return;
    }
    if (!hasFiniteNumbers(foundata)) {
        qWarning() << "neighbour" << foundata.top
                   << "record with a value that is not finite ignored;"
                      " last valid state stays in force";
        return;
    }

    QMutexLocker locker(&m_mutex);
    // When both jibs report at least positioningArmLength, the record is a positioning one. It
    // sets or creates the neighbour's placement before the lookup below.
    if (foundata.armlen >= positioningArmLength && MParameter.armlen >= positioningArmLength)
        positionNeighbour(foundata);

    const int index = indexOfDevice(basis, foundata.top);
    // Neighbours that are neither in the stored list nor positioned get no checks.
    if (index < 0)
        return;
    tBasis &record = basis[index];
    // Placed before the refresh, because this also sets the own offset that the checks below read.
    const FoundationData neighbour = placePair(record, foundata);

    record.armlen = foundata.armlen;
    record.reararm = foundata.reararm;
    record.height = foundata.height;
    record.travel = foundata.travel;
    record.rotation = foundata.rotation;
    record.safedistance = foundata.safelen;
    record.type = foundata.type;
    record.heightzero = foundata.heightzero;
    record.armwidth = foundata.armwidth;
    record.ageTicks = 0;
    // The raw record is kept, not the placed one; recheckOnlineNeighbours places it again.
    record.lastRecord = foundata;

    publishReports(MParameter.MqttDataTop + MParameter.top);
    const float slewingDistance =
        slewingCheck(record, neighbour, MParameter.MqttDataTop + MParameter.top);
    qDebug() << neighbour.name << "回转到回转" << slewingDistance;
    structureCheck(record, neighbour, MParameter.MqttDataTop + MParameter.top);
}

FoundationData JCJJ::placePair(const tBasis &record, const FoundationData &incoming)
{
    // The neighbour is put at (location_X, 0) with its heading correction, and the own record
    // takes the matching moffset, so both share this pair's frame.
    FoundationData neighbour = incoming;
    neighbour.location_X = record.location_X;
    neighbour.location_Y = 0;
    neighbour.offset = record.hoffset;
    MParameter.offset = record.moffset;
    return neighbour;
}

void JCJJ::recheckOnlineNeighbours()
{
    // A silent neighbour still stands where it last reported: the own jib slewing into it must
    // raise the alarm without waiting for its next record.
    QMutexLocker locker(&m_mutex);
    // Saved because placePair overwrites the own offset for every pair.
    const float ownOffset = MParameter.offset;
    const QString ownName = MParameter.MqttDataTop + MParameter.top;
    for (tBasis &record : basis) {
        // Skips neighbours not heard since the start and those aged past onlineAgeLimit, which are
        // reported offline.
        if (!record.lastRecord || record.ageTicks > onlineAgeLimit)
            continue;
        const FoundationData neighbour = placePair(record, *record.lastRecord);
        slewingCheck(record, neighbour, ownName);
        structureCheck(record, neighbour, ownName);
    }
    // The own record stays as it arrived: placing each pair turned it.
    MParameter.offset = ownOffset;
}

void JCJJ::republishRaisedAlarms()
{
    QMutexLocker locker(&m_mutex);
    const QString ownName = MParameter.MqttDataTop + MParameter.top;
    // Re-raises only. Latches and texts stay as they are, so a later withdrawal still matches.
    for (const tBasis &record : qAsConst(basis)) {
        if (record.alarmLatched)
            emit CollideMessageSignals(record.slewingAlarmText, slewingAlarmLevel, ownName, true);
        for (const auto &row : record.structureAlarmTexts) {
            for (const QString &text : row) {
                if (!text.isEmpty())
                    emit CollideMessageSignals(text, structureAlarmLevel, ownName, true);
            }
        }
    }
}

void JCJJ::positionNeighbour(const FoundationData &incoming)
{
    // Positioning: both jibs point at each other along the line between the masts with the
    // two hooks at one point, so the mast distance is the sum of the trolley travels.
    const float distance = MParameter.travel + incoming.travel;
    const int index = indexOfDevice(basis, incoming.top);
    if (index >= 0) {
        tBasis &record = basis[index];
        record.hoffset = incoming.rotation;
        record.moffset = MParameter.rotation;
        record.location_X = distance;
        record.location_Y = 0;
        record.name = incoming.name;
        // (distance * sin moffset, -distance * cos moffset): the own slewing frame.
        const QPointF absolute = Local_basis(distance, record.moffset - 90.0f);
        record.absolute_X = float(absolute.x());
        record.absolute_Y = float(absolute.y());
    } else {
        tBasis record;
        record.top = incoming.top;
        record.location_X = distance;
        record.location_Y = 0;
        record.moffset = MParameter.offset;
        record.hoffset = incoming.offset;
        basis.append(record);
    }
    // Persisted after every positioning record, under the caller's lock.
    writeNeighbourFile();
}

void JCJJ::publishReports(const QString &prefix)
{
    // Reports reach the platform only under a complete own topic; before the own crane's
    // identity is known they would land on a meaningless topic.
    const bool platformKnown = !MParameter.top.isEmpty() && !MParameter.MqttDataTop.isEmpty();

    const QString attitude = VicinityAttitude(MParameter, basis);
    // A report is emitted only when its text differs from the last one sent. The last text is
    // updated even when the platform is not known, so the platform gets it only after it next
    // changes.
    if (attitude != m_lastAttitude) {
        emit VicinityAttitudeSignals(attitude);
        if (platformKnown)
            emit VicinityAttitudeSignals(prefix, attitude);
        m_lastAttitude = attitude;
    }
    const QString vicinity = VicinitytoV(MParameter, basis);
    if (vicinity != m_lastAttribute) {
        emit VicinityAttributeSignals(vicinity);
        if (platformKnown)
            emit VicinitytoVSignals(prefix, vicinity);
        m_lastAttribute = vicinity;
    }
    publishStatus(prefix);
}

void JCJJ::publishStatus(const QString &prefix)
{
    const bool platformKnown = !MParameter.top.isEmpty() && !MParameter.MqttDataTop.isEmpty();
    const QString status = VicinityStatus(basis);
    if (status != m_lastStatus) {
        emit VicinityStatusSignals(status);
        if (platformKnown)
            emit VicinityStatusSignals(prefix, status);
        m_lastStatus = status;
    }
}

float JCJJ::slewingCheck(tBasis &record, const FoundationData &neighbour, const QString &ownName)
{
    QVector3D ownBegin, ownEnd, neighbourBegin, neighbourEnd, nearest;
    // Both jibs become plan segments at height 0 reaching planReach; the last argument, 0 or 1,
    // selects the own or the neighbour heading.
    rotationT3D(MParameter, planReach(MParameter), 0, &ownBegin, &ownEnd, 0);
    rotationT3D(neighbour, planReach(neighbour), 0, &neighbourBegin, &neighbourEnd, 1);
    const float distance = LineTLone(ownBegin, ownEnd, neighbourBegin, neighbourEnd, nearest);
    // Twice the own safe distance, so 5 m gives 10 m; the neighbour's safe distance is not used.
    const float threshold = 2 * MParameter.safelen;

    // Raised once on entering the threshold and withdrawn once on leaving it. The withdrawal
    // reuses the stored text, whose distance is the one at raising.
    if (distance <= threshold && !record.alarmLatched) {
        record.slewingAlarmText = QStringLiteral("回转距离进人") + neighbour.name +
                                  QStringLiteral("塔机\n回转区还有") + metres(distance) +
                                  QStringLiteral("米");
        emit CollideMessageSignals(record.slewingAlarmText, slewingAlarmLevel, ownName, true);
        record.alarmLatched = true;
    } else if (distance > threshold && record.alarmLatched) {
        emit CollideMessageSignals(record.slewingAlarmText, slewingAlarmLevel, ownName, false);
        record.alarmLatched = false;
    }
    return distance;
}

void JCJJ::structureCheck(tBasis &record, const FoundationData &neighbour, const QString &ownName)
{
    const QList<Line_3D> ownParts = Lineto3D(MParameter, 0);
    const QList<Line_3D> neighbourParts = Lineto3D(neighbour, 1);
    // Half the slewing threshold: the own safe distance itself.
    const float threshold = MParameter.safelen;

    for (int i = 0; i < ownParts.size(); ++i) {
        for (int j = 0; j < neighbourParts.size(); ++j) {
            QVector3D nearest;
            const float distance =
                LineTLone(ownParts[i].start, ownParts[i].end, neighbourParts[j].start,
                          neighbourParts[j].end, nearest);
            // The fixed 4-by-4 table needs both part lists to stay within partCount entries.
            QString &text = record.structureAlarmTexts[size_t(i)][size_t(j)];
            if (distance <= threshold && text.isEmpty()) {
                text = QStringLiteral("\n") + ownParts[i].name + QStringLiteral("到") +
                       neighbour.name + QStringLiteral("塔吊") + neighbourParts[j].name +
                       QStringLiteral("\n") + metres(distance) + QStringLiteral("米");
                emit CollideMessageSignals(text, structureAlarmLevel, ownName, true);
            } else if (distance > threshold && !text.isEmpty()) {
                emit CollideMessageSignals(text, structureAlarmLevel, ownName, false);
                text.clear();
            }
        }
    }
}
