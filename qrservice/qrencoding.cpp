/*
 * Turns a "Qrcode" request into reply text through a chain of free functions that share no state.
 * requestedCode takes the text to encode from the request. encodeQrSymbol has libqrencode build
 * the module grid, and drawQrSymbol paints that grid into a 100 x 100 picture. imageToPngDataUrl
 * wraps the picture as a PNG data URL, and qrcodeReply puts that URL into the reply JSON with a
 * timestamp.
 */
#include "qrencoding.h"

#include <bustext.h>

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <qrencode.h>

#include <memory>

std::optional<QrSymbol> encodeQrSymbol(const QString &code)
{
    const QByteArray text = code.toUtf8();
    // The encoder reads a C string, so the text ends at its first zero character.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeString(text.constData(), 2, QR_ECLEVEL_Q, QR_MODE_8, 1), &QRcode_free);
    // A non-positive width or a null data pointer also counts as no symbol, so the copy below
    // never uses a bad size.
    if (!encoded || encoded->width <= 0 || !encoded->data)
        return std::nullopt;

    QrSymbol symbol;
    symbol.version = encoded->version;
    symbol.width = encoded->width;
    // Copied out before the unique_ptr frees the encoder's buffer; a version 2 symbol is 25 wide,
    // giving 625 bytes.
    symbol.modules =
        QByteArray(reinterpret_cast<const char *>(encoded->data), encoded->width * encoded->width);
    return symbol;
}

QImage drawQrSymbol(const QrSymbol &symbol)
{
    const int size = symbol.width > 0 ? symbol.width : 1;
    // Not rounded: a width of 25 gives 4.0 pixels per module, a width of 29 about 3.45.
    const double moduleSize = 100.0 / size;

    QImage image(100, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, 100, 100);
    painter.setBrush(Qt::black);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const int index = row * size + column;
            // Only bit 0 of a module byte is read, and the index check stops a short modules array
            // from being read past its end.
            if (index < symbol.modules.size() && (symbol.modules.at(index) & 1))
                painter.drawRect(
                    QRectF(column * moduleSize, row * moduleSize, moduleSize, moduleSize));
        }
    }
    return image;
}

QString imageToPngDataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString qrcodeReply(const QString &dataUrl, qint64 timestampMs)
{
    const QJsonObject reply{
        {QStringLiteral("qrcode"), QJsonObject{{QStringLiteral("base64"), dataUrl}}},
        {QStringLiteral("timestamp"), timestampMs},
        {QStringLiteral("upload"), QStringLiteral("Qrcode")},
        {QStringLiteral("version"), QStringLiteral("0.1.0")},
    };
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented));
}

std::optional<QString> requestedCode(const QString &request)
{
    // Texts on the bus are UTF-8, whatever the locale of the process.
    const std::optional<QJsonDocument> document =
        BusText::parse(QStringLiteral("Local/Qrcode/Tx"), request.toUtf8());
    const QJsonObject object = document ? document->object() : QJsonObject();
    if (object.value(QLatin1String("command")).toString() != QLatin1String("Qrcode"))
        return std::nullopt;
    // A Qrcode command without qrcode.code gives an empty string rather than nothing.
    return object.value(QLatin1String("qrcode")).toObject().value(QLatin1String("code")).toString();
}
