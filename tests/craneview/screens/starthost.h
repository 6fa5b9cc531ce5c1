#pragma once

// The screen program's host and bridge in the test process, as the in-process screen tests
// start it.

#include "loopbackcameras.h"
#include "mywidget.h"
#include "screenmessages.h"

#include <QQuickWidget>
#include <QtDebug>

#include <memory>

namespace ScreenMessages {

// The host, shown, once main.qml has loaded and the bridge has announced itself online on the
// test's broker; null (and a warning saying which) otherwise.
inline std::unique_ptr<Mywidget> startHost(int onlineTimeoutMs = 60000)
{
    TestSupport::keepCamerasOnLoopback();
    TestSupport::BusObserver observer;
    auto host = std::make_unique<Mywidget>();
    host->show();
    if (!host->widget()->rootObject()) {
        qWarning("main.qml did not load");
        return nullptr;
    }
    if (!observer.waitFor(isOnlineAnnouncement, onlineTimeoutMs)) {
        qWarning("the bridge did not announce itself online");
        return nullptr;
    }
    return host;
}

} // namespace ScreenMessages
