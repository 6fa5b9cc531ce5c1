#include "mydrewimage.h"

#include "busjson.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <iterator>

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
    const std::optional<QJsonObject> message =
        BusJson::parseObject(QStringLiteral("Local/Video/Camera/Format"), format);
    if (!message)
        return;
    const QJsonObject size = message->value(QLatin1String("format")).toObject();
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
    const std::optional<QJsonObject> message =
        BusJson::parseObject(QStringLiteral("Local/Video/Camera/FaceRect"), facemsg);
    if (!message || message->isEmpty())
        return;
    const QJsonObject rect = message->value(QLatin1String("facerect")).toArray().at(0).toObject();
    const int top = wholeNumber(rect, "top");
    const int left = wholeNumber(rect, "left");
    const int bottom = wholeNumber(rect, "bottom");
    const int right = wholeNumber(rect, "right");
    // Coordinates no frame can have are a corrupt message; their differences could overflow.
    const int coordinates[] = {top, left, bottom, right};
    const bool usable =
        std::all_of(std::begin(coordinates), std::end(coordinates), [](int coordinate) {
            return coordinate >= -maximumSide && coordinate <= maximumSide;
        });
    if (!usable)
        qDebug() << "face rectangle outside any frame ignored:" << left << top << right << bottom;
    if (usable && !myimage.isNull()) {
        QPainter painter(&myimage);
        painter.setPen(QPen(QColor(0x00, 0xFF, 0x00)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(left, top, right - left, bottom - top);
    }
    emit drewImageSignal(myimage);
}
