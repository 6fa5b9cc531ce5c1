#include "ptzmanualcontrol.h"

#include "onvif_discover.h"

#include <QDebug>

namespace {
QByteArray prefix(const QString &address)
{
    return (QStringLiteral("http://") + address).toUtf8();
}
} // namespace

PtzManualControl::PtzManualControl()
    : QObject(nullptr)
{}

void PtzManualControl::continuousMove(QString address, int command, float speed)
{
    // The temporary QByteArray lives to the end of the full expression, so constData() stays valid
    // for the whole call.
    if (ONVIF_ClientContinuousMovePTZStart(prefix(address).constData(), command, speed) != 0)
        qDebug() << "PTZ1 contrl error,not find the device";
}

void PtzManualControl::absoluteMove(QString address, double pan, double tilt, double zoom,
                                    QString failureNote)
{
    if (ONVIF_ClientAbsoluteMovePTZ(prefix(address).constData(), static_cast<float>(pan),
                                    static_cast<float>(tilt), static_cast<float>(zoom)) != 0)
        qDebug().noquote() << failureNote;
}
