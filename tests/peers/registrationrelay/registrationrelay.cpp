/*
 * Fakes the registration relay on the bus: every message on the request topic goes to answer(),
 * which reads the command and returns at most one reply for the answer topic. The reply is built
 * from a State that the setters change. The State sits behind a shared pointer and one mutex, so
 * the responder installed by the constructor and the test's setters read and write it under the
 * same lock. A "ReqDoReg" stores the identity it carries, and later "ReqReg" answers echo that
 * identity, so a registration followed by a request shows the stored identity coming back.
 */
#include "registrationrelay.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

namespace TestPeers {

struct RegistrationRelay::State
{
    mutable QMutex mutex;
    // Loaded whenever a State is built; a missing file leaves it empty, and fixture() logs a
    // warning.
    QJsonObject registrable = RegistrationRelay::fixture(QStringLiteral("registrable.json"));
    QJsonObject identity;
    bool attachIdentity = false;
    bool confirms = true;
    bool answersRequests = true;
    QString timestampText;
};

namespace {

QJsonObject answerObject(const RegistrationRelay::State &state, const QString &command)
{
    QJsonObject answer{{QStringLiteral("version"), QStringLiteral("0.1.0")},
                       {QStringLiteral("command"), command}};
    // An empty timestampText means a number: the current milliseconds since the epoch as a JSON
    // double. Any other text is written as a string, e.g. setTimestampText("0") gives
    // "timestamp":"0".
    if (state.timestampText.isEmpty())
        answer.insert(QStringLiteral("timestamp"), double(QDateTime::currentMSecsSinceEpoch()));
    else
        answer.insert(QStringLiteral("timestamp"), state.timestampText);
    return answer;
}

QList<TestSupport::Publication> answer(RegistrationRelay::State &state, const QByteArray &payload)
{
    // Parsing happens before the lock is taken. A payload that is not a JSON object yields an
    // empty object, so its command is empty and it falls to the last branch with no reply.
    const QJsonObject request = QJsonDocument::fromJson(payload).object();
    const QString command = request.value(QStringLiteral("command")).toString();
    const QString topic = QString::fromLatin1(RegistrationRelay::answerTopic);
    QMutexLocker locker(&state.mutex);
    QJsonObject reply;
    if (command == QLatin1String("ReqReg") || command == QLatin1String("ReqRegForce")) {
        if (!state.answersRequests)
            return {};
        reply = answerObject(state, QStringLiteral("ResReg"));
        reply.insert(QStringLiteral("registrable"), state.registrable);
        if (!state.identity.isEmpty())
            reply.insert(QStringLiteral("reginfo"), state.identity);
    } else if (command == QLatin1String("ReqDoReg")) {
        // The identity is stored before the confirms check, so a relay that does not confirm still
        // keeps what a registration sent, and identity() returns it.
        state.identity = request.value(QStringLiteral("reginfo")).toObject();
        if (!state.confirms)
            return {};
        reply = answerObject(state, QStringLiteral("ResRegDone"));
        if (state.attachIdentity)
            reply.insert(QStringLiteral("reginfo"), state.identity);
    } else {
        // Any other command gets an empty list, meaning nothing is published.
        return {};
    }
    return {{topic, QJsonDocument(reply).toJson(QJsonDocument::Compact)}};
}

} // namespace

RegistrationRelay::RegistrationRelay(quint16 port)
    : FakePeer(port, {QString::fromLatin1(requestTopic)})
    , m_state(std::make_shared<State>())
{
    std::shared_ptr<State> state = m_state;
    // The responder captures the shared State, not this, and reaches it through its own copy of
    // the pointer.
    m_observer.setResponder([state](const TestSupport::ObservedMessage &message) {
        return answer(*state, message.payload);
    });
}

QJsonObject RegistrationRelay::fixture(const QString &name)
{
    QFile file(QStringLiteral(IDENTITY_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("registration relay: no fixture %s", qPrintable(file.fileName()));
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

void RegistrationRelay::setRegistrable(const QJsonObject &trees)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->registrable = trees;
}

void RegistrationRelay::setIdentity(const QJsonObject &reginfo)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->identity = reginfo;
}

QJsonObject RegistrationRelay::identity() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->identity;
}

void RegistrationRelay::setAttachIdentity(bool attach)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->attachIdentity = attach;
}

void RegistrationRelay::setConfirms(bool confirms)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->confirms = confirms;
}

void RegistrationRelay::setAnswersRequests(bool answers)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->answersRequests = answers;
}

void RegistrationRelay::setTimestampText(const QString &text)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->timestampText = text;
}

// Goes straight to the bus at QoS 1, not retained, on the relay's port, without touching State: no
// timestamp or identity is added and none of the answer flags apply.
bool RegistrationRelay::publishAnswer(const QJsonObject &answer) const
{
    return TestSupport::publishOnBus(QString::fromLatin1(answerTopic),
                                     QJsonDocument(answer).toJson(QJsonDocument::Compact), 1, false,
                                     m_port);
}

} // namespace TestPeers
