#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

// What the dialer and the ping watchdog know about the cellular link, as one plain value.
struct ModemStatus
{
    QString maker;
    QString model;
    int operatorClass = 0;
    int signalLevel = 0;
    int service = 0;
    int sysMode = 0;
    int simValid = 0;
    int packetLoss = 100;
    int linkState = 0;
    double longitude = 0;
    double latitude = 0;
    QString imsi;
    QString iccid;
};

namespace ModemStatusDatagram {
constexpr int size = 120;
constexpr quint16 port = 45454;
constexpr unsigned char head = 0xAA;
constexpr unsigned char tail = 0x55;
// Link state value while the connection manager runs.
constexpr int linkUp = 2;
constexpr int linkDown = 0;

// The 120-byte little-endian datagram; long texts are cut so each keeps a closing zero byte.
QByteArray encode(const ModemStatus &status);
} // namespace ModemStatusDatagram

// The modem status record shared by the modem thread and the ping thread. Every write and
// every copy holds the one mutex, so a datagram never mixes a half-written field.
class Config
{
public:
    Config() = default;
    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;

    // The program's one record; tests make records of their own.
    static Config &instance();

    QByteArray getData() const;
    ModemStatus snapshot() const;

    void setMaker(const QString &maker);
    void setModel(const QString &model);
    void setOperatorClass(int operatorClass);
    void setSignalLevel(int level);
    void setSysInfo(int service, int sysMode, int simValid);
    void setPacketLoss(int percent);
    void setLinkState(int state);
    void setPosition(double longitude, double latitude);
    void setImsi(const QString &imsi);
    void setIccid(const QString &iccid);

    int packetLoss() const;
    int linkState() const;

private:
    mutable QMutex mutex;
    ModemStatus status;
};
