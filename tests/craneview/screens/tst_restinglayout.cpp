// The screen tests read their probes only from pictures of a screen at rest. Drawn pictures of
// a page and of the pop-up stack, at their places and a few pixels off: only the places count.
#include "restinglayout.h"
#include "screenlayouts.h"

#include <testmain.h>

#include <QImage>
#include <QPainter>
#include <QtTest>

using ScreenTools::RestingLayout;

namespace {

const QColor background(0x21, 0x30, 0x53);
const QColor header(0x10, 0x24, 0x51);
const QColor emptyCamera(0x1A, 0x25, 0x40);
const QColor popup(0x30, 0x47, 0x7F);

QImage blankScreen()
{
    QImage image(800, 1280, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

// The operating screen's camera view with pop-ups whose tops are at `tops`.
QImage popupStack(const QList<int> &tops)
{
    QImage image = blankScreen();
    QPainter painter(&image);
    painter.fillRect(QRect(14, 49, 770, 433), emptyCamera);
    for (int top : tops)
        painter.fillRect(QRect(220, top, 360, 135), popup);
    return image;
}

} // namespace

class RestingLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void edgesHoldOnlyAtTheirPlace_data();
    void edgesHoldOnlyAtTheirPlace();
    void popupStackRestsOnlyWithEachPopupInItsSlot_data();
    void popupStackRestsOnlyWithEachPopupInItsSlot();
};

void RestingLayoutTest::edgesHoldOnlyAtTheirPlace_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("atRest");
    QTest::newRow("in place") << QPoint(0, 0) << true;
    QTest::newRow("a slide's last pixel right") << QPoint(1, 0) << false;
    QTest::newRow("held 2 px right") << QPoint(2, 0) << false;
    QTest::newRow("1 px left") << QPoint(-1, 0) << false;
    QTest::newRow("held 2 px left") << QPoint(-2, 0) << false;
    QTest::newRow("1 px down") << QPoint(0, 1) << false;
    QTest::newRow("1 px up") << QPoint(0, -1) << false;
}

void RestingLayoutTest::edgesHoldOnlyAtTheirPlace()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, atRest);
    // A table header resting at x 25 to 774, y 510 to 549.
    QImage image = blankScreen();
    QPainter(&image).fillRect(QRect(25, 510, 750, 40).translated(offset), header);
    const RestingLayout layout{
        ScreenTools::leftEdge(QStringLiteral("the header"), QPoint(25, 530), header),
        ScreenTools::bottomEdge(QStringLiteral("the header"), QPoint(400, 549), header)};
    QCOMPARE(layout.shownIn(image), atRest);
    QCOMPARE(layout.offIn(image).isEmpty(), atRest);
    if (!atRest)
        QVERIFY2(layout.offIn(image).startsWith(QStringLiteral("the header is not at rest")),
                 qPrintable(layout.offIn(image)));
}

void RestingLayoutTest::popupStackRestsOnlyWithEachPopupInItsSlot_data()
{
    // Slots begin at y 20, 175 and 330. The reminder in the third slot moves up into the second
    // once the pop-up there has gone.
    QTest::addColumn<QList<int>>("tops");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("atRest");
    QTest::newRow("two in their slots") << QList<int>{20, 175} << 2 << true;
    QTest::newRow("three in their slots") << QList<int>{20, 175, 330} << 3 << true;
    QTest::newRow("one left") << QList<int>{20} << 1 << true;
    QTest::newRow("not yet moving") << QList<int>{20, 330} << 2 << false;
    QTest::newRow("on its way") << QList<int>{20, 250} << 2 << false;
    QTest::newRow("past the third slot's probes") << QList<int>{20, 220} << 2 << false;
    QTest::newRow("held 2 px low") << QList<int>{20, 177} << 2 << false;
    QTest::newRow("1 px high") << QList<int>{20, 174} << 2 << false;
    QTest::newRow("on its way, its icon off every probe") << QList<int>{20, 250} << 1 << false;
    QTest::newRow("one more than counted") << QList<int>{20, 175, 330} << 2 << false;
    QTest::newRow("the first held 2 px low") << QList<int>{22} << 1 << false;
}

void RestingLayoutTest::popupStackRestsOnlyWithEachPopupInItsSlot()
{
    QFETCH(QList<int>, tops);
    QFETCH(int, count);
    QFETCH(bool, atRest);
    const QImage image = popupStack(tops);
    const RestingLayout layout = ScreenLayouts::popups(count);
    QVERIFY2(layout.shownIn(image) == atRest, qPrintable(layout.offIn(image)));
}

CRANE_TEST_GUILESS_MAIN(RestingLayoutTest)

#include "tst_restinglayout.moc"
