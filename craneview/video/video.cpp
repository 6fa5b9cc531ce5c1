/*
 * Camera auto-follow: turns the hook's position into an absolute move of the dome camera.
 * setNewestAim keeps only the newest aim and queues one followNewestAim at a time. That call
 * stores the mounting offset, and getPTZpos computes the angles and zoom. getAnalyse then maps
 * them into the move's range with the height-band calibration, skips small tilt changes and calls
 * the stored move function. The calibration comes either whole from getAutoCalibration or one key
 * at a time from getCurrentCalibration.
 */
#include "video.h"

#include "onvif_discover.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The aim has always been computed with this value of pi; field calibrations were made with it.
constexpr double pi = 3.1415926;

// A NaN value comes back as NaN, because every comparison with it is false, so a NaN enlargement
// reaches getAnalyse's NaN check.
double limited(double value, double lowest, double highest)
{
    return std::min(std::max(value, lowest), highest);
}

} // namespace

// The parent argument is ignored. move defaults to the ONVIF absolute move, and setAbsoluteMove
// can swap it. The max zoom of 288 is the divisor of the zoom in getPTZpos.
PTZContrlPos3D::PTZContrlPos3D(QObject * /*parent*/)
    : QObject(nullptr)
    , move([](const std::string &address, float pan, float tilt, float zoom) {
        return ONVIF_ClientAbsoluteMovePTZ(address.c_str(), pan, tilt, zoom);
    })
{
    zoomList.insert(QStringLiteral("max"), 288.0);
    zoomList.insert(QStringLiteral("min"), 5.0);
}

void PTZContrlPos3D::setAbsoluteMove(AbsoluteMove absoluteMove)
{
    move = std::move(absoluteMove);
}

void PTZContrlPos3D::autoFallow(QString address, double posx, double posy, double posz,
                                double targetHeight, double targetTravel, double enlargement)
{
    setVector3D(posx, posy, posz);
    getPTZpos(address, targetHeight, targetTravel, enlargement);
}

void PTZContrlPos3D::setNewestAim(QString address, double posx, double posy, double posz,
                                  double targetHeight, double targetTravel, double enlargement)
{
    // An aim stored while a follow is already queued overwrites the waiting one, so a burst of
    // messages leads to a single queued call that follows only the last aim.
    QMutexLocker locker(&m_aimMutex);
    m_newestAim = Aim{address, posx, posy, posz, targetHeight, targetTravel, enlargement};
    if (m_followScheduled)
        return;
    m_followScheduled = true;
    QMetaObject::invokeMethod(this, &PTZContrlPos3D::followNewestAim, Qt::QueuedConnection);
}

void PTZContrlPos3D::followNewestAim()
{
    // The aim is taken and the flag cleared under the lock, but the move runs outside it, so an
    // aim that arrives during a slow exchange is stored and queues the next follow.
    std::optional<Aim> aim;
    {
        QMutexLocker locker(&m_aimMutex);
        aim.swap(m_newestAim);
        m_followScheduled = false;
    }
    if (aim)
        autoFallow(aim->address, aim->posx, aim->posy, aim->posz, aim->targetHeight,
                   aim->targetTravel, aim->enlargement);
}

void PTZContrlPos3D::setVector3D(double x, double y, double z)
{
    // A NaN in any coordinate keeps the previous mounting offset.
    if (std::isnan(x) || std::isnan(y) || std::isnan(z))
        return;
    cameraCompensation =
        QVector3D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void PTZContrlPos3D::getPTZpos(const QString &address, double targetHeight, double targetTravel,
                               double enlargement)
{
    // Set before the check below, so it tracks the latest height even when no aim is made. It
    // picks the zoom factor here and the tilt band in getAnalyse.
    currentHeight = std::fabs(targetHeight);
    // Without a hook position there is nothing to aim at; aiming anyway would swing the camera
    // to the jib.
    if (std::isnan(targetHeight) || targetHeight < 0 || std::isnan(targetTravel))
        return;
    // Built afresh from the mounting offset on every message, so the aim never drifts.
    camera3D = cameraCompensation;
    camera3D.setY(camera3D.y() + static_cast<float>(targetTravel));
    target3D = QVector3D(0.0f, 0.0f, static_cast<float>(-targetHeight));
    if (camera3D.isNull())
        return;

    const float dx = camera3D.x() - target3D.x();
    const float dy = camera3D.y() - target3D.y();
    const float dz = camera3D.z() - target3D.z();
    // Example: offset (0, 2, 3), travel 20 and height 30 give camera (0, 22, 3) and target (0, 0,
    // -30). That makes dx 0, dy 22, dz 33 and a distance of about 39.66. With enlargement 0.5 and
    // factor 1.0 the zoom is 0.5 × 39.66 / 288 ≈ 0.069, the pan is 0 and the tilt is atan(33/22) ≈
    // 56.31 degrees.
    const double distance = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
    const double zoomMax = zoomList.value(QStringLiteral("max"));

    // Below 100 the full enlargement is used, from 100 to below 200 it is multiplied by 0.8, and
    // above that by 0.6.
    const double factor = currentHeight < 100 ? 1.0 : currentHeight < 200 ? 0.8 : 0.6;
    const double zoom = limited(enlargement * factor, 0.0, 1.0);
    targetAngle.posz = zoom * distance / zoomMax;

    // When y is 0 and x is not, the ratio is infinite and the pan comes out as ±90 degrees.
    const float panRatio = camera3D.x() / camera3D.y();
    // Straight above the hook (x and y both 0) the pan does not matter: keep it at 0.
    targetAngle.posx = std::isnan(panRatio) ? 0.0 : std::atan(panRatio) * 180 / pi;
    targetAngle.posy = std::atan(dz / std::sqrt(double(dx) * dx + double(dy) * dy)) * 180 / pi;
    getAnalyse(address, targetAngle);
}

void PTZContrlPos3D::getAnalyse(const QString &address, const Pos3D &angle)
{
    if (std::isnan(angle.posx) || std::isnan(angle.posy) || std::isnan(angle.posz)) {
        qDebug() << "auto follow: no aim for this position, camera left where it is";
        return;
    }
    const AutoFallowCalibration &calibration = currentVideoCalibration;
    // An X of 0 lets the pan follow the angle (90 degrees gives 0.5); any other X fixes the pan at
    // that value.
    if (calibration.X == 0.0)
        targetPos.posx = limited(angle.posx / 180, -1.0, 1.0);
    else
        targetPos.posx = calibration.X;

    // Continuing the example: 56.31 degrees gives (45 − 56.31) / 45 ≈ −0.251. At height 30 the
    // height50 band is added; with a band of 0, m_posy becomes −0.25.
    const double base = (45 - angle.posy) / 45;
    const double band = currentHeight < 50    ? calibration.height50
                        : currentHeight < 100 ? calibration.height100
                        : currentHeight < 150 ? calibration.height150
                        : currentHeight < 200 ? calibration.height200
                        : currentHeight < 250 ? calibration.height250
                                              : calibration.height300;
    targetPos.posy = limited(base + band, -1.0, 1.0);

    // Dead band: a move only for a tilt change of 0.01 or more, or a new fixed pan.
    if (std::fabs(targetPos.posy - m_posy) < 0.01 && m_posx == calibration.X)
        return;
    // Rounded to the nearest 0.01 on both sides of 0: rounding negative tilts toward 0 would
    // leave them up to 0.015 from the aim, so the same aim would be sent again on every message.
    m_posy = std::round(targetPos.posy * 100) / 100.0;
    m_posx = calibration.X;
    targetPos.posz = angle.posz;

    const std::string prefix = (QStringLiteral("http://") + address).toStdString();
    // Only this send lowers the tilt by 0.01. targetPos keeps the unlowered value, and
    // returnAutoFallowPoint sends that value as it is.
    if (move(prefix, static_cast<float>(targetPos.posx), static_cast<float>(targetPos.posy - 0.01),
             static_cast<float>(targetPos.posz)) != 0)
        qDebug() << "-----auto follow error!!!----------";
}

void PTZContrlPos3D::returnAutoFallowPoint(QString address)
{
    if (targetPos.posz < 0)
        return;
    const std::string prefix = (QStringLiteral("http://") + address).toStdString();
    if (move(prefix, static_cast<float>(targetPos.posx), static_cast<float>(targetPos.posy),
             static_cast<float>(targetPos.posz)) != 0)
        qDebug() << "----- return auto follow error!!!----------";
}

void PTZContrlPos3D::getAutoCalibration(QVector<double> values)
{
    // In order, the values are the six height bands from 50 to 300, then X, then topH.
    if (values.size() != 8) {
        qDebug() << "read auto fallow calibration  len error";
        return;
    }
    currentVideoCalibration.height50 = values.at(0);
    currentVideoCalibration.height100 = values.at(1);
    currentVideoCalibration.height150 = values.at(2);
    currentVideoCalibration.height200 = values.at(3);
    currentVideoCalibration.height250 = values.at(4);
    currentVideoCalibration.height300 = values.at(5);
    currentVideoCalibration.X = values.at(6);
    currentVideoCalibration.topH = values.at(7);
}

void PTZContrlPos3D::getCurrentCalibration(QString text)
{
    // Takes one "key|value" pair: "H100|0.2", for example, sets height100 to 0.2. A key that
    // matches none of the names changes nothing, but it is still logged.
    if (!text.contains(QLatin1Char('|')))
        return;
    const QStringList parts = text.split(QLatin1Char('|'));
    const QString &key = parts.at(0);
    const double value = parts.value(1).toDouble(); // 0 when it is not a number
    AutoFallowCalibration &calibration = currentVideoCalibration;
    if (key.contains(QLatin1String("H50")))
        calibration.height50 = value;
    else if (key.contains(QLatin1String("H100")))
        calibration.height100 = value;
    else if (key.contains(QLatin1String("H150")))
        calibration.height150 = value;
    else if (key.contains(QLatin1String("H200")))
        calibration.height200 = value;
    else if (key.contains(QLatin1String("H250")))
        calibration.height250 = value;
    else if (key.contains(QLatin1String("H300")))
        calibration.height300 = value;
    else if (key.contains(QLatin1String("X")))
        calibration.X = value;
    qDebug() << "current changed auto calibration:" << text << calibration.height50;
}
