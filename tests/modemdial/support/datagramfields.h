#pragma once

// Reading the fields of the modem status datagram (little-endian, fixed offsets).

#include <QByteArray>
#include <QDataStream>

namespace DatagramFields {

inline qint32 intAt(const QByteArray &data, int offset)
{
    QDataStream stream(data.mid(offset, 4));
    stream.setByteOrder(QDataStream::LittleEndian);
    qint32 value = 0;
    stream >> value;
    return value;
}

inline double doubleAt(const QByteArray &data, int offset)
{
    QDataStream stream(data.mid(offset, 8));
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    double value = 0;
    stream >> value;
    return value;
}

// A text field: the bytes up to the first zero, and whether the rest of the field is zero.
inline QByteArray textAt(const QByteArray &data, int offset, int size, bool *zeroFilled)
{
    const QByteArray field = data.mid(offset, size);
    const int end = field.indexOf('\0');
    *zeroFilled = end >= 0 && field.mid(end).count('\0') == size - end;
    return end < 0 ? field : field.left(end);
}

} // namespace DatagramFields
