#include "picturetext.h"

#include <QBuffer>
#include <QByteArray>
#include <QDebug>
#include <QImageReader>
#include <QLatin1String>

namespace PictureText {

namespace {
const QLatin1String jpegHeader("data:image/jpeg;base64,");
const QLatin1String pngHeader("data:image/png;base64,");
// Photos and QR codes are a few hundred pixels; a header claiming more would make the decoder
// allocate far more memory than any sender has a reason to ask for.
constexpr int largestSide = 4096;
} // namespace

QString toDataUrl(const QImage &picture)
{
    if (picture.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return QString();
    return pngHeader + QString::fromLatin1(bytes.toBase64());
}

QImage fromDataUrl(const QString &text)
{
    QString body = text;
    // Only a header at the start is one; a header further in leaves the text undecodable.
    if (body.startsWith(jpegHeader))
        body.remove(0, jpegHeader.size());
    else if (body.startsWith(pngHeader))
        body.remove(0, pngHeader.size());
    QByteArray bytes = QByteArray::fromBase64(body.toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header is read first: the size is known before any pixel is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > largestSide ||
        size.height() > largestSide) {
        if (size.isValid())
            qWarning() << "picture of" << size << "refused: each side must be 1 to" << largestSide
                       << "pixels";
        return QImage();
    }
    return reader.read();
}

} // namespace PictureText
