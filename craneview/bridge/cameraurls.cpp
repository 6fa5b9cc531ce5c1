/*
 * Builds the crane cameras' RTSP addresses from their settings addresses and a login. Every
 * address goes through the stream helper, which keeps only the host that Onvif::parseAuthority
 * finds, fixes port 554 and sets the login and path. live and playback then add their own query
 * and print the URL fully encoded.
 */
#include "cameraurls.h"

#include "onvifaddress.h"

#include <QUrl>

namespace CameraUrls {

namespace {

constexpr int rtspPort = 554;

QUrl stream(const QString &cameraAddress, const QString &path, const Login &login)
{
    Onvif::Authority authority;
    QUrl url;
    url.setScheme(QStringLiteral("rtsp"));
    // When the address cannot be parsed, the URL is left without a host.
    if (Onvif::parseAuthority(cameraAddress.toStdString(), &authority))
        url.setHost(QString::fromStdString(authority.host));
    url.setPort(rtspPort);
    url.setUserName(login.user);
    url.setPassword(login.password);
    url.setPath(path);
    return url;
}

QString text(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QVector<QString> live(const QString &configType, const QString &hookAddress,
                      const QString &winchAddress, const Login &login)
{
    auto channel = [&login](const QString &address) {
        QUrl url = stream(address, QStringLiteral("/Streaming/Channels/101"), login);
        // Both cameras use the same channel path and query; only the host differs.
        url.setQuery(QStringLiteral("transportmode=unicast&profile=Profile_1"));
        return text(url);
    };
    if (configType == QLatin1String("loadhook"))
        return {channel(hookAddress)};
    if (configType == QLatin1String("wingear"))
        return {channel(winchAddress)};
    if (configType == QLatin1String("loadhook&wingear"))
        return {channel(hookAddress), channel(winchAddress)};
    return {};
}

QString playback(const QString &hookAddress, const QString &start, const QString &end,
                 const Login &login)
{
    QUrl url = stream(hookAddress, QStringLiteral("/Streaming/tracks/101"), login);
    // Each time percent-encoded whole, so nothing in it can add parameters of its own.
    url.setQuery(
        QStringLiteral("starttime=") + QString::fromLatin1(QUrl::toPercentEncoding(start)) +
            QStringLiteral("&end-time=") + QString::fromLatin1(QUrl::toPercentEncoding(end)),
        QUrl::StrictMode);
    return text(url);
}

QString withoutPassword(const QString &url)
{
    // The text is parsed again and printed fully encoded with the password dropped; the user name
    // stays.
    return QUrl(url).toString(QUrl::RemovePassword | QUrl::FullyEncoded);
}

} // namespace CameraUrls
