/*
 * A fake face service for tests that answers JSON commands arriving on commandTopic through
 * FakePeer. The responder hands each payload to answer(), which updates the shared State under its
 * mutex and returns the messages to send back. Those are person lists and enrolment photos on
 * replyTopic, and state messages on stateTopic. The test side reads and sets the same State
 * through the accessors, also under the mutex, and can publish state, the person list or operators
 * itself with publishOnBus. State is held by shared_ptr, so the responder lambda keeps its own
 * reference.
 */
#include "faceservice.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

namespace TestPeers {

// Everything the responder and the test side share. Every access locks mutex, which is mutable so
// that const accessors can lock it too.
struct FaceService::State
{
    mutable QMutex mutex;
    QList<FacePerson> persons;
    // "identity" when no enrolment is open; AuthRegReq switches it to "register" and AuthRegCancel
    // switches it back.
    QString state = QStringLiteral("identity");
    QColor enrolmentColour = Qt::darkMagenta;
    // Counts AuthRegReq commands to build ids face-1, face-2 and so on; it is never reset, so ids
    // stay distinct across cancels.
    int enrolments = 0;
    QString enrolling; // id of the person being enrolled
    bool silent = false;
};

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Fields common to every message: a version, the current time in milliseconds as a JSON double,
// and a key named by kind (upload or command) carrying value.
QJsonObject envelope(const char *kind, const QString &value)
{
    return {{QStringLiteral("version"), QStringLiteral("0.1.0")},
            {QStringLiteral("timestamp"), double(QDateTime::currentMSecsSinceEpoch())},
            {QLatin1String(kind), value}};
}

QByteArray stateMessage(const QString &state)
{
    QJsonObject message = envelope("upload", QStringLiteral("status"));
    message.insert(QStringLiteral("status"),
                   QJsonArray{QJsonObject{{QStringLiteral("object"), QStringLiteral("AUTH")},
                                          {QStringLiteral("status"), state}}});
    return compact(message);
}

QByteArray personListMessage(const QList<FacePerson> &persons)
{
    QJsonArray registrations;
    for (const FacePerson &person : persons)
        registrations.append(FaceService::personObject(person));
    QJsonObject message = envelope("command", QStringLiteral("AuthReport"));
    message.insert(QStringLiteral("registrations"), registrations);
    return compact(message);
}

// Offers the person being enrolled: their id and a PNG data URI filled with one colour.
QByteArray enrolmentPhoto(const QString &id, const QColor &colour)
{
    QJsonObject message = envelope("command", QStringLiteral("AuthRegistrable"));
    message.insert(
        QStringLiteral("registrations"),
        QJsonArray{QJsonObject{{QStringLiteral("id"), id},
                               {QStringLiteral("photo"), FaceService::photoOf(colour)}}});
    return compact(message);
}

// Missing keys give empty strings and permission 0; the photo is not read from the message but
// passed in by the caller.
FacePerson personFrom(const QJsonObject &registration, const QColor &photo)
{
    FacePerson person;
    person.id = registration.value(QStringLiteral("id")).toString();
    person.name = registration.value(QStringLiteral("name")).toString();
    person.license = registration.value(QStringLiteral("license")).toString();
    person.identity = registration.value(QStringLiteral("identity")).toString();
    person.telephone = registration.value(QStringLiteral("telephone")).toString();
    person.permission = registration.value(QStringLiteral("permission")).toInt();
    person.photo = photo;
    return person;
}

// What the service does with one command, and what it sends back.
QList<TestSupport::Publication> answer(FaceService::State &state, const QByteArray &payload)
{
    using TestSupport::Publication;
    // Invalid JSON yields an empty object, so name is empty, no branch matches, and nothing is
    // sent back.
    const QJsonObject command = QJsonDocument::fromJson(payload).object();
    const QString name = command.value(QStringLiteral("command")).toString();
    const QJsonObject registration =
        command.value(QStringLiteral("registrations")).toArray().at(0).toObject();
    const QString replies = QString::fromLatin1(FaceService::replyTopic);
    const QString states = QString::fromLatin1(FaceService::stateTopic);

    // Locked only after parsing, so the JSON work stays outside the mutex.
    QMutexLocker locker(&state.mutex);
    if (state.silent)
        return {};
    if (name == QLatin1String("AuthReport"))
        return {{replies, personListMessage(state.persons)}};
    // Opens an enrolment: the second request, for example, sets enrolling to face-2 and sends the
    // register state, then the photo in the enrolment colour.
    if (name == QLatin1String("AuthRegReq")) {
        state.state = QStringLiteral("register");
        state.enrolling = QStringLiteral("face-%1").arg(++state.enrolments);
        return {{states, stateMessage(state.state), true},
                {replies, enrolmentPhoto(state.enrolling, state.enrolmentColour)}};
    }
    // A flush outside the register state is ignored; inside it, the photo is sent again one shade
    // darker, so it differs from the first one.
    if (name == QLatin1String("AuthRegFlush") && state.state == QLatin1String("register"))
        return {{replies, enrolmentPhoto(state.enrolling, state.enrolmentColour.darker())}};
    if (name == QLatin1String("AuthRegCancel")) {
        state.state = QStringLiteral("identity");
        state.enrolling.clear();
        return {{states, stateMessage(state.state), true}};
    }
    if (name == QLatin1String("AuthRegCfm")) {
        // Only the id being enrolled is added, with the enrolment colour as its photo; enrolling
        // is not cleared and the state stays "register".
        if (registration.value(QStringLiteral("id")).toString() == state.enrolling)
            state.persons.append(personFrom(registration, state.enrolmentColour));
        return {};
    }
    // Every person with a matching id gets the new fields but keeps the old photo; an unknown id
    // changes nothing.
    if (name == QLatin1String("AuthMod")) {
        for (FacePerson &person : state.persons)
            if (person.id == registration.value(QStringLiteral("id")).toString())
                person = personFrom(registration, person.photo);
        return {};
    }
    if (name == QLatin1String("AuthDel")) {
        const QString id = registration.value(QStringLiteral("id")).toString();
        // Walks backwards so that removeAt does not skip the element that moves into the freed
        // slot; every entry with the id is removed.
        for (int i = state.persons.size() - 1; i >= 0; --i)
            if (state.persons.at(i).id == id)
                state.persons.removeAt(i);
    }
    return {};
}

} // namespace

FaceService::FaceService(quint16 port)
    : FakePeer(port, {QString::fromLatin1(commandTopic)})
    , m_state(std::make_shared<State>())
{
    // The lambda captures its own copy of the pointer, so State stays alive for as long as the
    // responder can run.
    std::shared_ptr<State> state = m_state;
    m_observer.setResponder([state](const TestSupport::ObservedMessage &message) {
        return answer(*state, message.payload);
    });
}

QString FaceService::photoOf(const QColor &colour, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as PNG into memory and returned as a base64 data URI; size sets the picture's
    // dimensions.
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QJsonObject FaceService::personObject(const FacePerson &person)
{
    return {{QStringLiteral("id"), person.id},
            {QStringLiteral("name"), person.name},
            {QStringLiteral("license"), person.license},
            {QStringLiteral("identity"), person.identity},
            {QStringLiteral("telephone"), person.telephone},
            {QStringLiteral("permission"), person.permission},
            {QStringLiteral("photo"), photoOf(person.photo)}};
}

void FaceService::setPersons(const QList<FacePerson> &persons)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->persons = persons;
}

QList<FacePerson> FaceService::persons() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->persons;
}

QString FaceService::state() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->state;
}

void FaceService::setSilent(bool silent)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->silent = silent;
}

QString FaceService::enrollingId() const
{
    QMutexLocker locker(&m_state->mutex);
    return m_state->enrolling;
}

void FaceService::setEnrolmentColour(const QColor &colour)
{
    QMutexLocker locker(&m_state->mutex);
    m_state->enrolmentColour = colour;
}

// The state is stored before publishing, so state() and later answers see it even if publishing
// fails; the lock is released before the bus call.
bool FaceService::publishState(const QString &state)
{
    {
        QMutexLocker locker(&m_state->mutex);
        m_state->state = state;
    }
    return TestSupport::publishOnBus(QString::fromLatin1(stateTopic), stateMessage(state), 1, true,
                                     m_port);
}

bool FaceService::publishPersonList() const
{
    return TestSupport::publishOnBus(QString::fromLatin1(replyTopic), personListMessage(persons()),
                                     1, false, m_port);
}

bool FaceService::publishOperators(const QJsonArray &registrations) const
{
    QJsonObject message = envelope("upload", QStringLiteral("Authentication"));
    message.insert(QStringLiteral("registrations"), registrations);
    return TestSupport::publishOnBus(QString::fromLatin1(operatorTopic), compact(message), 1, false,
                                     m_port);
}

// A single operator goes out as a registrations array of one element.
bool FaceService::publishOperator(const FacePerson &person) const
{
    return publishOperators(QJsonArray{personObject(person)});
}

} // namespace TestPeers
