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

void Rtsp::cancel()
{
    m_cancelled = true;
}

bool Rtsp::getPTZUri(QString videoip)
{
    if (m_cancelled)
        return false;
    const QByteArray prefix = (QStringLiteral("http://") + videoip).toUtf8();
    const int result = Onvif::discover(prefix.constData(), m_cancelled);
    if (m_cancelled)
        return false;
    if (result == 0) {
        emit rtspSignal(true);
        return true;
    }
    qDebug() << "scan all device ng";
    emit rtspSignal(false);
    return false;
}
