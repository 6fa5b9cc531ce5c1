#pragma once

#include <QObject>
#include <QString>

#include <atomic>

// Finds the dome (PTZ) camera by ONVIF discovery and tells the bridge whether it can be
// steered. Lives on a thread of its own; the bridge reaches it only through queued signals.
class Rtsp : public QObject
{
    Q_OBJECT

public:
    // The worker is moved onto its own thread, so it takes no parent.
    Rtsp();

    // Called from any thread: a running discovery ends within a moment (or after the pause
    // that follows a camera's answer), scans asked for later are not run, nothing more is
    // reported. For a bridge that is ending, so it need not wait out a whole discovery.
    void cancel();

public slots:
    // Runs one discovery for the camera at `videoip` (blocks this thread for at least the
    // discovery's receive time-out); the answer also comes as rtspSignal.
    bool getPTZUri(QString videoip);

signals:
    // True when the PTZ camera was found.
    void rtspSignal(bool dev);

private:
    std::atomic<bool> m_cancelled{false};
};
