// The local bus thread against the test's broker: what the decoder stores from each topic,
// the threshold update with its file, when reports are released and the reconnection.
#include "mqttthread.h"

#include <brokerfixture.h>
#include <busobserver.h>
#include <logcapture.h>
#include <networkisolation.h>
#include <testmain.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using TestSupport::publishOnBus;

namespace {

// Rule file the thread reads as it starts and rewrites on a threshold update; it lies in the
// working directory, and init() removes it before each test.
const QString ruleFile = QStringLiteral("AlarmInsstruction.txt");
// A minimal registration with ids C, D, P, V and O and type 96; the tests that publish it expect
// the prefix "F/96/0/C/D/P/V/O/0/".
const QByteArray identity = "{\"reginfo\":{\"type\":{\"id\":96},\"company\":{\"id\":\"C\","
                            "\"department\":{\"id\":\"D\",\"project\":{\"id\":\"P\"}}},"
                            "\"vendor\":{\"id\":\"V\"},\"owner\":{\"id\":\"O\"}}}";

// Renders the stored live data as one line, so a whole JsonData is checked by one QCOMPARE and a
// mismatch shows every field. %1 to %3 take the three strings in one arg() call, and the float
// values print with up to 7 significant digits, e.g. a travelValue of 21.46 prints as 21.46.
QString describe(const JsonData &d)
{
    return QStringLiteral("wind=%1 hight=%2 travel=%3(%4) rotation=%5 weight=%6(%7) "
                          "momentration=%8(%9) moment=%10 horizontal=%11 vertical=%12")
        .arg(d.wind, d.hight, d.travel)
        .arg(double(d.travelValue), 0, 'g', 7)
        .arg(d.rotation)
        .arg(d.weight)
        .arg(double(d.weightValue), 0, 'g', 7)
        .arg(d.momentration)
        .arg(double(d.momentrationValue), 0, 'g', 7)
        .arg(d.moment)
        .arg(double(d.horizontalValue), 0, 'g', 7)
        .arg(double(d.verticalValue), 0, 'g', 7);
}

// Truncates any existing file; QVERIFY inside a void helper returns only from the helper, so a
// failed open records the failure while the caller goes on.
void writeFile(const QString &name, const QByteArray &text)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// An absent or unreadable file reads as an empty array, which the tests can tell apart from a
// written "[]".
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One AlarmMessageSignals emission: the alarm text and the topic it is meant for.
struct Report
{
    QString alarm;
    QString top;
};

// The thread logs each granted subscription; the last of its four is "Local/Threshold".
const QString lastSubscription =
    QStringLiteral("subscribed is sucessed topic: \"Local/Threshold\"");

} // namespace

// Drives one MqttThread per test against the test's broker. It reads the thread's state through
// blocking calls on that thread and orders itself after published messages by waiting for sentinel
// device ids.
class LocalBusTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LogCapture> m_log;
    // Created by startThread, then stopped, deleted and reset in cleanup, so each test starts with
    // a fresh thread.
    MqttThread *m_thread = nullptr;
    // Appended by the handler connected in startThread; that handler runs on the test thread, so
    // the tests read this list after event-loop waits such as QTest::qWait or QTRY_COMPARE.
    QList<Report> m_reports;
    // Counts sentinels, so each settle() waits for a marker that no earlier call has used.
    int m_sentinel = 0;

    // Runs the thread's state() on the thread the object was moved to and blocks until it returns,
    // so the copy is taken between two of its handlers; calling it from that thread itself would
    // deadlock.
    LocalBusState state()
    {
        LocalBusState current;
        QMetaObject::invokeMethod(
            m_thread, [&] { current = m_thread->state(); }, Qt::BlockingQueuedConnection);
        return current;
    }

    // Starts the thread as the program does and waits until its subscriptions answer.
    bool startThread(int tickInterval = 1000)
    {
        m_thread = new MqttThread;
        // In milliseconds; the rule tests pass 20 to make the ticks fast.
        m_thread->setTickInterval(tickInterval);
        // The QThread object is moved into the thread it runs, so queued calls that use it as
        // context, like the one in state(), execute there.
        m_thread->moveToThread(m_thread);
        connect(m_thread, &MqttThread::AlarmMessageSignals, this,
                [this](const QString &alarm, const QString &top) {
                    m_reports.append({alarm, top});
                });
        const int before = subscriptionsGranted();
        m_thread->start();
        return waitUntilListening(before);
    }

    // How often the broker has granted the thread its last subscription so far.
    static int subscriptionsGranted() { return LogCapture::countContaining(lastSubscription); }

    // The thread listens once the broker has granted its last subscription again since
    // subscriptionsGranted() returned `before`. The count is taken before whatever makes the
    // thread subscribe, as the subscription may come before that call returns.
    bool waitUntilListening(int before)
    {
        QElapsedTimer waited;
        waited.start();
        // Polls every 10 ms for up to 10 s; qWait keeps the event loop running, so reports still
        // reach m_reports in the meantime.
        while (waited.elapsed() < 10000) {
            if (subscriptionsGranted() > before)
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    // Publishes a message that the thread will have handled once the returned wait succeeds:
    // the broker keeps one subscriber's messages in order, so a device id published afterwards
    // arrives later.
    bool settle(const QString &topic, const QByteArray &payload)
    {
        if (!publishOnBus(topic, payload))
            return false;
        // The third call, for example, publishes {"duid":{"value":"sentinel-3"}}; the number makes
        // each marker differ from the last one stored, so an older marker cannot end the wait.
        const QString marker = QStringLiteral("sentinel-%1").arg(++m_sentinel);
        // The marker is published as the device id, so settling overwrites the stored device id
        // with it.
        if (!publishOnBus(QStringLiteral("Local/DUID"),
                          QStringLiteral(R"({"duid":{"value":"%1"}})").arg(marker).toUtf8()))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            if (state().NameTOP == marker)
                return true;
            QTest::qWait(10);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        REQUIRE_ISOLATED_NETWORK();
        m_log = std::make_unique<LogCapture>();
    }

    void init()
    {
        m_reports.clear();
        // Each test starts without rules unless it writes its own file before startThread(), since
        // the thread reads the file as it starts.
        QFile::remove(ruleFile);
    }

    void cleanup()
    {
        if (m_thread) {
            // Called before delete so the QThread is not destroyed while running, which Qt treats
            // as fatal.
            m_thread->stop();
            delete m_thread;
            m_thread = nullptr;
        }
    }

    // Each row publishes its reports in order on Local/Data, and the expected line is describe()
    // of what is stored after the last one.
    void storesLiveData_data()
    {
        QTest::addColumn<QList<QByteArray>>("reports");
        QTest::addColumn<QString>("expected");

        // The second tower entry holds two trolleys and the last trolley holds two hooks, so the
        // first row shows that only the last of each list counts: travel 21.456, height 30.126,
        // weight 2.3456.
        const QByteArray full = R"({"version":"0.1.0","timestamp":1765700000000,"upload":"data",
            "generic":{"wind":12.34,"typeCODE":96},
            "tower":[{"rotation":10,"horizontal":1,"vertical":1,"gantry":[{"travel":5,
                          "hoist":[{"height":1,"weight":1}]}]},
                     {"rotation":359.96,"horizontal":-3.2,"vertical":1.25,"gantry":[
                          {"travel":1,"moment":1,"momentratio":0.1,"hoist":[{"height":2,"weight":9}]},
                          {"travel":21.456,"moment":100.004,"momentratio":0.8567,
                           "hoist":[{"height":7,"weight":5},{"height":30.126,"weight":2.3456}]}]}]})";

        // Traced: wind 12.34 keeps one decimal, 12.3; height 30.126 and travel 21.456 keep two,
        // 30.13 and 21.46. Weight 2.3456 gives 2345 and a value of 2.345, and momentratio 0.8567
        // gives 85.7. Rotation 359.96 shows as 360.0, moment 100.004 as 100.00, and horizontal
        // -3.2 as 3.2.
        QTest::newRow("the last tower entry, trolley and hook win")
            << QList<QByteArray>{full}
            << "wind=12.3 hight=30.13 travel=21.46(21.46) rotation=360.0 weight=2345(2.345) "
               "momentration=85.7(85.7) moment=100.00 horizontal=3.2 vertical=1.25";
        // Only the wind is replaced when tower is absent; 3.25 is shown as 3.2.
        QTest::newRow("a report without tower changes only the wind")
            << QList<QByteArray>{full, R"({"generic":{"wind":3.25}})"}
            << "wind=3.2 hight=30.13 travel=21.46(21.46) rotation=360.0 weight=2345(2.345) "
               "momentration=85.7(85.7) moment=100.00 horizontal=3.2 vertical=1.25";
        // Without generic the wind reads 0, while an empty tower list leaves every tower value as
        // it was.
        QTest::newRow("a report without generic sets the wind to 0")
            << QList<QByteArray>{full, R"({"tower":[]})"}
            << "wind=0.0 hight=30.13 travel=21.46(21.46) rotation=360.0 weight=2345(2.345) "
               "momentration=85.7(85.7) moment=100.00 horizontal=3.2 vertical=1.25";
        // Rotation and horizontal come from the new entry, and its missing vertical becomes 0,
        // while trolley and hook values stay; -5.55 shows as -5.5.
        QTest::newRow("an empty gantry list keeps the trolley and the hook")
            << QList<QByteArray>{full, R"({"generic":{"wind":1},"tower":[{"rotation":-5.55,
                                      "horizontal":0.5,"gantry":[]}]})"}
            << "wind=1.0 hight=30.13 travel=21.46(21.46) rotation=-5.5 weight=2345(2.345) "
               "momentration=85.7(85.7) moment=100.00 horizontal=0.5 vertical=0";
        // A tower entry holding only a negative weight resets every tower value to 0, not just the
        // weight, and without generic the wind is 0 too.
        QTest::newRow("a negative load gives 0 and missing members read as 0")
            << QList<QByteArray>{full, R"({"tower":[{"gantry":[{"hoist":[{"weight":-1.5}]}]}]})"}
            << "wind=0.0 hight=0.00 travel=0.00(0) rotation=0.0 weight=0(0) "
               "momentration=0.0(0) moment=0.00 horizontal=0 vertical=0";
        // Traced: 7.9999 gives 7999 and a value of 7.999, where rounding would have given 8000.
        QTest::newRow("a load is cut, not rounded, to whole kilograms")
            << QList<QByteArray>{R"({"tower":[{"gantry":[{"hoist":[{"weight":7.9999}]}]}]})"}
            << "wind=0.0 hight=0.00 travel=0.00(0) rotation=0.0 weight=7999(7.999) "
               "momentration=0.0(0) moment=0.00 horizontal=0 vertical=0";
        // Neither repeated-key report changes any value stored from the first one; the third
        // repeats its key in the same way as the second.
        QTest::newRow("a report whose objects repeat a key changes nothing")
            << QList<QByteArray>{full, R"({"generic":{"wind":1},"generic":{"wind":2}})",
                                 R"({"":[{}],"":[]})"}
            << "wind=12.3 hight=30.13 travel=21.46(21.46) rotation=360.0 weight=2345(2.345) "
               "momentration=85.7(85.7) moment=100.00 horizontal=3.2 vertical=1.25";
        // An array, a truncated object and a run of 1048576 'x' bytes are each refused without
        // touching the stored data.
        QTest::newRow("a report that is not a JSON object changes nothing")
            << QList<QByteArray>{full, "[1,2,3]", "{\"tower\":", QByteArray(1 << 20, 'x')}
            << "wind=12.3 hight=30.13 travel=21.46(21.46) rotation=360.0 weight=2345(2.345) "
               "momentration=85.7(85.7) moment=100.00 horizontal=3.2 vertical=1.25";
    }

    void storesLiveData()
    {
        QFETCH(QList<QByteArray>, reports);
        QFETCH(QString, expected);
        QVERIFY(startThread());
        // False until the first accepted report, which is what gives the check at the end its
        // meaning.
        QVERIFY(!state().liveDataSeen);
        for (const QByteArray &report : reports)
            QVERIFY(publishOnBus(QStringLiteral("Local/Data"), report));
        QVERIFY(settle(QStringLiteral("Local/DUID"), R"({"duid":{"value":"TC1"}})"));
        const LocalBusState current = state();
        QCOMPARE(describe(current.jsondata), expected);
        // Still set in rows whose later reports were refused, because every row starts with an
        // accepted report.
        QVERIFY(current.liveDataSeen);
    }

    // prefix is the expected ProjectTOP after the identity; duid is the expected NameTOP after the
    // device id is published once more following "last".
    void buildsThePlatformAddress_data()
    {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QByteArray>("deviceId");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("duid");

        // Labels and the generic block do not appear in the prefix; only the ids do, as
        // F/type/0/company/department/project/vendor/owner/0/.
        const QByteArray identity = R"({"version":"0.1.0","upload":"reginfo","reginfo":{
            "type":{"id":96,"label":"塔机"},
            "company":{"id":"C01","label":"建工","department":{"id":"D02","label":"一分",
                "project":{"id":"P03","label":"项目"}}},
            "vendor":{"id":"V04","label":"厂"},"owner":{"id":"O05","label":"主"},
            "generic":{"linkman":"张","telephone":"1","fieldnumber":"7"}}})";

        QTest::newRow("full identity, vendor before owner")
            << identity << QByteArray(R"({"duid":{"value":"TC0042"}})")
            << "F/96/0/C01/D02/P03/V04/O05/0/"
            << "TC0042";
        // The type id must be a number: "96" as text yields 0 in the prefix, while the text ids
        // are still used.
        QTest::newRow("a type id given as text counts as 0")
            << QByteArray(R"({"reginfo":{"type":{"id":"96"},"company":{"id":"C01",
                   "department":{"id":"D02","project":{"id":"P03"}}},
                   "vendor":{"id":"V04"},"owner":{"id":"O05"}}})")
            << QByteArray(R"({"duid":{"value":"A"}})") << "F/0/0/C01/D02/P03/V04/O05/0/"
            << "A";
        // Ids that are missing, not texts, empty or hold "/", "+" or "#" would reshape the
        // topic (a publish on "TC+42" is a protocol error the broker drops the link for): the
        // report is refused and the last usable value stays.
        QTest::newRow("missing and non-text ids are refused")
            << QByteArray(R"({"reginfo":{"type":{"id":16},"vendor":{"id":7},"owner":{}}})")
            << QByteArray(R"({"duid":{"value":12}})") << ""
            << "last";
        // The prefix stays empty because a refused identity never sets one and each test starts a
        // new thread.
        QTest::newRow("a report without reginfo is refused")
            << QByteArray(R"({"upload":"reginfo"})") << QByteArray(R"({"duid":{}})") << ""
            << "last";
        // The identity is accepted here, so only the device id is refused.
        QTest::newRow("a wildcard in the device id")
            << identity << QByteArray(R"({"duid":{"value":"TC+42"}})")
            << "F/96/0/C01/D02/P03/V04/O05/0/"
            << "last";
        // A lone "#" is refused just as a "+" inside an id is.
        QTest::newRow("a device id of a wildcard alone")
            << identity << QByteArray("{\"duid\":{\"value\":\"#\"}}")
            << "F/96/0/C01/D02/P03/V04/O05/0/"
            << "last";
        // Refused as well, though it holds no wildcard.
        QTest::newRow("an empty device id")
            << identity << QByteArray(R"({"duid":{"value":""}})") << "F/96/0/C01/D02/P03/V04/O05/0/"
            << "last";
        QByteArray slash = identity;
        // The project id becomes "P0/3", so the whole identity is refused and the prefix stays
        // empty, while a valid device id is still taken.
        slash.replace("\"P03\"", "\"P0/3\"");
        QTest::newRow("a level separator in the project id")
            << slash << QByteArray(R"({"duid":{"value":"TC0042"}})") << ""
            << "TC0042";
        QByteArray plus = identity;
        // The same holds for an owner id that is just "+".
        plus.replace("\"O05\"", "\"+\"");
        QTest::newRow("a wildcard as owner id")
            << plus << QByteArray(R"({"duid":{"value":"TC0042"}})") << ""
            << "TC0042";
    }

    void buildsThePlatformAddress()
    {
        QFETCH(QByteArray, identity);
        QFETCH(QByteArray, deviceId);
        QFETCH(QString, prefix);
        QFETCH(QString, duid);
        QVERIFY(startThread());
        // Settled, so the identity has been handled before its prefix is compared.
        QVERIFY(settle(QStringLiteral("Local/IdentityInfo"), identity));
        QCOMPARE(state().ProjectTOP, prefix);
        QVERIFY(publishOnBus(QStringLiteral("Local/DUID"), "not json"));
        QVERIFY(publishOnBus(QStringLiteral("Local/DUID"), deviceId));
        QVERIFY(publishOnBus(QStringLiteral("Local/IdentityInfo"), "[\"not an object\"]"));
        // Because the broker keeps order, seeing "last" stored proves the three messages before it
        // were handled; it is also the value that a refused device id must leave in place.
        QVERIFY(publishOnBus(QStringLiteral("Local/DUID"), R"({"duid":{"value":"last"}})"));
        QTRY_COMPARE(state().NameTOP, QStringLiteral("last"));
        // Published again after "last", so NameTOP becomes this id when it is accepted and stays
        // "last" when it is refused.
        QVERIFY(publishOnBus(QStringLiteral("Local/DUID"), deviceId));
        QTRY_COMPARE(state().NameTOP, duid);
        QCOMPARE(state().ProjectTOP, prefix); // a malformed identity keeps the last one
    }

    void thresholdUpdateChangesOnlyTheLabelledRuleAndRewritesTheFile()
    {
        // Two of the rules share the name momentration and differ only in their detail text, which
        // the update's labels are matched against.
        writeFile(
            ruleFile,
            R"([{"name":"momentration","detail":"力矩预警","level":11,"value":90,"outtime":3,"compare":2},
                      {"name":"momentration","detail":"力矩报警","level":21,"value":100,"outtime":2,"compare":2},
                      {"name":"luffing","detail":"变幅角度","level":21,"value":80,"outtime":1,"compare":2}])");
        QVERIFY(startThread());
        QCOMPARE(state().AlarmConfig.size(), 3);

        // Traced from the expected file: the first entry sets its rule's level to 12 and value to
        // 85. The second, with an empty operator, changes nothing, not even its level. The luffing
        // rule has no matching label and is kept as it was.
        QVERIFY(settle(QStringLiteral("Local/Threshold"),
                       R"({"version":"0.1.0","timestamp":1,"upload":"Threshold","threshold":[
                           {"label":"力矩预警","level":12,"condition":[{"object":"tower.gantry",
                            "property":"momentratio","operator":">=","value":85}]},
                           {"label":"力矩报警","level":22,"condition":[{"operator":"","value":1}]}]})"));

        // Rewritten on one line with each object's keys in alphabetical order; name, detail,
        // outtime and compare come from the old rules.
        QCOMPARE(
            QString::fromUtf8(readFile(ruleFile)),
            QStringLiteral(
                R"([{"compare":2,"detail":"力矩预警","level":12,"name":"momentration","outtime":3,"value":85},)"
                R"({"compare":2,"detail":"力矩报警","level":21,"name":"momentration","outtime":2,"value":100},)"
                R"({"compare":2,"detail":"变幅角度","level":21,"name":"luffing","outtime":1,"value":80}])"));
        // The in-memory list changes along with the file.
        QCOMPARE(state().AlarmConfig.at(0).value, 85.0);
        // The file is replaced whole, never left half-written beside a temporary copy.
        QCOMPARE(QDir().entryList(QStringList{QStringLiteral("AlarmInsstruction.txt*")},
                                  QDir::Files | QDir::Hidden),
                 QStringList{ruleFile});
    }

    void withoutARuleFileAThresholdUpdateWritesTheEmptyList()
    {
        QVERIFY(startThread());
        QVERIFY(state().AlarmConfig.isEmpty());
        QVERIFY(settle(
            QStringLiteral("Local/Threshold"),
            R"({"threshold":[{"label":"风速报警","level":21,"condition":[{"operator":">=","value":20}]}]})"));
        // With no rules the update has nothing to match, and an empty list is still written out.
        QCOMPARE(readFile(ruleFile), QByteArray("[]"));
    }

    void brokenRuleFileLeavesTheListEmpty()
    {
        // An object where a list of rules is expected, so no rule is taken from it.
        writeFile(ruleFile, R"({"name":"wind"})");
        QVERIFY(startThread());
        QVERIFY(state().AlarmConfig.isEmpty());
    }

    void rulesWaitForTheFirstLiveData()
    {
        // A "below" rule would be met by the zero values before any report.
        writeFile(
            ruleFile,
            R"([{"name":"wind","detail":"风速过低","level":3,"value":5,"outtime":1,"compare":0}])");
        // Ticks every 20 ms, so the 200 ms wait below spans about ten ticks in which the rule must
        // neither count nor report.
        QVERIFY(startThread(20));
        QVERIFY(settle(QStringLiteral("Local/IdentityInfo"), identity));
        // Identity and device id are both known after this, so only the missing live data can hold
        // a report back.
        QVERIFY(settle(QStringLiteral("Local/DUID"), R"({"duid":{"value":"TC1"}})"));
        QTest::qWait(200);
        QCOMPARE(m_reports.size(), 0);
        // The rule has not started counting during the ticks without data.
        QCOMPARE(state().AlarmConfig.at(0).counter, 0);

        // Wind 2 is below the rule's value of 5, making this the first report that can meet the
        // rule.
        QVERIFY(publishOnBus(QStringLiteral("Local/Data"), R"({"generic":{"wind":2}})"));
        QTRY_COMPARE(m_reports.size(), 1);
        // The alarm text carries the detail followed by the threshold with two decimals, here 5 as
        // 5.00.
        QVERIFY2(m_reports.at(0).alarm.contains(QStringLiteral("风速过低5.00")),
                 qPrintable(m_reports.at(0).alarm));
    }

    void reportsWaitForIdentityAndDeviceId()
    {
        writeFile(
            ruleFile,
            R"([{"name":"wind","detail":"风速报警","level":21,"value":10,"outtime":1,"compare":2},
                      {"name":"travel","detail":"向外减速","level":11,"value":40,"outtime":1,"compare":2}])");
        QVERIFY(startThread(20));

        // Wind 15 is over 10 and travel 45 is over 40, so both rules raise, but with no identity
        // or device id the two reports are held.
        QVERIFY(publishOnBus(QStringLiteral("Local/Data"),
                             R"({"generic":{"wind":15},"tower":[{"gantry":[{"travel":45}]}]})"));
        QTRY_COMPARE(state().heldReports, 2);
        QVERIFY(publishOnBus(QStringLiteral("Local/IdentityInfo"), identity));
        QTRY_COMPARE(state().ProjectTOP, QStringLiteral("F/96/0/C/D/P/V/O/0/"));
        // Travel is absent from this report and so keeps 45, leaving that alarm raised; only the
        // wind clear is added.
        QVERIFY(publishOnBus(QStringLiteral("Local/Data"), R"({"generic":{"wind":1}})"));
        QTRY_COMPARE(state().heldReports, 3); // the wind clear joins them, still no device id
        QCOMPARE(m_reports.size(), 0);

        // The device id releases every held report in the order they were made, each addressed to
        // the prefix plus the device id.
        QVERIFY(publishOnBus(QStringLiteral("Local/DUID"), R"({"duid":{"value":"TC7"}})"));
        QTRY_COMPARE(m_reports.size(), 3);
        QCOMPARE(state().heldReports, 0);
        QStringList order;
        for (const Report &report : m_reports) {
            QCOMPARE(report.top, QStringLiteral("F/96/0/C/D/P/V/O/0/TC7"));
            // The first element of the report's alarm array names the rule by detail and
            // threshold, and its triggered flag tells a raise from a clear.
            const QJsonObject element = QJsonDocument::fromJson(report.alarm.toUtf8())
                                            .object()
                                            .value(QLatin1String("alarm"))
                                            .toArray()
                                            .at(0)
                                            .toObject();
            order << element.value(QLatin1String("detail")).toString() +
                         (element.value(QLatin1String("triggered")).toBool() ? QStringLiteral("+")
                                                                             : QStringLiteral("-"));
        }
        QCOMPARE(order,
                 (QStringList{QStringLiteral("风速报警10.00+"), QStringLiteral("向外减速40.00+"),
                              QStringLiteral("风速报警10.00-")}));

        // Known from now on: the next report goes straight out.
        QVERIFY(
            publishOnBus(QStringLiteral("Local/Data"), R"({"tower":[{"gantry":[{"travel":1}]}]})"));
        QTRY_COMPARE(m_reports.size(), 4);
    }

    void subscribesAgainAfterTheBrokerRestarts()
    {
        QVERIFY(startThread());
        // The thread may subscribe again before restart() returns: it starts the platform broker
        // after the local one.
        const int before = subscriptionsGranted();
        QVERIFY(TestSupport::BrokerFixture::restart());
        // All four topics reach the decoder again.
        QVERIFY(waitUntilListening(before));
        // Each settle shows one subscription delivering again: the identity sets the prefix, the
        // data sets the wind and the threshold rewrites the file.
        QVERIFY(settle(QStringLiteral("Local/IdentityInfo"), identity));
        QVERIFY(settle(QStringLiteral("Local/Data"), R"({"generic":{"wind":4.5}})"));
        QVERIFY(settle(QStringLiteral("Local/Threshold"), R"({"threshold":[]})"));
        const LocalBusState current = state();
        QCOMPARE(current.ProjectTOP, QStringLiteral("F/96/0/C/D/P/V/O/0/"));
        QCOMPARE(current.jsondata.wind, QStringLiteral("4.5"));
        // The empty threshold list is written as "[]", since this test has no rule file.
        QCOMPARE(readFile(ruleFile), QByteArray("[]"));
    }
};

CRANE_TEST_GUILESS_MAIN(LocalBusTest)
#include "tst_localbus.moc"
