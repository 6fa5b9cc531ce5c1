// The local-bus link's handling of the own crane's messages and of "localdata.txt", driven
// directly (no broker: the link's thread is not started).
#include "alivereport.h"
#include "cranemessages.h"
#include "localdata.h"

#include <testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <utility>

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/collisiond/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

void deliver(LocalData &link, const QString &topic, const QByteArray &payload,
             bool retained = false)
{
    link.onReceived(QMQTT::Message(0, topic, payload, 1, retained));
}

// One publish request of the link: an alarm report as "detail level raise|clear", any other
// text as "topic text".
QString describe(const QList<QVariant> &call)
{
    const QString topic = call.at(0).toString();
    if (topic != QLatin1String("Local/Alarm"))
        return topic + QLatin1Char(' ') + call.at(1).toString();
    const QJsonObject alarm = QJsonDocument::fromJson(call.at(1).toString().toUtf8())
                                  .object()
                                  .value("alarm")
                                  .toArray()
                                  .first()
                                  .toObject();
    return QStringLiteral("%1 %2 %3")
        .arg(alarm.value("detail").toString())
        .arg(alarm.value("level").toInt())
        .arg(alarm.value("triggered").toBool() ? "raise" : "clear");
}

QStringList takeDescriptions(QSignalSpy &published)
{
    QStringList lines;
    for (const QList<QVariant> &call : qAsConst(published))
        lines << describe(call);
    published.clear();
    return lines;
}

const QByteArray screenOnline =
    R"({"version":"0.1.0","timestamp":"1700000000000","upload":"status","status":[{"object":"KOSA", "status":"online"}]})";
const QByteArray screenWill =
    R"({"version":"0.1.0","timestamp":"0","upload":"status","status":[{"object":"KOSA", "status":"offline"}]})";
// What the screen's camera report leaves retained on "Local/KOSA/Status" on each connection.
const QByteArray screenCameraReport =
    R"({"version":"0.1.0","timestamp":1700000000000,"upload":"status","status":[{"object":"KOSA", "status":"online"},{"object":"video@camera.hoist", "status": "offline" },{"object":"video@camera.face", "status": "offline"}] })";

// The broker's side of the link's own subscription to "Local/#": the alarm reports the link hands
// to its client come back to it once the broker has read them.
class Broker
{
public:
    explicit Broker(LocalData &link)
        : m_link(link)
    {
        QObject::connect(&link, &LocalData::MainTheadToMqttTHreadSignal, &m_receiver,
                         [this](const QString &topic, const QString &text) {
                             if (topic == QLatin1String("Local/Alarm"))
                                 m_unread << text.toUtf8();
                         });
    }

    // The broker has read every report handed over so far, and each comes back.
    void readAll()
    {
        for (const QByteArray &report : std::exchange(m_unread, {}))
            deliver(m_link, "Local/Alarm", report);
    }
    // It has read them all, but only the last comes back (say the others were dropped on their
    // way to a busy subscriber).
    void readAllHearLast()
    {
        if (!m_unread.isEmpty())
            deliver(m_link, "Local/Alarm", m_unread.last());
        m_unread.clear();
    }

private:
    LocalData &m_link;
    QObject m_receiver;
    QList<QByteArray> m_unread;
};

QByteArray storedAlarms()
{
    QFile file(QStringLiteral("alarms.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QByteArray identity(const QJsonObject &reginfo)
{
    return QJsonDocument(QJsonObject{{"upload", "reginfo"}, {"reginfo", reginfo}}).toJson();
}

QJsonObject reginfo(const QJsonValue &type, const QString &company, const QString &department,
                    const QString &project, const QString &vendor, const QString &owner)
{
    return {{"type", QJsonObject{{"id", type}}},
            {"company",
             QJsonObject{{"id", company},
                         {"department", QJsonObject{{"id", department},
                                                    {"project", QJsonObject{{"id", project}}}}}}},
            {"vendor", QJsonObject{{"id", vendor}}},
            {"owner", QJsonObject{{"id", owner}}},
            {"generic", QJsonObject{{"fieldnumber", "T1"}}}};
}

} // namespace

class LocalDataTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void buildsPlatformPrefixes_data();
    void buildsPlatformPrefixes();
    void refusesIdsThatWouldReshapeFilter_data();
    void refusesIdsThatWouldReshapeFilter();
    void joinsPlatformOnceBothIdentityAndDeviceIdAreKnown_data();
    void joinsPlatformOnceBothIdentityAndDeviceIdAreKnown();
    void refusesUnusableDeviceId_data();
    void refusesUnusableDeviceId();
    void liveDataFeedsEngineAndRadio();
    void readingThatIsNotFiniteKeepsLastValue();
    void worksetWithoutSafeDistanceKeepsIt();
    void safeDistanceMustBePositive_data();
    void safeDistanceMustBePositive();
    void refusesTextsThatRepeatAKey();
    void withdrawalsMadeWhileTheBusIsDownAreSentOnReconnection();
    void withdrawalsHeldWhileTheBusIsDownAreBounded();
    void lastReportsAreSentAgainOnEveryConnection();
    void screenHearsTheEndsItMayHaveMissedAndTheLastAngles();
    void retainedOnlineReportKeepsTheEndsForAWhile();
    void standingAlarmsAreStoredAndEndedByTheNextRun();
    void raiseIsStoredBeforeItGoesOut();
    void unusableAlarmFileMeansNoAlarm_data();
    void unusableAlarmFileMeansNoAlarm();
    void daemonAnnouncesItselfOnEveryConnection();
    void aliveOnlyWhileTheAgeingTicks();
    void screenOnlineAnnouncementAsksForTheAlarms_data();
    void screenOnlineAnnouncementAsksForTheAlarms();
    void stateFileRoundTrip();
    void unusableStateFileKeepsDefaults_data();
    void unusableStateFileKeepsDefaults();
    void ignoresTopicsThatAreNotItsOwn();
};

void LocalDataTest::initTestCase()
{
    qRegisterMetaType<FoundationData>();
}

void LocalDataTest::init()
{
    QFile::remove(QStringLiteral("localdata.txt"));
    QFile::remove(QStringLiteral("alarms.txt"));
}

void LocalDataTest::buildsPlatformPrefixes_data()
{
    QTest::addColumn<QJsonValue>("type");
    QTest::addColumn<QString>("dataPrefix");
    QTest::addColumn<QString>("subscriptionPrefix");
    QTest::newRow("type 7") << QJsonValue(7) << "F/7/0/CO1/DE1/PR1/VE1/OW1/0/"
                            << "F/7/0/CO1/DE1/PR1/+/+/+/";
    QTest::newRow("type 7.0") << QJsonValue(7.0) << "F/7/0/CO1/DE1/PR1/VE1/OW1/0/"
                              << "F/7/0/CO1/DE1/PR1/+/+/+/";
    QTest::newRow("type as text") << QJsonValue("7") << "F/0/0/CO1/DE1/PR1/VE1/OW1/0/"
                                  << "F/0/0/CO1/DE1/PR1/+/+/+/";
    QTest::newRow("fractional type") << QJsonValue(7.5) << "F/0/0/CO1/DE1/PR1/VE1/OW1/0/"
                                     << "F/0/0/CO1/DE1/PR1/+/+/+/";
    QTest::newRow("negative type") << QJsonValue(-3) << "F/-3/0/CO1/DE1/PR1/VE1/OW1/0/"
                                   << "F/-3/0/CO1/DE1/PR1/+/+/+/";
}

void LocalDataTest::buildsPlatformPrefixes()
{
    QFETCH(QJsonValue, type);
    QFETCH(QString, dataPrefix);
    QFETCH(QString, subscriptionPrefix);
    FoundationData record;
    QVERIFY(parseJsonObject(
        QJsonDocument::fromJson(identity(reginfo(type, "CO1", "DE1", "PR1", "VE1", "OW1")))
            .object(),
        record));
    QCOMPARE(record.MqttDataTop, dataPrefix);
    QCOMPARE(record.MqttTop, subscriptionPrefix);
    QCOMPARE(record.name, QStringLiteral("T1"));
}

void LocalDataTest::refusesIdsThatWouldReshapeFilter_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no reginfo") << QByteArray("{}");
    QTest::newRow("empty department") << identity(reginfo(7, "CO1", "", "PR1", "VE1", "OW1"));
    QTest::newRow("slash in company") << identity(reginfo(7, "CO/1", "DE1", "PR1", "VE1", "OW1"));
    QTest::newRow("plus in vendor") << identity(reginfo(7, "CO1", "DE1", "PR1", "+", "OW1"));
    QTest::newRow("hash in owner") << identity(reginfo(7, "CO1", "DE1", "PR1", "VE1", "O#"));
    QJsonObject numericProject = reginfo(7, "CO1", "DE1", "PR1", "VE1", "OW1");
    QJsonObject company = numericProject.value("company").toObject();
    QJsonObject department = company.value("department").toObject();
    department.insert("project", QJsonObject{{"id", 12}});
    company.insert("department", department);
    numericProject.insert("company", company);
    QTest::newRow("project id a number") << identity(numericProject);
}

void LocalDataTest::refusesIdsThatWouldReshapeFilter()
{
    QFETCH(QByteArray, message);
    LocalData link;
    deliver(link, "Local/IdentityInfo", identity(reginfo(7, "CO1", "DE1", "PR1", "VE1", "OW1")));
    deliver(link, "Local/IdentityInfo", message);
    QCOMPARE(link.ownRecord().MqttTop, QStringLiteral("F/7/0/CO1/DE1/PR1/+/+/+/"));
    QCOMPARE(link.ownRecord().MqttDataTop, QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/"));
}

void LocalDataTest::joinsPlatformOnceBothIdentityAndDeviceIdAreKnown_data()
{
    QTest::addColumn<bool>("identityFirst");
    QTest::newRow("identity first") << true;
    QTest::newRow("device id first") << false;
}

void LocalDataTest::joinsPlatformOnceBothIdentityAndDeviceIdAreKnown()
{
    QFETCH(bool, identityFirst);
    LocalData link;
    QSignalSpy join(&link, &LocalData::TopSignals);
    if (identityFirst)
        deliver(link, "Local/IdentityInfo", fixture("local-identity.json"));
    else
        deliver(link, "Local/DUID", fixture("local-duid.json"));
    QCOMPARE(join.size(), 0);
    if (identityFirst)
        deliver(link, "Local/DUID", fixture("local-duid.json"));
    else
        deliver(link, "Local/IdentityInfo", fixture("local-identity.json"));
    QCOMPARE(join.size(), 1);
    QCOMPARE(join.first().at(0).toString(), QStringLiteral("F/7/0/CO1/DE1/PR1/+/+/+/"));
    QCOMPARE(join.first().at(1).toString(), QStringLiteral("DEV-OWN"));
}

void LocalDataTest::refusesUnusableDeviceId_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("empty") << QByteArray(R"({"duid":{"value":""}})");
    QTest::newRow("slash") << QByteArray(R"({"duid":{"value":"DEV/1"}})");
    QTest::newRow("wildcard") << QByteArray(R"({"duid":{"value":"DEV+"}})");
    QTest::newRow("a number") << QByteArray(R"({"duid":{"value":12}})");
}

void LocalDataTest::refusesUnusableDeviceId()
{
    QFETCH(QByteArray, message);
    LocalData link;
    deliver(link, "Local/DUID", fixture("local-duid.json"));
    deliver(link, "Local/DUID", message);
    QCOMPARE(link.ownRecord().top, QStringLiteral("DEV-OWN"));
}

void LocalDataTest::liveDataFeedsEngineAndRadio()
{
    LocalData link;
    QSignalSpy own(&link, &LocalData::Localdatasignals);
    QSignalSpy radio(&link, &LocalData::Radiosignals);
    deliver(
        link, "Local/Data",
        R"({"tower":[{"rotation":45.5,"gantry":[{"travel":12.5,"hoist":[{"height":-3.25}]}]}]})");
    QCOMPARE(own.size(), 1);
    const FoundationData record = own.first().first().value<FoundationData>();
    QCOMPARE(record.rotation, 45.5f);
    QCOMPARE(record.travel, 12.5f);
    QCOMPARE(record.height, -3.25f);
    QCOMPARE(radio.size(), 3);
    QCOMPARE(radio.at(0).first().toString(), QStringLiteral("rotation4550"));
    QCOMPARE(radio.at(1).first().toString(), QStringLiteral("travel1250"));
    QCOMPARE(radio.at(2).first().toString(), QStringLiteral("height-325"));

    // Without "tower" the previous pose is sent again.
    deliver(link, "Local/Data", R"({"upload":"data"})");
    QCOMPARE(own.size(), 2);
    QCOMPARE(own.last().first().value<FoundationData>().travel, 12.5f);
}

void LocalDataTest::readingThatIsNotFiniteKeepsLastValue()
{
    LocalData link;
    deliver(link, "Local/Data", R"({"tower":[{"rotation":45.5,"gantry":[{"travel":12.5}]}]})");
    deliver(link, "Local/Data", R"({"tower":[{"rotation":1e39,"gantry":[{"travel":1e300}]}]})");
    QCOMPARE(link.ownRecord().rotation, 45.5f);
    QCOMPARE(link.ownRecord().travel, 12.5f);
    // A value present but not a number reads as 0.
    deliver(link, "Local/Data", R"({"tower":[{"rotation":null}]})");
    QCOMPARE(link.ownRecord().rotation, 0.0f);
}

void LocalDataTest::worksetWithoutSafeDistanceKeepsIt()
{
    LocalData link;
    QSignalSpy radio(&link, &LocalData::Radiosignals);
    deliver(link, "Local/Config/Workset",
            R"({"workset":[{"object":"general","armlen":50,"fieldnumber":"T1"}]})");
    QCOMPARE(link.ownRecord().safelen, 5.0f);
    QCOMPARE(link.ownRecord().armlen, 50.0f);
    QCOMPARE(radio.last().first().toString(), QStringLiteral("nameT1"));

    deliver(link, "Local/Config/Workset",
            R"({"workset":[{"object":"general","armlen":50,"safelen":7.5}]})");
    QCOMPARE(link.ownRecord().safelen, 7.5f);
    deliver(link, "Local/Config/Workset",
            R"({"workset":[{"object":"general","armlen":55,"safelen":"x"}]})");
    QCOMPARE(link.ownRecord().safelen, 7.5f);
    QCOMPARE(link.ownRecord().armlen, 55.0f);

    // No "general" element: nothing changes, but the file is still written.
    QFile::remove(QStringLiteral("localdata.txt"));
    deliver(link, "Local/Config/Workset", R"({"workset":[{"object":"moment","armlen":1}]})");
    QCOMPARE(link.ownRecord().armlen, 55.0f);
    QVERIFY(QFile::exists(QStringLiteral("localdata.txt")));
}

void LocalDataTest::safeDistanceMustBePositive_data()
{
    QTest::addColumn<QByteArray>("safelen");
    QTest::addColumn<float>("expected");
    QTest::newRow("positive") << QByteArray("3") << 3.0f;
    // 0 or below would turn both collision thresholds off.
    QTest::newRow("zero") << QByteArray("0") << 7.5f;
    QTest::newRow("negative") << QByteArray("-5") << 7.5f;
    QTest::newRow("beyond single precision") << QByteArray("1e39") << 7.5f;
    QTest::newRow("a text") << QByteArray("\"5\"") << 7.5f;
    QTest::newRow("null") << QByteArray("null") << 7.5f;
}

void LocalDataTest::safeDistanceMustBePositive()
{
    QFETCH(QByteArray, safelen);
    QFETCH(float, expected);
    {
        LocalData link;
        deliver(link, "Local/Config/Workset",
                R"({"workset":[{"object":"general","armlen":50,"safelen":7.5}]})");
        if (expected != 3.0f)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("work set safelen .* is not a positive number, "
                                                    "safe distance stays 7.5"));
        deliver(link, "Local/Config/Workset",
                R"({"workset":[{"object":"general","armlen":55,"safelen":)" + safelen + "}]}");
        QCOMPARE(link.ownRecord().safelen, expected);
        QCOMPARE(link.ownRecord().armlen, 55.0f);
    }

    // The same value in "localdata.txt" keeps the default.
    QFile file(QStringLiteral("localdata.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"armlen":50,"safelen":)" + safelen + "}");
    file.close();
    LocalData restarted;
    if (expected != 3.0f)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("state file safelen .* is not a positive number"));
    QVERIFY(restarted.ConfigureStaticRead());
    QCOMPARE(restarted.ownRecord().safelen, expected == 3.0f ? 3.0f : 5.0f);
}

void LocalDataTest::refusesTextsThatRepeatAKey()
{
    LocalData link;
    QSignalSpy own(&link, &LocalData::Localdatasignals);
    deliver(
        link, "Local/Config/Workset",
        R"({"workset":[{"object":"general","armlen":50}],"workset":[{"object":"general","armlen":60}]})");
    QCOMPARE(link.ownRecord().armlen, 0.0f);
    QVERIFY(!QFile::exists(QStringLiteral("localdata.txt")));
    // The form that makes Qt's parser lose memory on every message.
    deliver(link, "Local/Data", R"({"":[{}],"":[]})");
    QCOMPARE(own.size(), 0);
}

void LocalDataTest::withdrawalsMadeWhileTheBusIsDownAreSentOnReconnection()
{
    LocalData link;
    Broker broker(link);
    QSignalSpy published(&link, &LocalData::MainTheadToMqttTHreadSignal);
    QSignalSpy connected(&link, &LocalData::LocalLinkConnectedSignal);
    const auto reports = [&published] { return takeDescriptions(published); };

    link.onLinkConnected();
    link.AlarmSlots("A", 15, QString(), true);
    QCOMPARE(reports(), QStringList{"A 15 raise"});

    // Down: every report is still handed to the client (which drops them), and the
    // withdrawals are kept, unless the same alarm is raised again.
    link.onLinkDisconnected();
    link.AlarmSlots("A", 15, QString(), false);
    link.AlarmSlots("B", 25, QString(), true);
    link.AlarmSlots("B", 25, QString(), false);
    link.AlarmSlots("C", 25, QString(), false);
    link.AlarmSlots("C", 25, QString(), true);
    QCOMPARE(reports().size(), 5);

    link.onLinkConnected();
    QCOMPARE(reports(), (QStringList{"A 15 clear", "B 25 clear"}));
    QCOMPARE(connected.size(), 2); // the engine raises what it holds (C) after this

    // Up: an end heard back from the broker was taken, and so was every one sent before it (the
    // broker reads a connection in order). They do not go again.
    broker.readAll(); // the ends sent on the reconnection
    link.AlarmSlots("D", 25, QString(), false);
    link.AlarmSlots("E", 25, QString(), false);
    broker.readAllHearLast();
    link.onLinkDisconnected();
    link.onLinkConnected();
    QCOMPARE(reports(), (QStringList{"D 25 clear", "E 25 clear"}));

    // An end not heard back goes again on the reconnection: the client dropped it (it knew of
    // the broken connection before the link did), or a broker that hung never read it. Unless
    // the alarm was raised again.
    link.AlarmSlots("F", 25, QString(), false);
    link.AlarmSlots("G", 25, QString(), false);
    link.AlarmSlots("G", 25, QString(), true);
    link.onLinkDisconnected();
    link.onLinkConnected();
    QCOMPARE(reports(), (QStringList{"F 25 clear", "G 25 clear", "G 25 raise", "F 25 clear"}));
}

void LocalDataTest::withdrawalsHeldWhileTheBusIsDownAreBounded()
{
    LocalData link;
    QSignalSpy published(&link, &LocalData::MainTheadToMqttTHreadSignal);
    const int limit = LocalData::heldWithdrawalLimit;
    link.onLinkDisconnected();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("held too long, dropped: \"A0\"$")));
    for (int i = 0; i <= limit; ++i)
        link.AlarmSlots(QStringLiteral("A%1").arg(i), 25, QString(), false);
    published.clear();

    // The oldest withdrawal gave way; the rest go out in order, on the reconnection and again
    // when the screen announces itself.
    const auto check = [&published, limit] {
        QCOMPARE(published.size(), limit);
        QCOMPARE(describe(published.first()), QStringLiteral("A1 25 clear"));
        QCOMPARE(describe(published.last()), QStringLiteral("A%1 25 clear").arg(limit));
        published.clear();
    };
    link.onLinkConnected();
    check();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    check();
}

void LocalDataTest::lastReportsAreSentAgainOnEveryConnection()
{
    LocalData link;
    QSignalSpy published(&link, &LocalData::MainTheadToMqttTHreadSignal);
    link.onLinkConnected();
    QCOMPARE(takeDescriptions(published), QStringList());

    link.VicinityAttributeSlots("A1");
    link.VicinityStatusSlots("S1");
    link.VicinityAttitudeSlots("T1");
    link.VicinityAttributeSlots("A2");
    link.onLinkDisconnected();
    link.VicinityAttitudeSlots("T2"); // handed to the client, which drops it
    published.clear();

    // The broker kept nothing across its restart, and the attitude is not retained at all: the
    // latest texts go out again, the list before the angles.
    const QStringList expected{"Local/Vicinity/Attribute/TEXT A2", "Local/Vicinity/Status/TEXT S1",
                               "Local/Vicinity/Attitude/TEXT T2"};
    link.onLinkConnected();
    QCOMPARE(takeDescriptions(published), expected);
    link.onLinkConnected();
    QCOMPARE(takeDescriptions(published), expected);
}

// The screen hears every end from its online report on, until its will or a new connection of
// the bus; what went out outside that span (and what went out just before its will) comes again
// with its next online report, once, followed by the last angles. The engine then raises what
// stands.
void LocalDataTest::screenHearsTheEndsItMayHaveMissedAndTheLastAngles()
{
    LocalData link;
    Broker broker(link); // reads every report before the bus connects again
    QSignalSpy published(&link, &LocalData::MainTheadToMqttTHreadSignal);
    QSignalSpy raiseAgain(&link, &LocalData::ScreenOnlineSignal);
    link.onLinkConnected();
    link.AlarmSlots("A", 15, QString(), false); // before the screen announced itself
    link.VicinityAttitudeSlots("T1");
    published.clear();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(takeDescriptions(published),
             (QStringList{"A 15 clear", "Local/Vicinity/Attitude/TEXT T1"}));
    QCOMPARE(raiseAgain.size(), 1);

    // Announced: it hears the ends at once.
    link.AlarmSlots("B", 25, QString(), true);
    link.AlarmSlots("B", 25, QString(), false);
    published.clear();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(takeDescriptions(published), QStringList{"Local/Vicinity/Attitude/TEXT T1"});

    // Its will: what went out within its window before it (here all, the first announcement's
    // end of A too), and since, comes with its next report.
    link.AlarmSlots("C", 25, QString(), false);
    deliver(link, "Local/KOSA/Status", screenWill);
    link.AlarmSlots("D", 15, QString(), false);
    link.AlarmSlots("E", 15, QString(), false);
    link.AlarmSlots("E", 15, QString(), true); // began again: raised by the engine, not ended
    published.clear();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(takeDescriptions(published),
             (QStringList{"A 15 clear", "B 25 clear", "C 25 clear", "D 15 clear",
                          "Local/Vicinity/Attitude/TEXT T1"}));

    // A new connection of the bus: the screen must subscribe again.
    broker.readAll();
    link.onLinkDisconnected();
    link.onLinkConnected();
    link.AlarmSlots("F", 15, QString(), false);
    published.clear();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(takeDescriptions(published),
             (QStringList{"F 15 clear", "Local/Vicinity/Attitude/TEXT T1"}));
    QCOMPARE(raiseAgain.size(), 4);

    // The status report that follows its announcement on every connection, heard live: after
    // the announcement it adds nothing; alone (the link subscribed between the two), it stands
    // in for the announcement, and from then on the screen hears.
    deliver(link, "Local/KOSA/Status", screenCameraReport);
    QCOMPARE(takeDescriptions(published), QStringList());
    broker.readAll();
    link.onLinkDisconnected();
    link.onLinkConnected();
    link.AlarmSlots("G", 15, QString(), false);
    published.clear();
    deliver(link, "Local/KOSA/Status", screenCameraReport);
    QCOMPARE(takeDescriptions(published),
             (QStringList{"G 15 clear", "Local/Vicinity/Attitude/TEXT T1"}));
    link.AlarmSlots("H", 15, QString(), false);
    published.clear();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(takeDescriptions(published), QStringList{"Local/Vicinity/Attitude/TEXT T1"});
    QCOMPARE(raiseAgain.size(), 6);
}

// A retained online report after the link subscribed says the screen was on the bus, not that
// it hears now: the ends are kept for its announcement, or sent again once when none comes in
// the screen's window.
void LocalDataTest::retainedOnlineReportKeepsTheEndsForAWhile()
{
    constexpr int windowMs = 1000;
    LocalData link(windowMs);
    Broker broker(link); // reads every report before the bus connects again
    QSignalSpy published(&link, &LocalData::MainTheadToMqttTHreadSignal);
    QSignalSpy raiseAgain(&link, &LocalData::ScreenOnlineSignal);
    link.onLinkConnected();
    link.AlarmSlots("A", 15, QString(), false);
    deliver(link, "Local/KOSA/Status", screenCameraReport, true);
    link.AlarmSlots("B", 15, QString(), false);
    published.clear();
    // Back within the window: its announcement brings them, and the window ends with nothing.
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(takeDescriptions(published), (QStringList{"A 15 clear", "B 15 clear"}));
    QTest::qWait(windowMs + 200);
    QCOMPARE(takeDescriptions(published), QStringList());

    // No announcement: the screen was there all along; at the end of the window they go once
    // more and are let go.
    broker.readAll();
    link.onLinkDisconnected();
    link.onLinkConnected();
    link.AlarmSlots("C", 15, QString(), false);
    deliver(link, "Local/KOSA/Tx", screenOnline, true); // retained there too: the same
    link.AlarmSlots("D", 15, QString(), false);
    published.clear();
    QTRY_COMPARE(published.size(), 2);
    QCOMPARE(takeDescriptions(published), (QStringList{"C 15 clear", "D 15 clear"}));
    QCOMPARE(raiseAgain.size(), 1);
    link.AlarmSlots("E", 15, QString(), false);
    published.clear();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(takeDescriptions(published), QStringList());
}

// "alarms.txt" holds what the screen may show: the alarms raised and not ended, and the ends the
// broker may not have taken or the screen may not have heard. The next run ends them all on its
// first connection.
void LocalDataTest::standingAlarmsAreStoredAndEndedByTheNextRun()
{
    const QByteArray none = "[]";
    const auto stored = [](std::initializer_list<const char *> alarms) {
        QJsonArray array;
        for (const char *alarm : alarms)
            array.append(QJsonObject{{"detail", alarm}, {"level", 25}});
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    };
    {
        LocalData link;
        Broker broker(link);
        link.onLinkConnected();
        deliver(link, "Local/KOSA/Tx", screenOnline);
        link.AlarmSlots("A", 25, QString(), true);
        link.AlarmSlots("B", 25, QString(), true);
        QCOMPARE(storedAlarms(), stored({"A", "B"}));
        link.AlarmSlots("A", 25, QString(), false); // heard by the screen once the broker has it
        QCOMPARE(storedAlarms(), stored({"B", "A"}));
        broker.readAll();
        QCOMPARE(storedAlarms(), stored({"B"}));
        link.AlarmSlots("B", 25, QString(), true); // raised again: still once
        QCOMPARE(storedAlarms(), stored({"B"}));

        // Not heard: kept until the screen's next announcement, with A, which went just before
        // the will.
        deliver(link, "Local/KOSA/Status", screenWill);
        link.AlarmSlots("B", 25, QString(), false);
        link.AlarmSlots("C", 25, QString(), true);
        broker.readAll();
        QCOMPARE(storedAlarms(), stored({"C", "A", "B"}));
        deliver(link, "Local/KOSA/Tx", screenOnline);
        broker.readAll();
        QCOMPARE(storedAlarms(), stored({"C"}));

        // Ended while the bus is down: held for the reconnection.
        link.onLinkDisconnected();
        link.AlarmSlots("C", 25, QString(), false);
        QCOMPARE(storedAlarms(), stored({"C"}));
    }

    LocalData next;
    Broker broker(next);
    next.readStandingAlarms();
    QSignalSpy published(&next, &LocalData::MainTheadToMqttTHreadSignal);
    QCOMPARE(storedAlarms(), stored({"C"}));
    next.onLinkConnected();
    QCOMPARE(takeDescriptions(published), QStringList{"C 25 clear"});
    // What the screen may have missed, until it announces itself.
    QCOMPARE(storedAlarms(), stored({"C"}));
    deliver(next, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(takeDescriptions(published), QStringList{"C 25 clear"});
    QCOMPARE(storedAlarms(), stored({"C"}));
    broker.readAll();
    QCOMPARE(storedAlarms(), none);
}

// A raise goes out only once "alarms.txt" holds it: a daemon killed between the two would leave
// an alarm on the screen that no later run ends. An end goes out first: at worst the next run
// ends it once more.
void LocalDataTest::raiseIsStoredBeforeItGoesOut()
{
    LocalData link;
    QStringList storedWhenSent;
    connect(&link, &LocalData::MainTheadToMqttTHreadSignal, this,
            [&storedWhenSent](const QString &topic, const QString &text) {
                if (topic == QLatin1String("Local/Alarm"))
                    storedWhenSent << describe({topic, text}) + ' ' + storedAlarms();
            });
    link.onLinkConnected();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    link.AlarmSlots("A", 25, QString(), true);
    link.AlarmSlots("B", 15, QString(), true);
    link.AlarmSlots("A", 25, QString(), false);
    QCOMPARE(storedWhenSent,
             (QStringList{R"(A 25 raise [{"detail":"A","level":25}])",
                          R"(B 15 raise [{"detail":"A","level":25},{"detail":"B","level":15}])",
                          R"(A 25 clear [{"detail":"A","level":25},{"detail":"B","level":15}])"}));
}

void LocalDataTest::unusableAlarmFileMeansNoAlarm_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QStringList>("ended");
    QTest::newRow("missing") << QByteArray() << "Failed to open existing file." << QStringList();
    QTest::newRow("empty") << QByteArray("") << "JSON is null" << QStringList();
    QTest::newRow("cut short") << QByteArray(R"([{"detail":"A","level":25},{"det)")
                               << "JSON is null" << QStringList();
    QTest::newRow("an object") << QByteArray(R"({"detail":"A","level":25})")
                               << "JSON is not an array" << QStringList();
    QTest::newRow("elements that are no alarm")
        << QByteArray(
               R"([{"detail":"A","level":25},{"detail":5,"level":25},{"detail":"B"},{"detail":"C","level":"15"},{"detail":"D","level":1.5},7,{"detail":"A","level":25}])")
        << "5 elements that are no alarm skipped" << QStringList{"A 25 clear"};
    // The fullest file the daemon writes holds its raised alarms and a full list each of held and
    // kept ends: it is read whole, and only what lies beyond is dropped.
    QJsonArray many;
    QStringList first;
    for (int i = 0; i <= LocalData::storedAlarmLimit; ++i) {
        const int level = i < LocalData::raisedAlarmLimit ? 15 : 25;
        many.append(QJsonObject{{"detail", QStringLiteral("A%1").arg(i)}, {"level", level}});
        if (i < LocalData::storedAlarmLimit)
            first << QStringLiteral("A%1 %2 clear").arg(i).arg(level);
    }
    QTest::newRow("more than the bound")
        << QJsonDocument(many).toJson(QJsonDocument::Compact)
        << QStringLiteral("more than %1 alarms, the rest ignored").arg(LocalData::storedAlarmLimit)
        << first;
}

void LocalDataTest::unusableAlarmFileMeansNoAlarm()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, logged);
    QFETCH(QStringList, ended);
    if (!content.isNull()) {
        QFile file(QStringLiteral("alarms.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTest::ignoreMessage(logged.startsWith("Failed") ? QtCriticalMsg
                         : logged.startsWith("JSON") ? QtDebugMsg
                                                     : QtWarningMsg,
                         QRegularExpression(QRegularExpression::escape(logged)));
    LocalData link;
    link.readStandingAlarms();
    QSignalSpy published(&link, &LocalData::MainTheadToMqttTHreadSignal);
    link.onLinkConnected();
    QCOMPARE(takeDescriptions(published), ended);
}

void LocalDataTest::daemonAnnouncesItselfOnEveryConnection()
{
    LocalData link;
    AliveReport alive(3600000); // no repeat while the test runs: only the connections report
    alive.reportThrough(&link);
    QSignalSpy published(&link, &LocalData::MainTheadToMqttTHreadSignal);
    const auto onlineReports = [&published] {
        int count = 0;
        for (const QList<QVariant> &call : qAsConst(published)) {
            const QJsonArray elements = QJsonDocument::fromJson(call.at(1).toString().toUtf8())
                                            .object()
                                            .value("status")
                                            .toArray();
            count += call.at(0).toString() == QLatin1String("Local/TARN/Status") &&
                     elements.first().toObject().value("object").toString() == "TARN" &&
                     elements.first().toObject().value("status").toString() == "online";
        }
        return count;
    };

    // A will the broker sent when the link dropped says offline until the daemon says otherwise.
    link.onLinkConnected();
    QCOMPARE(onlineReports(), 1);
    link.onLinkDisconnected();
    QCOMPARE(onlineReports(), 1);
    link.onLinkConnected();
    QCOMPARE(onlineReports(), 2);
    // A screen that subscribed after that report hears one at once.
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(onlineReports(), 3);
}

// The ageing runs on a thread of its own: a report that went on while it stood would tell the
// screen that neighbours are aged when none is.
void LocalDataTest::aliveOnlyWhileTheAgeingTicks()
{
    constexpr int repeatMs = 100;
    std::atomic<quint64> ticks{0};
    LocalData link;
    AliveReport alive(repeatMs);
    alive.reportThrough(&link);
    alive.followAgeing([&ticks] { return ticks.load(); });
    QSignalSpy published(&alive, &AliveReport::publishSignal);
    QTimer ageing;
    QObject::connect(&ageing, &QTimer::timeout, [&ticks] { ++ticks; });
    ageing.start(repeatMs / 4);

    QVERIFY(published.wait(5000));
    QTRY_VERIFY(published.size() >= 3);
    QCOMPARE(published.first().at(0).toString(), AliveReport::topic());
    QVERIFY(published.first().at(1).toString().contains(R"("status":"online")"));

    // The ageing stands: a report whose ticks came before may still go, then none, and no
    // announcement on a reconnection or on the screen's online report either.
    ageing.stop();
    QVERIFY(QTest::qWaitFor(
        [&] {
            published.clear();
            QTest::qWait(3 * repeatMs);
            return published.isEmpty();
        },
        5000));
    link.onLinkConnected();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QTest::qWait(2 * repeatMs);
    QCOMPARE(published.size(), 0);

    // It ticks again: so does the report.
    ageing.start();
    QVERIFY(published.wait(5000));
    published.clear();
    deliver(link, "Local/KOSA/Tx", screenOnline);
    QCOMPARE(published.size(), 1);
}

void LocalDataTest::screenOnlineAnnouncementAsksForTheAlarms_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("announcedBefore");
    QTest::newRow("screen online") << "Local/KOSA/Tx" << screenOnline << true << false;
    QTest::newRow("screen online again") << "Local/KOSA/Tx" << screenOnline << true << true;
    QTest::newRow("screen's last will")
        << "Local/KOSA/Tx"
        << QByteArray(
               R"({"version":"0.1.0","timestamp":"0","upload":"status","status":[{"object":"KOSA", "status":"offline"}]})")
        << false << false;
    QTest::newRow("screen's request")
        << "Local/KOSA/Tx"
        << QByteArray(R"({"version":"0.1.0","timestamp":1700000000000,"command":"GetCalibration"})")
        << false << false;
    QTest::newRow("another program online")
        << "Local/KOSA/Tx"
        << QByteArray(
               R"({"version":"0.1.0","timestamp":"1","upload":"status","status":[{"object":"QRCODE","status":"online"}]})")
        << false << false;
    QTest::newRow("status report, no announcement heard")
        << "Local/KOSA/Status" << screenCameraReport << true << false;
    QTest::newRow("status report after the announcement")
        << "Local/KOSA/Status" << screenCameraReport << false << true;
    QTest::newRow("retained") << "Local/KOSA/Tx" << screenOnline << false << false;
    QTest::newRow("retained status report")
        << "Local/KOSA/Status" << screenCameraReport << false << false;
    QTest::newRow("not JSON") << "Local/KOSA/Tx" << QByteArray("online") << false << false;
}

void LocalDataTest::screenOnlineAnnouncementAsksForTheAlarms()
{
    QFETCH(QString, topic);
    QFETCH(QByteArray, payload);
    QFETCH(bool, asks);
    QFETCH(bool, announcedBefore);
    LocalData link;
    if (announcedBefore)
        deliver(link, "Local/KOSA/Tx", screenOnline);
    QSignalSpy screenOnline(&link, &LocalData::ScreenOnlineSignal);
    deliver(link, topic, payload, QByteArray(QTest::currentDataTag()).startsWith("retained"));
    QCOMPARE(screenOnline.size(), asks ? 1 : 0);
}

void LocalDataTest::stateFileRoundTrip()
{
    {
        LocalData link;
        deliver(link, "Local/Config/Workset", fixture("local-workset.json"));
        deliver(link, "Local/IdentityInfo", fixture("local-identity.json"));
        deliver(link, "Local/DUID", fixture("local-duid.json"));
        deliver(
            link, "Local/Config/Workset",
            R"({"workset":[{"object":"general","armlen":50.1,"craneheight":40,"reararm":15,"safelen":6.5,"armwidth":0.1,"fieldnumber":"T1","type":"crop","heightzero":"bottom"}]})");
    }
    QFile file(QStringLiteral("localdata.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(stored.size(), 13);
    QCOMPARE(stored.value("armwidth").toDouble(), double(0.1f)); // single precision widened

    LocalData restarted;
    QVERIFY(restarted.ConfigureStaticRead());
    const FoundationData r = restarted.ownRecord();
    QCOMPARE(r.armlen, 50.1f);
    QCOMPARE(r.craneheight, 40.0f);
    QCOMPARE(r.reararm, 15.0f);
    QCOMPARE(r.safelen, 6.5f);
    QCOMPARE(r.armwidth, 0.1f);
    QCOMPARE(r.name, QStringLiteral("T1"));
    QCOMPARE(r.type, QStringLiteral("crop"));
    QCOMPARE(r.heightzero, QStringLiteral("bottom"));
    QCOMPARE(r.top, QStringLiteral("DEV-OWN"));
    QCOMPARE(r.MqttTop, QStringLiteral("F/7/0/CO1/DE1/PR1/+/+/+/"));
    QCOMPARE(r.MqttDataTop, QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/"));
}

void LocalDataTest::unusableStateFileKeepsDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("truncated") << QByteArray(R"({"armlen":50,"safelen":)") << true;
    QTest::newRow("an array") << QByteArray(R"([{"safelen":0}])") << true;
    QTest::newRow("without safelen") << QByteArray(R"({"armlen":50})") << true;
}

void LocalDataTest::unusableStateFileKeepsDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    if (exists) {
        QFile file(QStringLiteral("localdata.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    LocalData link;
    link.ConfigureStaticRead();
    QCOMPARE(link.ownRecord().safelen, 5.0f);
}

void LocalDataTest::ignoresTopicsThatAreNotItsOwn()
{
    LocalData link;
    QSignalSpy own(&link, &LocalData::Localdatasignals);
    QSignalSpy join(&link, &LocalData::TopSignals);
    deliver(link, "Local/Config/Collide", R"({"workset":[{"object":"general","armlen":1}]})");
    deliver(link, "Local/Vicinity/Attribute/TEXT", R"({"upload":"Vicinity"})");
    deliver(link, "Local/Alarm", R"({"upload":"alarm"})");
    deliver(link, "Local/Data", "not json");
    deliver(link, "Local/Data", "[1,2]");
    QCOMPARE(own.size(), 0);
    QCOMPARE(join.size(), 0);
    QCOMPARE(link.ownRecord().armlen, 0.0f);
    QVERIFY(!QFile::exists(QStringLiteral("localdata.txt")));
}

CRANE_TEST_GUILESS_MAIN(LocalDataTest)
#include "tst_localdata.moc"
