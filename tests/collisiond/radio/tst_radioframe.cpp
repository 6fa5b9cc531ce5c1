/*
 * Tests the radio frame codec along the path text → values → frame → decoded frame. takeText
 * parses a key followed by a number into one slot of Values. poseFrame and encode build 12-byte
 * frames whose last two bytes are a CRC-16/MODBUS sent low byte first. Reader::feed keeps
 * unfinished bytes between calls and returns each complete frame it finds as a Decoded, with an
 * identifier, a type and three real-valued fields. A reader that sees junk or a bad CRC skips it
 * and keeps looking for the next frame.
 */
#include "radioframe.h"

#include <testmain.h>

#include <QtTest>

using RadioFrame::Decoded;
using RadioFrame::Values;

class RadioFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void crcKnownAnswer();
    void buildsGoldenPoseFrame();
    void takesTexts_data();
    void takesTexts();
    void everySlewingAngleSurvivesRoundTrip_data();
    void everySlewingAngleSurvivesRoundTrip();
    void readsSignedValuesAsRealNumbers();
    void identifierIsHighByteTimes256PlusLowByte();
    void reassemblesSplitAndJoinedFrames();
    void resynchronisesAfterGarbage();
};

void RadioFrameTest::crcKnownAnswer()
{
    // 0x4B37 is the standard check value of CRC-16/MODBUS over these nine ASCII digits, so the
    // algorithm is pinned down before any frame relies on it.
    QCOMPARE(RadioFrame::crc16Modbus("123456789"), quint16(0x4B37));
    // Sent low byte first.
    const QByteArray frame = RadioFrame::encode(0, 1, 0, 0, 0);
    // The CRC covers the first ten bytes of the frame, and bytes 10 and 11 hold it.
    const quint16 crc = RadioFrame::crc16Modbus(frame.left(10));
    QCOMPARE(quint8(frame[10]), quint8(crc & 0xFF));
    QCOMPARE(quint8(frame[11]), quint8(crc >> 8));
}

void RadioFrameTest::buildsGoldenPoseFrame()
{
    Values values{};
    QVERIFY(RadioFrame::takeText(QStringLiteral("name5号"), values));
    QVERIFY(RadioFrame::takeText(QStringLiteral("height-325"), values));
    QVERIFY(RadioFrame::takeText(QStringLiteral("travel1250"), values));
    QVERIFY(RadioFrame::takeText(QStringLiteral("rotation33000"), values));
    // The frame must match byte for byte, so any change to field order, byte order or CRC breaks
    // this test; comparing in hex shows both frames on failure.
    const QByteArray expected = QByteArray::fromHex("00050001FEBB04E280E86EDA");
    QCOMPARE(RadioFrame::poseFrame(values).toHex(), expected.toHex());
}

void RadioFrameTest::takesTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    // index is the Values slot that takeText writes, as the rows show: 0 for name, 5 for height, 6
    // for travel, 7 for rotation.
    QTest::newRow("rotation") << "rotation12345" << true << 7 << 12345;
    // -325 is kept as a 16-bit two's complement word: 65536 - 325 = 65211 = 0xFEBB.
    QTest::newRow("negative height") << "height-325" << true << 5 << 0xFEBB;
    // A turn is 36000 hundredths of a degree: -1000 + 36000 = 35000.
    QTest::newRow("negative rotation is brought into a turn")
        << "rotation-1000" << true << 7 << 35000;
    // 72050 - 2 × 36000 = 50.
    QTest::newRow("rotation of more than a turn") << "rotation72050" << true << 7 << 50;
    // The digits after the key give the value, so "5号" gives 5, while "T" has no digits and is
    // refused.
    QTest::newRow("name with digits") << "name5号" << true << 0 << 5;
    QTest::newRow("name without digits") << "nameT" << false << 0 << 0;
    // travel takes only integers, and a refused text leaves its slot at zero.
    QTest::newRow("not an integer") << "travel12.5" << false << 6 << 0;
    QTest::newRow("no key") << "speed12" << false << 0 << 0;
}

void RadioFrameTest::takesTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(int, index);
    QFETCH(int, value);
    Values values{};
    QCOMPARE(RadioFrame::takeText(text, values), taken);
    // A refused row must leave the slot at zero as well as return false.
    QCOMPARE(int(values[size_t(index)]), taken ? value : 0);
}

void RadioFrameTest::everySlewingAngleSurvivesRoundTrip_data()
{
    QTest::addColumn<double>("degrees");
    // 327.67 and 327.68 lie on either side of 32767 hundredths, the largest signed 16-bit value,
    // so rotation must be read back unsigned for 327.68 and above to stay positive.
    for (double degrees : {0.0, 0.01, 90.0, 180.0, 327.67, 327.68, 330.0, 359.99})
        QTest::newRow(qPrintable(QString::number(degrees))) << degrees;
}

void RadioFrameTest::everySlewingAngleSurvivesRoundTrip()
{
    QFETCH(double, degrees);
    Values values{};
    values[0] = 3;
    // Degrees become the hundredths that takeText expects; for example, 359.99 becomes 35999.
    QVERIFY(RadioFrame::takeText(
        QStringLiteral("rotation") + QString::number(qRound(degrees * 100)), values));
    RadioFrame::Reader reader;
    // One whole frame fed at once must give exactly one decoded frame, with the rotation in
    // degrees as its third field.
    const std::vector<Decoded> frames = reader.feed(RadioFrame::poseFrame(values));
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(frames.front().third, degrees);
}

void RadioFrameTest::readsSignedValuesAsRealNumbers()
{
    // Height -325 and travel 1234 hundredths, written by hand.
    QByteArray frame = QByteArray::fromHex("00070001FEBB04D20000");
    // The ten hand-written bytes are a frame without its CRC, which is then appended low byte
    // first, as crcKnownAnswer checks.
    const quint16 crc = RadioFrame::crc16Modbus(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    RadioFrame::Reader reader;
    const std::vector<Decoded> frames = reader.feed(frame);
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(frames.front().first, -3.25); // not truncated to -3
    QCOMPARE(frames.front().second, 12.34);
}

void RadioFrameTest::identifierIsHighByteTimes256PlusLowByte()
{
    RadioFrame::Reader reader;
    // Identifier 0x0102 is 1 × 256 + 2 = 258.
    const std::vector<Decoded> frames = reader.feed(RadioFrame::encode(0x0102, 2, 50, 15, 40));
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(frames.front().identifier, 258);
    QCOMPARE(frames.front().type, 2);
    QCOMPARE(frames.front().first, 50.0);
    QCOMPARE(frames.front().third, 40.0);
}

void RadioFrameTest::reassemblesSplitAndJoinedFrames()
{
    const QByteArray first = RadioFrame::encode(7, 2, 50, 15, 40);
    const QByteArray second = RadioFrame::encode(7, 1, 5, 20, 330);
    RadioFrame::Reader reader;
    // Five bytes are less than a frame, so nothing comes out and the reader keeps the bytes.
    QCOMPARE(int(reader.feed(first.left(5)).size()), 0);
    // The rest of the first frame, a whole second frame and the first three bytes of a third
    // arrive in one feed: two frames come out in order, and the three trailing bytes stay
    // buffered.
    const std::vector<Decoded> joined = reader.feed(first.mid(5) + second + first.left(3));
    QCOMPARE(int(joined.size()), 2);
    QCOMPARE(joined[0].type, 2);
    QCOMPARE(joined[1].type, 1);
    QCOMPARE(joined[1].third, 330.0);
    QCOMPARE(reader.pendingBytes(), 3);
}

void RadioFrameTest::resynchronisesAfterGarbage()
{
    const QByteArray frame = RadioFrame::encode(9, 1, 1, 2, 3);
    QByteArray damaged = frame;
    // Flipping one bit of byte 5 makes the CRC check fail, so the reader must drop this candidate
    // and search on.
    damaged[5] = char(damaged[5] ^ 0x40);
    RadioFrame::Reader reader;
    const std::vector<Decoded> frames =
        reader.feed(QByteArray("\x01\x02\x03", 3) + damaged + frame);
    // Neither the three leading junk bytes nor the damaged frame yield a frame; only the intact
    // frame after them is decoded.
    QCOMPARE(int(frames.size()), 1);
    QCOMPARE(frames.front().identifier, 9);
    QCOMPARE(frames.front().third, 3.0);
}

CRANE_TEST_APPLESS_MAIN(RadioFrameTest)
#include "tst_radioframe.moc"
