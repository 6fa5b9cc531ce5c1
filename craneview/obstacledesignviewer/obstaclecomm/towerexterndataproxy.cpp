#include "towerexterndataproxy.h"

#include "craneattributemanager.h"
#include "obstaclemanager.h"

#include <QMetaObject>
#include <QWriteLocker>

#include <algorithm>

namespace {

const QString topicOfWorkset = QStringLiteral("Local/Config/Workset");
const QString topicOfObstacle = QStringLiteral("Local/Obstacle");
const QString topicOfObstacleTx = QStringLiteral("Local/Obstacle/Tx");
const QString topicOfObstacleRx = QStringLiteral("Local/Obstacle/Rx");

} // namespace

TowerExternDataProxy::TowerExternDataProxy(QObject *parent)
    : TarnCommProxy(QStringLiteral("127.0.0.1:1883"), QStringLiteral("TowerExProxy"), parent)
    , _resendTimer(this)
{
    // An edited set that could not be sent while the link looked up, or that the store lacks,
    // is tried again after this.
    _resendTimer.setSingleShot(true);
    QObject::connect(&_resendTimer, &QTimer::timeout, this, &TowerExternDataProxy::sendNewestSet);
    QObject::connect(this, &TarnCommProxy::linkStateChanged, this,
                     &TowerExternDataProxy::onLinkStateChanged);
}

TowerExternDataProxy::~TowerExternDataProxy()
{
    // The workers may still be decoding into the set and the lock below.
    shutdown();
}

void TowerExternDataProxy::setResendInterval(int milliseconds)
{
    _resendIntervalMs = milliseconds;
}

TowerExternDataProxy::Snapshot TowerExternDataProxy::getObstacleData() const
{
    return Snapshot(_obstacleData, _lock);
}

void TowerExternDataProxy::setObstacleData(const PolarObstacleObjectSet &set)
{
    if (recordEdit(PolarObstacleObjectSet(set)))
        publishObstacleData();
}

void TowerExternDataProxy::setObstacleData(PolarObstacleObjectSet &&set)
{
    if (recordEdit(std::move(set)))
        publishObstacleData();
}

void TowerExternDataProxy::updateObstacleData(const PolarObstacleObjectSet &obstacleSet)
{
    setObstacleData(obstacleSet);
}

bool TowerExternDataProxy::recordEdit(PolarObstacleObjectSet &&set)
{
    bool toStore = true;
    {
        QWriteLocker writer(&_lock);
        _unstored.record(_obstacleData, set, ++_editNumber);
        // Nothing changed since the store held everything, and nothing on its way: there is
        // nothing to store (and no set of the store would come to say so).
        if (_unstored.asksNothing() && _inFlightNumber == 0 && _unsentNumber == 0 &&
            _unanswered == 0) {
            _unstored.clear();
            toStore = false;
        }
        _obstacleData = std::move(set);
    }
    // A new edit may ask a store that lacked the last one again.
    _asksAgain = 0;
    setStored(!toStore);
    return toStore;
}

TowerExternDataProxy::TextState TowerExternDataProxy::prepareText()
{
    PolarObstacleObjectSet set;
    {
        Snapshot snapshot = getObstacleData();
        set = snapshot.data;
    }
    // What the broker took last on this link needs no second sending: the store's next set
    // tells whether it holds it. Unless that set already told that it does not.
    if (isLinkUp() && _inFlightNumber == 0 && _sentOnLink == _linkNumber && set == _sentSet &&
        !_storeLacksSentSet) {
        dropUnsent();
        return TextState::WithTheBroker;
    }
    ObstacleManager manager;
    manager.fromPolarSet(set);
    std::string text = manager.generateToJson(false, {"command", "ResetObstacle"});
    if (text.empty()) {
        qCWarning(lcObstacleLink) << "obstacle set not sent: nothing to write";
        return TextState::None;
    }
    _unsentText = std::move(text);
    _unsentSet = std::move(set);
    _unsentNumber = ++_textNumber;
    return TextState::ToSend;
}

bool TowerExternDataProxy::publishObstacleData()
{
    const TextState state = prepareText();
    if (state != TextState::ToSend)
        return state == TextState::WithTheBroker;
    if (!canSend()) {
        qCWarning(lcObstacleLink) << "obstacle set kept:"
                                  << (isLinkUp() ? "the store's set has not come yet"
                                                 : "the broker link is down");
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
    StoreOutcome outcome = StoreOutcome::NoEdit;
    quint64 edit = 0;
    {
        QWriteLocker writer(&_lock);
        // A set of a link that has gone, handed over late (while the link is down, or after the
        // next one came up), answers none of this link's requests, and what the store held then
        // does not tell whether it holds the edit now: it is shown with the edit applied, no
        // more.
        const bool onThisLink = arrival > _unansweredSince;
        // The store answers each request with its set, in order; a late one answers one too.
        if (onThisLink && _unanswered > 0)
            --_unanswered;
        if (arrival < _obstacleArrival) {
            qCDebug(lcObstacleLink)
                << "obstacle set" << arrival << "dropped: set" << _obstacleArrival << "came later";
            return;
        }
        _obstacleArrival = arrival;
        edit = _unstored.number();
        if (_unstored.isEmpty()) {
            _obstacleData = std::move(set);
        } else if (onThisLink && _unanswered == 0 && _unstored.isHeldBy(set)) {
            outcome = StoreOutcome::Held;
            _unstored.clear();
            _obstacleData = std::move(set);
        } else {
            // The store does not hold the edit, or a request of ours that it has not answered
            // yet will replace this set (one sent before the newest edit may undo it): the edit
            // stays on the plan, applied to this set, and goes to the store again; with a request
            // unanswered, only if the broker did not take that very set last.
            outcome =
                onThisLink && _unanswered == 0 ? StoreOutcome::Lacking : StoreOutcome::Applied;
            _obstacleData = _unstored.appliedTo(set, _obstacleData);
        }
    }
    Snapshot snapshot = getObstacleData();
    emit externObstacleDataChanged(snapshot.data);
    snapshot.free();
    QMetaObject::invokeMethod(
        this, [this, outcome, edit, arrival] { onStoreSetTaken(outcome, edit, arrival); },
        Qt::QueuedConnection);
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
    if (_unsentNumber == 0 || _inFlightNumber != 0 || !canSend())
        return;
    if (_sentOnLink == _linkNumber && _unsentSet == _sentSet) {
        // A set of the store made the set on its way the newest again: the broker has it now,
        // and the store's next set tells whether the store holds it.
        if (!_storeLacksSentSet) {
            dropUnsent();
            emit obstacleDataSent(true);
            return;
        }
        // The store has answered every request and lacks it: ask again, but not at the pace
        // of a store that refuses the set and answers each request with its old one.
        if (_asksAgain >= maxAsksAgain) {
            if (_asksAgain++ == maxAsksAgain)
                qCWarning(lcObstacleLink)
                    << "obstacle store still lacks the edit after" << maxAsksAgain
                    << "requests again: not asked again until the next edit or link-up";
            return;
        }
        const qint64 pause = _resendIntervalMs - _sinceLastSent.elapsed();
        if (pause > 0) {
            _resendTimer.start(int(pause));
            return;
        }
        ++_asksAgain;
        qCInfo(lcObstacleLink) << "obstacle store lacks the edit: asking again," << _asksAgain
                               << "of" << maxAsksAgain;
    }
    const quint64 number = _unsentNumber;
    const quint64 link = _linkNumber;
    _inFlightSet = _unsentSet;
    std::string text = _unsentText;
    // Counted before it goes: the store's answer may be decoded before the acknowledgement.
    countUnanswered(+1);
    if (sendDataAcknowledged(topicOfObstacleRx, std::move(text), Qos1, false,
                             [this, number, link](bool sent) { onSetSent(number, link, sent); })) {
        _inFlightNumber = number;
        _storeLacksSentSet = false;
        _sinceLastSent.start();
    } else {
        countUnanswered(-1);
    }
}

void TowerExternDataProxy::onSetSent(quint64 text, quint64 link, bool sent)
{
    _inFlightNumber = 0;
    if (sent) {
        _sentSet = std::move(_inFlightSet);
        _sentOnLink = link;
        if (text == _unsentNumber) {
            dropUnsent();
            emit obstacleDataSent(true);
        } else {
            sendNewestSet(); // a newer set came meanwhile
        }
        return;
    }
    _inFlightSet.clear();
    if (link == _linkNumber)
        countUnanswered(-1); // no answer to wait for
    emit obstacleDataSent(false);
    // With the link down the set goes when it returns; if it still looks up, try again soon.
    if (canSend())
        _resendTimer.start(_resendIntervalMs);
}

void TowerExternDataProxy::onStoreSetTaken(StoreOutcome outcome, quint64 edit, quint64 arrival)
{
    // Only the store's set of the present link lets an edit go: a set of a link that has gone
    // may lack walls the store gained since, and "ResetObstacle" would drop them.
    const bool onThisLink = cameOnThisLink(arrival);
    if (onThisLink)
        setStoreSetOnThisLink(true);
    if (outcome == StoreOutcome::Held && edit == _editNumber) {
        dropUnsent();
        _asksAgain = 0;
        setStored(true);
        return;
    }
    // A newer edit has its own request, which the store has yet to answer.
    if (outcome == StoreOutcome::Lacking && edit == _editNumber && onThisLink)
        _storeLacksSentSet = true;
    if (outcome == StoreOutcome::Applied || outcome == StoreOutcome::Lacking)
        prepareText();
    sendNewestSet();
}

void TowerExternDataProxy::onLinkStateChanged(bool up)
{
    // A set sent before the store's set has come may reach nobody: after a restart the broker
    // takes it before the store has subscribed again. So an edit waits for the store's set.
    setStoreSetOnThisLink(false);
    _storeLacksSentSet = false;
    _asksAgain = 0;
    if (up)
        ++_linkNumber;
    // Answers to requests of another link come to nobody (a clean session).
    QWriteLocker writer(&_lock);
    _unanswered = 0;
    _unansweredSince = linkStartArrival();
}

void TowerExternDataProxy::setStoreSetOnThisLink(bool arrived)
{
    if (_storeSetOnThisLink == arrived)
        return;
    _storeSetOnThisLink = arrived;
    if (arrived)
        emit storeSetArrivedOnThisLink();
}

void TowerExternDataProxy::dropUnsent()
{
    _unsentNumber = 0;
    _unsentText.clear();
    _unsentSet.clear();
}

void TowerExternDataProxy::countUnanswered(int change)
{
    QWriteLocker writer(&_lock);
    _unanswered = std::max(_unanswered + change, 0);
}

void TowerExternDataProxy::setStored(bool stored)
{
    if (_stored == stored)
        return;
    _stored = stored;
    emit obstacleDataStoredChanged(stored);
}
