#include "rtsp.h"

#include "onvif_discover.h"

#include <QDebug>

Rtsp::Rtsp()
    : QObject(nullptr)
{}

bool Rtsp::getPTZUri(QString videoip)
{
    const QByteArray prefix = (QStringLiteral("http://") + videoip).toUtf8();
    if (ONVIF_ClientDiscovery(prefix.constData()) == 0) {
        emit rtspSignal(true);
        return true;
    }
    qDebug() << "scan all device ng";
    emit rtspSignal(false);
    return false;
}
