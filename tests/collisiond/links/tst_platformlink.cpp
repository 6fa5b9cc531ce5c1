// The platform-broker link: neighbours' work sets and live data, "mymqtt.txt", and the
// publishing of the vicinity reports on the platform broker.
#include "mymqtt.h"

#include <busobserver.h>
#include <networkisolation.h>
#include <testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Topic stem up to the device-id level: appending "ID/Workset" or "ID/Data" gives the topics the
// link parses, with the device id as the next-to-last level and the channel as the last.
const QString prefix = QStringLiteral("F/7/0/CO1/DE1/PR1/VE2/OW2/0/");

// The "moment" element comes first, so the link must find the general element by its "object"
// value and not by its position. With withSafeDistance false, "safelen" is left out to test the
// default and the carry-over.
QByteArray workset(const QString &label, bool withSafeDistance = true)
{
    QJsonObject general{{"object", "general"}, {"fieldnumber", label}, {"armlen", 60},
                        {"craneheight", 50},   {"reararm", 14},        {"armwidth", 1.5},
                        {"type", "cusp"},      {"heightzero", "top"}};
    if (withSafeDistance)
        general.insert("safelen", 6.5);
    return QJsonDocument(
               QJsonObject{{"workset", QJsonArray{QJsonObject{{"object", "moment"}}, general}}})
        .toJson();
}

// Live data nests tower, gantry and hoist. Only the rotation varies; travel is always 20 and hoist
// height 3, and the collision checks compare against these values.
QByteArray liveData(double rotation)
{
    return QStringLiteral(
               R"({"tower":[{"rotation":%1,"gantry":[{"travel":20,"hoist":[{"height":3}]}]}]})")
        .arg(rotation)
        .toUtf8();
}

// Feeds the message straight into onReceived, so parsing is tested without any broker.
void deliver(MqttThread &link, const QString &topic, const QByteArray &payload)
{
    link.onReceived(QMQTT::Message(0, topic, payload, 1));
}

} // namespace

class PlatformLinkTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void worksetAddsNeighbourThatSurvivesRestart();
    void worksetWithoutSafeDistanceKeepsIt();
    void worksetWithoutGeneralElementAddsBareRecord();
    void liveDataOfUnknownSenderIsIgnored();
    void sendersAreToldApartByExactDeviceId();
    void ignoresMalformedAndAnonymousMessages();
    void unusableNeighbourFileStartsEmpty();
    void joinsOnceAndIgnoresOwnPublications();
    void publishesReportsUnderOwnTopic();
};

void PlatformLinkTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // QSignalSpy can only store CollideSignal's FoundationData argument once the type is
    // registered as a metatype.
    qRegisterMetaType<FoundationData>();
}

void PlatformLinkTest::init()
{
    // Each test starts with no stored neighbour file, so what one test writes is never read back
    // by the next.
    QFile::remove(QStringLiteral("mymqtt.txt"));
}

// The first link is destroyed before the second is built, so the stored file is the only way the
// record can reach the restarted link.
void PlatformLinkTest::worksetAddsNeighbourThatSurvivesRestart()
{
    {
        MqttThread link;
        deliver(link, prefix + "DEV-N1/Workset", workset("T2"));
        QCOMPARE(link.neighbours().size(), 1);
        const FoundationData r = link.neighbours().first();
        QCOMPARE(r.top, QStringLiteral("DEV-N1"));
        QCOMPARE(r.name, QStringLiteral("T2"));
        QCOMPARE(r.armlen, 60.0f);
        QCOMPARE(r.safelen, 6.5f);
        QCOMPARE(r.armwidth, 1.5f);
    }
    MqttThread restarted;
    // The test calls ConfigureStaticRead explicitly to load the stored neighbours and expects it
    // to report success.
    QVERIFY(restarted.ConfigureStaticRead());
    QCOMPARE(restarted.neighbours().size(), 1);
    const FoundationData r = restarted.neighbours().first();
    QCOMPARE(r.top, QStringLiteral("DEV-N1"));
    QCOMPARE(r.name, QStringLiteral("T2"));
    QCOMPARE(r.armlen, 60.0f);
    QCOMPARE(r.craneheight, 50.0f);
    QCOMPARE(r.reararm, 14.0f);
    QCOMPARE(r.type, QStringLiteral("cusp"));
    QCOMPARE(r.safelen, 5.0f); // not stored: the default until the next work set
}

// A work set without "safelen" keeps the current value: 5.0 on a new record, and 6.5 once an
// earlier work set has set it.
void PlatformLinkTest::worksetWithoutSafeDistanceKeepsIt()
{
    MqttThread link;
    deliver(link, prefix + "DEV-N1/Workset", workset("T2", false));
    QCOMPARE(link.neighbours().first().safelen, 5.0f);
    deliver(link, prefix + "DEV-N1/Workset", workset("T2", true));
    deliver(link, prefix + "DEV-N1/Workset", workset("T2", false));
    QCOMPARE(link.neighbours().first().safelen, 6.5f);
}

// A work set with no general element still adds the sender under the device id taken from the
// topic, with arm length 0 and the default safe distance 5.0.
void PlatformLinkTest::worksetWithoutGeneralElementAddsBareRecord()
{
    MqttThread link;
    deliver(link, prefix + "DEV-N1/Workset", R"({"workset":[{"object":"moment"}]})");
    QCOMPARE(link.neighbours().size(), 1);
    QCOMPARE(link.neighbours().first().top, QStringLiteral("DEV-N1"));
    QCOMPARE(link.neighbours().first().armlen, 0.0f);
    QCOMPARE(link.neighbours().first().safelen, 5.0f);
}

// Data from a device that never sent a work set raises no collision signal, adds no record and
// writes no file.
void PlatformLinkTest::liveDataOfUnknownSenderIsIgnored()
{
    MqttThread link;
    QSignalSpy collide(&link, &MqttThread::CollideSignal);
    deliver(link, prefix + "DEV-N1/Data", liveData(10));
    QCOMPARE(collide.size(), 0);
    QVERIFY(link.neighbours().isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("mymqtt.txt")));
}

// The ids "12" and "123" share a prefix. The test checks that matching on the id level is exact,
// whichever id comes first.
void PlatformLinkTest::sendersAreToldApartByExactDeviceId()
{
    MqttThread link;
    QSignalSpy collide(&link, &MqttThread::CollideSignal);
    deliver(link, prefix + "12/Workset", workset("T12"));
    deliver(link, prefix + "123/Workset", workset("T123"));
    QCOMPARE(link.neighbours().size(), 2);

    deliver(link, prefix + "123/Data", liveData(33));
    QCOMPARE(collide.size(), 1);
    // The signal carries the matched record merged with the live values: name T123 from the work
    // set, rotation 33, travel 20 and height 3.
    FoundationData heard = collide.first().first().value<FoundationData>();
    QCOMPARE(heard.top, QStringLiteral("123"));
    QCOMPARE(heard.name, QStringLiteral("T123"));
    QCOMPARE(heard.rotation, 33.0f);
    QCOMPARE(heard.travel, 20.0f);
    QCOMPARE(heard.height, 3.0f);

    deliver(link, prefix + "12/Data", liveData(44));
    QCOMPARE(collide.size(), 2);
    QCOMPARE(collide.last().first().value<FoundationData>().top, QStringLiteral("12"));
    // The second record added, "123", still holds rotation 33 after the 44 sent for "12", so live
    // data updates only the sender's record.
    QCOMPARE(link.neighbours().at(1).rotation, 33.0f);

    // The channel is the exact last level.
    deliver(link, prefix + "123/DataX", liveData(55));
    deliver(link, prefix + "123/Data/Extra", liveData(55));
    QCOMPARE(collide.size(), 2);
}

void PlatformLinkTest::ignoresMalformedAndAnonymousMessages()
{
    MqttThread link;
    QSignalSpy collide(&link, &MqttThread::CollideSignal);
    // Truncated JSON must add nothing.
    deliver(link, prefix + "DEV-N1/Workset", "{\"workset\":");
    deliver(link, prefix + "/Workset", workset("anonymous")); // empty device-id level
    // A topic with a single level has no device-id level at all.
    deliver(link, "Workset", workset("no levels"));
    // Any peer on the platform broker can send this; Qt's parser would lose memory on each.
    deliver(link, prefix + "DEV-N1/Workset", R"({"":[{}],"":[]})");
    // The key "workset" appears twice. The test expects nothing to be added even though the first
    // copy holds a usable general element.
    deliver(link, prefix + "DEV-N1/Workset",
            R"({"workset":[{"object":"general","armlen":60}],"workset":[]})");
    QVERIFY(link.neighbours().isEmpty());
}

// A truncated array makes ConfigureStaticRead fail and leaves the list empty. Of the three entries
// in the complete array, only the one with a non-empty "top" becomes a neighbour: the entry with
// an empty id and the bare number 7 are skipped.
void PlatformLinkTest::unusableNeighbourFileStartsEmpty()
{
    QFile file(QStringLiteral("mymqtt.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"([{"top":"DEV-N1","name":"T2"},{"top":"","name":"no id"},7,)");
    file.close();
    MqttThread link;
    QVERIFY(!link.ConfigureStaticRead());
    QVERIFY(link.neighbours().isEmpty());

    // Opening with WriteOnly truncates the earlier content.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"([{"top":"DEV-N1","name":"T2"},{"top":"","name":"no id"},7])");
    file.close();
    MqttThread second;
    QVERIFY(second.ConfigureStaticRead());
    QCOMPARE(second.neighbours().size(), 1);
}

// The first TopSlots call appends "#" to the filter and stores the own device id. The second call,
// with another filter and id, changes neither, so the link joins only once.
void PlatformLinkTest::joinsOnceAndIgnoresOwnPublications()
{
    MqttThread link;
    link.TopSlots(QStringLiteral("F/7/0/CO1/DE1/PR1/+/+/+/"), QStringLiteral("DEV-OWN"));
    link.TopSlots(QStringLiteral("F/8/0/X/Y/Z/+/+/+/"), QStringLiteral("OTHER"));
    QCOMPARE(link.subscriptionFilter(), QStringLiteral("F/7/0/CO1/DE1/PR1/+/+/+/#"));
    QCOMPARE(link.ownDevice(), QStringLiteral("DEV-OWN"));

    // A work set under the own device id is dropped even though its VE/OW levels differ from
    // prefix.
    deliver(link, QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/DEV-OWN/Workset"), workset("T1"));
    QVERIFY(link.neighbours().isEmpty());
    deliver(link, prefix + "DEV-OWN1/Workset", workset("T9")); // a longer id is someone else
    QCOMPARE(link.neighbours().size(), 1);
}

void PlatformLinkTest::publishesReportsUnderOwnTopic()
{
    const QString own = QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/DEV-OWN");
    // Uses a real broker on port 22222, observed through a subscription to the own topic's
    // subtree.
    TestSupport::BusObserver platform(22222, {own + QStringLiteral("/#")});
    QVERIFY(platform.isConnected());
    MqttThread link;
    link.TopSlots(QStringLiteral("F/7/0/CO1/DE1/PR1/+/+/+/"), QStringLiteral("DEV-OWN"));
    // The connection is made asynchronously after TopSlots, so wait up to 5 s for a connected
    // client before publishing.
    QVERIFY(
        QTest::qWaitFor([&] { return link.client() && link.client()->isConnectedToHost(); }, 5000));

    link.VicinityAttributeSlots(own, QStringLiteral("attribute"));
    link.VicinityAttitudeSlots(own, QStringLiteral("attitude"));
    link.VicinityStatusSlots(own, QStringLiteral("status"));
    link.AlarmSlots(QStringLiteral("text"), 15, own, true);
    // The alarm is published last. Once it has arrived, the test expects all four messages in
    // publish order.
    QVERIFY(platform.waitForCount(own + QStringLiteral("/Alarm"), 1));
    const QList<TestSupport::ObservedMessage> messages = platform.messages();
    QCOMPARE(messages.size(), 4);
    // The alarm goes out as JSON, with "upload":"alarm" and the text in the first element's
    // "detail". The vicinity payloads arrive byte for byte as passed in.
    const QJsonObject alarm = QJsonDocument::fromJson(messages.at(3).payload).object();
    QCOMPARE(alarm.value("upload").toString(), QStringLiteral("alarm"));
    QCOMPARE(alarm.value("alarm").toArray().first().toObject().value("detail").toString(),
             QStringLiteral("text"));
    QCOMPARE(messages.at(0).topic, own + QStringLiteral("/Vicinity/Attribute"));
    QCOMPARE(messages.at(0).payload, QByteArray("attribute"));
    QCOMPARE(messages.at(1).topic, own + QStringLiteral("/Vicinity/Attitude"));
    QCOMPARE(messages.at(2).payload, QByteArray("status"));
    // Every report is expected at QoS 0 and not retained.
    for (const TestSupport::ObservedMessage &message : messages) {
        QCOMPARE(message.qos, 0);
        QVERIFY(!message.retained);
    }
}

CRANE_TEST_GUILESS_MAIN(PlatformLinkTest)
#include "tst_platformlink.moc"
