#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <functional>
#include <optional>
#include <string>

struct Pos3D
{
    double posx = 0.0;
    double posy = 0.0;
    double posz = 0.0;
};

// Installer calibration of the hook camera: tilt corrections by height band, a fixed pan
// (0.0: none) and the tower-top height (kept, not used here).
struct AutoFallowCalibration
{
    double height50 = 0.1;
    double height100 = 0.1;
    double height150 = 0.1;
    double height200 = 0.1;
    double height250 = 0.1;
    double height300 = 0.1;
    double X = 0.0;
    double topH = 10.0;
};

// Keeps the dome camera aimed at the hook: from the camera's mounting offset, the hook's depth
// below the jib and the trolley's travel it computes pan, tilt and zoom in the ONVIF generic
// spaces and sends an absolute move when the tilt (or the fixed pan) has changed enough.
// Lives on a thread of its own; every input arrives as a queued signal from the bridge.
class PTZContrlPos3D : public QObject
{
    Q_OBJECT

public:
    // Sends one absolute move to the camera at "http://" + address; 0 on success.
    using AbsoluteMove =
        std::function<int(const std::string &addressPrefix, float pan, float tilt, float zoom)>;

    // The worker is moved onto its own thread, so it takes no parent.
    explicit PTZContrlPos3D(QObject *parent = nullptr);

    // Sends the moves to `move` instead of the ONVIF client.
    void setAbsoluteMove(AbsoluteMove absoluteMove);

    // The camera's mounting offset in metres (ignored when any value is NaN).
    void setVector3D(double x, double y, double z);
    // Aims at a hook `targetHeight` below the jib, the trolley `targetTravel` along the jib
    // from the camera's mount point.
    void getPTZpos(const QString &address, double targetHeight, double targetTravel,
                   double enlargement);
    // Turns an aim in degrees into a move, through the calibration and the dead band.
    void getAnalyse(const QString &address, const Pos3D &angle);

    Pos3D targetPosition() const { return targetPos; }
    Pos3D targetAngles() const { return targetAngle; }
    QVector3D cameraPosition() const { return camera3D; }
    QVector3D targetPoint() const { return target3D; }
    AutoFallowCalibration calibration() const { return currentVideoCalibration; }
    double lastSentTilt() const { return m_posy; }

    // Called from any thread (the bridge's, through a direct connection) for every live-data
    // message: keeps only the newest aim, which the worker's thread follows as soon as it is
    // free. A move to an unreachable camera blocks for up to three time-outs; meanwhile newer
    // aims replace the waiting one instead of queueing up.
    void setNewestAim(QString address, double posx, double posy, double posz, double targetHeight,
                      double targetTravel, double enlargement);

public slots:
    void autoFallow(QString address, double posx, double posy, double posz, double targetHeight,
                    double targetTravel, double enlargement);
    void returnAutoFallowPoint(QString address);
    // The 8 values H50, H100, H150, H200, H250, H300, X, topH.
    void getAutoCalibration(QVector<double> values);
    // One value as "KEY|value".
    void getCurrentCalibration(QString text);

private:
    struct Aim
    {
        QString address;
        double posx = 0;
        double posy = 0;
        double posz = 0;
        double targetHeight = 0;
        double targetTravel = 0;
        double enlargement = 0;
    };
    void followNewestAim();

    QMutex m_aimMutex; // guards the two members below, shared with the bridge's thread
    std::optional<Aim> m_newestAim;
    bool m_followScheduled = false;

    Pos3D targetPos;              // last computed command: pan, tilt (-1..1), zoom
    Pos3D targetAngle;            // last computed aim: pan and tilt in degrees, zoom
    double m_posy = 0.0;          // tilt of the last sent move, rounded to 0.01
    double m_posx = 0.0;          // fixed pan at the last sent move
    QVector3D cameraCompensation; // mounting offset as configured
    QVector3D camera3D;           // camera relative to the jib point above the hook
    QVector3D target3D;           // hook in the same frame
    QMap<QString, double> zoomList;
    double currentHeight = 0.0;
    AutoFallowCalibration currentVideoCalibration;
    AbsoluteMove move;
};
