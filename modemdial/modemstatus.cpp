/*
 * Encodes the shared modem status into the fixed 120-byte datagram and keeps the record behind one
 * mutex. encode starts from a zeroed buffer and writes each field at a fixed offset: the head
 * byte, the maker and model texts, seven 32-bit integers, two doubles, the IMSI and ICCID texts,
 * and the tail byte. Each Config setter and reader locks the mutex for its single access. getData
 * copies the record under the lock and encodes the copy afterwards, so encoding never holds the
 * lock.
 */
#include "modemstatus.h"

#include <QMutexLocker>
#include <QtEndian>

#include <cstring>

namespace ModemStatusDatagram {

namespace {
void putText(QByteArray &data, int offset, int limit, const QString &text)
{
    // The text is cut to limit bytes. Because every slot is at least one byte wider than its
    // limit, the zero after it survives. For example, maker fills at most bytes 1 to 15, and byte
    // 16 stays zero.
    const QByteArray latin1 = text.toLatin1().left(limit);
    std::memcpy(data.data() + offset, latin1.constData(), size_t(latin1.size()));
}

void putInt(QByteArray &data, int offset, int value)
{
    qToLittleEndian<qint32>(value, data.data() + offset);
}

void putDouble(QByteArray &data, int offset, double value)
{
    // Copying the bytes into an integer keeps the exact IEEE bit pattern without breaking aliasing
    // rules. The integer is then stored low byte first, like the integer fields.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, data.data() + offset);
}
} // namespace

QByteArray encode(const ModemStatus &status)
{
    // Zero filling is what leaves the text terminators and the gaps at zero: bytes 16, 32 to 35,
    // 116, 118 and 119.
    QByteArray data(size, '\0');
    data[0] = char(head);
    putText(data, 1, 15, status.maker);
    putText(data, 17, 15, status.model);
    putInt(data, 36, status.operatorClass);
    putInt(data, 40, status.signalLevel);
    putInt(data, 44, status.service);
    putInt(data, 48, status.sysMode);
    putInt(data, 52, status.simValid);
    putInt(data, 56, status.packetLoss);
    putInt(data, 60, status.linkState);
    putDouble(data, 64, status.longitude);
    putDouble(data, 72, status.latitude);
    putText(data, 80, 15, status.imsi);
    putText(data, 96, 20, status.iccid);
    // The tail sits at 117, so the last two bytes of the datagram stay zero.
    data[117] = char(tail);
    return data;
}

} // namespace ModemStatusDatagram

Config &Config::instance()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static Config record;
    return record;
}

QByteArray Config::getData() const
{
    // snapshot returns a copy taken under the lock, so the encoding works on a consistent record
    // without holding the mutex.
    return ModemStatusDatagram::encode(snapshot());
}

ModemStatus Config::snapshot() const
{
    QMutexLocker locker(&mutex);
    return status;
}

void Config::setMaker(const QString &maker)
{
    QMutexLocker locker(&mutex);
    status.maker = maker;
}

void Config::setModel(const QString &model)
{
    QMutexLocker locker(&mutex);
    status.model = model;
}

void Config::setOperatorClass(int operatorClass)
{
    QMutexLocker locker(&mutex);
    status.operatorClass = operatorClass;
}

void Config::setSignalLevel(int level)
{
    QMutexLocker locker(&mutex);
    status.signalLevel = level;
}

void Config::setSysInfo(int service, int sysMode, int simValid)
{
    QMutexLocker locker(&mutex);
    status.service = service;
    status.sysMode = sysMode;
    status.simValid = simValid;
}

void Config::setPacketLoss(int percent)
{
    QMutexLocker locker(&mutex);
    status.packetLoss = percent;
}

void Config::setLinkState(int state)
{
    QMutexLocker locker(&mutex);
    status.linkState = state;
}

void Config::setPosition(double longitude, double latitude)
{
    QMutexLocker locker(&mutex);
    status.longitude = longitude;
    status.latitude = latitude;
}

void Config::setImsi(const QString &imsi)
{
    QMutexLocker locker(&mutex);
    status.imsi = imsi;
}

void Config::setIccid(const QString &iccid)
{
    QMutexLocker locker(&mutex);
    status.iccid = iccid;
}

int Config::packetLoss() const
{
    QMutexLocker locker(&mutex);
    return status.packetLoss;
}

int Config::linkState() const
{
    QMutexLocker locker(&mutex);
    return status.linkState;
}
