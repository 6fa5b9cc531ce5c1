#pragma once

#include <QSettings>
#include <QString>

namespace TestSupport {

// Points craneview's hook and winch cameras at loopback in the settings file of the working
// directory ("./user_config.ini"), which the bridge reads as it starts, unless the test has
// already named them: its players and camera scan then never address a LAN camera. Other
// groups and keys of the file stay as they are.
inline void keepCamerasOnLoopback()
{
    QSettings settings(QStringLiteral("./user_config.ini"), QSettings::IniFormat);
    for (const char *key : {"videoIp/ballip", "videoIp/gunip"}) {
        if (!settings.contains(QLatin1String(key)))
            settings.setValue(QLatin1String(key), QStringLiteral("127.0.0.1"));
    }
    settings.sync();
}

} // namespace TestSupport
