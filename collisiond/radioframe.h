#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The 12-byte frames of the serial radio: bytes 0-1 crane number, 2 zero, 3 frame type,
// 4-9 three 16-bit values (big-endian), 10-11 CRC-16/MODBUS of bytes 0-9, low byte first.
namespace RadioFrame {

constexpr int frameSize = 12;
enum Type : quint8 { LivePose = 1, Dimensions = 2 };

// Values taken from the local-bus texts, by index: 0 crane number, 1 absolute_X,
// 2 absolute_Y, 3 armlen, 4 reararm, 5 height, 6 travel, 7 rotation (hundredths).
using Values = std::array<quint16, 8>;

// CRC-16/MODBUS (reflected 0x8005, initial 0xFFFF, no final XOR): "123456789" gives 0x4B37.
quint16 crc16Modbus(const QByteArray &bytes);

// Takes one text "<key><integer>" (or "name<text with digits>") into `values`; returns
// false when it holds no usable number (values unchanged). A slewing reading is kept in
// [0, 36000) hundredths so that every angle of a turn fits the unsigned frame field.
bool takeText(const QString &text, Values &values);

// The live-pose frame of the own crane.
QByteArray poseFrame(const Values &values);

struct Decoded
{
    int identifier = 0; // byte 0 * 256 + byte 1
    int type = 0;
    double first = 0;  // type 1: height;  type 2: armlen
    double second = 0; // type 1: travel;  type 2: reararm
    double third = 0;  // type 1: rotation (0..655.35); type 2: craneheight
};

// Builds a frame from a decoded one (the receiving side's view; used by tests and peers).
QByteArray encode(int identifier, int type, double first, double second, double third);

// Collects received bytes and hands out every frame whose check value is right, whatever
// way the bytes were split or joined by the serial line; garbage is skipped one byte at a
// time until a frame lines up again.
class Reader
{
public:
    std::vector<Decoded> feed(const QByteArray &bytes);
    int pendingBytes() const { return int(m_buffer.size()); }

private:
    QByteArray m_buffer;
};

} // namespace RadioFrame
