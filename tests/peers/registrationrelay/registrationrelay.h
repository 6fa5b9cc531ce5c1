#pragma once

#include <fakepeer.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace TestPeers {

// The outside registration relay on the local bus, as craneview meets it: it takes "ReqReg",
// "ReqRegForce" and "ReqDoReg" on "Remote/Request" and answers on "Remote/Response". A
// registration request gets the choice trees ("registrable", by default
// tests/fixtures/identity/registrable.json), and the identity it holds when it attaches one; a
// "ReqDoReg" is kept as the identity and confirmed with "ResRegDone" unless told to stay silent.
class RegistrationRelay : public TestSupport::FakePeer
{
public:
    static constexpr char requestTopic[] = "Remote/Request";
    static constexpr char answerTopic[] = "Remote/Response";

    explicit RegistrationRelay(quint16 port = 1883);

    // A file of tests/fixtures/identity/ as a JSON object.
    static QJsonObject fixture(const QString &name);

    void setRegistrable(const QJsonObject &trees);
    // The identity the relay holds (empty: none).
    void setIdentity(const QJsonObject &reginfo);
    QJsonObject identity() const;
    // Attach the identity held to every answer, confirmations included.
    void setAttachIdentity(bool attach);
    // Confirm registrations ("ResRegDone"); false leaves them unanswered.
    void setConfirms(bool confirms);
    // Answer registration requests at all; false leaves the relay silent.
    void setAnswersRequests(bool answers);
    // Write the answers' "timestamp" as this text instead of a number (empty: a number).
    void setTimestampText(const QString &text);

    // Publishes one answer as it is.
    bool publishAnswer(const QJsonObject &answer) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace TestPeers
