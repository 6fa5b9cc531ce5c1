// The live-data decoder: "Local/Data" texts to the nineteen slot texts, its ordering check and
// the lever texts, without a broker.
#include "coretestsupport.h"
#include "myjson.h"
#include "timestampgate.h"

#include <testmain.h>

#include <QJsonArray>
#include <QSignalSpy>

using CoreTest::compact;

namespace {

// Builds one data message; version and timestamp always overwrite any in the body, and the upload
// defaults to "data" unless the body sets another kind.
QString data(qint64 timestamp, QJsonObject body = {})
{
    body.insert(QStringLiteral("version"), QStringLiteral("0.1.0"));
    // The timestamp is stored as a JSON double; millisecond values such as 1765700000000 fit in a
    // double exactly.
    body.insert(QStringLiteral("timestamp"), double(timestamp));
    if (!body.contains(QStringLiteral("upload")))
        body.insert(QStringLiteral("upload"), QStringLiteral("data"));
    return compact(body);
}

// Nests the given values as tower[0], gantry as tower[0].gantry[0] and hoist as
// gantry[0].hoist[0]; empty parts are left out, but a non-empty hoist brings a gantry even when
// gantry is empty.
QJsonObject tower(const QJsonObject &values, const QJsonObject &gantry = {},
                  const QJsonObject &hoist = {})
{
    QJsonObject gantryWithHoist = gantry;
    // Only a non-empty hoist is wrapped in an array, so tower({}, gantry) carries no hoist key.
    if (!hoist.isEmpty())
        gantryWithHoist.insert(QStringLiteral("hoist"), QJsonArray{hoist});
    QJsonObject element = values;
    if (!gantryWithHoist.isEmpty())
        element.insert(QStringLiteral("gantry"), QJsonArray{gantryWithHoist});
    return QJsonObject{{QStringLiteral("tower"), QJsonArray{element}}};
}

// A generic block with fixed wind 3.0, gpsCODE 2 and typeCODE 5, and one CMD entry holding the
// three lever codes given.
QJsonObject generic(int travel, int rotation, int hoist)
{
    return QJsonObject{
        {QStringLiteral("generic"),
         QJsonObject{{QStringLiteral("wind"), 3.0},
                     {QStringLiteral("gpsCODE"), 2},
                     {QStringLiteral("typeCODE"), 5},
                     {QStringLiteral("CMD"),
                      QJsonArray{QJsonObject{
                          {"travel", travel}, {"rotation", rotation}, {"hoist", hoist}}}}}}};
}

// Copies every key of b into a, so b's value wins where a key appears in both.
QJsonObject merged(QJsonObject a, const QJsonObject &b)
{
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

using Expected = QMap<int, QString>;

} // namespace

// Registers the slot-to-text map so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Expected)

class LiveDataDecoderTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesMessagesToSlotTexts_data();
    void decodesMessagesToSlotTexts();
    void leverCodesGiveDirectionAndGear_data();
    void leverCodesGiveDirectionAndGear();
    void orderingCheckFollowsTheRestartRule_data();
    void orderingCheckFollowsTheRestartRule();
};

void LiveDataDecoderTest::decodesMessagesToSlotTexts_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("emissions");
    // Only the listed slots are checked; the other entries of the 19-slot list are left unchecked.
    QTest::addColumn<Expected>("expected"); // slot -> text of the last emitted list

    // One fixed millisecond timestamp; later rows step forward or back from it.
    const qint64 t = 1765700000000;
    QTest::newRow("full message fills every slot")
        << QStringList{CoreTest::fixtureText(QStringLiteral("local-data.json"))} << 1
        << Expected{{0, "2.3"},       {1, "1532"},
                    {2, "87"},        {3, "123"},
                    {4, "12.50"},     {5, "15.00"},
                    {6, "7.3"},       {7, "nan"},
                    {8, "nan"},       {9, "起升向下 2 档 回转向左 1 档 变幅向内 1 档"},
                    {10, "3"},        {11, "1"},
                    {12, "2048.500"}, {13, "1234.567"},
                    {14, "3000.125"}, {15, "512.250"},
                    {16, "0.3"},      {17, "-0.4"},
                    {18, "12.3"}};

    // The second message repeats the stamp and is dropped, so only one emission is seen and slot 3
    // still shows 10.
    QTest::newRow("equal timestamp is dropped")
        << QStringList{data(t, tower({{"rotation", 10}})), data(t, tower({{"rotation", 20}}))} << 1
        << Expected{{3, "10"}};
    // 9000 ms older lies within the ten-second window, so the message counts as out of order.
    QTest::newRow("older timestamp within ten seconds is dropped")
        << QStringList{data(t, tower({{"rotation", 10}})),
                       data(t - 9000, tower({{"rotation", 20}}))}
        << 1 << Expected{{3, "10"}};
    // 60000 ms back is beyond the window and is taken as a restart; t - 59000 is then 1000 ms
    // newer than the new stamp and also passes, giving three emissions ending at 30.
    QTest::newRow("clock set back by a minute is accepted and resets the gate")
        << QStringList{data(t, tower({{"rotation", 10}})),
                       data(t - 60000, tower({{"rotation", 20}})),
                       data(t - 59000, tower({{"rotation", 30}}))}
        << 3 << Expected{{3, "30"}};
    // No message in this group reaches an emission: non-positive, textual or missing stamps, bad
    // JSON and a top-level array are all refused.
    QTest::newRow("zero timestamp is dropped") << QStringList{data(0)} << 0 << Expected{};
    QTest::newRow("negative timestamp is dropped") << QStringList{data(-5000)} << 0 << Expected{};
    QTest::newRow("timestamp as text is dropped")
        << QStringList{QStringLiteral(R"({"timestamp":"1765700000000","upload":"data"})")} << 0
        << Expected{};
    QTest::newRow("missing timestamp is dropped")
        << QStringList{QStringLiteral(R"({"upload":"data","tower":[]})")} << 0 << Expected{};
    QTest::newRow("invalid JSON is dropped")
        << QStringList{QStringLiteral(R"({"timestamp":1,"upload":"data")")} << 0 << Expected{};
    QTest::newRow("array at the top level is dropped")
        << QStringList{QStringLiteral("[1,2,3]")} << 0 << Expected{};
    // Qt's parser loses memory on such texts; any publisher on the bus could grow the screen.
    QTest::newRow("a text whose objects repeat a key is dropped")
        << QStringList{QStringLiteral(
               R"({"timestamp":1765700000000,"upload":"data","tower":[{"rotation":1}],"tower":[]})")}
        << 0 << Expected{};
    // The foreign report is stamped within the restart window ahead of the data that
    // follows, so a gate it had moved would refuse that data as older.
    QTest::newRow("other upload kinds do not move the gate")
        << QStringList{data(t, tower({{"rotation", 10}})),
                       data(t + 5000, QJsonObject{{"upload", "status"}}),
                       data(t + 1000, tower({{"rotation", 20}}))}
        << 2 << Expected{{3, "20"}};

    // Without a tower array every tower-derived slot reads "nan" instead of keeping a value.
    QTest::newRow("missing tower reads nan")
        << QStringList{data(t)} << 1
        << Expected{{0, "nan"},  {1, "nan"},  {2, "nan"},  {3, "nan"},  {4, "nan"},
                    {5, "nan"},  {12, "nan"}, {13, "nan"}, {14, "nan"}, {15, "nan"},
                    {16, "nan"}, {17, "nan"}, {18, "nan"}};
    // The work-cycle count still reaches slot 1 while the tower slots read "nan".
    QTest::newRow("missing tower keeps the work cycles of the same message")
        << QStringList{data(
               t, QJsonObject{{"workcycle", QJsonArray{QJsonObject{{"source", "tower.gantry.hoist"},
                                                                   {"totalcount", 12}}}}})}
        << 1 << Expected{{1, "12"}, {0, "nan"}};
    // generic(33, 0, 0) sets the trolley text; the next message has no generic, which turns the
    // wind slot to "nan" but keeps the lever text and codes 5 and 2.
    QTest::newRow("missing generic clears the wind and keeps codes and levers")
        << QStringList{data(t, generic(33, 0, 0)), data(t + 1, {})} << 2
        << Expected{{6, "nan"}, {9, " 变幅向内 1 档"}, {10, "5"}, {11, "2"}};

    // Rotations up to 360 are shown as given, and values above it are brought back into range:
    // 360.9 shows 0, and 725 - 720 gives 5.
    QTest::newRow("rotation 360 stays")
        << QStringList{data(t, tower({{"rotation", 360}}))} << 1 << Expected{{3, "360"}};
    QTest::newRow("rotation 360.9 wraps to 0")
        << QStringList{data(t, tower({{"rotation", 360.9}}))} << 1 << Expected{{3, "0"}};
    QTest::newRow("rotation 725 wraps to 5")
        << QStringList{data(t, tower({{"rotation", 725}}))} << 1 << Expected{{3, "5"}};
    QTest::newRow("negative rotation passes unchanged")
        << QStringList{data(t, tower({{"rotation", -10}}))} << 1 << Expected{{3, "-10"}};

    // 0.873 becomes 87.3 percent and is shown without decimals as 87.
    QTest::newRow("moment ratio is shown in percent")
        << QStringList{data(t, tower({}, {{"momentratio", 0.873}}))} << 1 << Expected{{2, "87"}};
    // Travel -3.5 shows "0.0", ratio -0.2 shows "0" and weight -1.0 shows "0.00", while height
    // -2.0 stays "-2.00": the height slot is not clamped.
    QTest::newRow("negative values are clamped to zero")
        << QStringList{data(t, tower({}, {{"travel", -3.5}, {"momentratio", -0.2}},
                                     {{"weight", -1.0}, {"height", -2.0}}))}
        << 1 << Expected{{0, "0.0"}, {2, "0"}, {4, "-2.00"}, {5, "0.00"}};
    // Hoist 34 gives its text first and slewing 17 follows with its own leading space, giving the
    // joined text; trolley code 0 adds nothing.
    QTest::newRow("lever codes of one message join hoist, slewing, trolley")
        << QStringList{data(t, generic(0, 17, 34))} << 1
        << Expected{{9, "起升向下 2 档 回转向左 1 档"}};
    // An empty CMD array empties the lever text, and a generic block without typeCODE shows slot
    // 10 as "0".
    QTest::newRow("empty CMD array clears the lever texts")
        << QStringList{data(t, generic(33, 17, 34)),
                       data(t + 1, QJsonObject{{"generic", QJsonObject{{"CMD", QJsonArray{}}}}})}
        << 2 << Expected{{9, ""}, {10, "0"}};
    // A tower object instead of an array is ignored, and rotation stays 45 from the first message.
    QTest::newRow("tower given as an object changes nothing of the tower")
        << QStringList{data(t, tower({{"rotation", 45}})),
                       data(t + 1, QJsonObject{{"tower", QJsonObject{{"rotation", 90}}}})}
        << 2 << Expected{{3, "45"}};
    // A tower given as a number does not stop the generic part: wind and type code still appear.
    QTest::newRow("tower given as a number still sends the rest")
        << QStringList{data(t, merged(QJsonObject{{"tower", 7}}, generic(0, 0, 0)))} << 1
        << Expected{{6, "3.0"}, {10, "5"}};
    // Text after the NUL character is ignored, so the message before it decodes normally.
    QTest::newRow("a NUL byte ends the text")
        << QStringList{data(t, tower({{"rotation", 12}})) + QChar(0) + QStringLiteral("garbage")}
        << 1 << Expected{{3, "12"}};
}

void LiveDataDecoderTest::decodesMessagesToSlotTexts()
{
    QFETCH(QStringList, messages);
    QFETCH(int, emissions);
    QFETCH(Expected, expected);

    // One decoder takes every message of the row in order, so its gate and stored values carry
    // over between them.
    Myjson decoder;
    QSignalSpy spy(&decoder, &Myjson::currentDataSignal);
    for (const QString &message : messages)
        decoder.myStringToJson(message);

    QCOMPARE(spy.count(), emissions);
    if (emissions == 0)
        return;
    const auto texts = spy.constLast().at(0).value<QVector<QString>>();
    // Each emitted list holds exactly Myjson::slotCount texts, whatever the message contained.
    QCOMPARE(texts.size(), Myjson::slotCount);
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        QCOMPARE(texts.at(it.key()), it.value());
}

// In these rows 16 plus the gear gives one direction (outward, left, up) and 32 plus the gear the
// other; gear 0 and gear 6 add no gear text, and 48, 0 or a negative code yield an empty text.
void LiveDataDecoderTest::leverCodesGiveDirectionAndGear_data()
{
    QTest::addColumn<int>("lever");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    using L = LiveData::Lever;
    QTest::newRow("trolley 33") << int(L::Trolley) << 33 << QStringLiteral(" 变幅向内 1 档");
    QTest::newRow("trolley 34") << int(L::Trolley) << 34 << QStringLiteral(" 变幅向内 2 档");
    QTest::newRow("trolley 19") << int(L::Trolley) << 19 << QStringLiteral(" 变幅向外 3 档");
    QTest::newRow("trolley 21") << int(L::Trolley) << 21 << QStringLiteral(" 变幅向外 5 档");
    // 22 is 16 plus gear 6: the direction text stays and no gear number follows.
    QTest::newRow("trolley 22 gear 6") << int(L::Trolley) << 22 << QStringLiteral(" 变幅向外");
    QTest::newRow("slewing 17") << int(L::Slewing) << 17 << QStringLiteral(" 回转向左 1 档");
    QTest::newRow("slewing 36") << int(L::Slewing) << 36 << QStringLiteral(" 回转向右 4 档");
    QTest::newRow("slewing 48 no direction") << int(L::Slewing) << 48 << QString();
    QTest::newRow("hoist 16 no gear") << int(L::Hoist) << 16 << QStringLiteral("起升向上");
    QTest::newRow("hoist 34") << int(L::Hoist) << 34 << QStringLiteral("起升向下 2 档");
    QTest::newRow("hoist -5") << int(L::Hoist) << -5 << QString();
    QTest::newRow("hoist 0") << int(L::Hoist) << 0 << QString();
}

void LiveDataDecoderTest::leverCodesGiveDirectionAndGear()
{
    QFETCH(int, lever);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(LiveData::leverText(LiveData::Lever(lever), code), text);
}

void LiveDataDecoderTest::orderingCheckFollowsTheRestartRule_data()
{
    QTest::addColumn<bool>("equalAccepted");
    // A stamp is committed only when it passes, so a refused stamp never moves the gate.
    QTest::addColumn<QList<qint64>>("stamps"); // each stamp is committed when it passes
    QTest::addColumn<QList<bool>>("passes");

    const qint64 t = 1000000;
    // Strictly: t and t + 1 pass, the repeated t + 1 is refused, and t - 5000 lies within the
    // ten-second window and is refused.
    QTest::newRow("strict: newer, equal, slightly older")
        << false << QList<qint64>{t, t + 1, t + 1, t - 5000}
        << QList<bool>{true, true, false, false};
    // With equal accepted, the repeated t passes, but t - 1 is still older and refused.
    QTest::newRow("equal allowed")
        << true << QList<qint64>{t, t, t - 1} << QList<bool>{true, true, false};
    // t - 10000 is exactly ten seconds back and refused; t - 10001 is beyond the window and passes
    // as a restart; after it, t - 10000 is 1 ms newer and passes.
    QTest::newRow("exactly ten seconds older is refused, beyond is a restart")
        << false << QList<qint64>{t, t - 10000, t - 10001, t - 10000}
        << QList<bool>{true, false, true, true};
    // 0 and -1 are refused even with equal accepted; after t passes, 0 is still refused rather
    // than read as a restart.
    QTest::newRow("non-positive stamps never pass")
        << true << QList<qint64>{0, -1, t, 0} << QList<bool>{false, false, true, false};
}

void LiveDataDecoderTest::orderingCheckFollowsTheRestartRule()
{
    QFETCH(bool, equalAccepted);
    QFETCH(QList<qint64>, stamps);
    QFETCH(QList<bool>, passes);

    // The bool column picks whether a stamp equal to the last committed one passes.
    TimestampGate gate(equalAccepted ? TimestampGate::Equal::Accepted
                                     : TimestampGate::Equal::Refused);
    for (int i = 0; i < stamps.size(); ++i) {
        QCOMPARE(gate.passes(stamps.at(i)), passes.at(i));
        // Only passing stamps are committed, so each check is made against the last accepted
        // stamp.
        if (passes.at(i))
            gate.commit(stamps.at(i));
    }
}

CRANE_TEST_GUILESS_MAIN(LiveDataDecoderTest)
#include "tst_livedatadecoder.moc"
