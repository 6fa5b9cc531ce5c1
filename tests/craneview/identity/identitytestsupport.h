#pragma once

#include "../screens/screenmessages.h"
#include "../settings/settingstestsupport.h"
#include "busobserver.h"
#include "qmlapi.h"

#include <QSignalSpy>
#include <QStringList>
#include <QVector>

namespace IdentityTest {

// Makes the bridge; true once it has announced itself online on the test's broker.
inline bool startBridge(QmlApi *&api)
{
    TestSupport::BusObserver observer;
    api = new QmlApi;
    return observer.waitFor(ScreenMessages::isOnlineAnnouncement, 10000);
}

// The list of the spy's last signal (a QVector<QString>); empty before any.
inline QStringList lastList(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QStringList()
                         : QStringList(spy.constLast().at(0).value<QVector<QString>>().toList());
}

} // namespace IdentityTest
