#include "cameracredentials.h"

#include <config.h>

#include <QMutexLocker>

namespace Onvif {

namespace {
const QString group = QStringLiteral("videoIp");
const QString defaultUser = QStringLiteral("admin");
const QString defaultPassword = QStringLiteral("zq52741963");
} // namespace

CameraCredentials cameraCredentials()
{
    Config *config = Config::get_instance();
    // The store is not thread-safe and moves run on the GUI, scan and auto-follow threads.
    QMutexLocker locker(&config_lock);
    CameraCredentials credentials;
    credentials.user =
        config->readValue(group, QStringLiteral("user"), defaultUser).toString().toStdString();
    credentials.password = config->readValue(group, QStringLiteral("password"), defaultPassword)
                               .toString()
                               .toStdString();
    return credentials;
}

} // namespace Onvif
