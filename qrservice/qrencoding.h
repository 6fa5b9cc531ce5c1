#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// One QR symbol as the encoder made it: width x width module bytes, row after row, bit 0 set
// for a dark module.
struct QrSymbol
{
    int version = 0;
    int width = 0;
    QByteArray modules;
};

// Encodes the text (UTF-8, up to a zero character) at version 2 or above, error correction
// Q, 8-bit mode hint, case-sensitive. Nothing when the encoder makes no symbol: an empty text
// or more than the largest symbol holds.
std::optional<QrSymbol> encodeQrSymbol(const QString &code);

// The symbol drawn edge to edge, without quiet zone, into a 100 x 100 ARGB picture, black
// modules on white.
QImage drawQrSymbol(const QrSymbol &symbol);

// "data:image/png;base64," followed by the picture as a PNG file in base64.
QString imageToPngDataUrl(const QImage &image);

// The "Qrcode" reply carrying the picture (indented JSON).
QString qrcodeReply(const QString &dataUrl, qint64 timestampMs);

// The text to encode, when the request is a "Qrcode" command; a request that is not JSON, or
// whose objects repeat a key, is logged by its topic and length, never its content.
std::optional<QString> requestedCode(const QString &request);
