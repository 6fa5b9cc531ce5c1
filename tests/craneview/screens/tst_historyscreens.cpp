// The history page of the real craneview on a virtual screen (TZ=UTC) against the test's own
// broker and a fake history store: a data page, the next page and an alarm page, checked at
// known pixels and in craneview's log line of each answer (which holds counts, not rows).
#include "busobserver.h"
#include "fakehistorystore.h"
#include "networkisolation.h"
#include "screenlayouts.h"
#include "screenmessages.h"
#include "screentools.h"

#include <testmain.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QtTest>

using ScreenTools::countNear;
using ScreenTools::isNear;
using ScreenTools::RestingLayout;
using TestPeers::FakeHistoryStore;

namespace {

const QColor headerFill(0x10, 0x24, 0x51);
const QColor evenRowFill(0x4B, 0x5E, 0x8B);
const QColor oddRowFill(0x41, 0x55, 0x82);
const QColor chosenButton(0x2B, 0x5C, 0xCD);
const QColor emptyCamera(0x1A, 0x25, 0x40);

// Where things are on the 800 x 1280 screen.
const QPoint emptyCameraPoint(100, 150);
const QPoint historyDot(414, 1226);
const QPoint headerRightPoint(772, 514);
const QPoint startSliderLeftEnd(36, 229);
const QPoint dataButton(100, 470);
const QPoint alarmButton(270, 470);
const QPoint queryButton(700, 470);
const QPoint nextButton(455, 1185);
const QPoint headerPoint(28, 514);
const QPoint firstRowPoint(28, 556);
const QPoint secondRowPoint(28, 587);
const QRect firstRowCells(25, 551, 750, 30);
const QRect pagingArea(290, 1160, 220, 50);

// The history page where it rests: the table header's left end and the query button's, in
// both tables and whichever of the data and alarm buttons is chosen.
const RestingLayout historyPage{
    ScreenTools::leftEdge(QStringLiteral("the table header"), QPoint(25, 514), headerFill),
    ScreenTools::leftEdge(QStringLiteral("the query button"), QPoint(625, 470), chosenButton)};

} // namespace

class HistoryScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void historyPageOpensWithEmptyTables();
    void dataQueryShowsTheFirstPage();
    void nextShowsTheFollowingPage();
    void alarmQueryShowsOneRowPerAlarm();
    void cleanupTestCase();

private:
    QImage grabUntil(const QString &name, const RestingLayout &rest,
                     const std::function<bool(const QImage &)> &done, int timeoutMs = 10000);
    // craneview's log lines of the rows it was given, oldest first.
    QStringList rowLogLines() const;

    ScreenTools::VirtualScreen screen;
    QProcess craneview;
    FakeHistoryStore store;
    std::unique_ptr<TestSupport::BusObserver> observer;
    qint64 firstRecord = 0;
};

void HistoryScreenTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    // Records of two days ago, a minute apart; alarms of one, two and three entries.
    firstRecord = (QDateTime::currentMSecsSinceEpoch() / 60000 - 2 * 24 * 60) * 60000;
    store.setRecords(FakeHistoryStore::sampleRecords(firstRecord, 30, 60000, 6, 600000));
    QVERIFY(store.start());

    observer = std::make_unique<TestSupport::BusObserver>();
    QVERIFY(observer->isConnected());
    QVERIFY2(screen.start(), "Xvfb did not come up");

    QProcessEnvironment utc;
    utc.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    QVERIFY(ScreenTools::startCraneview(craneview, screen, utc));
    QVERIFY2(observer->waitFor(ScreenMessages::isOnlineAnnouncement, 60000),
             "craneview did not announce itself online");
}

QImage HistoryScreenTest::grabUntil(const QString &name, const RestingLayout &rest,
                                    const std::function<bool(const QImage &)> &done, int timeoutMs)
{
    return ScreenTools::grabUntil(screen, QStringLiteral(SCREENSHOT_DIR), name, rest, done,
                                  timeoutMs);
}

QStringList HistoryScreenTest::rowLogLines() const
{
    QFile log(QStringLiteral("tower_log.txt"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("current query data:")))
            lines.append(line);
    return lines;
}

void HistoryScreenTest::historyPageOpensWithEmptyTables()
{
    // A tap ends the start-up screen (else its self-check does, 8.5 s after the start): the
    // operating screen shows its empty hook view. The page indicator's fourth dot then opens
    // the history page.
    QVERIFY(screen.click(400, 640));
    const QImage operating = grabUntil(
        QStringLiteral("history-00-operating-screen"), ScreenLayouts::operatingScreen(),
        [](const QImage &shot) {
            return isNear(QColor(shot.pixel(emptyCameraPoint)), emptyCamera, 4);
        },
        20000);
    VERIFY_AT_REST(ScreenLayouts::operatingScreen(), operating);
    QVERIFY2(isNear(QColor(operating.pixel(emptyCameraPoint)), emptyCamera, 4),
             "the start-up screen is still shown");
    QVERIFY(screen.click(historyDot.x(), historyDot.y()));
    // The page slides in through the page view.
    const QImage image =
        grabUntil(QStringLiteral("history-01-page"), historyPage, [](const QImage &shot) {
            return isNear(QColor(shot.pixel(headerRightPoint)), headerFill, 6);
        });
    VERIFY_AT_REST(historyPage, image);
    QVERIFY2(isNear(QColor(image.pixel(headerPoint)), headerFill, 6), "no table header");
    QVERIFY2(isNear(QColor(image.pixel(dataButton)), chosenButton, 10),
             "the data button is not the chosen one");
    QVERIFY2(!isNear(QColor(image.pixel(firstRowPoint)), evenRowFill, 6), "rows before a query");
    QCOMPARE(countNear(image, pagingArea, chosenButton, 10), 0);
}

void HistoryScreenTest::dataQueryShowsTheFirstPage()
{
    QVERIFY(screen.click(startSliderLeftEnd.x(), startSliderLeftEnd.y()));
    QTest::qWait(300);
    QVERIFY(screen.click(queryButton.x(), queryButton.y()));
    QVERIFY(store.waitForRequests(1));
    const QJsonObject params = store.requests().first().value(QStringLiteral("params")).toObject();
    QCOMPARE(params.value(QStringLiteral("type")).toString(), QStringLiteral("data"));
    QCOMPARE(params.value(QStringLiteral("max")).toInt(), 25);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 begin = qint64(params.value(QStringLiteral("begin")).toDouble());
    QVERIFY2(begin > now - 31LL * 86400000 && begin < firstRecord, "the start is not 30 days back");

    // The rows and the paging buttons may reach the screen in different frames.
    const QImage image =
        grabUntil(QStringLiteral("history-02-data-page"), historyPage, [](const QImage &shot) {
            return isNear(QColor(shot.pixel(firstRowPoint)), evenRowFill, 6) &&
                   isNear(QColor(shot.pixel(secondRowPoint)), oddRowFill, 6) &&
                   countNear(shot, firstRowCells, Qt::white, 40) > 100 &&
                   countNear(shot, pagingArea, chosenButton, 10) > 1000;
        });
    VERIFY_AT_REST(historyPage, image);
    QVERIFY2(isNear(QColor(image.pixel(firstRowPoint)), evenRowFill, 6), "first row fill");
    QVERIFY2(isNear(QColor(image.pixel(secondRowPoint)), oddRowFill, 6), "second row fill");
    QVERIFY2(countNear(image, firstRowCells, Qt::white, 40) > 100, "the first row has no text");
    QVERIFY2(countNear(image, pagingArea, chosenButton, 10) > 1000, "no paging buttons");

    const QStringList logged = rowLogLines();
    QVERIFY(!logged.isEmpty());
    QVERIFY2(logged.last().trimmed().endsWith(QLatin1String("current query data: 25 rows")),
             qPrintable(logged.last().left(300)));
}

void HistoryScreenTest::nextShowsTheFollowingPage()
{
    QVERIFY(screen.click(nextButton.x(), nextButton.y()));
    QVERIFY(store.waitForRequests(2));
    const QJsonObject params = store.requests().at(1).value(QStringLiteral("params")).toObject();
    QCOMPARE(qint64(params.value(QStringLiteral("begin")).toDouble()),
             firstRecord + 24 * 60000 + 1);
    QTRY_VERIFY_WITH_TIMEOUT(rowLogLines().size() >= 2, 10000);
    QVERIFY2(rowLogLines().last().trimmed().endsWith(QLatin1String("current query data: 5 rows")),
             qPrintable(rowLogLines().last().left(300)));
    const QImage image =
        grabUntil(QStringLiteral("history-03-data-next-page"), historyPage, [](const QImage &shot) {
            return isNear(QColor(shot.pixel(firstRowPoint)), evenRowFill, 6);
        });
    VERIFY_AT_REST(historyPage, image);
    QVERIFY2(isNear(QColor(image.pixel(firstRowPoint)), evenRowFill, 6), "first row fill");
}

void HistoryScreenTest::alarmQueryShowsOneRowPerAlarm()
{
    QVERIFY(screen.click(alarmButton.x(), alarmButton.y()));
    QTest::qWait(300);
    QVERIFY(screen.click(queryButton.x(), queryButton.y()));
    QVERIFY(store.waitForRequests(3));
    QCOMPARE(store.requests()
                 .at(2)
                 .value(QStringLiteral("params"))
                 .toObject()
                 .value(QStringLiteral("type")),
             QJsonValue(QStringLiteral("alarm")));
    QTRY_VERIFY_WITH_TIMEOUT(rowLogLines().size() >= 3, 10000);
    // Six records of one, two and three alarms in turn.
    QVERIFY2(rowLogLines().last().trimmed().endsWith(QLatin1String("current query data: 12 rows")),
             qPrintable(rowLogLines().last().left(300)));

    // The data page's rows look the same: the chosen alarm button tells the new page.
    const QImage image =
        grabUntil(QStringLiteral("history-04-alarm-page"), historyPage, [](const QImage &shot) {
            return isNear(QColor(shot.pixel(alarmButton)), chosenButton, 10) &&
                   isNear(QColor(shot.pixel(firstRowPoint)), evenRowFill, 6) &&
                   isNear(QColor(shot.pixel(secondRowPoint)), oddRowFill, 6);
        });
    VERIFY_AT_REST(historyPage, image);
    QVERIFY2(isNear(QColor(image.pixel(alarmButton)), chosenButton, 10),
             "the alarm button is not the chosen one");
    QVERIFY2(isNear(QColor(image.pixel(headerPoint)), headerFill, 6), "no alarm table header");
    QVERIFY2(isNear(QColor(image.pixel(firstRowPoint)), evenRowFill, 6), "first row fill");
    QVERIFY2(isNear(QColor(image.pixel(secondRowPoint)), oddRowFill, 6), "second row fill");
}

void HistoryScreenTest::cleanupTestCase()
{
    ScreenTools::stopCraneview(craneview);
    screen.stop();
}

CRANE_TEST_GUILESS_MAIN(HistoryScreenTest)

#include "tst_historyscreens.moc"
