#pragma once

#include <QString>
#include <QtTest>

namespace TestSupport {
// True when this process sees no network interface but loopback, i.e. it runs inside a
// private network namespace; otherwise false with the interfaces it sees in `why`.
bool insideIsolatedNetwork(QString *why = nullptr);
} // namespace TestSupport

// First line of every test that opens a socket.
#define REQUIRE_ISOLATED_NETWORK()                                                                 \
    do {                                                                                           \
        QString why_;                                                                              \
        if (!TestSupport::insideIsolatedNetwork(&why_))                                            \
            QFAIL(qPrintable(QStringLiteral("not inside a private network namespace: ") + why_));  \
    } while (false)
