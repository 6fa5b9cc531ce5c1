// Alarm rules without a broker: rule file, debounce, threshold updates and the report text.
#include "alarmengine.h"
#include "alarmrule.h"
#include "livedata.h"
#include "staticconfig.h"

#include <testmain.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Reads a test input file from the alarm uplink fixture directory; a missing file ends the whole
// test run through qFatal rather than failing one case.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(CRANE_FIXTURES_DIR "/alarmuplink/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Builds a rule from its six stored fields; counter and triggered are left at the Alarm_S
// defaults, so tests that need a raised state set them afterwards.
Alarm_S rule(const QString &name, const QString &detail, double value, int compare, int outtime,
             int level = 11)
{
    Alarm_S r;
    r.name = name;
    r.detail = detail;
    r.value = value;
    r.compare = compare;
    r.outtime = outtime;
    r.level = level;
    return r;
}

QJsonObject json(const char *text)
{
    // Text that is not a JSON object yields an empty QJsonObject.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// "detail:triggered" of every event, joined by spaces.
QString describe(const QList<Alarm_S> &events)
{
    QStringList parts;
    // The order of the list is kept, so comparing the result also checks the order of events.
    for (const Alarm_S &event : events)
        parts << event.detail +
                     (event.triggered ? QStringLiteral(":raised") : QStringLiteral(":cleared"));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class AlarmRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void readsRuleFileSkippingElementsThatAreNotObjects()
    {
        // Starts from a problem other than None so the check below proves the parser wrote None on
        // success.
        RuleFileProblem problem = RuleFileProblem::NotJson;
        const auto rules =
            parseAlarmRules(fixture(QStringLiteral("AlarmInsstruction.txt")), &problem);
        QVERIFY(rules);
        QCOMPARE(problem, RuleFileProblem::None);
        // Array elements that are not objects are skipped without setting a problem, and 7 rules
        // remain.
        QCOMPARE(rules->size(), 7);
        QCOMPARE(rules->at(2).name, QStringLiteral("travel"));
        QCOMPARE(rules->at(2).detail, QStringLiteral("向外减速告警"));
        QCOMPARE(rules->at(2).value, 45.5);
        QCOMPARE(rules->at(2).outtime, 2);
        QCOMPARE(rules->at(2).compare, 2);
        QCOMPARE(rules->at(2).level, 11);
        // A parsed rule starts with counter 0 and not triggered.
        QCOMPARE(rules->at(2).counter, 0);
        QCOMPARE(rules->at(2).triggered, false);

        // Wrong types read as empty or 0: a non-text name, a non-integral level, a threshold
        // that is not a number, a missing debounce length.
        const Alarm_S &odd = rules->at(6);
        QCOMPARE(odd.name, QString());
        QCOMPARE(odd.detail, QStringLiteral("无名规则"));
        QCOMPARE(odd.level, 0);
        QCOMPARE(odd.value, 0.0);
        QCOMPARE(odd.outtime, 0);
        QCOMPARE(odd.compare, 2);
    }

    void refusesRuleFileThatIsNotAJsonArray_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("problem");
        // Valid JSON that is an object rather than an array is reported apart from text that does
        // not parse; an empty file counts as not JSON.
        QTest::newRow("object") << QByteArray("{\"name\":\"wind\"}")
                                << int(RuleFileProblem::NotArray);
        QTest::newRow("truncated") << QByteArray("[{\"name\":") << int(RuleFileProblem::NotJson);
        QTest::newRow("empty file") << QByteArray() << int(RuleFileProblem::NotJson);
    }

    void refusesRuleFileThatIsNotAJsonArray()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, problem);
        // Starts at None so a parser that fails without setting the problem fails this check.
        RuleFileProblem found = RuleFileProblem::None;
        QVERIFY(!parseAlarmRules(text, &found));
        QCOMPARE(int(found), problem);
    }

    void writesRulesCompactWithAllSixKeysAndReadsThemBack()
    {
        QList<Alarm_S> rules{
            rule(QStringLiteral("momentration"), QStringLiteral("力矩预警"), 90, 2, 3),
            rule(QStringLiteral("luffing"), QString(), 12.25, 0, 1, 21)};
        rules[0].counter = 2; // debounce state is never stored
        rules[0].triggered = true;

        // Keys come out in alphabetical order with no whitespace, and a whole-number threshold
        // such as 90 is written without a fraction, while 12.25 keeps it.
        const QByteArray text = serializeAlarmRules(rules);
        QCOMPARE(QString::fromUtf8(text),
                 QStringLiteral("[{\"compare\":2,\"detail\":\"力矩预警\",\"level\":11,"
                                "\"name\":\"momentration\",\"outtime\":3,\"value\":90},"
                                "{\"compare\":0,\"detail\":\"\",\"level\":21,\"name\":\"luffing\","
                                "\"outtime\":1,\"value\":12.25}]"));
        // An empty list gives an empty array, not empty text.
        QCOMPARE(serializeAlarmRules({}), QByteArray("[]"));

        const auto back = parseAlarmRules(text);
        QVERIFY(back);
        QCOMPARE(back->size(), 2);
        QCOMPARE(back->at(0).counter, 0);
        QCOMPARE(back->at(0).triggered, false);
        QCOMPARE(back->at(1).value, 12.25);
        // Reading back and writing again gives the same bytes.
        QCOMPARE(serializeAlarmRules(*back), text);
    }

    // One character per tick: '.' nothing, 'R' raised, 'C' cleared.
    void debouncesOverTicks_data()
    {
        QTest::addColumn<int>("outtime");
        QTest::addColumn<int>("compare");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<QString>("expected");

        // Threshold 10 throughout.
        QTest::newRow("raised on the third met tick, cleared three unmet ticks later")
            << 3 << 2 << QVector<double>{11, 11, 11, 5, 5, 5, 5} << "..R..C.";
        // Trace: counter 1, 2, back to 1 on the unmet tick, then 2 and 3, so the raise comes on
        // the fifth tick instead of the third.
        QTest::newRow("one unmet tick among met ones raises nothing")
            << 3 << 2 << QVector<double>{11, 11, 5, 11, 11, 11} << "....R.";
        QTest::newRow("one met tick while clearing clears nothing")
            << 2 << 2 << QVector<double>{11, 11, 5, 11, 5, 5} << ".R...C";
        // Met ticks past the length keep the counter at 2, so two unmet ticks are enough to clear:
        // 2 to 1, then 0.
        QTest::newRow("the counter stops at the debounce length")
            << 2 << 2 << QVector<double>{11, 11, 11, 11, 11, 5, 5} << ".R....C";
        // Unmet ticks at the start leave the counter at 0, so two met ticks raise straight away.
        QTest::newRow("the counter does not go below zero")
            << 2 << 2 << QVector<double>{5, 5, 5, 11, 11} << "....R";
        QTest::newRow("the threshold itself is not above it")
            << 1 << 2 << QVector<double>{10, 10, 10.5} << "..R";
        QTest::newRow("below is strict as well") << 1 << 0 << QVector<double>{10, 9.5, 10} << ".RC";
        QTest::newRow("equality") << 1 << 1 << QVector<double>{9, 10, 10, 11} << ".R.C";
        QTest::newRow("no debounce with a length of one")
            << 1 << 2 << QVector<double>{11, 5, 11, 11, 5} << "RCR.C";
        // Lengths of zero or below behave as a length of one: each change of the comparison result
        // raises or clears at once.
        QTest::newRow("a length of zero means no debounce")
            << 0 << 2 << QVector<double>{5, 11, 11, 5, 5} << ".R.C.";
        QTest::newRow("a negative length means no debounce")
            << -3 << 2 << QVector<double>{11, 11, 5, 5} << "R.C.";
        // A compare value outside 0 to 2 matches no value, whether above, below or equal to the
        // threshold.
        QTest::newRow("an unknown comparison never fires")
            << 1 << 7 << QVector<double>{11, 5, 10} << "...";
    }

    void debouncesOverTicks()
    {
        QFETCH(int, outtime);
        QFETCH(int, compare);
        QFETCH(QVector<double>, values);
        QFETCH(QString, expected);

        // A fresh single rule for every row, threshold 10, so the counter starts at 0.
        QList<Alarm_S> rules{
            rule(QStringLiteral("travel"), QStringLiteral("t"), 10, compare, outtime)};
        QString seen;
        for (double value : values) {
            const QList<Alarm_S> events =
                evaluateQuantity(rules, AlarmData_S{QStringLiteral("travel"), value});
            // One rule gives at most one event per tick; the character records which one.
            QVERIFY(events.size() <= 1);
            seen += events.isEmpty()
                        ? QLatin1Char('.')
                        : (events.first().triggered ? QLatin1Char('R') : QLatin1Char('C'));
        }
        QCOMPARE(seen, expected);
    }

    void eventsComeInQuantityOrderThenListOrder()
    {
        // The order of these rules differs from the order of the events expected below, which
        // follows the order in which quantities are evaluated and, for the two wind rules, their
        // order in this list.
        QList<Alarm_S> rules{
            rule(QStringLiteral("moment"), QStringLiteral("moment"), 1, 2, 1),
            rule(QStringLiteral("wind"), QStringLiteral("wind-high"), 15, 2, 1),
            rule(QStringLiteral("luffing"), QStringLiteral("luffing"), -1, 2, 1),
            rule(QStringLiteral("travel"), QStringLiteral("travel"), 1, 2, 1),
            rule(QStringLiteral("wind"), QStringLiteral("wind-low"), 5, 2, 1),
            rule(QStringLiteral("Wind"), QStringLiteral("case matters"), -1, 2, 1),
        };
        JsonData data;
        // Wind sits under generic; travel and moment are read from the first gantry of the first
        // tower.
        decodeLiveData(json(R"({"generic":{"wind":20},"tower":[{"gantry":[
                            {"travel":30,"moment":50}]}]})"),
                       data);

        // Every evaluated rule has length 1 and a reading above its threshold, so one tick raises
        // each of them.
        QCOMPARE(describe(evaluateTick(rules, data)),
                 QStringLiteral("wind-high:raised wind-low:raised travel:raised moment:raised"));
        QCOMPARE(rules.at(2).counter, 0); // names outside the table are never evaluated
        // The name lookup is case-sensitive: "Wind" has threshold -1, so any evaluation against
        // the wind reading of 20 would have moved its counter.
        QCOMPARE(rules.at(5).counter, 0);
    }

    void equalityComparesTheSinglePrecisionValue()
    {
        JsonData data;
        decodeLiveData(json(R"({"tower":[{"gantry":[{"travel":12.34}]}]})"), data);

        // Live values are held in single precision: 12.34 read from JSON becomes the nearest
        // float, which differs from the double 12.34, so an exact double threshold does not equal
        // it.
        QList<Alarm_S> exact{rule(QStringLiteral("travel"), QStringLiteral("t"), 12.34, 1, 1)};
        QCOMPARE(evaluateTick(exact, data).size(), 0);

        // Widening the float literal to double gives the same number the engine compares, so the
        // equality rule raises.
        QList<Alarm_S> widened{
            rule(QStringLiteral("travel"), QStringLiteral("t"), double(12.34f), 1, 1)};
        QCOMPARE(describe(evaluateTick(widened, data)), QStringLiteral("t:raised"));
    }

    void thresholdUpdate_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("expected"); // "detail level compare value" per rule
        QTest::addColumn<int>("refused");

        // The four rules set up in thresholdUpdate, as detail, level, compare and value; the last
        // two share one detail while watching different quantities.
        const QStringList unchanged{
            QStringLiteral("力矩预警 11 2 90"), QStringLiteral("力矩报警 21 2 100"),
            QStringLiteral("向内减速告警 11 0 3"), QStringLiteral("向内减速告警 12 0 3")};

        // The label is matched against detail, not name, and object and property need not agree
        // with the rule's name; ">=" becomes compare 2 and both value and level are replaced.
        QTest::newRow("label finds the rule by its alarm text only")
            << QByteArray(R"({"threshold":[{"label":"力矩预警","level":12,"condition":[
                   {"object":"tower.gantry","property":"momentratio","operator":">=","value":0.85}]}]})")
            << QStringList{QStringLiteral("力矩预警 12 2 0.85"), unchanged[1], unchanged[2],
                           unchanged[3]}
            << 0;
        QTest::newRow("a quantity name as label changes nothing")
            << QByteArray(R"({"threshold":[{"label":"momentration","level":1,"condition":[
                   {"operator":">","value":1}]}]})")
            << unchanged << 0;
        // Every rule whose detail equals the label is changed, even though one watches travel and
        // the other hight.
        QTest::newRow("two rules with the same alarm text both change")
            << QByteArray(R"({"threshold":[{"label":"向内减速告警","level":13,"condition":[
                   {"operator":"<=","value":2.5}]}]})")
            << QStringList{unchanged[0], unchanged[1], QStringLiteral("向内减速告警 13 0 2.5"),
                           QStringLiteral("向内减速告警 13 0 2.5")}
            << 0;
        // ">" and ">=" both map to compare 2, "<" and "<=" to 0.
        QTest::newRow("strict and non-strict operators mean the same")
            << QByteArray(R"({"threshold":[
                   {"label":"力矩预警","level":11,"condition":[{"operator":">","value":95}]},
                   {"label":"力矩报警","level":21,"condition":[{"operator":"<","value":5}]}]})")
            << QStringList{QStringLiteral("力矩预警 11 2 95"), QStringLiteral("力矩报警 21 0 5"),
                           unchanged[2], unchanged[3]}
            << 0;
        QTest::newRow("only the first condition counts")
            << QByteArray(R"({"threshold":[{"label":"力矩预警","level":11,"condition":[
                   {"operator":">=","value":80},{"operator":"<=","value":1}]}]})")
            << QStringList{QStringLiteral("力矩预警 11 2 80"), unchanged[1], unchanged[2],
                           unchanged[3]}
            << 0;
        // A refused element adds one entry to the refusals list and leaves every rule as it was,
        // level included.
        QTest::newRow("an unknown comparison is refused")
            << QByteArray(R"({"threshold":[{"label":"力矩预警","level":30,"condition":[
                   {"operator":"=>","value":1}]}]})")
            << unchanged << 1;
        QTest::newRow("an empty comparison is refused")
            << QByteArray(R"({"threshold":[{"label":"力矩预警","level":30,"condition":[
                   {"value":1}]}]})")
            << unchanged << 1;
        QTest::newRow("an empty condition list is refused")
            << QByteArray(R"({"threshold":[{"label":"力矩预警","level":30,"condition":[]}]})")
            << unchanged << 1;
        QTest::newRow("a threshold that is not a number is refused")
            << QByteArray(R"({"threshold":[{"label":"力矩预警","level":30,"condition":[
                   {"operator":">=","value":"90"}]}]})")
            << unchanged << 1;
        // Elements are handled one by one: refusing the first does not stop the second from being
        // applied.
        QTest::newRow("a refused element leaves the next one alone")
            << QByteArray(R"({"threshold":[
                   {"label":"力矩预警","level":30,"condition":[]},
                   {"label":"力矩报警","level":22,"condition":[{"operator":">=","value":105}]}]})")
            << QStringList{unchanged[0], QStringLiteral("力矩报警 22 2 105"), unchanged[2],
                           unchanged[3]}
            << 1;
        // Fields other than threshold are ignored, and a threshold that is an object rather than
        // an array is neither applied nor reported as refused.
        QTest::newRow("an empty list changes nothing")
            << QByteArray(R"({"version":"0.1.0","threshold":[]})") << unchanged << 0;
        QTest::newRow("no list changes nothing")
            << QByteArray(R"({"threshold":{"label":"力矩预警"}})") << unchanged << 0;
    }

    void thresholdUpdate()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, expected);
        QFETCH(int, refused);

        QList<Alarm_S> rules{
            rule(QStringLiteral("momentration"), QStringLiteral("力矩预警"), 90, 2, 3, 11),
            rule(QStringLiteral("momentration"), QStringLiteral("力矩报警"), 100, 2, 2, 21),
            rule(QStringLiteral("travel"), QStringLiteral("向内减速告警"), 3, 0, 2, 11),
            rule(QStringLiteral("hight"), QStringLiteral("向内减速告警"), 3, 0, 2, 12),
        };
        QStringList refusals;
        const QJsonDocument document = QJsonDocument::fromJson(message);
        QVERIFY(document.isObject());
        // The refusal texts are collected only to count them here.
        applyThresholdUpdate(rules, document.object(), &refusals);

        QStringList after;
        for (const Alarm_S &r : rules)
            after << QStringLiteral("%1 %2 %3 %4")
                         .arg(r.detail)
                         .arg(r.level)
                         .arg(r.compare)
                         .arg(r.value);
        QCOMPARE(after, expected);
        QCOMPARE(refusals.size(), refused);
        QCOMPARE(rules.at(0).name, QStringLiteral("momentration")); // never changed by updates
    }

    void thresholdUpdateKeepsARaisedRuleRaised()
    {
        QList<Alarm_S> rules{rule(QStringLiteral("wind"), QStringLiteral("风速报警"), 10, 2, 2)};
        // Outtime 2: this first tick takes the counter to 1, and the next one to 2, which raises.
        evaluateQuantity(rules, {QStringLiteral("wind"), 12});
        QCOMPARE(describe(evaluateQuantity(rules, {QStringLiteral("wind"), 12})),
                 QStringLiteral("风速报警:raised"));

        // Raising the threshold to 15 leaves the debounce state untouched: the rule stays raised
        // with counter 2 even though 12 no longer meets it.
        applyThresholdUpdate(rules, json(R"({"threshold":[{"label":"风速报警","level":21,
                                 "condition":[{"operator":">=","value":15}]}]})"));
        QCOMPARE(rules.at(0).triggered, true);
        QCOMPARE(rules.at(0).counter, 2);
        // Now unmet: the counter has to come down to 0 before the clear.
        QCOMPARE(evaluateQuantity(rules, {QStringLiteral("wind"), 12}).size(), 0);
        // Second unmet tick: counter 1 to 0, which clears.
        QCOMPARE(describe(evaluateQuantity(rules, {QStringLiteral("wind"), 12})),
                 QStringLiteral("风速报警:cleared"));
    }

    void reportHasTheAlarmFormat()
    {
        Alarm_S raised =
            rule(QStringLiteral("travel"), QStringLiteral("向外减速告警"), 12.5, 2, 1, 21);
        raised.triggered = true;
        // The raised report is compared byte for byte with the fixture, the millisecond timestamp
        // included.
        QCOMPARE(alarmReport(raised, 1765700000123),
                 QString::fromUtf8(fixture(QStringLiteral("report-raised.json"))));

        // A rule left untriggered yields a report with triggered false.
        Alarm_S cleared = rule(QStringLiteral("wind"), QStringLiteral("风速报警"), 20, 2, 1, 3);
        const QJsonObject report =
            QJsonDocument::fromJson(alarmReport(cleared, 42).toUtf8()).object();
        const QJsonObject element = report.value(QLatin1String("alarm")).toArray().at(0).toObject();
        // The detail has the threshold appended with two decimals: 20 becomes 20.00.
        QCOMPARE(element.value(QLatin1String("detail")).toString(),
                 QStringLiteral("风速报警20.00"));
        // toBool(true) makes a missing key fail this check, so false must be written out.
        QCOMPARE(element.value(QLatin1String("triggered")).toBool(true), false);
        QCOMPARE(element.value(QLatin1String("level")).toInt(), 3);
        QCOMPARE(report.value(QLatin1String("timestamp")).toDouble(), 42.0);
    }

    void readsTheLimitCopy()
    {
        QString error;
        // A field is taken only when its JSON type matches: integer fields need numbers and limit
        // fields need strings; any other type leaves the default.
        const StaticConfig config = parseStaticConfig(
            R"({"Boom":3,"Rate":"2","HookUpStop":"1.5","HookUpSlow":2.5,"BMaxLoad":"6000",
                "Type":96,"Number_PowerOn":12})",
            &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(config.Boom, 3);
        QCOMPARE(config.Rate, 0); // an integer given as text reads as 0
        QCOMPARE(config.HookUpStop, QStringLiteral("1.5"));
        QCOMPARE(config.HookUpSlow, QString()); // a limit given as a number reads as empty
        QCOMPARE(config.BMaxLoad, QStringLiteral("6000"));
        QCOMPARE(config.Type, 96);
        QCOMPARE(config.Number_PowerOn, 12);

        // Text that does not parse sets the error and returns a config with default values, as the
        // two checks below show.
        const StaticConfig broken = parseStaticConfig("[1,2", &error);
        QVERIFY(!error.isEmpty());
        QCOMPARE(broken.Type, 0);
        QCOMPARE(broken.HookUpStop, QString());
    }
};

CRANE_TEST_GUILESS_MAIN(AlarmRulesTest)
#include "tst_alarmrules.moc"
