#ifndef OBSTACLECOMM_TOWEREXTERNDATAPROXY_H
#define OBSTACLECOMM_TOWEREXTERNDATAPROXY_H

#include "cranegenericattribute.h"
#include "polarobstacleobject.h"
#include "rlocksnapshot.h"
#include "tarncommproxy.h"
#include "unstorededit.h"

#include <QElapsedTimer>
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
// must not call setObstacleData). obstacleDataSent, obstacleDataStoredChanged,
// storeSetArrivedOnThisLink and linkStateChanged come on the proxy's own thread.
//
// An edit counts as sent once the broker has taken it, and as stored only once a set of the
// store holds it, with every request of this link answered: the broker also takes a set that
// nobody receives, for example right after a restart, before the store has subscribed again. An
// edit is sent only after the store's set has arrived on the present link; until the store holds
// it, it is applied to every set the store sends (what is announced is the store's set with the
// edit), and after a link-up it is sent again, applied to the store's set of then. The set the
// broker took last on the link is not sent again unless a set of the store that came with every
// request answered lacks the edit (the store went away and came back while the broker stayed
// up, or it refuses the set): then it is asked again, a few times per edit and link, one
// resend pause after the request before.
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
    // No edit waits for the store. On the proxy's thread.
    bool isObstacleDataStored() const { return _stored; }

    // Times a store that lacks an edit is asked again for it, per edit and link.
    static constexpr int maxAsksAgain = 3;
    static constexpr int defaultResendIntervalMs = 3000;
    // The pause before a set is sent again (test seam; before the link is used).
    void setResendInterval(int milliseconds);

public slots:
    void updateObstacleData(const PolarObstacleObjectSet &obstacleSet);

signals:
    void externObstacleDataChanged(const PolarObstacleObjectSet &obstacleSet);
    void craneAttributeChanged(CraneGenericAttribute attribute);
    // true once the broker has taken the newest set; false when it could not be sent now (it
    // goes once the link is up and the store's set has come).
    void obstacleDataSent(bool sent);
    // false when an edit starts to wait for the store, true once a set of the store holds it.
    void obstacleDataStoredChanged(bool stored);
    // The store's set has come on the present link: from now on an edit may go. Once a link.
    void storeSetArrivedOnThisLink();

protected:
    const PolarObstacleObjectSet &obstacleData() const { return _obstacleData; }
    QReadWriteLock &lock() const { return _lock; }
    // Sends the current set; false when it cannot go now (it waits for the link and the
    // store's set then).
    bool publishObstacleData();

    bool prepareAgent() override;
    void dataArrived(QString &&topic, QString &&payload, quint64 arrival) override;

private:
    // What a set of the store did to the edit waiting for it: held it; lacked it while a
    // request of the link was still unanswered (the answer will tell); lacked it with every
    // request answered (the store does not hold it).
    enum class StoreOutcome { NoEdit, Held, Applied, Lacking };

    void takeObstacleMessage(const QString &payload, quint64 arrival);
    void takeWorksetMessage(const QString &payload, quint64 arrival);
    // Takes the set as shown and records what changed; false when the store holds it all.
    bool recordEdit(PolarObstacleObjectSet &&set);
    // Makes the current set the one to send, unless it has no text or the broker took that set
    // last on this link.
    enum class TextState { None, WithTheBroker, ToSend };
    TextState prepareText();
    bool canSend() const { return isConnected() && isLinkUp() && _storeSetOnThisLink; }
    void sendNewestSet();
    void onSetSent(quint64 text, quint64 link, bool sent);
    void onStoreSetTaken(StoreOutcome outcome, quint64 edit, quint64 arrival);
    void setStoreSetOnThisLink(bool arrived);
    void onLinkStateChanged(bool up);
    void setStored(bool stored);
    void dropUnsent();
    // +1 for a request handed to the broker, -1 for one that no answer will follow.
    void countUnanswered(int change);

    mutable QReadWriteLock _lock;
    // The set shown: the store's set with the unstored edit applied (under _lock).
    PolarObstacleObjectSet _obstacleData;
    // Arrival number of the store's set in _obstacleData (under _lock): an older one decoded
    // later is dropped, else a stale set would win and go back to the store with the next edit.
    quint64 _obstacleArrival = 0;
    // The installer's changes the store does not hold yet (under _lock).
    UnstoredEdit _unstored;
    // Requests on this link the store has not answered with a set yet (under _lock). A set of
    // the store confirms an edit only when none is left: one still to come replaces it.
    int _unanswered = 0;
    // Sets numbered up to this came on an earlier link (under _lock), also while the link is
    // down: they answer none of this link's requests and say nothing of what the store holds
    // now.
    quint64 _unansweredSince = 0;
    std::mutex _worksetMutex;
    quint64 _worksetArrival = 0;

    // On the proxy's thread.
    quint64 _editNumber = 0;
    bool _stored = true;
    // The store's set has come since the link came up: an edit may be sent.
    bool _storeSetOnThisLink = false;
    quint64 _linkNumber = 0;
    // The newest set not yet taken by the broker (with its text), and the set it took last (on
    // which link): the same set is not sent twice on one link.
    std::string _unsentText;
    PolarObstacleObjectSet _unsentSet;
    quint64 _textNumber = 0;
    quint64 _unsentNumber = 0;
    quint64 _inFlightNumber = 0;
    PolarObstacleObjectSet _inFlightSet;
    PolarObstacleObjectSet _sentSet;
    quint64 _sentOnLink = 0;
    // A set of the store that came with every request answered lacked the edit: the set the
    // broker took last is not in the store.
    bool _storeLacksSentSet = false;
    int _asksAgain = 0;
    QElapsedTimer _sinceLastSent;
    int _resendIntervalMs = defaultResendIntervalMs;
    QTimer _resendTimer;
};

#endif // OBSTACLECOMM_TOWEREXTERNDATAPROXY_H
