#include "qmlapi.h"

#include "globalpara.h"
#include "jsontemplate.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

// Camera members. The camera workers and the ONVIF moves come with the camera theme; until
// then these members keep the states the rest of the bridge reads and send nothing to a
// camera.

namespace {
constexpr int autoFollowResumeInterval = 30000;
}

bool QmlApi::getPTZUri(QString videoip)
{
    emit getRtspSignals(videoip);
    return true;
}

void QmlApi::getPTZip(bool dev)
{
    if (dev) {
        rtspInit();
        cVideoStatus.contrlSatus = true;
        qDebug() << "----------init camera is ok--------------";
        return;
    }
    const QString type = getConfigType();
    if (type != QLatin1String("wingear") && type != QLatin1String("nouse"))
        getPTZUri(cVideoStatus.ballip);
    rtspInit();
}

void QmlApi::startAutoFallow()
{
    setAutoFallow(true);
}

void QmlApi::cameraStatusChanged()
{
    const int pair = (cVideoStatus.hoistStatus ? 2 : 0) | (cVideoStatus.wingearStatus ? 1 : 0);
    if (pair == lastCameraStatusPair)
        return;
    auto state = [](bool on) { return on ? QStringLiteral("online") : QStringLiteral("offline"); };
    const QString text = JsonTemplate::fill(
        QStringLiteral("{\"version\":\"0.1.0\",\"timestamp\":%1,\"upload\":\"status\",\"status\":"
                       "[{\"object\":\"KOSA\", \"status\":\"online\"},{\"object\":"
                       "\"user@example.com\", \"status\": \"%2\" },{\"object\":"
                       "\"user@example.com\", \"status\": \"%3\"}] }"),
        QDateTime::currentMSecsSinceEpoch(),
        {state(cVideoStatus.hoistStatus), state(cVideoStatus.wingearStatus)});
    emit mqttCalibraionSignal(QStringLiteral("Status"), text);
    lastCameraStatusPair = pair;
}

void QmlApi::drewFaceImage(QImage image)
{
    cVideoStatus.faceStatus = true;
    setvideoImageDisplayFace(image);
}

void QmlApi::geterrorToQml(int value)
{
    seterrorToQml(value);
}

void QmlApi::getreconnectToQml(int value)
{
    setreconnectToQml(value);
}

void QmlApi::getvideoWaitingToQml(int value)
{
    setvideoWaitingToQml(value);
}

void QmlApi::contrlPTZUp(int) {}
void QmlApi::contrlPTZDown(int) {}
void QmlApi::contrlPTZLeft(int) {}
void QmlApi::contrlPTZRight(int) {}
void QmlApi::contrlPTZLeftUp(int) {}
void QmlApi::contrlPTZLeftDown(int) {}
void QmlApi::contrlPTZRightUp(int) {}
void QmlApi::contrlPTZRightDown(int) {}

void QmlApi::contrlPTZZoomAdd(int)
{
    setAutoFallow(false);
}

void QmlApi::contrlPTZZoomSub(int)
{
    setAutoFallow(false);
}

void QmlApi::contrlPTZStop(int) {}

void QmlApi::returnPTZ(int)
{
    setAutoFallow(true);
    if (cVideoStatus.hoistStatus && cVideoStatus.contrlSatus)
        emit returnAutoFallowPointSignal(cVideoStatus.ballip);
}

void QmlApi::setAutoFallow(bool status)
{
    if (status) {
        startAutoFallowTimer->stop();
        contrlPTZStop(0);
    } else {
        startAutoFallowTimer->stop();
        startAutoFallowTimer->start(autoFollowResumeInterval);
    }
    cVideoStatus.autoFollow = status;
    qDebug() << "auto Fallow:" << status;
}

bool QmlApi::getAutoFallow()
{
    return cVideoStatus.autoFollow;
}

void QmlApi::rtspInit() {}

void QmlApi::videoBackPlayer(QString start, QString end)
{
    Q_UNUSED(start)
    Q_UNUSED(end)
}

bool QmlApi::setVideoShow(int channels)
{
    cVideoStatus.videoShow = channels;
    return true;
}

bool QmlApi::getHoistVideoStatus(QString type)
{
    if (type.contains(QLatin1String("autoFallow")))
        return cVideoStatus.hoistStatus;
    return cVideoStatus.wingearStatus;
}

void QmlApi::setHoistVideoStatus(QString type, bool status)
{
    if (type.contains(QLatin1String("autoFallow"))) {
        cVideoStatus.hoistStatus = status;
        cVideoStatus.contrlSatus = status;
    } else {
        cVideoStatus.wingearStatus = status;
    }
}

void QmlApi::getPTZUI() {}

// The window size and offset are read once when the host builds the window; storing new
// values changes nothing on screen.
void QmlApi::setWidgetSize(int w, int h)
{
    GlobalPara::widgetW = w;
    GlobalPara::widgetH = h;
}

void QmlApi::setWidgeMove(int x, int y)
{
    GlobalPara::moveX = x;
    GlobalPara::moveY = y;
}

void QmlApi::createQrcode(QString text)
{
    Q_UNUSED(text)
}

void QmlApi::getGrabFullScreen() {}

void QmlApi::cmParseQrcode(const QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseCameraCfg(const QJsonValue &value)
{
    Q_UNUSED(value)
}

void QmlApi::cmdParseCameraCtl(const QJsonValue &value)
{
    Q_UNUSED(value)
}
