#pragma once

#include "../settings/settingstestsupport.h"
#include "busobserver.h"
#include "qmlapi.h"

namespace IdentityTest {

// Makes the bridge; true once it has announced itself online on the test's broker.
inline bool startBridge(QmlApi *&api)
{
    TestSupport::BusObserver observer;
    api = new QmlApi;
    return observer.waitFor(
        [](const TestSupport::ObservedMessage &message) {
            return message.topic == QLatin1String("Local/KOSA/Tx") &&
                   message.payload.contains("online");
        },
        10000);
}

} // namespace IdentityTest
