#pragma once

#include <fakepeer.h>

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

namespace TestPeers {

// One operator the fake service knows; the photo is a plain picture of one colour.
struct FacePerson
{
    QString id;
    QString name;
    QString license;
    QString identity;
    QString telephone;
    int permission = 1;
    QColor photo = Qt::darkCyan;
};

// The outside face-recognition service on the local bus, as craneview meets it: it takes the
// commands on "Local/Authentication/Rx" and answers them as the service would (person lists
// and enrolment photos on "Local/Authentication/Tx", its state, retained, on
// "Local/Authentication/Status"), and it reports the operator it sees at the controls on
// "Local/Authentication". Enrolment: AuthRegReq puts it into "register" with a photo of a new
// person, AuthRegFlush takes another photo, AuthRegCfm enrols the person, AuthRegCancel goes
// back to "identity"; AuthMod and AuthDel change its list.
class FaceService : public TestSupport::FakePeer
{
public:
    static constexpr char commandTopic[] = "Local/Authentication/Rx";
    static constexpr char replyTopic[] = "Local/Authentication/Tx";
    static constexpr char operatorTopic[] = "Local/Authentication";
    static constexpr char stateTopic[] = "Local/Authentication/Status";

    explicit FaceService(quint16 port = 1883);

    // A picture of one colour as a PNG data URL, and its bare Base64 form.
    static QString photoOf(const QColor &colour, const QSize &size = QSize(180, 235));
    static QJsonObject personObject(const FacePerson &person);

    void setPersons(const QList<FacePerson> &persons);
    QList<FacePerson> persons() const;
    QString state() const;
    // The id given to the person being enrolled (empty outside an enrolment).
    QString enrollingId() const;
    // A silent service records the commands but does nothing with them.
    void setSilent(bool silent);
    // The colour of the next enrolment photo.
    void setEnrolmentColour(const QColor &colour);

    // Publishes the state (retained), the person list, or an operator report whose
    // "registrations" is the given array.
    bool publishState(const QString &state);
    bool publishPersonList() const;
    bool publishOperators(const QJsonArray &registrations) const;
    bool publishOperator(const FacePerson &person) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace TestPeers
