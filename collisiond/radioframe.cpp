/*
 * Encodes and decodes the radio's 12-byte frames. takeText fills a Values table from local-bus
 * texts. poseFrame and encode lay out big-endian 16-bit words and seal them with crc16Modbus.
 * Reader reassembles frames from serial bytes however they arrive in chunks.
 */
#include "radioframe.h"

#include <QRegularExpression>

#include <cmath>

namespace RadioFrame {

namespace {

constexpr int fullTurn = 36000; // hundredths of a degree

void putWord(QByteArray &frame, int at, quint16 value)
{
    // High byte first: 0x1234 is stored as 0x12 then 0x34.
    frame[at] = char(value >> 8);
    frame[at + 1] = char(value & 0xFF);
}

quint16 wordAt(const QByteArray &frame, int at)
{
    return quint16((quint8(frame[at]) << 8) | quint8(frame[at + 1]));
}

void sealFrame(QByteArray &frame)
{
    const quint16 crc = crc16Modbus(frame.left(10));
    // Unlike the data words, the CRC is stored low byte first.
    frame[10] = char(crc & 0xFF);
    frame[11] = char(crc >> 8);
}

} // namespace

quint16 crc16Modbus(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

bool takeText(const QString &text, Values &values)
{
    static const struct
    {
        const char *key;
        int index;
    } keys[] = {{"rotation", 7}, {"travel", 6},     {"height", 5},     {"armlen", 3},
                {"reararm", 4},  {"absolute_X", 1}, {"absolute_Y", 2}, {"name", 0}};

    // Keys are tried in this order, and the first one the text contains decides; one call takes
    // only that one value.
    for (const auto &entry : keys) {
        const QString key = QString::fromLatin1(entry.key);
        if (!text.contains(key))
            continue;
        bool ok = false;
        int number = 0;
        if (entry.index == 0) {
            static const QRegularExpression digits(QStringLiteral("\\d+"));
            // Skips four characters, the length of "name", and reads the first run of digits after
            // them: "name-C12x" gives 12.
            const QRegularExpressionMatch match = digits.match(text.mid(4));
            if (match.hasMatch())
                number = match.captured().toInt(&ok, 10);
        } else {
            // The text after the key's length must be one whole integer: "height1500" gives 1500,
            // and "height15m" fails.
            number = text.mid(key.size()).toInt(&ok, 10);
        }
        if (!ok)
            return false;
        if (entry.index == 7)
            number = ((number % fullTurn) + fullTurn) % fullTurn;
        // Other values keep only their low 16 bits, so -1 is stored as 65535.
        values[size_t(entry.index)] = quint16(number & 0xFFFF);
        return true;
    }
    return false;
}

QByteArray poseFrame(const Values &values)
{
    QByteArray frame(frameSize, '\0');
    putWord(frame, 0, values[0]);
    frame[2] = 0;
    frame[3] = char(LivePose);
    putWord(frame, 4, values[5]);
    putWord(frame, 6, values[6]);
    putWord(frame, 8, values[7]);
    sealFrame(frame);
    return frame;
}

QByteArray encode(int identifier, int type, double first, double second, double third)
{
    QByteArray frame(frameSize, '\0');
    putWord(frame, 0, quint16(identifier));
    frame[3] = char(type);
    putWord(frame, 4, quint16(qint16(std::lround(first * 100))));
    putWord(frame, 6, quint16(qint16(std::lround(second * 100))));
    const long thirdValue = std::lround(third * 100);
    // The unsigned field lets a pose's rotation reach 655.35, so 359.99 goes out as 35999. Other
    // third values, like first and second, pass through a signed 16-bit value: -1.5 goes out as
    // -150.
    putWord(frame, 8, type == LivePose ? quint16(thirdValue) : quint16(qint16(thirdValue)));
    sealFrame(frame);
    return frame;
}

std::vector<Decoded> Reader::feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    std::vector<Decoded> frames;
    // Bytes short of a whole frame stay buffered for the next call.
    while (m_buffer.size() >= frameSize) {
        const quint16 expected = crc16Modbus(m_buffer.left(10));
        const quint16 carried = quint16(quint8(m_buffer[10]) | (quint8(m_buffer[11]) << 8));
        if (expected != carried) {
            // One stray byte ahead of a frame fails here once, and the frame lines up on the next
            // pass.
            m_buffer.remove(0, 1); // not a frame boundary: slide by one byte
            continue;
        }
        Decoded frame;
        frame.identifier = wordAt(m_buffer, 0);
        frame.type = quint8(m_buffer[3]);
        frame.first = qint16(wordAt(m_buffer, 4)) / 100.0;
        frame.second = qint16(wordAt(m_buffer, 6)) / 100.0;
        // The slewing reading is unsigned, so a whole turn survives; dimensions are signed.
        frame.third = frame.type == LivePose ? wordAt(m_buffer, 8) / 100.0
                                             : qint16(wordAt(m_buffer, 8)) / 100.0;
        m_buffer.remove(0, frameSize);
        frames.push_back(frame);
    }
    return frames;
}

} // namespace RadioFrame
