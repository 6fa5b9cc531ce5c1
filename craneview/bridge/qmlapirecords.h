#pragma once

#include <QString>

// Records kept by the bridge object for the settings, registration, operator and camera
// members.

// One enrolled operator.
struct PersonMsg
{
    QString id;
    QString name;
    QString license;
    QString identity;
    QString telephone;
    quint8 permission = 0;
    QString headIconBase64; // the operator's photo as Base64 text
};

// Mounting of the hook camera.
struct VideoPostion
{
    QString videoip;
    // "armheadpostion" (slewing centre), "gantrypostion" (under the trolley) or
    // "armendpostion" (jib head)
    QString postion = QStringLiteral("armendpostion");
    double compensator_x = 0.0;
    double compensator_y = 0.0;
    double compensator_z = 0.0;
    double enlargement = 1.0;
};

// Camera settings and states.
struct VideoStatus
{
    double enlarge = 3.0;                            // voice volume gain handed to the voice player
    QString gunip = QStringLiteral("192.168.1.64");  // fixed (winch) camera
    QString ballip = QStringLiteral("192.168.1.65"); // PTZ (hook) camera
    QString configType = QStringLiteral("loadhook&wingear");
    QString heightzero = QStringLiteral("top");
    bool faceStatus = false;
    bool autoFollow = true;
    bool hoistStatus = false;
    bool wingearStatus = false;
    bool contrlSatus = false;
    VideoPostion videoCompensator;
    int videoShow = 1;
};

// The device registration as last received.
struct RegInfoCash
{
    QString company;
    QString subcompany;
    QString project;
    QString linkman;
    QString phoneNumber;
    QString fieldnumber;
    QString craneType;
    QString contrlSystem;
    QString vender;
    QString owner;
    bool registed = false;
};
