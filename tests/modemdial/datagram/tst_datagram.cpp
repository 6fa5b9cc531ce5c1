/*
 * Checks the 120-byte UDP status datagram the EC20 dialer sends: its layout field by field, how
 * long texts are cut to fit, the nearly empty record right after start, and that a running dialer
 * resends its record each upload interval. Receiver binds local port 45454 and waits for one
 * datagram. fill gives a Config known values, and the DatagramFields helpers read integers,
 * doubles and zero-padded text at byte offsets. Tests that really send first require an isolated
 * network.
 */
#include "datagramfields.h"
#include "ec20.h"
#include "modemstatus.h"
#include "networkisolation.h"

#include <testmain.h>

#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

using DatagramFields::doubleAt;
using DatagramFields::intAt;
using DatagramFields::textAt;

namespace {
// The receiver outside the system listens here.
class Receiver
{
public:
    // Binds localhost port 45454; every sending test expects the datagram there, and listen fails
    // if another socket holds the port.
    bool listen() { return socket.bind(QHostAddress(QHostAddress::LocalHost), 45454); }

    // Polls in 50 ms steps until a datagram waits or the deadline passes; on timeout it returns an
    // empty array, which callers treat as nothing received.
    QByteArray next(int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!socket.hasPendingDatagrams() && !deadline.hasExpired())
            socket.waitForReadyRead(50);
        if (!socket.hasPendingDatagrams())
            return QByteArray();
        // Sized from pendingDatagramSize so the whole datagram is read in one call.
        QByteArray data(int(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(data.data(), data.size());
        return data;
    }

private:
    QUdpSocket socket;
};

// Sets every field that unpacksFieldByField checks; setSysInfo takes service, system mode and SIM
// validity in that order, and setPosition takes longitude before latitude, matching offsets 44,
// 48, 52, 64 and 72.
void fill(Config &record)
{
    record.setMaker(QStringLiteral("Quectel"));
    record.setModel(QStringLiteral("EC20F"));
    record.setOperatorClass(2);
    record.setSignalLevel(4);
    record.setSysInfo(2, 17, 1);
    record.setPacketLoss(33);
    record.setLinkState(2);
    record.setPosition(121.47, 31.23);
    record.setImsi(QStringLiteral("460011234567890"));
    record.setIccid(QStringLiteral("89860112345678901234"));
}
} // namespace

class DatagramTest : public QObject
{
    Q_OBJECT

private slots:
    void initialDatagramCarriesOnlyHeadLossAndTail();
    void unpacksFieldByField_data();
    void unpacksFieldByField();
    void cutsLongTextsToTheirFields_data();
    void cutsLongTextsToTheirFields();
    void dialerSendsTheRecordEveryUploadInterval();
};

void DatagramTest::initialDatagramCarriesOnlyHeadLossAndTail()
{
    REQUIRE_ISOLATED_NETWORK();
    Receiver receiver;
    QVERIFY(receiver.listen());

    // The program's own record, untouched: the state right after start.
    EC20::sendEC20Msg();
    const QByteArray data = receiver.next();

    // All bytes are zero except the head at 0, packet loss 100 at 56 and the tail at 117;
    // comparing as hex makes a failure print readable bytes.
    QByteArray expected(120, '\0');
    expected[0] = char(0xAA);
    expected[56] = char(100);
    expected[117] = char(0x55);
    QCOMPARE(data.toHex(), expected.toHex());
}

void DatagramTest::unpacksFieldByField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QVariant>("expected");

    // The offsets add up to 120: head 1, maker and model 16 each, 3 zero bytes to 36, seven 32-bit
    // ints to 64, two doubles to 80, IMSI 16 to 96, ICCID 21 to 117, tail, then 2 zero bytes.
    QTest::newRow("head") << "u8" << 0 << QVariant(0xAA);
    QTest::newRow("maker") << "text16" << 1 << QVariant(QByteArray("Quectel"));
    QTest::newRow("model") << "text16" << 17 << QVariant(QByteArray("EC20F"));
    QTest::newRow("gap after model") << "zero3" << 33 << QVariant();
    QTest::newRow("operator class") << "i32" << 36 << QVariant(2);
    QTest::newRow("signal level") << "i32" << 40 << QVariant(4);
    QTest::newRow("service") << "i32" << 44 << QVariant(2);
    QTest::newRow("system mode") << "i32" << 48 << QVariant(17);
    QTest::newRow("sim valid") << "i32" << 52 << QVariant(1);
    QTest::newRow("packet loss") << "i32" << 56 << QVariant(33);
    QTest::newRow("link state") << "i32" << 60 << QVariant(2);
    QTest::newRow("longitude") << "f64" << 64 << QVariant(121.47);
    QTest::newRow("latitude") << "f64" << 72 << QVariant(31.23);
    QTest::newRow("imsi") << "text16" << 80 << QVariant(QByteArray("460011234567890"));
    QTest::newRow("iccid") << "text21" << 96 << QVariant(QByteArray("89860112345678901234"));
    QTest::newRow("tail") << "u8" << 117 << QVariant(0x55);
    QTest::newRow("end padding") << "zero2" << 118 << QVariant();
}

void DatagramTest::unpacksFieldByField()
{
    QFETCH(QString, field);
    QFETCH(int, offset);
    QFETCH(QVariant, expected);

    // Each row sends and receives a whole datagram, but checks only the one field it names.
    REQUIRE_ISOLATED_NETWORK();
    Receiver receiver;
    QVERIFY(receiver.listen());
    Config record;
    fill(record);
    EC20::sendEC20Msg(record);
    const QByteArray data = receiver.next();
    QCOMPARE(data.size(), 120);

    if (field == QLatin1String("u8")) {
        // Read as unsigned so the head compares as 170 rather than a negative char.
        QCOMPARE(int(quint8(data.at(offset))), expected.toInt());
    } else if (field == QLatin1String("i32")) {
        QCOMPARE(intAt(data, offset), expected.toInt());
    } else if (field == QLatin1String("f64")) {
        QCOMPARE(doubleAt(data, offset), expected.toDouble());
    } else if (field.startsWith(QLatin1String("text"))) {
        bool zeroFilled = false;
        // The field width comes from the kind's suffix, e.g. 16 from "text16", and zeroFilled must
        // come back true.
        QCOMPARE(textAt(data, offset, field.mid(4).toInt(), &zeroFilled), expected.toByteArray());
        QVERIFY(zeroFilled);
    } else {
        // "zero3" also has a four-letter prefix, so mid(4) gives 3.
        const int size = field.mid(4).toInt();
        QCOMPARE(data.mid(offset, size), QByteArray(size, '\0'));
    }
}

void DatagramTest::cutsLongTextsToTheirFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("stored");

    // Fifteen bytes is the most a 16-byte field stores, so a 20-character maker loses its last
    // five; the ICCID field of 21 holds 20.
    QTest::newRow("maker of 15 fills to offset 15")
        << "maker"
        << "QuectelWireless" << 1 << 16 << QByteArray("QuectelWireless");
    QTest::newRow("maker of 20 cut to 15")
        << "maker"
        << "Quectel Wireless Sol" << 1 << 16 << QByteArray("Quectel Wireles");
    QTest::newRow("model of 16 cut to 15")
        << "model"
        << "EC20FAG-512-SGNS" << 17 << 16 << QByteArray("EC20FAG-512-SGN");
    QTest::newRow("imsi of 16 cut to 15")
        << "imsi"
        << "4600112345678901" << 80 << 16 << QByteArray("460011234567890");
    QTest::newRow("iccid of 20 fills to offset 115")
        << "iccid"
        << "89860112345678901234" << 96 << 21 << QByteArray("89860112345678901234");
    QTest::newRow("iccid of 22 cut to 20")
        << "iccid"
        << "8986011234567890123456" << 96 << 21 << QByteArray("89860112345678901234");
    // Each character outside Latin-1 becomes one '?' byte.
    QTest::newRow("maker outside Latin-1")
        << "maker" << QString::fromUtf8("移远") << 1 << 16 << QByteArray("??");
    // An empty text leaves its whole field zero.
    QTest::newRow("empty model") << "model"
                                 << "" << 17 << 16 << QByteArray();
}

void DatagramTest::cutsLongTextsToTheirFields()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(QByteArray, stored);

    Config record;
    fill(record);
    if (field == QLatin1String("maker"))
        record.setMaker(text);
    else if (field == QLatin1String("model"))
        record.setModel(text);
    else if (field == QLatin1String("imsi"))
        record.setImsi(text);
    else
        record.setIccid(text);

    // getData builds the bytes without sending, so this test needs no network.
    const QByteArray data = record.getData();
    QCOMPARE(data.size(), 120);
    QCOMPARE(data.mid(offset, stored.size()), stored);
    // The rest of the field, at least its last byte, stays zero.
    QCOMPARE(data.mid(offset + stored.size(), size - stored.size()),
             QByteArray(size - stored.size(), '\0'));
    // Head, tail and the operator class at 36 must be unchanged, so a cut text never shifts or
    // overwrites later fields.
    QCOMPARE(quint8(data.at(0)), quint8(0xAA));
    QCOMPARE(quint8(data.at(117)), quint8(0x55));
    QCOMPARE(intAt(data, 36), 2);
}

void DatagramTest::dialerSendsTheRecordEveryUploadInterval()
{
    REQUIRE_ISOLATED_NETWORK();
    Receiver receiver;
    QVERIFY(receiver.listen());
    // An empty directory, so the port pattern finds no device; the 60 s dial interval keeps dial
    // attempts out of the test's time.
    QTemporaryDir noModem;
    Config record;
    fill(record);
    DialTimings timings;
    timings.uploadIntervalMs = 100;
    timings.dialIntervalMs = 60000;

    // Deletes the dialer on its own thread with a blocking call before stopping that thread; as a
    // local object this also runs when a failed QCOMPARE returns early.
    struct ModemThread
    {
        QThread thread;
        EC20 *dialer = nullptr;
        ~ModemThread()
        {
            EC20 *doomed = dialer;
            QMetaObject::invokeMethod(
                doomed, [doomed] { delete doomed; }, Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        }
    } modem;
    modem.dialer = new EC20(record, timings, noModem.path() + QStringLiteral("/ttyUSB%0"));
    // Moved before the thread starts, so its events are handled on the modem thread.
    modem.dialer->moveToThread(&modem.thread);
    modem.thread.start();

    // The first datagram must equal the record's bytes; the loss change below must then show up in
    // later datagrams while the dialer runs.
    QCOMPARE(receiver.next(), record.getData());
    record.setPacketLoss(0);
    QByteArray later;
    // Reads up to five datagrams, about 100 ms apart, until one shows loss 0 at offset 56; an
    // empty read ends the loop and fails the final comparison.
    for (int i = 0; i < 5; ++i) {
        later = receiver.next();
        if (later.isEmpty() || intAt(later, 56) == 0)
            break;
    }
    QCOMPARE(later, record.getData());
}

CRANE_TEST_GUILESS_MAIN(DatagramTest)
#include "tst_datagram.moc"
