#include "qmlapi.h"

#include "broadcastalarm.h"
#include "config.h"
#include "myjson.h"

#include "mqttthread.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

namespace {
constexpr int restartInterval = 10000;
constexpr int cameraStatusInterval = 5000;
constexpr int sensorClearDefaultInterval = 11000;
constexpr unsigned long workerStopWait = 15000;

void stopWorkerThread(QThread *thread)
{
    if (!thread)
        return;
    thread->quit();
    if (!thread->wait(workerStopWait))
        qWarning() << "worker thread did not end in time:" << thread->objectName();
}
} // namespace

QmlApi::QmlApi(QObject *parent)
    : QObject(parent)
{
    // The workers' lists cross threads in queued signals.
    qRegisterMetaType<QVector<QString>>("QVector<QString>");
    qRegisterMetaType<QVector<double>>("QVector<double>");
    qRegisterMetaType<QVector<bool>>("QVector<bool>");

    mqttApi = new MqttThread(nullptr);
    jsonAnalyze = new Myjson;
    myJsonThread = new QThread;
    myJsonThread->setObjectName(QStringLiteral("live-data decoder"));
    playAlarm = new BroadcastAlarm;
    playAlarmThread = new QThread;
    playAlarmThread->setObjectName(QStringLiteral("voice player"));
    currnetTowerType = QStringLiteral("平头");

    if (!mqttApi->isRunning())
        mqttApi->start();

    connect(mqttApi, &MqttThread::mqttAlarmMsgSignal, this, &QmlApi::towerAlarm);
    connect(this, &QmlApi::mqttCalibraionSignal, mqttApi, &MqttThread::onRegDevice);
    connect(mqttApi, &MqttThread::mqttDevSignal, this, &QmlApi::devIP);
    connect(mqttApi, &MqttThread::mqttUUIDSignal, this, &QmlApi::devDuid);
    connect(mqttApi, &MqttThread::mqttStatusSignal, this, &QmlApi::getTowerStatus);
    connect(mqttApi, &MqttThread::mqttGsmMsgSignal, this, &QmlApi::gsmData);
    connect(mqttApi, &MqttThread::mqttRegMsgSignal, this, &QmlApi::getRegHead);
    connect(mqttApi, &MqttThread::mqttIDSignal, this, &QmlApi::getTowerRegisterInfo);
    connect(mqttApi, &MqttThread::mqttQrcodeSignal, this, &QmlApi::getTowerQrcodeIcon);
    connect(mqttApi, &MqttThread::mqttGenericSignal, this, &QmlApi::getGenericSlot);
    connect(mqttApi, &MqttThread::mqttTowerVideoNewImageSignal, this, &QmlApi::drewFaceImage);
    connect(mqttApi, &MqttThread::mqttTowerVeskStatusSignal, this, &QmlApi::getTowerVeskStatus);
    connect(mqttApi, &MqttThread::mqttTowerPLCVeskStatusSignal, this,
            &QmlApi::getTowerPLCVeskStatus);
    connect(mqttApi, &MqttThread::mqttTowerCalibrationSignal, this, &QmlApi::getTowerCalibration);
    connect(mqttApi, &MqttThread::mqttTowerTimeDelaySignal, this, &QmlApi::getTowerTimeDelay);
    connect(mqttApi, &MqttThread::mqttTowerCfWorksetSignal, this, &QmlApi::getTowerConfigWorkset);
    connect(mqttApi, &MqttThread::mqttTowerCfCollideSignal, this, &QmlApi::getTowerConfigCollide);
    connect(mqttApi, &MqttThread::mqttTowerCfLimiterSignal, this, &QmlApi::getTowerConfigLimiter);
    connect(mqttApi, &MqttThread::mqttTowerCfScreenSignal, this, &QmlApi::getTowerConfigScreen);
    connect(mqttApi, &MqttThread::mqttTowerCfWallSignal, this, &QmlApi::getTowerConfigWall);
    connect(mqttApi, &MqttThread::mqttTowerCfTorqueSignal, this, &QmlApi::getTowerConfigMoment);
    connect(mqttApi, &MqttThread::mqttTowerCfGenericSignal, this, &QmlApi::getTowerConfigGeneric);
    connect(mqttApi, &MqttThread::mqttTowerCfAlarmSignal, this, &QmlApi::gettowerConfigAlarm);
    connect(mqttApi, &MqttThread::mqttTowerAuthListSignal, this, &QmlApi::getAuthListRegMsg);
    connect(mqttApi, &MqttThread::mqttTowerCurrentAuthSignal, this, &QmlApi::getCurrentAuthRegMsg);
    connect(mqttApi, &MqttThread::mqttAuthStatusSignal, this, &QmlApi::getAuthStatus);
    connect(mqttApi, &MqttThread::mqttTowerCollideListPropertySignal, this,
            &QmlApi::getCollideListProperty);
    connect(mqttApi, &MqttThread::mqttTowerCollideListCurrentDataSignal, this,
            &QmlApi::getCollideListData);
    connect(mqttApi, &MqttThread::mqttTowerCollideListStatusSignal, this,
            &QmlApi::getCollideListStatus);

    configIni = Config::get_instance();

    readConfig();
    getPTZUri(cVideoStatus.ballip);

    jsonAnalyze->moveToThread(myJsonThread);
    connect(myJsonThread, &QThread::finished, jsonAnalyze, &QObject::deleteLater);
    myJsonThread->start();
    connect(mqttApi, &MqttThread::mqttMessageSignal, jsonAnalyze, &Myjson::myStringToJson);
    connect(jsonAnalyze, &Myjson::currentDataSignal, this, &QmlApi::towerData);
    connect(jsonAnalyze, &Myjson::currentAlarmSignal, this, &QmlApi::towerSoftAlarm);

    playAlarm->moveToThread(playAlarmThread);
    connect(playAlarmThread, &QThread::finished, playAlarm, &QObject::deleteLater);
    playAlarmThread->start();
    connect(this, &QmlApi::playAlarmSignal, playAlarm, &BroadcastAlarm::playVoiceAlarm);
    connect(this, &QmlApi::playAlarmSingleSignal, playAlarm, &BroadcastAlarm::playVoiceSingle);
    connect(this, &QmlApi::standAlarmSignal, playAlarm, &BroadcastAlarm::standAlarm);
    connect(this, &QmlApi::voiceEnlargeSignal, playAlarm, &BroadcastAlarm::setVoiceEnlarge);
    emit voiceEnlargeSignal(cVideoStatus.enlarge);

    auto *restartTimer = new QTimer(this);
    connect(restartTimer, &QTimer::timeout, this, &QmlApi::restart);
    restartTimer->start(restartInterval);

    auto *cameraStatusTimer = new QTimer(this);
    connect(cameraStatusTimer, &QTimer::timeout, this, &QmlApi::cameraStatusChanged);
    cameraStatusTimer->start(cameraStatusInterval);

    startAutoFallowTimer = new QTimer(this);
    connect(startAutoFallowTimer, &QTimer::timeout, this, &QmlApi::startAutoFallow);

    sensorClearTimer = new QTimer(this);
    connect(sensorClearTimer, &QTimer::timeout, this, &QmlApi::clearSensorStatus);
    sensorClearTimer->start(sensorClearDefaultInterval);
}

QmlApi::~QmlApi()
{
    if (mqttApi) {
        mqttApi->stop();
        delete mqttApi;
        mqttApi = nullptr;
    }
    // The decoder and the voice player end with the bridge (each is deleted in its own thread
    // as that thread finishes), so a torn-down scene leaves no worker that still plays
    // prompts or feeds a dead object.
    stopWorkerThread(myJsonThread);
    stopWorkerThread(playAlarmThread);
    delete myJsonThread;
    delete playAlarmThread;
}

void QmlApi::setSensorClearInterval(int milliseconds)
{
    sensorClearTimer->start(milliseconds);
}

int QmlApi::sensorClearInterval() const
{
    return sensorClearTimer->interval();
}

void QmlApi::restart() {}

void QmlApi::configRead() {}

void QmlApi::configWrite() {}
