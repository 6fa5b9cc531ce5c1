/*
 * Connects the dome camera to the QML screens and the bus. A scan result either starts the live
 * streams or schedules another scan. Hand-made and absolute moves become signals carrying the
 * camera's address, and auto-follow passes between the operator and the follow loop through a
 * resume timer. The state shared by all of these is cVideoStatus: contrlSatus holds every move
 * back until a camera was found, and autoFollow decides whether operator moves or follow moves may
 * go out. Status reports, screenshots, QR requests and remote camera commands are built as JSON
 * and emitted on mqttCalibraionSignal.
 */
#include "qmlapi.h"

#include "cameracredentials.h"
#include "cameraurls.h"
#include "globalpara.h"
#include "jsontemplate.h"
#include "picturetext.h"
#include "ptzcommand.h"

#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cmath>

// Camera members: the scan result, the live and playback streams, hand-made moves of the dome
// camera, auto-follow on and off, the camera status report, the screenshot upload, the QR
// request and reply, and the remote camera commands. The SOAP exchanges themselves run on the
// auto-follow thread (PtzManualControl); here only the decision whether to send.

namespace {

// One speed for every hand-made continuous move, both zooms and the stop alike; the remote
// direction commands reuse the same slots, so they move at this speed too.
constexpr float manualSpeed = 0.5f;
// Note sent with operator absolute moves only; follow moves send their own note carrying the
// position instead.
const QString failedMoveNote = QStringLiteral("PTZ1 contrl error,not find the device");

// Fetches the credentials on every URL build rather than keeping a copy here, and converts the
// standard strings into the login pair that CameraUrls takes.
CameraUrls::Login cameraLogin()
{
    const Onvif::CameraCredentials credentials = Onvif::cameraCredentials();
    return {QString::fromStdString(credentials.user), QString::fromStdString(credentials.password)};
}

// Maps each URL through CameraUrls::withoutPassword for the debug log only; the list handed to the
// players keeps the full URLs.
QStringList loggable(const QVector<QString> &urls)
{
    QStringList shown;
    for (const QString &url : urls)
        shown << CameraUrls::withoutPassword(url);
    return shown;
}

// Every configuration type except these two counts as having a hook camera, so an unknown type
// also gets scan retries.
bool configUsesHookCamera(const QString &type)
{
    return type != QLatin1String("wingear") && type != QLatin1String("nouse");
}

} // namespace

void QmlApi::setScanRetryInterval(int milliseconds)
{
    // Interval between scan attempts after a camera did not answer; getPTZip starts the timer only
    // when it is not already running.
    scanRetryTimer->setInterval(milliseconds);
}

void QmlApi::setAutoFollowResumeInterval(int milliseconds)
{
    // Delay before auto-follow comes back after the operator took over; setAutoFallow(false)
    // starts this timer afresh each time.
    startAutoFallowTimer->setInterval(milliseconds);
}

void QmlApi::setFaceStatusTimeout(int milliseconds)
{
    // drewFaceImage restarts this timer on every face frame, so the interval is how long frames
    // may pause.
    faceStatusTimer->setInterval(milliseconds);
}

// Only asks, through getRtspSignals, for the camera at videoip to be looked up; the answer arrives
// later in getPTZip, so the true returned here does not mean a camera was found.
bool QmlApi::getPTZUri(QString videoip)
{
    emit getRtspSignals(videoip);
    return true;
}

// Receives the scan result. On success the retry timer stops, the streams are set even if
// unchanged, and manual control is enabled; on failure a retry is scheduled for hook-camera types
// and the streams are refreshed only if their URLs changed.
void QmlApi::getPTZip(bool dev)
{
    if (dev) {
        scanRetryTimer->stop();
        rtspInit();
        cVideoStatus.contrlSatus = true;
        qDebug() << "----------init camera is ok--------------";
        return;
    }
    // A camera that does not answer now rarely answers a second later; scanning back to back
    // would keep the scan thread and the LAN busy for nothing.
    if (configUsesHookCamera(getConfigType()) && !scanRetryTimer->isActive())
        scanRetryTimer->start();
    // Setting the same list again would restart the players and report them stopped, taking
    // control of the camera away every few seconds.
    setLiveStreams(true);
}

void QmlApi::rtspInit()
{
    // Forces the players to take the stream list even when it equals the current one, which
    // restarts them.
    setLiveStreams(false);
}

void QmlApi::setLiveStreams(bool onlyWhenChanged)
{
    // The URLs follow from the config type, the two addresses ballip and gunip, and the login.
    const QVector<QString> urls =
        CameraUrls::live(getConfigType(), cVideoStatus.ballip, cVideoStatus.gunip, cameraLogin());
    // liveStreamsSet makes the very first call set the list even if it equals the initial
    // m_videoRtsp; after that, an equal list is skipped only when onlyWhenChanged is true.
    if (onlyWhenChanged && liveStreamsSet && urls == m_videoRtsp)
        return;
    liveStreamsSet = true;
    setvideoRtsp(urls);
    qDebug() << "+++++++++video rtsp++++++++++++++" << loggable(urls);
}

void QmlApi::videoBackPlayer(QString start, QString end)
{
    // Start and end are passed through as the caller formatted them; only the dome address at
    // ballip is used.
    const QString url = CameraUrls::playback(cVideoStatus.ballip, start, end, cameraLogin());
    qDebug() << "backRtsp:" << CameraUrls::withoutPassword(url);
    setvideoBackPlayer(url);
}

void QmlApi::stopVideoplayer() {}

void QmlApi::startAutoFallow()
{
    setAutoFallow(true);
}

// Publishes only when the hoist and face pair changes. The pair is packed into two bits, hoist 2
// and face 1: hoist online with face offline gives 2, both online give 3. Calling again with the
// same states therefore sends nothing.
void QmlApi::cameraStatusChanged()
{
    const int pair = (cVideoStatus.hoistStatus ? 2 : 0) | (cVideoStatus.faceStatus ? 1 : 0);
    if (pair == lastCameraStatusPair)
        return;
    auto state = [](bool on) { return on ? QStringLiteral("online") : QStringLiteral("offline"); };
    // timeT is shared with the other command builders and holds the last timestamp sent.
    timeT = QDateTime::currentMSecsSinceEpoch();
    // %1 takes the timestamp, %2 the hoist state and %3 the face state; the first entry of the
    // status array is always online.
    const QString text = JsonTemplate::fill(
        QStringLiteral("{\"version\":\"0.1.0\",\"timestamp\":%1,\"upload\":\"status\",\"status\":"
                       "[{\"object\":\"KOSA\", \"status\":\"online\"},{\"object\":"
                       "\"video@camera.hoist\", \"status\": \"%2\" },{\"object\":"
                       "\"video@camera.face\", \"status\": \"%3\"}] }"),
        timeT, {state(cVideoStatus.hoistStatus), state(cVideoStatus.faceStatus)});
    emit mqttCalibraionSignal(QStringLiteral("Status"), text);
    lastCameraStatusPair = pair;
}

void QmlApi::cameraBusConnected()
{
    // -1 can equal no two-bit pair, so a fresh bus connection always gets one full status report.
    lastCameraStatusPair = -1;
    cameraStatusChanged();
}

void QmlApi::drewFaceImage(QImage image)
{
    // Each frame marks the face camera online and restarts the timeout; the report itself goes out
    // only through cameraStatusChanged.
    cVideoStatus.faceStatus = true;
    faceStatusTimer->start();
    setvideoImageDisplayFace(image);
}

void QmlApi::faceFramesStopped()
{
    // Marks the face camera offline without publishing; the next cameraStatusChanged call reports
    // it if the pair differs.
    cVideoStatus.faceStatus = false;
}

void QmlApi::geterrorToQml(int value)
{
    // This and the next two slots pass their value unchanged to the matching QML property.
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

// Shared gate for continuous moves: nothing goes out before a camera was found or while
// auto-follow drives the camera, so the buttons cannot fight the follow loop. The first argument
// is ignored; every move goes to ballip.
void QmlApi::contrlCheckDev(int, int code, float speed)
{
    if (!cVideoStatus.contrlSatus || cVideoStatus.autoFollow)
        return;
    emit ptzContinuousMoveSignal(cVideoStatus.ballip, code, speed);
}

// Direction moves do not leave auto-follow, so contrlCheckDev drops them while it is on; the
// remote commands call setAutoFallow(false) first.
void QmlApi::contrlPTZUp(int)
{
    contrlCheckDev(0, PtzUp, manualSpeed);
}

void QmlApi::contrlPTZDown(int)
{
    contrlCheckDev(0, PtzDown, manualSpeed);
}

void QmlApi::contrlPTZLeft(int)
{
    contrlCheckDev(0, PtzLeft, manualSpeed);
}

void QmlApi::contrlPTZRight(int)
{
    contrlCheckDev(0, PtzRight, manualSpeed);
}

void QmlApi::contrlPTZLeftUp(int)
{
    contrlCheckDev(0, PtzLeftUp, manualSpeed);
}

void QmlApi::contrlPTZLeftDown(int)
{
    contrlCheckDev(0, PtzLeftDown, manualSpeed);
}

void QmlApi::contrlPTZRightUp(int)
{
    contrlCheckDev(0, PtzRightUp, manualSpeed);
}

void QmlApi::contrlPTZRightDown(int)
{
    contrlCheckDev(0, PtzRightDown, manualSpeed);
}

void QmlApi::contrlPTZZoomAdd(int)
{
    // Zooming first hands the camera to the operator: autoFollow is cleared so the zoom passes the
    // gate, and the resume timer starts.
    setAutoFallow(false);
    contrlCheckDev(0, PtzZoomIn, manualSpeed);
}

void QmlApi::contrlPTZZoomSub(int)
{
    setAutoFallow(false);
    contrlCheckDev(0, PtzZoomOut, manualSpeed);
}

void QmlApi::contrlPTZStop(int)
{
    // Stop passes the same gate. setAutoFallow(true) calls it before setting autoFollow, so a stop
    // goes out when follow is switched on from off, but not when follow was already on.
    contrlCheckDev(0, PtzStop, manualSpeed);
}

void QmlApi::contrlAbsoluteCheckDev(int, double x, double y, double z)
{
    // Operator absolute moves skip both the contrlSatus and the autoFollow check; only a NaN
    // coordinate holds them back.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z))
        return;
    emit ptzAbsoluteMoveSignal(cVideoStatus.ballip, x, y, z, failedMoveNote);
}

void QmlApi::autoContrlAbsoluteCheckDev(int dev, double x, double y, double z)
{
    // Follow-loop moves go out only while control is on and auto-follow is active, the opposite of
    // the gate for operator moves.
    if (!cVideoStatus.contrlSatus || !cVideoStatus.autoFollow)
        return;
    if (std::isnan(x) || std::isnan(y) || std::isnan(z))
        return;
    // The note lists y before x, then the zoom and dev.
    const QString note = QStringLiteral("##### posy: %1 posx: %2 camera1Zoom: %3 devNum: %4")
                             .arg(y)
                             .arg(x)
                             .arg(z)
                             .arg(dev);
    emit ptzAbsoluteMoveSignal(cVideoStatus.ballip, x, y, z, note);
}

void QmlApi::contrlAbsoluteZoomAdd(int dev)
{
    // Camera 1 and camera 4 each keep their own zoom and position; any other dev does nothing. The
    // zoom rises by 0.01 per call, e.g. 0.50 becomes 0.51, and a zoom of 1.0 or more is set to
    // 1.0.
    if (dev == 1) {
        tempCamera1Zoom = tempCamera1Zoom < 1.0 ? tempCamera1Zoom + 0.01 : 1.0;
        contrlAbsoluteCheckDev(dev, posx1, posy1, tempCamera1Zoom);
    } else if (dev == 4) {
        tempCamera2Zoom = tempCamera2Zoom < 1.0 ? tempCamera2Zoom + 0.01 : 1.0;
        contrlAbsoluteCheckDev(dev, posx2, posy2, tempCamera2Zoom);
    }
}

void QmlApi::contrlAbsoluteZoomSub(int dev)
{
    // Lowers the zoom by 0.01 without going below 0: 0.5 becomes 0.49, and 0.005 becomes 0.0.
    auto lowered = [](double zoom) { return zoom < 0.01 ? 0.0 : zoom - 0.01; };
    if (dev == 1) {
        tempCamera1Zoom = lowered(tempCamera1Zoom);
        contrlAbsoluteCheckDev(dev, posx1, posy1, tempCamera1Zoom);
    } else if (dev == 4) {
        tempCamera2Zoom = lowered(tempCamera2Zoom);
        contrlAbsoluteCheckDev(dev, posx2, posy2, tempCamera2Zoom);
    }
}

QString QmlApi::statusToString(int status)
{
    static const char *const names[] = {"Idle",          "WaitingStream",   "EndOfStream",
                                        "ErrorOfStream", "ErrorOfElements", "Playing"};
    // Numbers 0 to 5 index the names, e.g. 5 gives "Playing"; anything else gives "Unknown".
    if (status < 0 || status > 5)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[status]);
}

bool QmlApi::cofigIp()
{
    return true;
}

void QmlApi::returnPTZ(int)
{
    // Hands the camera back to the follow loop, and asks it to return to its follow point only
    // when the hoist camera is on and control is enabled.
    setAutoFallow(true);
    if (cVideoStatus.hoistStatus && cVideoStatus.contrlSatus)
        emit returnAutoFallowPointSignal(cVideoStatus.ballip);
}

void QmlApi::setAutoFallow(bool status)
{
    // The timer is stopped first, so each call starts the resume count afresh. Switching on stops
    // any manual move; switching off starts the resume timer. autoFollow is written last so that
    // the stop can still pass contrlCheckDev.
    startAutoFallowTimer->stop();
    if (status)
        contrlPTZStop(0);
    else
        startAutoFallowTimer->start();
    cVideoStatus.autoFollow = status;
    qDebug() << "auto Fallow:" << status;
}

bool QmlApi::getAutoFallow()
{
    return cVideoStatus.autoFollow;
}

bool QmlApi::setVideoShow(int channels)
{
    // Only stores the value and returns true without checking it.
    cVideoStatus.videoShow = channels;
    return true;
}

bool QmlApi::getHoistVideoStatus(QString type)
{
    // Any type containing "autoFallow" selects the hoist camera, and every other type the wingear
    // one.
    if (type.contains(QLatin1String("autoFallow")))
        return cVideoStatus.hoistStatus;
    return cVideoStatus.wingearStatus;
}

void QmlApi::setHoistVideoStatus(QString type, bool status)
{
    if (type.contains(QLatin1String("autoFallow"))) {
        cVideoStatus.hoistStatus = status;
        // The hoist state also switches manual control, so a hoist camera going offline closes the
        // move gates.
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

QString QmlApi::_imageToBase64String(const QImage &image)
{
    return PictureText::toDataUrl(image);
}

QImage QmlApi::base64StringQimage(QString &text)
{
    // Takes the text by non-const reference, so callers copy it into a local first. A null result
    // is logged but still returned, and callers test its width.
    const QImage picture = PictureText::fromDataUrl(text);
    if (picture.isNull())
        qDebug() << "current icon changed error";
    return picture;
}

// Grabs the primary screen, keeps a JPG copy in the working directory and publishes the picture as
// a data URL in a compact "Screenshot" upload. With no screen the pixmap is null, so the call ends
// before anything is sent.
void QmlApi::getGrabFullScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap grabbed = screen ? screen->grabWindow(0) : QPixmap();
    const QImage picture = grabbed.toImage();
    if (picture.isNull()) {
        // An empty photo would tell the platform the screen is blank.
        qWarning() << "screen grab gave no picture: screenshot not uploaded";
        return;
    }
    // A failed save is only logged; the upload still goes out.
    if (!picture.save(QStringLiteral("fullScreen.jpg"), "JPG"))
        qDebug() << "save full screen failed";

    QJsonObject screenshot;
    screenshot.insert(QStringLiteral("photo"), _imageToBase64String(picture));
    QJsonObject message;
    message.insert(QStringLiteral("version"), QStringLiteral("0.1.0"));
    message.insert(QStringLiteral("upload"), QStringLiteral("Screenshot"));
    message.insert(QStringLiteral("screenshot"), screenshot);
    message.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    emit mqttCalibraionSignal(
        QStringLiteral("Screenshot"),
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void QmlApi::createQrcode(QString text)
{
    // "1" and "2" select the tower's duid and cmCard (set in gsmData from the QCCID field); any
    // other text is sent as given, in indented JSON.
    QString code = text;
    if (text == QLatin1String("1"))
        code = currentTowerData.duid;
    else if (text == QLatin1String("2"))
        code = currentTowerData.cmCard;
    QJsonObject qrcode;
    qrcode.insert(QStringLiteral("code"), code);
    QJsonObject message;
    message.insert(QStringLiteral("version"), QStringLiteral("0.1.0"));
    message.insert(QStringLiteral("command"), QStringLiteral("Qrcode"));
    message.insert(QStringLiteral("qrcode"), qrcode);
    message.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    emit mqttCalibraionSignal(
        QStringLiteral("Qrcode"),
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented)));
}

void QmlApi::cmParseQrcode(const QJsonValue &value)
{
    // An empty or missing base64 field is ignored, and a picture that does not decode to a
    // positive width is not shown.
    QString text = value.toObject().value(QStringLiteral("base64")).toString();
    if (text.isEmpty())
        return;
    const QImage picture = base64StringQimage(text);
    if (picture.width() > 0)
        setqrcodeIcon(picture);
}

// For each camerahoist entry the eight values are rebuilt in a fixed key order, with missing keys
// read as 0.0. The list therefore always has eight entries, is always sent on, and a later
// camerahoist entry overwrites an earlier one.
void QmlApi::cmdParseCameraCfg(const QJsonValue &value)
{
    if (!value.isArray())
        return;
    const QJsonArray cameras = value.toArray();
    for (const QJsonValue &element : cameras) {
        const QJsonObject camera = element.toObject();
        if (camera.value(QStringLiteral("object")).toString() != QLatin1String("camerahoist"))
            continue;
        videoCalibration.clear();
        for (const char *key : {"H50", "H100", "H150", "H200", "H250", "H300", "X", "topH"})
            videoCalibration.append(camera.value(QLatin1String(key)).toDouble(0.0));
        if (videoCalibration.size() == 8) {
            emit autoFallowCalibrationSignal(videoCalibration);
            getReadAutoFalowCalibration();
        }
    }
}

void QmlApi::cmdParseCameraCtl(const QJsonValue &value)
{
    if (!value.isArray())
        return;
    using Move = void (QmlApi::*)(int);
    // Built once; maps direction names to the same slots the QML buttons use. Zoom and stop have
    // no entry.
    static const QMap<QString, Move> moves = {
        {QStringLiteral("up"), &QmlApi::contrlPTZUp},
        {QStringLiteral("down"), &QmlApi::contrlPTZDown},
        {QStringLiteral("left"), &QmlApi::contrlPTZLeft},
        {QStringLiteral("leftup"), &QmlApi::contrlPTZLeftUp},
        {QStringLiteral("leftdown"), &QmlApi::contrlPTZLeftDown},
        {QStringLiteral("right"), &QmlApi::contrlPTZRight},
        {QStringLiteral("rightup"), &QmlApi::contrlPTZRightUp},
        {QStringLiteral("rightdown"), &QmlApi::contrlPTZRightDown},
    };
    const QJsonArray cameras = value.toArray();
    for (const QJsonValue &element : cameras) {
        const QJsonObject camera = element.toObject();
        if (camera.value(QStringLiteral("object")).toString() != QLatin1String("camerahoist"))
            continue;
        // "start" takes the camera from auto-follow even when the direction is unknown, leaving
        // the resume timer running; any other status resumes follow at once.
        if (camera.value(QStringLiteral("status")).toString() == QLatin1String("start")) {
            setAutoFallow(false);
            const Move move = moves.value(camera.value(QStringLiteral("contrl")).toString());
            if (move)
                (this->*move)(0);
        } else {
            startAutoFallow();
        }
    }
}
