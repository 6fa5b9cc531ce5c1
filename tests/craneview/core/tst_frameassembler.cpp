// The camera frame assembler: raw RGB frames of the announced size, face rectangles drawn
// onto the current frame, and formats that cannot be a camera's.
#include "mydrewimage.h"

#include <testmain.h>

#include <QSignalSpy>
#include <QtTest>

namespace {
// Image argument of the most recent drewImageSignal; the spy must already hold at least one
// emission.
QImage lastImage(const QSignalSpy &spy)
{
    return spy.constLast().at(0).value<QImage>();
}

// A buffer in which every byte is 0x40, so every pixel of a decoded frame reads qRgb(0x40, 0x40,
// 0x40); bytes is narrowed to int, and every size used here fits.
QByteArray grey(qint64 bytes)
{
    return QByteArray(int(bytes), char(0x40));
}
} // namespace

class FrameAssemblerTest : public QObject
{
    Q_OBJECT

private slots:
    void framesNeedTheAnnouncedSize_data();
    void framesNeedTheAnnouncedSize();
    void formatsOutsideCameraSizesKeepTheOldSize_data();
    void formatsOutsideCameraSizesKeepTheOldSize();
    void faceRectangleIsDrawnGreenOnTheFrame();
    void rectanglesCollectUntilTheNextFrame();
    void emptyRectangleListStillHandsTheFrameOn();
    void rectangleBeforeAnyFrameEmitsAnEmptyImage();
    void rectangleOutsideAnyFrameIsNotDrawn_data();
    void rectangleOutsideAnyFrameIsNotDrawn();
};

void FrameAssemblerTest::framesNeedTheAnnouncedSize_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("bytes");
    // An invalid QSize in a row means the frame must be rejected with no emission.
    QTest::addColumn<QSize>("size"); // invalid: nothing emitted

    // With no format message the size is 400x300 at three bytes per pixel: 400 * 300 * 3 = 360000
    // bytes.
    QTest::newRow("default 400x300 exact") << QString() << qint64(360000) << QSize(400, 300);
    // 359999 bytes is one short of 360000, so no frame is emitted.
    QTest::newRow("default one byte short") << QString() << qint64(359999) << QSize();
    // 400000 bytes gives a 400x300 frame; the 40000 extra bytes are ignored.
    QTest::newRow("longer frame: extra bytes ignored")
        << QString() << qint64(400000) << QSize(400, 300);
    // 640 * 480 * 3 = 921600 bytes, the smallest buffer that fills a 640x480 frame.
    QTest::newRow("640x480 smallest frame")
        << R"({"format":{"width":640,"height":480}})" << qint64(921600) << QSize(640, 480);
    QTest::newRow("640x480 short frame")
        << R"({"format":{"width":640,"height":480}})" << qint64(921599) << QSize();
}

void FrameAssemblerTest::framesNeedTheAnnouncedSize()
{
    QFETCH(QString, format);
    QFETCH(qint64, bytes);
    QFETCH(QSize, size);

    MydrewImage assembler;
    QSignalSpy spy(&assembler, &MydrewImage::drewImageSignal);
    // An empty format column leaves the 400x300 default in place.
    if (!format.isEmpty())
        assembler.onReciveFormat(format);
    assembler.onReciveImage(grey(bytes));
    // Rows expecting rejection stop after checking that nothing was emitted.
    if (!size.isValid()) {
        QCOMPARE(spy.count(), 0);
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastImage(spy).size(), size);
    // The top-left pixel shows the bytes are read as three equal 0x40 channels.
    QCOMPARE(lastImage(spy).pixel(0, 0), qRgb(0x40, 0x40, 0x40));
}

// Each row is a format message that must be refused, leaving the 4x2 size set first in the test.
void FrameAssemblerTest::formatsOutsideCameraSizesKeepTheOldSize_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("zero width") << R"({"format":{"width":0,"height":480}})";
    QTest::newRow("negative height") << R"({"format":{"width":640,"height":-480}})";
    QTest::newRow("missing height") << R"({"format":{"width":640}})";
    QTest::newRow("fractional width") << R"({"format":{"width":640.5,"height":480}})";
    // A width of 4097 is refused even though 4097 * 10 * 3 bytes is a modest frame size.
    QTest::newRow("too wide") << R"({"format":{"width":4097,"height":10}})";
    // 65536 * 65536 * 3 wraps to 0 in 32 bits: it must not let a tiny frame through.
    QTest::newRow("product wraps in 32 bits") << R"({"format":{"width":65536,"height":65536}})";
    QTest::newRow("not JSON") << R"({"format":)";
}

void FrameAssemblerTest::formatsOutsideCameraSizesKeepTheOldSize()
{
    QFETCH(QString, format);
    MydrewImage assembler;
    QSignalSpy spy(&assembler, &MydrewImage::drewImageSignal);
    // 4 * 2 * 3 = 24 bytes is the frame size that should survive every bad format in the rows.
    assembler.onReciveFormat(QStringLiteral(R"({"format":{"width":4,"height":2}})"));
    assembler.onReciveFormat(format);
    // Three bytes would fill a 1x1 frame; no emission shows the bad format did not replace the 4x2
    // size.
    assembler.onReciveImage(grey(3));
    QCOMPARE(spy.count(), 0);
    // Exactly 24 bytes now yields a 4x2 image, proving the old size was kept.
    assembler.onReciveImage(grey(24));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(lastImage(spy).size(), QSize(4, 2));
}

void FrameAssemblerTest::faceRectangleIsDrawnGreenOnTheFrame()
{
    MydrewImage assembler;
    QSignalSpy spy(&assembler, &MydrewImage::drewImageSignal);
    // A default-size frame is emitted once before the rectangle arrives.
    assembler.onReciveImage(grey(360000));
    assembler.onReciveFaceRect(
        QStringLiteral(R"({"facerect":[{"top":10,"left":20,"bottom":110,"right":220}]})"));
    // The rectangle message emits a second time, the same frame with the outline drawn.
    QCOMPARE(spy.count(), 2);
    const QImage image = lastImage(spy);
    const QRgb green = qRgb(0, 0xFF, 0);
    // All four corners at left 20, top 10, right 220, bottom 110 are green, so right and bottom
    // are inclusive edges.
    QCOMPARE(image.pixel(20, 10), green);
    QCOMPARE(image.pixel(220, 10), green);
    QCOMPARE(image.pixel(20, 110), green);
    QCOMPARE(image.pixel(220, 110), green);
    // The centre (120, 60) and the pixel just past the right edge keep the frame's grey: only an
    // outline is drawn, exactly as wide as given.
    QCOMPARE(image.pixel(120, 60), qRgb(0x40, 0x40, 0x40)); // not filled
    QCOMPARE(image.pixel(221, 10), qRgb(0x40, 0x40, 0x40));
}

void FrameAssemblerTest::rectanglesCollectUntilTheNextFrame()
{
    MydrewImage assembler;
    QSignalSpy spy(&assembler, &MydrewImage::drewImageSignal);
    assembler.onReciveImage(grey(360000));
    // Rectangles from separate messages accumulate on the same frame instead of replacing one
    // another.
    assembler.onReciveFaceRect(R"({"facerect":[{"top":10,"left":10,"bottom":20,"right":20}]})");
    assembler.onReciveFaceRect(R"({"facerect":[{"top":50,"left":50,"bottom":60,"right":60}]})");
    const QRgb green = qRgb(0, 0xFF, 0);
    QCOMPARE(lastImage(spy).pixel(10, 10), green);
    QCOMPARE(lastImage(spy).pixel(50, 50), green);
    // A new frame starts without the earlier rectangles: both corners read grey again.
    assembler.onReciveImage(grey(360000));
    QCOMPARE(lastImage(spy).pixel(10, 10), qRgb(0x40, 0x40, 0x40));
    QCOMPARE(lastImage(spy).pixel(50, 50), qRgb(0x40, 0x40, 0x40));
}

void FrameAssemblerTest::emptyRectangleListStillHandsTheFrameOn()
{
    MydrewImage assembler;
    QSignalSpy spy(&assembler, &MydrewImage::drewImageSignal);
    assembler.onReciveImage(grey(360000));
    assembler.onReciveFaceRect(R"({"facerect":[]})");
    // The rectangle (0, 0, 0, 0) is degenerate; the frame is still handed on, otherwise intact.
    QCOMPARE(spy.count(), 2);
    // The frame keeps its default size and an inner pixel stays grey.
    QCOMPARE(lastImage(spy).size(), QSize(400, 300));
    QCOMPARE(lastImage(spy).pixel(1, 1), qRgb(0x40, 0x40, 0x40));
}

void FrameAssemblerTest::rectangleBeforeAnyFrameEmitsAnEmptyImage()
{
    MydrewImage assembler;
    QSignalSpy spy(&assembler, &MydrewImage::drewImageSignal);
    // With no frame yet, the rectangle still causes one emission, of a null image.
    assembler.onReciveFaceRect(R"({"facerect":[{"top":1,"left":1,"bottom":5,"right":5}]})");
    // Invalid JSON causes no emission at all, so the count stays at one.
    assembler.onReciveFaceRect(R"({"facerect":)");
    QCOMPARE(spy.count(), 1);
    QVERIFY(lastImage(spy).isNull());
}

void FrameAssemblerTest::rectangleOutsideAnyFrameIsNotDrawn_data()
{
    QTest::addColumn<QString>("message");
    // right - left would overflow.
    QTest::newRow("left -1, right the largest int")
        << R"({"facerect":[{"top":10,"left":-1,"bottom":20,"right":2147483647}]})";
    // The smallest int as left lies outside any frame and draws nothing.
    QTest::newRow("left the smallest int")
        << R"({"facerect":[{"top":10,"left":-2147483648,"bottom":20,"right":100}]})";
    // Top and bottom span the whole int range, far beyond a 300-row frame.
    QTest::newRow("bottom beyond any frame")
        << R"({"facerect":[{"top":-2147483648,"left":10,"bottom":2147483647,"right":20}]})";
    // A text repeating the "facerect" key draws nothing, even though its second value holds a
    // rectangle that would fit the frame.
    QTest::newRow("repeated key")
        << R"({"facerect":[],"facerect":[{"top":10,"left":10,"bottom":20,"right":20}]})";
}

void FrameAssemblerTest::rectangleOutsideAnyFrameIsNotDrawn()
{
    QFETCH(QString, message);
    MydrewImage assembler;
    QSignalSpy spy(&assembler, &MydrewImage::drewImageSignal);
    assembler.onReciveImage(grey(360000));
    assembler.onReciveFaceRect(message);
    // The last emission must still be the untouched 400x300 frame.
    const QImage image = lastImage(spy);
    QCOMPARE(image.size(), QSize(400, 300));
    // Checks all 400 * 300 = 120000 pixels, so a stray line anywhere fails the row.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixel(x, y), qRgb(0x40, 0x40, 0x40));
}

CRANE_TEST_MAIN(FrameAssemblerTest)
#include "tst_frameassembler.moc"
