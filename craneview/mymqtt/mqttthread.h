#pragma once

#include "busframe.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class MqttClient;
class MydrewImage;

// The screen program's bus thread. Received messages come back to the thread object (which
// lives in the GUI thread) and leave as one signal per topic; the camera frame assembler runs
// in a thread of its own beside it.
class MqttThread : public MqttThreadBase
{
    Q_OBJECT
public:
    explicit MqttThread(QObject *parent = nullptr);
    ~MqttThread() override;

    MydrewImage *drewFaceImage = nullptr;
    QThread *drewThread = nullptr;

    // Kept for callers of the old interface; the connection is fixed by mqttMode().
    void qmlSubMqtt(const QString &text, const QString &hostAddr, int port);

public slots:
    void onReceived(const QMQTT::Message &message);
    void onReceivedNewImage(QImage newImage);

signals:
    void mqttCalibrationMsgSignal(QString msg);
    void mqttStatusSignal(QString msg);
    void mqttMessageSignal(QString msg);
    void mqttAlarmMsgSignal(QString msg);
    void mqttTowerCollideListPropertySignal(QString msg);
    void mqttTowerCollideListCurrentDataSignal(QString msg);
    void mqttTowerCollideListStatusSignal(QString msg);
    void mqttRegMsgSignal(QString msg);
    void mqttGsmMsgSignal(QString msg);
    void mqttDevSignal(QString msg);
    void mqttUUIDSignal(QString msg);
    void mqttIDSignal(QString msg);
    void mqttTowerCalibrationSignal(QString msg);
    void mqttTowerTimeDelaySignal(QString msg);
    void mqttTowerCfWorksetSignal(QString msg);
    void mqttTowerCfScreenSignal(QString msg);
    void mqttTowerCfCollideSignal(QString msg);
    void mqttTowerCfWallSignal(QString msg);
    void mqttTowerCfLimiterSignal(QString msg);
    void mqttTowerCfTorqueSignal(QString msg);
    void mqttTowerCfGenericSignal(QString msg);
    void mqttTowerCfAlarmSignal(QString msg);
    void mqttTowerVeskStatusSignal(QString msg);
    void mqttTowerPLCVeskStatusSignal(QString msg);
    void mqttTowerVideoStatusSignal(QString msg);
    void mqttTowerVideoImageSignal(QByteArray msg);
    void mqttTowerVideoFormatSignal(QString msg);
    void mqttTowerVideoFacerectSignal(QString msg);
    void mqttTowerCurrentAuthSignal(QString msg);
    void mqttTowerAuthListSignal(QString msg);
    void mqttAuthStatusSignal(QString msg);
    void mqttQueryHistorySignal(QString msg);
    void mqttQrcodeSignal(QString msg);
    void mqttGenericSignal(QString topic, QString msg);
    void mqttTowerVideoNewImageSignal(QImage image);
    // The client is connected (again) and subscribed.
    void mqttConnectedSignal();

protected:
    void mqttMode() override;
};
