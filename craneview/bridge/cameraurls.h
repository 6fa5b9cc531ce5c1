#pragma once

#include <QString>
#include <QVector>

// RTSP addresses of the hook (dome) and winch cameras. A camera address from the settings may
// carry a port: that one is the ONVIF service's, so the streams always go to port 554 of its
// host. The login is percent-encoded into the address.
namespace CameraUrls {

struct Login
{
    QString user;
    QString password;
};

// The live streams the configuration plays: "loadhook" the hook camera, "wingear" the winch
// camera, "loadhook&wingear" both (hook first); any other configuration none.
QVector<QString> live(const QString &configType, const QString &hookAddress,
                      const QString &winchAddress, const Login &login);

// The hook camera's recording from `start` to `end` (yyyyMMddtHHmmssz, UTC).
QString playback(const QString &hookAddress, const QString &start, const QString &end,
                 const Login &login);

// The address as it may appear in a log: without the password.
QString withoutPassword(const QString &url);

} // namespace CameraUrls
