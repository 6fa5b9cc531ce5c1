// The radio link on a pseudo-terminal standing in for the radio modem's serial port.
#include "uarttradio.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <testmain.h>
#include <unistd.h>

namespace {

// The modem's side of the line.
class PseudoTerminal
{
public:
    // Opens the master side, then grants and unlocks it. On any failure the slave name stays
    // empty, so isOpen reports false.
    PseudoTerminal()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        m_slaveName = QString::fromLocal8Bit(ptsname(m_master));
        // The master is non-blocking, so the read loop in receive ends when no byte is waiting
        // instead of stalling the test.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            close(m_master);
    }
    bool isOpen() const { return m_master >= 0 && !m_slaveName.isEmpty(); }
    QString slaveName() const { return m_slaveName; }

    bool send(const QByteArray &bytes)
    {
        // True only when a single write takes every byte.
        return write(m_master, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Everything the radio wrote so far.
    QByteArray receive()
    {
        char buffer[256];
        ssize_t n = 0;
        // read returns -1 on the non-blocking master once nothing is left, which ends the loop.
        while ((n = read(m_master, buffer, sizeof buffer)) > 0)
            m_received.append(buffer, int(n));
        // Bytes accumulate in m_received, so each call returns everything since construction and
        // startsWith can be polled again and again.
        return m_received;
    }

private:
    int m_master = -1;
    QString m_slaveName;
    QByteArray m_received;
};

} // namespace

class RadioLinkTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendsFrameAndTakesNeighboursFrames();
    void missingPortEndsThreadQuietly();

private:
    QList<FoundationData> m_heard;
};

void RadioLinkTest::initTestCase()
{
    // FoundationData travels through a queued signal, which needs its meta-type registered.
    qRegisterMetaType<FoundationData>();
    // Without CRANE_RADIO_DEVICE the device name falls back to /dev/ttyUSB0.
    QCOMPARE(Radio::deviceName(), qEnvironmentVariableIsSet("CRANE_RADIO_DEVICE")
                                      ? qEnvironmentVariable("CRANE_RADIO_DEVICE")
                                      : QStringLiteral("/dev/ttyUSB0"));
}

void RadioLinkTest::sendsFrameAndTakesNeighboursFrames()
{
    PseudoTerminal modem;
    QVERIFY(modem.isOpen());
    // The device is pointed at the pseudo-terminal before the radio is created and started.
    qputenv("CRANE_RADIO_DEVICE", modem.slaveName().toLocal8Bit());
    // The file is removed so that its reappearance below shows the neighbour was stored.
    QFile::remove(QStringLiteral("Radio.txt"));

    Radio radio;
    connect(
        &radio, &Radio::CollideSignal, this,
        [this](FoundationData record) { m_heard.append(record); }, Qt::QueuedConnection);
    radio.Radioslots(QStringLiteral("name5号"));
    radio.Radioslots(QStringLiteral("rotation33000"));
    radio.start();

    // The current frame goes out at the first tick: the port is open and set up.
    const QByteArray expected = radio.currentFrame();
    QCOMPARE(expected.size(), 12);
    // receive is polled until the radio's current frame appears at the front of everything it
    // wrote.
    QVERIFY(QTest::qWaitFor([&] { return modem.receive().startsWith(expected); }, 5000));

    // A dimensions frame makes a neighbour, split over two writes.
    const QByteArray dimensions = RadioFrame::encode(7, 2, 50.5, 15, 40);
    // Seven bytes, a pause, then five more, so the radio must join a frame split across reads.
    QVERIFY(modem.send(dimensions.left(7)));
    QTest::qWait(50);
    QVERIFY(modem.send(dimensions.mid(7)));
    QVERIFY(QTest::qWaitFor([] { return QFile::exists(QStringLiteral("Radio.txt")); }, 5000));

    // A pose frame for it, joined with one for a crane nobody knows.
    QVERIFY(
        modem.send(RadioFrame::encode(7, 1, -3.25, 20.5, 330) + RadioFrame::encode(8, 1, 1, 1, 1)));
    QVERIFY(QTest::qWaitFor([this] { return !m_heard.isEmpty(); }, 5000));
    // This pause gives a stray second record time to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(m_heard.size(), 1);
    const FoundationData heard = m_heard.first();
    // The name comes from identifier 7, the arm and crane lengths from the type-2 frame, and
    // height, travel and rotation from the type-1 frame.
    QCOMPARE(heard.name, QStringLiteral("7号"));
    QCOMPARE(heard.armlen, 50.5f);
    QCOMPARE(heard.reararm, 15.0f);
    QCOMPARE(heard.craneheight, 40.0f);
    QCOMPARE(heard.height, -3.25f);
    QCOMPARE(heard.travel, 20.5f);
    QCOMPARE(heard.rotation, 330.0f);
    QCOMPARE(heard.safelen, 5.0f);

    radio.quit();
    // The thread must have finished before Radio.txt is read back.
    QVERIFY(radio.wait(5000));
    QFile file(QStringLiteral("Radio.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).array();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().toObject().value("name").toString(), QStringLiteral("7号"));
    QCOMPARE(stored.first().toObject().value("craneheight").toDouble(), 40.0);
}

void RadioLinkTest::missingPortEndsThreadQuietly()
{
    qputenv("CRANE_RADIO_DEVICE", "/nonexistent/ttyRADIO");
    Radio radio;
    radio.start();
    // With the device missing, the thread ends by itself within five seconds.
    QVERIFY(radio.wait(5000));
    radio.Radioslots(QStringLiteral("travel1250")); // frames are still built
    QCOMPARE(radio.currentFrame().size(), 12);
}

CRANE_TEST_GUILESS_MAIN(RadioLinkTest)
#include "tst_radiolink.moc"
