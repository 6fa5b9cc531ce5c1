#include "jcjj.h"

#include <testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

const QString ownPrefix = QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/");

FoundationData ownCrane()
{
    FoundationData own;
    own.top = QStringLiteral("DEV-OWN");
    own.name = QStringLiteral("T1");
    own.MqttDataTop = ownPrefix;
    own.armlen = 50;
    own.craneheight = 40;
    own.reararm = 15;
    own.safelen = 5;
    own.travel = 10;
    own.height = 5;
    own.rotation = 0;
    return own;
}

// A neighbour whose mast stands 80 m along +x; at rotation 0 its jib points back at the own
// mast, 10 m above the own jib.
FoundationData neighbourCrane(const QString &top = QStringLiteral("DEV-N1"))
{
    FoundationData n;
    n.top = top;
    n.name = QStringLiteral("T2");
    n.armlen = 60;
    n.craneheight = 50;
    n.reararm = 15;
    n.safelen = 5;
    n.travel = 40;
    n.height = 2;
    n.rotation = 0;
    return n;
}

// A luffing jib (tip at the working radius `travel`) or a flat-top one, its jib foot at
// `craneheight`, the hook reading measured down from where the rope leaves the jib.
FoundationData crane(const QString &type, float armlen, float craneheight, float reararm,
                     float travel, float height, float rotation)
{
    FoundationData f;
    f.type = type;
    f.heightzero = QStringLiteral("top");
    f.armlen = armlen;
    f.craneheight = craneheight;
    f.reararm = reararm;
    f.travel = travel;
    f.height = height;
    f.rotation = rotation;
    return f;
}

QJsonObject neighbourEntry(const QString &top, const QString &name, double locationX)
{
    return {{QStringLiteral("top"), top},
            {QStringLiteral("name"), name},
            {QStringLiteral("location_X"), locationX},
            {QStringLiteral("location_Y"), 0},
            {QStringLiteral("moffset"), 0},
            {QStringLiteral("hoffset"), 0},
            {QStringLiteral("craneheight"), 50}};
}

bool writeNeighbourFile(const QJsonArray &entries)
{
    QFile file(QStringLiteral("jcjj.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    return true;
}

// An engine started from a neighbour file of `entries`, the own crane known.
bool startWithNeighbours(JCJJ &engine, const QJsonArray &entries)
{
    if (!writeNeighbourFile(entries) || !engine.ConfigureStaticRead())
        return false;
    engine.mylocal(ownCrane());
    return true;
}

struct AlarmSpy
{
    explicit AlarmSpy(JCJJ *engine)
        : spy(engine, &JCJJ::CollideMessageSignals)
    {}
    QList<QList<QVariant>> atLevel(int level) const
    {
        QList<QList<QVariant>> result;
        for (const QList<QVariant> &call : spy) {
            if (call.at(1).toInt() == level)
                result.append(call);
        }
        return result;
    }
    QSignalSpy spy;
};

} // namespace

class CollisionEngineTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void positionsNewNeighbourWhenBothJibsAreMarked();
    void doesNotPositionBelowMarkLength_data();
    void doesNotPositionBelowMarkLength();
    void raisesSlewingAlarmOnceAndWithdrawsWithSameText();
    void slewingAlarmRaisedAtExactlyTwiceSafeDistance();
    void raisesStructureAlarmJibAgainstRope();
    void luffingJibsRaiseWhatTheirPartsReach_data();
    void luffingJibsRaiseWhatTheirPartsReach();
    void ownMovementRechecksOnlineNeighbours_data();
    void ownMovementRechecksOnlineNeighbours();
    void republishesWhatIsRaisedOnRequest();
    void identicalMessagesSendReportsOnce();
    void reportsGoToPlatformOnlyUnderCompleteOwnTopic();
    void unknownDeviceCausesNothing();
    void matchesNeighboursByDeviceIdNotLabel();
    void recordWithoutDeviceIdIsDropped();
    void valueThatIsNotFiniteKeepsLastValidState();
    void silentNeighbourGoesOfflineAfterTenTicks();
    void ageingAloneReportsTheOnlyNeighbourOffline();
    void neighbourFileRoundTrip();
    void unusableNeighbourFileStartsEmpty_data();
    void unusableNeighbourFileStartsEmpty();
};

void CollisionEngineTest::init()
{
    QFile::remove(QStringLiteral("jcjj.txt"));
}

void CollisionEngineTest::positionsNewNeighbourWhenBothJibsAreMarked()
{
    JCJJ engine;
    FoundationData own = ownCrane();
    own.armlen = 999;
    own.travel = 20;
    own.rotation = 90;
    engine.mylocal(own);

    FoundationData incoming = neighbourCrane(QStringLiteral("DEV-N9"));
    incoming.armlen = 999;
    incoming.travel = 30;
    incoming.rotation = 250;
    incoming.offset = 7;
    incoming.name = QStringLiteral("T9");

    engine.CollideSlots(incoming);
    QCOMPARE(engine.neighbours().size(), 1);
    tBasis record = engine.neighbours().first();
    QCOMPARE(record.top, QStringLiteral("DEV-N9"));
    QCOMPARE(record.location_X, 50.0f);
    QCOMPARE(record.hoffset, 7.0f);
    QVERIFY(record.name.isEmpty());
    QVERIFY(QFile::exists(QStringLiteral("jcjj.txt")));

    QSignalSpy vicinity(&engine, &JCJJ::VicinityAttributeSignals);
    engine.CollideSlots(incoming);
    record = engine.neighbours().first();
    QCOMPARE(record.location_X, 50.0f);
    QCOMPARE(record.moffset, 90.0f);
    QCOMPARE(record.hoffset, 250.0f);
    QCOMPARE(record.name, QStringLiteral("T9"));
    QCOMPARE(record.absolute_X, 50.0f);
    QVERIFY(std::abs(record.absolute_Y) < 1e-3f);

    QCOMPARE(vicinity.size(), 1);
    const QJsonObject report =
        QJsonDocument::fromJson(vicinity.first().first().toString().toUtf8()).object();
    const QJsonObject entry = report.value("neighbours").toArray().first().toObject();
    QCOMPARE(entry.value("x").toDouble(), 50.0);
    QCOMPARE(entry.value("y").toDouble(), 0.0);
    QCOMPARE(entry.value("label").toString(), QStringLiteral("T9"));

    // The position survives a restart.
    JCJJ restarted;
    QVERIFY(restarted.ConfigureStaticRead());
    QCOMPARE(restarted.neighbours().first().moffset, 90.0f);
    QCOMPARE(restarted.neighbours().first().name, QStringLiteral("T9"));
}

void CollisionEngineTest::doesNotPositionBelowMarkLength_data()
{
    QTest::addColumn<float>("ownArm");
    QTest::addColumn<float>("neighbourArm");
    QTest::newRow("own below") << 998.99f << 999.0f;
    QTest::newRow("neighbour below") << 999.0f << 998.99f;
}

void CollisionEngineTest::doesNotPositionBelowMarkLength()
{
    QFETCH(float, ownArm);
    QFETCH(float, neighbourArm);
    JCJJ engine;
    FoundationData own = ownCrane();
    own.armlen = ownArm;
    engine.mylocal(own);
    FoundationData incoming = neighbourCrane();
    incoming.armlen = neighbourArm;
    engine.CollideSlots(incoming);
    QVERIFY(engine.neighbours().isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("jcjj.txt")));
}

void CollisionEngineTest::raisesSlewingAlarmOnceAndWithdrawsWithSameText()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 80)}));
    AlarmSpy alarms(&engine);

    FoundationData incoming = neighbourCrane();
    engine.CollideSlots(incoming); // jibs overlap in plan, 10 m apart in height
    engine.CollideSlots(incoming);
    QCOMPARE(alarms.spy.size(), 1);
    const QList<QVariant> raised = alarms.spy.first();
    const QString expectedText = QStringLiteral("回转距离进人T2塔机\n回转区还有0.00米");
    QCOMPARE(raised.at(0).toString(), expectedText);
    QCOMPARE(raised.at(1).toInt(), 15);
    QCOMPARE(raised.at(2).toString(), ownPrefix + QStringLiteral("DEV-OWN"));
    QCOMPARE(raised.at(3).toBool(), true);

    incoming.rotation = 90; // neighbour jib now 30 m from the own jib
    engine.CollideSlots(incoming);
    engine.CollideSlots(incoming);
    QCOMPARE(alarms.spy.size(), 2);
    QCOMPARE(alarms.spy.at(1).at(0).toString(), expectedText);
    QCOMPARE(alarms.spy.at(1).at(1).toInt(), 15);
    QCOMPARE(alarms.spy.at(1).at(3).toBool(), false);
}

void CollisionEngineTest::slewingAlarmRaisedAtExactlyTwiceSafeDistance()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 60)}));
    AlarmSpy alarms(&engine);

    FoundationData incoming = neighbourCrane();
    incoming.rotation = 180; // jib points away along +x: jib ends 10 m apart
    engine.CollideSlots(incoming);
    QCOMPARE(alarms.atLevel(15).size(), 1);
    QVERIFY(alarms.atLevel(15).first().at(0).toString().endsWith(QStringLiteral("10.00米")));

    FoundationData own = ownCrane();
    own.safelen = 4.99f;
    engine.mylocal(own);
    engine.CollideSlots(incoming);
    QCOMPARE(alarms.atLevel(15).size(), 2);
    QCOMPARE(alarms.atLevel(15).last().at(3).toBool(), false);
}

void CollisionEngineTest::raisesStructureAlarmJibAgainstRope()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 80)}));
    AlarmSpy alarms(&engine);

    FoundationData incoming = neighbourCrane();
    incoming.height = 20; // rope from 50 m down to 30 m, through the own jib at 40 m
    engine.CollideSlots(incoming);
    engine.CollideSlots(incoming);
    QCOMPARE(alarms.atLevel(25).size(), 1);
    const QString expectedText = QStringLiteral("\n大臂到T2塔吊吊绳\n0.00米");
    QCOMPARE(alarms.atLevel(25).first().at(0).toString(), expectedText);
    QCOMPARE(alarms.atLevel(25).first().at(3).toBool(), true);

    incoming.height = 2;
    engine.CollideSlots(incoming);
    QCOMPARE(alarms.atLevel(25).size(), 2);
    QCOMPARE(alarms.atLevel(25).last().at(0).toString(), expectedText);
    QCOMPARE(alarms.atLevel(25).last().at(3).toBool(), false);
}

void CollisionEngineTest::luffingJibsRaiseWhatTheirPartsReach_data()
{
    // Own crane at the origin, its jib along +x (rotation 0); the neighbour's mast at
    // (neighbourX, 0), its jib along -x at rotation 0 and along +x at rotation 180. A luffing
    // jib of length L with travel r has its tip at radius r, sqrt(L^2 - r^2) above its foot.
    QTest::addColumn<FoundationData>("own");
    QTest::addColumn<FoundationData>("neighbour");
    QTest::addColumn<double>("neighbourX");
    QTest::addColumn<QStringList>("raised");
    const QString luffing = QStringLiteral("swingboom");
    const QString flat = QStringLiteral("crop");

    // Own tip at (35, 69.37): sqrt(45.69^2 - 35^2) = 29.37 above the foot at 40 m. The
    // neighbour's counter-jib ends at (35, 70): 0.63 m above the tip, where the rope starts.
    // In plan the own jib reaches 35, the neighbour's starts at 60: 25 m, above 2 x 3.
    FoundationData own = crane(luffing, 45.69f, 40, 15, 35, 20, 0);
    own.safelen = 3;
    QTest::newRow("luffing tip under a counter-jib")
        << own << crane(flat, 50, 70, 25, 20, 10, 180) << 60.0
        << QStringList{QStringLiteral("\n吊绳到T2塔吊后臂\n0.63米"),
                       QStringLiteral("\n大臂到T2塔吊后臂\n0.63米")};

    // Own tip at (30, 80): sqrt(50^2 - 30^2) = 40 above 40 m; the neighbour's at (40, 70):
    // sqrt(50^2 - 40^2) = 30 above 40 m. In plan the jibs end 10 m apart (= 2 x 5); in space
    // the nearest parts are the own rope at x 30 and the neighbour's tip, 10 m apart.
    own = crane(luffing, 50, 40, 15, 30, 20, 0);
    QTest::newRow("luffing against luffing")
        << own << crane(luffing, 50, 40, 15, 40, 10, 0) << 80.0
        << QStringList{QStringLiteral("回转距离进人T2塔机\n回转区还有10.00米")};

    // Travel 1 of 50: the tip at (1, 89.99), sqrt(2500 - 1) = 49.99 above 40 m, 2.01 m under
    // the neighbour's flat jib at 92 m, which crosses above the own mast (0 m apart in plan).
    // The neighbour's rope at x 5 stays 4 m from the own jib and rope.
    own = crane(luffing, 50, 40, 15, 1, 5, 0);
    own.safelen = 3;
    QTest::newRow("luffing jib nearly vertical")
        << own << crane(flat, 50, 92, 10, 25, 10, 0) << 30.0
        << QStringList{QStringLiteral("\n吊绳到T2塔吊大臂\n2.01米"),
                       QStringLiteral("\n大臂到T2塔吊大臂\n2.01米"),
                       QStringLiteral("回转距离进人T2塔机\n回转区还有0.00米")};

    // Travel 45 beyond L 40: the jib lies flat, tip and rope at x 40, 5 m short of the
    // neighbour's counter-jib end at x 45 (the trolley travel would hang the rope through it).
    own = crane(luffing, 40, 40, 15, 45, 10, 0);
    own.safelen = 5.5f;
    QTest::newRow("luffing travel beyond the jib length")
        << own << crane(flat, 50, 40, 15, 20, 10, 180) << 60.0
        << QStringList{QStringLiteral("\n吊绳到T2塔吊后臂\n5.00米"),
                       QStringLiteral("\n大臂到T2塔吊后臂\n5.00米")};
}

void CollisionEngineTest::luffingJibsRaiseWhatTheirPartsReach()
{
    QFETCH(FoundationData, own);
    QFETCH(FoundationData, neighbour);
    QFETCH(double, neighbourX);
    QFETCH(QStringList, raised);

    QVERIFY(writeNeighbourFile({neighbourEntry("DEV-N1", "T2", neighbourX)}));
    JCJJ engine;
    QVERIFY(engine.ConfigureStaticRead());
    engine.mylocal(own);
    AlarmSpy alarms(&engine);
    neighbour.top = QStringLiteral("DEV-N1");
    neighbour.name = QStringLiteral("T2");
    engine.CollideSlots(neighbour);

    QStringList texts;
    for (const QList<QVariant> &call : qAsConst(alarms.spy)) {
        QVERIFY(call.at(3).toBool());
        texts << call.at(0).toString();
    }
    texts.sort();
    QCOMPARE(texts, raised);
}

void CollisionEngineTest::ownMovementRechecksOnlineNeighbours_data()
{
    QTest::addColumn<float>("neighbourHook");
    QTest::addColumn<QString>("structureText"); // empty: the structure check stays clear
    // The neighbour's jib 10 m above the own one: only the jibs in plan come near.
    QTest::newRow("jib into a jib in plan") << 2.0f << QString();
    // Its rope hangs from 50 m down to 30 m at x 40: the own jib at 40 m slews through it.
    QTest::newRow("jib into a rope") << 20.0f << QStringLiteral("\n大臂到T2塔吊吊绳\n0.00米");
}

void CollisionEngineTest::ownMovementRechecksOnlineNeighbours()
{
    QFETCH(float, neighbourHook);
    QFETCH(QString, structureText);
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 80)}));
    AlarmSpy alarms(&engine);

    // The own jib points away (along -x), 20 m in plan from the neighbour's, which points at
    // the own mast; the neighbour reports once and falls silent.
    FoundationData own = ownCrane();
    own.rotation = 180;
    own.offset = 7;
    engine.mylocal(own);
    FoundationData neighbour = neighbourCrane();
    neighbour.height = neighbourHook;
    engine.CollideSlots(neighbour);
    QCOMPARE(alarms.spy.size(), 0);

    // The own crane slews into it: raised on this one own record, and only once.
    const int raisedCount = structureText.isEmpty() ? 1 : 2;
    own.rotation = 0;
    engine.mylocal(own);
    QCOMPARE(alarms.spy.size(), raisedCount);
    const QString expectedText = QStringLiteral("回转距离进人T2塔机\n回转区还有0.00米");
    QCOMPARE(alarms.atLevel(15).size(), 1);
    QCOMPARE(alarms.atLevel(15).first().at(0).toString(), expectedText);
    QCOMPARE(alarms.atLevel(15).first().at(3).toBool(), true);
    if (!structureText.isEmpty()) {
        QCOMPARE(alarms.atLevel(25).size(), 1);
        QCOMPARE(alarms.atLevel(25).first().at(0).toString(), structureText);
        QCOMPARE(alarms.atLevel(25).first().at(3).toBool(), true);
    }
    engine.mylocal(own);
    QCOMPARE(alarms.spy.size(), raisedCount);
    QCOMPARE(engine.ownRecord().offset, 7.0f); // the own record stays as it arrived

    // And out again: withdrawn with the same texts.
    own.rotation = 180;
    engine.mylocal(own);
    QCOMPARE(alarms.spy.size(), 2 * raisedCount);
    QCOMPARE(alarms.atLevel(15).last().at(0).toString(), expectedText);
    QCOMPARE(alarms.atLevel(15).last().at(3).toBool(), false);
    if (!structureText.isEmpty()) {
        QCOMPARE(alarms.atLevel(25).last().at(0).toString(), structureText);
        QCOMPARE(alarms.atLevel(25).last().at(3).toBool(), false);
    }

    // An offline neighbour's last position is no longer trusted.
    for (int tick = 0; tick <= JCJJ::onlineAgeLimit; ++tick)
        engine.ageNeighbours();
    own.rotation = 0;
    engine.mylocal(own);
    QCOMPARE(alarms.spy.size(), 2 * raisedCount);
}

void CollisionEngineTest::republishesWhatIsRaisedOnRequest()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(
        engine, {neighbourEntry("DEV-N1", "T2", 80), neighbourEntry("DEV-N2", "T3", 200)}));
    AlarmSpy alarms(&engine);
    engine.republishRaisedAlarms();
    QCOMPARE(alarms.spy.size(), 0);

    FoundationData close = neighbourCrane();
    close.height = 20; // slewing alarm and the jib against the rope
    engine.CollideSlots(close);
    FoundationData far = neighbourCrane(QStringLiteral("DEV-N2"));
    far.name = QStringLiteral("T3");
    engine.CollideSlots(far);
    const QList<QList<QVariant>> raised = alarms.spy;
    QCOMPARE(raised.size(), 2);

    alarms.spy.clear();
    engine.republishRaisedAlarms();
    QCOMPARE(alarms.spy, raised);

    // Withdrawn alarms are not raised again.
    close.rotation = 90;
    close.height = 2;
    engine.CollideSlots(close);
    alarms.spy.clear();
    engine.republishRaisedAlarms();
    QCOMPARE(alarms.spy.size(), 0);
}

void CollisionEngineTest::identicalMessagesSendReportsOnce()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 80)}));
    QSignalSpy attitude(&engine, qOverload<QString>(&JCJJ::VicinityAttitudeSignals));
    QSignalSpy vicinity(&engine, &JCJJ::VicinityAttributeSignals);
    QSignalSpy status(&engine, qOverload<QString>(&JCJJ::VicinityStatusSignals));

    FoundationData incoming = neighbourCrane();
    engine.CollideSlots(incoming);
    engine.CollideSlots(incoming);
    QCOMPARE(attitude.size(), 1);
    QCOMPARE(vicinity.size(), 1);
    QCOMPARE(status.size(), 1);

    incoming.rotation = 12.5f; // only the pose moves
    engine.CollideSlots(incoming);
    QCOMPARE(attitude.size(), 2);
    QCOMPARE(vicinity.size(), 1);
    QCOMPARE(status.size(), 1);
}

void CollisionEngineTest::reportsGoToPlatformOnlyUnderCompleteOwnTopic()
{
    QVERIFY(writeNeighbourFile({neighbourEntry("DEV-N1", "T2", 80)}));
    JCJJ engine;
    QVERIFY(engine.ConfigureStaticRead());
    QSignalSpy platformVicinity(&engine, &JCJJ::VicinitytoVSignals);
    QSignalSpy platformStatus(&engine, qOverload<QString, QString>(&JCJJ::VicinityStatusSignals));

    FoundationData anonymous = ownCrane();
    anonymous.top.clear();
    engine.mylocal(anonymous);
    engine.CollideSlots(neighbourCrane());
    QCOMPARE(platformVicinity.size(), 0);

    engine.mylocal(ownCrane());
    FoundationData incoming = neighbourCrane();
    incoming.armlen = 61; // a changed vicinity text
    engine.CollideSlots(incoming);
    QCOMPARE(platformVicinity.size(), 1);
    QCOMPARE(platformVicinity.first().at(0).toString(), ownPrefix + QStringLiteral("DEV-OWN"));
    QCOMPARE(platformStatus.size(), 0); // status text unchanged since the first message
}

void CollisionEngineTest::unknownDeviceCausesNothing()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 80)}));
    QSignalSpy vicinity(&engine, &JCJJ::VicinityAttributeSignals);
    AlarmSpy alarms(&engine);
    engine.CollideSlots(neighbourCrane(QStringLiteral("DEV-N")));
    engine.CollideSlots(neighbourCrane(QStringLiteral("DEV-N12")));
    QCOMPARE(vicinity.size(), 0);
    QCOMPARE(alarms.spy.size(), 0);
}

void CollisionEngineTest::matchesNeighboursByDeviceIdNotLabel()
{
    // Two cranes with the same label, and one with none.
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 80),
                                         neighbourEntry("DEV-N2", "T2", 200),
                                         neighbourEntry("DEV-N3", "", 300)}));
    AlarmSpy alarms(&engine);

    FoundationData second = neighbourCrane(QStringLiteral("DEV-N2"));
    second.rotation = 33;
    engine.CollideSlots(second);
    const QList<tBasis> list = engine.neighbours();
    QCOMPARE(list.at(0).rotation, 0.0f);
    QCOMPARE(list.at(1).rotation, 33.0f);
    QCOMPARE(alarms.spy.size(), 0); // 200 m away: the first crane's geometry was not used

    FoundationData third = neighbourCrane(QStringLiteral("DEV-N3"));
    third.name.clear();
    third.rotation = 44;
    engine.CollideSlots(third);
    QCOMPARE(engine.neighbours().at(2).rotation, 44.0f);
    QCOMPARE(engine.neighbours().at(0).rotation, 0.0f);
}

void CollisionEngineTest::recordWithoutDeviceIdIsDropped()
{
    JCJJ engine;
    FoundationData own = ownCrane();
    own.armlen = 999;
    engine.mylocal(own);
    FoundationData incoming = neighbourCrane(QString());
    incoming.armlen = 999;
    engine.CollideSlots(incoming);
    QVERIFY(engine.neighbours().isEmpty());
}

void CollisionEngineTest::valueThatIsNotFiniteKeepsLastValidState()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 80)}));
    AlarmSpy alarms(&engine);

    FoundationData incoming = neighbourCrane();
    engine.CollideSlots(incoming);
    QCOMPARE(alarms.atLevel(15).size(), 1);

    FoundationData broken = incoming;
    broken.rotation = std::numeric_limits<float>::quiet_NaN();
    engine.CollideSlots(broken);
    broken.rotation = 0;
    broken.travel = std::numeric_limits<float>::infinity();
    engine.CollideSlots(broken);
    FoundationData brokenOwn = ownCrane();
    brokenOwn.safelen = std::numeric_limits<float>::quiet_NaN();
    engine.mylocal(brokenOwn);
    QCOMPARE(alarms.spy.size(), 1); // nothing withdrawn by a NaN
    QCOMPARE(engine.neighbours().first().rotation, 0.0f);
    QCOMPARE(engine.ownRecord().safelen, 5.0f);

    incoming.rotation = 90;
    engine.CollideSlots(incoming);
    QCOMPARE(alarms.atLevel(15).size(), 2);
    QCOMPARE(alarms.atLevel(15).last().at(3).toBool(), false);
}

void CollisionEngineTest::silentNeighbourGoesOfflineAfterTenTicks()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(
        engine, {neighbourEntry("DEV-N1", "T2", 80), neighbourEntry("DEV-N2", "T3", 300)}));
    QSignalSpy status(&engine, qOverload<QString>(&JCJJ::VicinityStatusSignals));

    engine.CollideSlots(neighbourCrane(QStringLiteral("DEV-N1")));
    engine.CollideSlots(neighbourCrane(QStringLiteral("DEV-N2")));
    QCOMPARE(status.size(), 1);

    auto statusOfFirst = [&status] {
        const QJsonObject report =
            QJsonDocument::fromJson(status.last().first().toString().toUtf8()).object();
        return report.value("neighbours").toArray().first().toObject().value("status").toString();
    };
    QCOMPARE(statusOfFirst(), QStringLiteral("online"));

    for (int tick = 0; tick < 9; ++tick)
        engine.ageNeighbours();
    engine.CollideSlots(neighbourCrane(QStringLiteral("DEV-N2")));
    QCOMPARE(status.size(), 1); // nine silent ticks: still online

    engine.ageNeighbours();
    engine.CollideSlots(neighbourCrane(QStringLiteral("DEV-N2")));
    QCOMPARE(status.size(), 2);
    QCOMPARE(statusOfFirst(), QStringLiteral("offline"));

    engine.CollideSlots(neighbourCrane(QStringLiteral("DEV-N1")));
    QCOMPARE(status.size(), 3);
    QCOMPARE(statusOfFirst(), QStringLiteral("online"));
}

void CollisionEngineTest::ageingAloneReportsTheOnlyNeighbourOffline()
{
    JCJJ engine;
    QVERIFY(startWithNeighbours(engine, {neighbourEntry("DEV-N1", "T2", 80)}));
    QSignalSpy local(&engine, qOverload<QString>(&JCJJ::VicinityStatusSignals));
    QSignalSpy platform(&engine, qOverload<QString, QString>(&JCJJ::VicinityStatusSignals));
    engine.CollideSlots(neighbourCrane(QStringLiteral("DEV-N1")));
    QCOMPARE(local.size(), 1);

    auto status = [](const QString &text) {
        return QJsonDocument::fromJson(text.toUtf8())
            .object()
            .value("neighbours")
            .toArray()
            .first()
            .toObject()
            .value("status")
            .toString();
    };
    for (int tick = 0; tick < 9; ++tick)
        engine.ageNeighbours();
    QTest::qWait(50);
    QCOMPARE(local.size(), 1);

    // No other neighbour will speak: the tenth tick itself sends the report, on both links.
    engine.ageNeighbours();
    QTRY_COMPARE(local.size(), 2);
    QCOMPARE(status(local.last().first().toString()), QStringLiteral("offline"));
    QCOMPARE(platform.size(), 2);
    QCOMPARE(platform.last().first().toString(), ownPrefix + QStringLiteral("DEV-OWN"));
    QCOMPARE(platform.last().at(1).toString(), local.last().first().toString());

    engine.ageNeighbours();
    engine.ageNeighbours();
    QTest::qWait(50);
    QCOMPARE(local.size(), 2);
}

void CollisionEngineTest::neighbourFileRoundTrip()
{
    QJsonObject entry = neighbourEntry("DEV-N1", "T2", 80.25);
    entry.insert("absolute_X", 12.5);
    entry.insert("absolute_Y", -3.25);
    entry.insert("moffset", 33.5);
    entry.insert("hoffset", 210);
    entry.insert("armwidth", 2);
    entry.insert("heightzero", "bottom");
    entry.insert("type", "crop");
    QVERIFY(writeNeighbourFile({entry, QJsonValue(42), neighbourEntry("", "no id", 10)}));

    JCJJ engine;
    QVERIFY(engine.ConfigureStaticRead());
    QCOMPARE(engine.neighbours().size(), 1); // the number and the record without id skipped
    QVERIFY(engine.ConfigureStaticWrit());

    JCJJ restarted;
    QVERIFY(restarted.ConfigureStaticRead());
    const tBasis r = restarted.neighbours().first();
    QCOMPARE(r.top, QStringLiteral("DEV-N1"));
    QCOMPARE(r.name, QStringLiteral("T2"));
    QCOMPARE(r.location_X, 80.25f);
    QCOMPARE(r.absolute_X, 12.5f);
    QCOMPARE(r.absolute_Y, -3.25f);
    QCOMPARE(r.moffset, 33.5f);
    QCOMPARE(r.hoffset, 210.0f);
    QCOMPARE(r.armwidth, 2.0f);
    QCOMPARE(r.craneheight, 50.0f);
    QCOMPARE(r.heightzero, QStringLiteral("bottom"));
    QCOMPARE(r.type, QStringLiteral("crop"));
}

void CollisionEngineTest::unusableNeighbourFileStartsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("[{\"top\": \"DEV-N1\",");
    QTest::newRow("an object") << QByteArray("{\"top\": \"DEV-N1\"}");
    QTest::newRow("empty") << QByteArray();
}

void CollisionEngineTest::unusableNeighbourFileStartsEmpty()
{
    QFETCH(QByteArray, content);
    QFile file(QStringLiteral("jcjj.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    JCJJ engine;
    QVERIFY(!engine.ConfigureStaticRead());
    QVERIFY(engine.neighbours().isEmpty());
}

CRANE_TEST_GUILESS_MAIN(CollisionEngineTest)
#include "tst_collisionengine.moc"
