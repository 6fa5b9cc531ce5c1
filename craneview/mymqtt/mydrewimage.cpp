#include "mydrewimage.h"

MydrewImage::MydrewImage(QObject *parent) : QObject(parent) {}

void MydrewImage::onReciveImage(QByteArray imagedata)
{
    Q_UNUSED(imagedata)
}

void MydrewImage::onReciveFormat(QString format)
{
    Q_UNUSED(format)
}

void MydrewImage::onReciveFaceRect(QString facemsg)
{
    Q_UNUSED(facemsg)
}
