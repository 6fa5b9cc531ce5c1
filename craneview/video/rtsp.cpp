#include "rtsp.h"

#include <QDebug>

Rtsp::Rtsp()
    : QObject(nullptr)
{}

void Rtsp::getPTZUri(QString videoip)
{
    qDebug() << "ONVIF scan not available, camera not searched:" << videoip;
}
