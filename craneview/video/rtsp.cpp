#include "rtsp.h"

#include "onvif_discover.h"

#include <QDebug>

Rtsp::Rtsp()
    : QObject(nullptr)
{
    // Test seam: a discovery listens this long for answers (the field value is 5 s). Every
    // test that starts the bridge scans, and moves wait for a running scan.
    bool ok = false;
    const int receiveTimeout = qEnvironmentVariableIntValue("CRANE_ONVIF_DISCOVERY_MS", &ok);
    if (ok && receiveTimeout > 0) {
        Onvif::Timing timing = Onvif::timing();
        timing.discoveryReceiveTimeoutMs = receiveTimeout;
        Onvif::setTiming(timing);
    }
}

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
