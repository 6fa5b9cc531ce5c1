/*
 * Runs the serial radio link in its own thread. Radioslots, called in the main thread, turns each
 * local-bus text into pose values and rebuilds the outgoing frame under m_frameMutex. run opens
 * the port, loads Radio.txt into basis and starts a 500 ms timer whose sendTick reads that frame
 * through currentFrame. Bytes from the port go through the reader to takeFrame. takeFrame updates
 * basis, emits CollideSignal for live poses and rewrites Radio.txt when a neighbour's dimensions
 * arrive.
 */
#include "uarttradio.h"

#include "statefiles.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSerialPort>
#include <QTimer>

#include <memory>

namespace {

const QString radioFile = QStringLiteral("Radio.txt");

} // namespace

Radio::Radio(QObject *parent)
    : QThread(parent)
{}

Radio::~Radio()
{
    // quit ends the thread's event loop and wait blocks until run has returned, so the port and
    // timer made in run are gone before the members they use.
    quit();
    wait();
}

QString Radio::deviceName()
{
    const QString configured = qEnvironmentVariable("CRANE_RADIO_DEVICE");
    // An empty variable counts as unset.
    return configured.isEmpty() ? QStringLiteral("/dev/ttyUSB0") : configured;
}

QByteArray Radio::currentFrame() const
{
    QMutexLocker locker(&m_frameMutex);
    return HexData;
}

void Radio::Radioslots(QString string)
{
    // RadioData is touched only here, so only the shared HexData needs the lock; the frame is
    // built before locking to keep the lock short.
    RadioFrame::takeText(string, RadioData);
    const QByteArray frame = RadioFrame::poseFrame(RadioData);
    QMutexLocker locker(&m_frameMutex);
    HexData = frame;
}

void Radio::run()
{
    // The port and the timer are made inside run, so they belong to the radio thread and are
    // served by its event loop.
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(deviceName());
    port->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        qDebug() << "Can't open serial port!" << port->portName() << port->errorString();
        // Without a port the thread ends at once: Radio.txt is not read and nothing is sent.
        return;
    }
    ConfigureStaticRead();
    qDebug() << "打开成功";

    QTimer sendTimer;
    QSerialPort *serial = port.get();
    // Both lambdas have the port as context, so they run in the radio thread and stop with it when
    // exec returns.
    connect(&sendTimer, &QTimer::timeout, serial, [this, serial] { sendTick(serial); });
    connect(serial, &QSerialPort::readyRead, serial, [this, serial] { receive(serial); });
    sendTimer.start(sendIntervalMs);
    exec();
}

void Radio::sendTick(QSerialPort *port)
{
    const QByteArray frame = currentFrame();
    // A changed frame goes out at once. After a change the counter runs 0 to 21, so the first
    // repeat comes 22 ticks (11 s) later. A repeat resets it to 1, so later repeats come every 21
    // ticks (10.5 s).
    if (frame != m_lastSent) {
        port->write(frame);
        m_repeatCounter = 0;
    } else if (m_repeatCounter > repeatTicks) {
        port->write(frame);
        m_repeatCounter = 1;
    } else {
        ++m_repeatCounter;
    }
    m_lastSent = frame;
}

void Radio::receive(QSerialPort *port)
{
    const QByteArray bytes = port->readAll();
    for (const RadioFrame::Decoded &frame : m_reader.feed(bytes))
        takeFrame(frame);
}

void Radio::takeFrame(const RadioFrame::Decoded &frame)
{
    qDebug() << "radio frame from" << frame.identifier << "type" << frame.type;
    // The identifier, cut to 16 bits, becomes a one-character id; identifier 3 gives U+0003 and,
    // for a new record, the name "3号".
    const QString radioId = QString(QChar(char16_t(frame.identifier)));
    // Every record with that id is updated, one signal each; a sender not yet known from a
    // Dimensions frame is ignored.
    if (frame.type == RadioFrame::LivePose) {
        for (FoundationData &record : basis) {
            if (record.radioId != radioId)
                continue;
            record.height = float(frame.first);
            record.travel = float(frame.second);
            record.rotation = float(frame.third);
            emit CollideSignal(record);
        }
        return;
    }
    if (frame.type != RadioFrame::Dimensions)
        return;

    FoundationData *known = nullptr;
    for (FoundationData &record : basis) {
        if (record.radioId == radioId) {
            known = &record;
            break;
        }
    }
    // A new sender is added only below neighbourLimit; the pointer is taken after the append and
    // used before basis changes again.
    if (!known && basis.size() < neighbourLimit) {
        FoundationData record;
        record.radioId = radioId;
        record.name = QString::number(frame.identifier) + QStringLiteral("号");
        basis.append(record);
        known = &basis.last();
    }
    if (known) {
        known->armlen = float(frame.first);
        known->reararm = float(frame.second);
        known->craneheight = float(frame.third);
    }
    // Radio.txt is rewritten for each Dimensions frame, changed or not, even when the limit kept
    // the sender out.
    ConfigureStaticWrit();
}

bool Radio::ConfigureStaticWrit()
{
    QJsonArray array;
    for (const FoundationData &r : basis) {
        // Eight members per record; the radio id and the armlen and reararm set from Dimensions
        // frames are not written.
        array.append(QJsonObject{{QStringLiteral("location_X"), double(r.location_X)},
                                 {QStringLiteral("location_Y"), double(r.location_Y)},
                                 {QStringLiteral("craneheight"), double(r.craneheight)},
                                 {QStringLiteral("armwidth"), double(r.armwidth)},
                                 {QStringLiteral("top"), r.top},
                                 {QStringLiteral("name"), r.name},
                                 {QStringLiteral("type"), r.type},
                                 {QStringLiteral("heightzero"), r.heightzero}});
    }
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Compact);
    if (!StateFiles::write(radioFile, text))
        return false;
    StateFiles::echo(QStringLiteral("Radio.txt配置文件写入"), text);
    return true;
}

bool Radio::ConfigureStaticRead()
{
    const std::optional<QByteArray> text = StateFiles::read(radioFile);
    if (!text)
        return false;
    StateFiles::echo(QStringLiteral("Radio.txt配置文件"), *text);
    const std::optional<QJsonArray> array = StateFiles::parseArray(radioFile, *text);
    if (!array)
        return false;
    // Records are appended without clearing basis; a missing member reads as 0 or an empty string.
    for (const QJsonValue &element : *array) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        FoundationData r;
        r.location_X = float(o.value(QLatin1String("location_X")).toDouble());
        r.location_Y = float(o.value(QLatin1String("location_Y")).toDouble());
        r.craneheight = float(o.value(QLatin1String("craneheight")).toDouble());
        r.armwidth = float(o.value(QLatin1String("armwidth")).toDouble());
        r.top = o.value(QLatin1String("top")).toString();
        r.name = o.value(QLatin1String("name")).toString();
        r.heightzero = o.value(QLatin1String("heightzero")).toString();
        r.type = o.value(QLatin1String("type")).toString();
        basis.append(r);
    }
    return true;
}
