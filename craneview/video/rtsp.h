#pragma once

#include <QObject>
#include <QString>

// Finds the dome (PTZ) camera by ONVIF and tells the bridge whether it can be steered. Lives
// on a thread of its own; the bridge reaches it only through queued signals.
//
// The scan itself is not built yet: the slot only notes the request, sends nothing to the
// network and gives no answer, so the bridge neither marks the camera as found nor starts
// the scan again.
class Rtsp : public QObject
{
    Q_OBJECT

public:
    // The worker is moved onto its own thread, so it takes no parent.
    Rtsp();

public slots:
    // Scans for the camera at `videoip`; the answer comes as rtspSignal.
    void getPTZUri(QString videoip);

signals:
    // True when the PTZ camera was found.
    void rtspSignal(bool dev);
};
