#pragma once

#include <QImage>
#include <QString>

// Pictures as they travel on the bus: data URLs "data:image/png;base64,..." (or jpeg).
namespace PictureText {

// The picture as a PNG data URL; empty for a null picture.
QString toDataUrl(const QImage &picture);

// The picture in a data URL, or in bare Base64 text; the format is read from the bytes. A
// null picture when the text holds none, or one whose header gives a side outside 1..4096
// pixels (refused before it is decoded).
QImage fromDataUrl(const QString &text);

} // namespace PictureText
