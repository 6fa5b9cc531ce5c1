#include "mydrewimage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace {
// Whole-number JSON values; anything else counts as 0.
int wholeNumber(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toInt(0);
}

bool validSide(int pixels)
{
    return pixels >= MydrewImage::minimumSide && pixels <= MydrewImage::maximumSide;
}
} // namespace

MydrewImage::MydrewImage(QObject *parent)
    : QObject(parent)
{}

void MydrewImage::onReciveImage(QByteArray imagedata)
{
    // 64-bit size arithmetic: the frame must hold every byte the image will read.
    const qint64 needed = qint64(width) * qint64(height) * 3;
    if (qint64(imagedata.size()) < needed)
        return;
    const QImage view(reinterpret_cast<const uchar *>(imagedata.constData()), width, height,
                      width * 3, QImage::Format_RGB888);
    myimage = view.copy();
    emit drewImageSignal(myimage);
}

void MydrewImage::onReciveFormat(QString format)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(format.toUtf8(), &error);
    if (document.isNull() || error.error != QJsonParseError::NoError)
        return;
    const QJsonObject size = document.object().value(QLatin1String("format")).toObject();
    const int newWidth = wholeNumber(size, "width");
    const int newHeight = wholeNumber(size, "height");
    // A size outside what a camera can send is a corrupt or hostile message: keep the old one.
    if (!validSide(newWidth) || !validSide(newHeight))
        return;
    width = newWidth;
    height = newHeight;
}

void MydrewImage::onReciveFaceRect(QString facemsg)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(facemsg.toUtf8(), &error);
    if (document.isNull() || error.error != QJsonParseError::NoError || document.isEmpty())
        return;
    const QJsonObject rect =
        document.object().value(QLatin1String("facerect")).toArray().at(0).toObject();
    const int top = wholeNumber(rect, "top");
    const int left = wholeNumber(rect, "left");
    const int bottom = wholeNumber(rect, "bottom");
    const int right = wholeNumber(rect, "right");
    if (!myimage.isNull()) {
        QPainter painter(&myimage);
        painter.setPen(QPen(QColor(0x00, 0xFF, 0x00)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(left, top, right - left, bottom - top);
    }
    emit drewImageSignal(myimage);
}
