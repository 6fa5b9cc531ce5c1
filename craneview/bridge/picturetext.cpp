#include "picturetext.h"

#include <QBuffer>
#include <QByteArray>
#include <QLatin1String>

namespace PictureText {

namespace {
const QLatin1String jpegHeader("data:image/jpeg;base64,");
const QLatin1String pngHeader("data:image/png;base64,");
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
    QImage picture;
    picture.loadFromData(QByteArray::fromBase64(body.toLatin1()));
    return picture;
}

} // namespace PictureText
