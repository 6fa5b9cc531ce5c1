#pragma once

#include "foundationdata.h"
#include "radioframe.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>

class QSerialPort;

// The serial radio link: turns the own crane's number and pose into the current radio frame,
// and, while its thread runs, sends that frame when it changes and about every ten seconds,
// and takes the neighbours' frames into its list of radio neighbours ("Radio.txt").
//
// The object lives in the main thread, where Radioslots runs; the port, the send timer and
// the neighbour list belong to the radio thread.
class Radio : public QThread
{
    Q_OBJECT
public:
    static constexpr int sendIntervalMs = 500;
    static constexpr int repeatTicks = 20; // a frame is repeated after more ticks than this
    static constexpr int neighbourLimit = 9999;

    explicit Radio(QObject *parent = nullptr);
    ~Radio() override;

    // The serial device: CRANE_RADIO_DEVICE, else "/dev/ttyUSB0".
    static QString deviceName();

    QByteArray currentFrame() const;
    // Radio neighbours; only while the thread is not running.
    QList<FoundationData> neighbours() const { return basis; }

    bool ConfigureStaticRead();
    bool ConfigureStaticWrit();

    // Takes one received frame into the neighbour list (radio thread).
    void takeFrame(const RadioFrame::Decoded &frame);

public slots:
    // One text of the local-bus link: "rotation", "travel", "height" + hundredths, or
    // "name" + the crane's name.
    void Radioslots(QString string);

signals:
    // One radio neighbour with its new pose.
    void CollideSignal(FoundationData MParameter);

protected:
    void run() override;

private:
    void sendTick(QSerialPort *port);
    void receive(QSerialPort *port);

    mutable QMutex m_frameMutex; // guards HexData: written in the main thread, sent in ours
    RadioFrame::Values RadioData{};
    QByteArray HexData;
    QByteArray m_lastSent; // the frame as the send timer last saw it
    int m_repeatCounter = 0;
    RadioFrame::Reader m_reader;
    QList<FoundationData> basis;
};
