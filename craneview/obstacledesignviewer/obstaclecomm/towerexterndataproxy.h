#ifndef OBSTACLECOMM_TOWEREXTERNDATAPROXY_H
#define OBSTACLECOMM_TOWEREXTERNDATAPROXY_H

#include "cranegenericattribute.h"
#include "polarobstacleobject.h"
#include "rlocksnapshot.h"
#include "tarncommproxy.h"

#include <QList>
#include <QReadWriteLock>
#include <QTimer>

#include <mutex>
#include <string>

// The bus link of the tower obstacle design view (client id "TowerExProxy"). It follows the
// settings keeper's work set and the obstacle store's set of forbidden zones, keeps the current
// obstacle set under a read-write lock, and sends an edited set back to the store with
// "command": "ResetObstacle".
//
// Signals: externObstacleDataChanged and craneAttributeChanged come from a pool worker (connect
// them queued; the set is copied while the read lock is held, so a receiver connected directly
// must not call setObstacleData). obstacleDataSent and linkStateChanged come on the proxy's own
// thread. A set counts as sent only once the broker has taken it; until then the newest unsent
// set is kept and sent again when the link returns.
class TowerExternDataProxy : public TarnCommProxy
{
    Q_OBJECT

public:
    using Snapshot = RLockSnapShot<QList<PolarObstacleObject>, QReadWriteLock>;

    explicit TowerExternDataProxy(QObject *parent = nullptr);
    ~TowerExternDataProxy() override;

    // The set, read-locked until the snapshot is freed or destroyed.
    Snapshot getObstacleData() const;
    // Replaces the set and sends it to the obstacle store. Called on the proxy's thread.
    void setObstacleData(const PolarObstacleObjectSet &set);
    void setObstacleData(PolarObstacleObjectSet &&set);

public slots:
    void updateObstacleData(const PolarObstacleObjectSet &obstacleSet);

signals:
    void externObstacleDataChanged(const PolarObstacleObjectSet &obstacleSet);
    void craneAttributeChanged(CraneGenericAttribute attribute);
    // true once the broker has taken the newest set; false when it could not be sent (it is
    // sent again when the link returns).
    void obstacleDataSent(bool sent);

protected:
    const PolarObstacleObjectSet &obstacleData() const { return _obstacleData; }
    QReadWriteLock &lock() const { return _lock; }
    // Sends the current set; false when it cannot go now (it waits for the link then).
    bool publishObstacleData();

    bool prepareAgent() override;
    void dataArrived(QString &&topic, QString &&payload, quint64 arrival) override;

private:
    void takeObstacleMessage(const QString &payload, quint64 arrival);
    void takeWorksetMessage(const QString &payload, quint64 arrival);
    bool canSend() const { return isConnected() && isLinkUp(); }
    void sendNewestSet();
    void onSetSent(quint64 edit, bool sent);
    void onLinkStateChanged(bool up);

    mutable QReadWriteLock _lock;
    PolarObstacleObjectSet _obstacleData;
    // Arrival number of the set in _obstacleData (under _lock): an older one decoded later is
    // dropped, else a stale set would win and go back to the store with the next edit.
    quint64 _obstacleArrival = 0;
    std::mutex _worksetMutex;
    quint64 _worksetArrival = 0;

    // Sending, on the proxy's thread: the newest text not yet taken by the broker.
    std::string _unsentText;
    quint64 _editNumber = 0;
    quint64 _unsentEdit = 0;
    quint64 _inFlightEdit = 0;
    QTimer _resendTimer;
};

#endif // OBSTACLECOMM_TOWEREXTERNDATAPROXY_H
