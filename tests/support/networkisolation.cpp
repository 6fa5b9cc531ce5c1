/*
 * Reports isolation when the kernel's list of network interfaces holds loopback alone, and passes
 * back any other names, joined by spaces, through why.
 */
#include "networkisolation.h"

#include <QFile>
#include <QStringList>

namespace TestSupport {

bool insideIsolatedNetwork(QString *why)
{
    // /proc/self/net/dev lists the interfaces of this process's own network namespace.
    QFile devices(QStringLiteral("/proc/self/net/dev"));
    if (!devices.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("cannot read /proc/self/net/dev");
        return false;
    }
    QStringList others;
    const QList<QByteArray> lines = devices.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        // The two header lines of this file hold no colon and are skipped.
        if (colon < 0)
            continue;
        // The interface name is the trimmed text before the colon: "  eth0: 123 ..." gives "eth0".
        const QString name = QString::fromLatin1(line.left(colon).trimmed());
        if (name != QLatin1String("lo"))
            others << name;
    }
    if (why)
        *why = others.join(QLatin1Char(' '));
    // When isolated, why is left empty.
    return others.isEmpty();
}

} // namespace TestSupport
