#include "towerexterndataproxy.h"

#include "craneattributemanager.h"
#include "obstaclemanager.h"

#include <QWriteLocker>

namespace {

const QString topicOfWorkset = QStringLiteral("Local/Config/Workset");
const QString topicOfObstacle = QStringLiteral("Local/Obstacle");
const QString topicOfObstacleTx = QStringLiteral("Local/Obstacle/Tx");
const QString topicOfObstacleRx = QStringLiteral("Local/Obstacle/Rx");

// An edited set that could not be sent while the link looked up is tried again after this.
constexpr int resendIntervalMs = 3000;

} // namespace

TowerExternDataProxy::TowerExternDataProxy(QObject *parent)
    : TarnCommProxy(QStringLiteral("127.0.0.1:1883"), QStringLiteral("TowerExProxy"), parent)
    , _resendTimer(this)
{
    _resendTimer.setSingleShot(true);
    _resendTimer.setInterval(resendIntervalMs);
    QObject::connect(&_resendTimer, &QTimer::timeout, this, &TowerExternDataProxy::sendNewestSet);
    QObject::connect(this, &TarnCommProxy::linkStateChanged, this,
                     &TowerExternDataProxy::onLinkStateChanged);
}

TowerExternDataProxy::~TowerExternDataProxy()
{
    // The workers may still be decoding into the set and the lock below.
    shutdown();
}

TowerExternDataProxy::Snapshot TowerExternDataProxy::getObstacleData() const
{
    return Snapshot(_obstacleData, _lock);
}

void TowerExternDataProxy::setObstacleData(const PolarObstacleObjectSet &set)
{
    {
        QWriteLocker writer(&_lock);
        _obstacleData = set;
    }
    publishObstacleData();
}

void TowerExternDataProxy::setObstacleData(PolarObstacleObjectSet &&set)
{
    {
        QWriteLocker writer(&_lock);
        _obstacleData = std::move(set);
    }
    publishObstacleData();
}

void TowerExternDataProxy::updateObstacleData(const PolarObstacleObjectSet &obstacleSet)
{
    setObstacleData(obstacleSet);
}

bool TowerExternDataProxy::publishObstacleData()
{
    ObstacleManager manager;
    {
        Snapshot snapshot = getObstacleData();
        manager.fromPolarSet(snapshot.data);
    }
    std::string text = manager.generateToJson(false, {"command", "ResetObstacle"});
    if (text.empty()) {
        qCWarning(lcObstacleLink) << "obstacle set not sent: nothing to write";
        return false;
    }
    _unsentText = std::move(text);
    _unsentEdit = ++_editNumber;
    if (!canSend()) {
        qCWarning(lcObstacleLink) << "obstacle set kept: the broker link is down";
        emit obstacleDataSent(false);
        return false;
    }
    sendNewestSet();
    return true;
}

bool TowerExternDataProxy::prepareAgent()
{
    if (!TarnCommProxy::prepareAgent())
        return false;
    return easySubscribe(topicOfWorkset, Qos2) && easySubscribe(topicOfObstacle, Qos2) &&
           easySubscribe(topicOfObstacleTx, Qos2);
}

void TowerExternDataProxy::dataArrived(QString &&topic, QString &&payload, quint64 arrival)
{
    if (topic == topicOfWorkset)
        takeWorksetMessage(payload, arrival);
    else if (topic == topicOfObstacle)
        takeObstacleMessage(payload, arrival);
    else
        TarnCommProxy::dataArrived(std::move(topic), std::move(payload), arrival);
}

void TowerExternDataProxy::takeObstacleMessage(const QString &payload, quint64 arrival)
{
    ObstacleManager manager;
    if (!manager.updateFromJson(payload.toStdString(), topicOfObstacle))
        return;
    PolarObstacleObjectSet set = manager.toPolarSet();
    {
        QWriteLocker writer(&_lock);
        if (arrival < _obstacleArrival) {
            qCDebug(lcObstacleLink)
                << "obstacle set" << arrival << "dropped: set" << _obstacleArrival << "came later";
            return;
        }
        _obstacleArrival = arrival;
        _obstacleData = std::move(set);
    }
    Snapshot snapshot = getObstacleData();
    emit externObstacleDataChanged(snapshot.data);
    snapshot.free();
}

void TowerExternDataProxy::takeWorksetMessage(const QString &payload, quint64 arrival)
{
    CraneAttributeManager manager;
    if (!manager.updateFromJson(payload.toStdString(), topicOfWorkset))
        return;
    const CraneGenericAttribute attribute = manager.attribute();
    // Emitted under the lock, so that the signals leave in arrival order.
    std::lock_guard<std::mutex> lock(_worksetMutex);
    if (arrival < _worksetArrival) {
        qCDebug(lcObstacleLink) << "work set" << arrival << "dropped: work set" << _worksetArrival
                                << "came later";
        return;
    }
    _worksetArrival = arrival;
    emit craneAttributeChanged(attribute);
}

void TowerExternDataProxy::sendNewestSet()
{
    if (_unsentEdit == 0 || _inFlightEdit != 0 || !canSend())
        return;
    const quint64 edit = _unsentEdit;
    std::string text = _unsentText;
    if (sendDataAcknowledged(topicOfObstacleRx, std::move(text), Qos1, false,
                             [this, edit](bool sent) { onSetSent(edit, sent); }))
        _inFlightEdit = edit;
}

void TowerExternDataProxy::onSetSent(quint64 edit, bool sent)
{
    _inFlightEdit = 0;
    if (sent) {
        if (edit == _unsentEdit) {
            _unsentEdit = 0;
            _unsentText.clear();
            emit obstacleDataSent(true);
        } else {
            sendNewestSet(); // a newer set came meanwhile
        }
        return;
    }
    emit obstacleDataSent(false);
    // With the link down the set goes when it returns; if it still looks up, try again soon.
    if (canSend())
        _resendTimer.start();
}

void TowerExternDataProxy::onLinkStateChanged(bool up)
{
    if (up)
        sendNewestSet();
}
