/*
 * Runs the screen's bus connection and turns each received message into a topic-specific signal.
 * mqttMode builds one MqttClient for the local broker with a retained last will, wires it and
 * connects; onReceived then routes payloads. Camera traffic takes a detour: frames, formats and
 * face rectangles are queued to a MydrewImage living on drewThread, whose finished images come
 * back through onReceivedNewImage and leave as mqttTowerVideoNewImageSignal.
 */
#include "mqttthread.h"

#include "buscontract.h"
#include "mqttclient.h"
#include "mydrewimage.h"

#include <QDebug>

MqttThread::MqttThread(QObject *parent)
    : MqttThreadBase(parent)
{
    // Created without a parent, as moveToThread requires, and moved before its thread starts so
    // its slots run there.
    drewFaceImage = new MydrewImage;
    drewThread = new QThread;
    drewFaceImage->moveToThread(drewThread);
    drewThread->start();

    // The receiver lives in another thread, so these automatic connections queue each call onto
    // drewThread.
    connect(this, &MqttThread::mqttTowerVideoFacerectSignal, drewFaceImage,
            &MydrewImage::onReciveFaceRect);
    connect(this, &MqttThread::mqttTowerVideoFormatSignal, drewFaceImage,
            &MydrewImage::onReciveFormat);
    connect(this, &MqttThread::mqttTowerVideoImageSignal, drewFaceImage,
            &MydrewImage::onReciveImage);
    connect(drewFaceImage, &MydrewImage::drewImageSignal, this, &MqttThread::onReceivedNewImage);
}

MqttThread::~MqttThread() = default;

void MqttThread::qmlSubMqtt(const QString &text, const QString &hostAddr, int port)
{
    // The arguments are ignored; host, port and topic come only from mqttMode.
    Q_UNUSED(text)
    Q_UNUSED(hostAddr)
    Q_UNUSED(port)
}

void MqttThread::mqttMode()
{
    // Called before the client exists, so whatever it registers is in place before the first
    // signal.
    registerBusMetaTypes();

    currentMqttPara.hostAddr = QStringLiteral("127.0.0.1");
    currentMqttPara.userClientid = QString::fromLatin1(BusContract::clientId);
    currentMqttPara.port = 1883;
    currentMqttPara.topic = QString::fromLatin1(BusContract::firstTopic);

    auto *client = new MqttClient(currentMqttPara.topic);
    m_client = client;

    // Retained, so that a subscriber arriving after a crash reads the screen as offline and
    // not the camera status report's retained "online" on the same topic.
    client->setWillTopic(QString::fromLatin1(BusContract::statusTopic));
    client->setWillQos(1);
    client->setWillMessage(BusContract::lastWill());
    client->setWillRetain(true);

    // All setup and wiring happens before connectToHost, so the first connected signal is not
    // missed.
    configureClient(client);
    client->setKeepAlive(quint16(screenKeepAliveSeconds()));
    wireClient(client);
    // Fires on every connection and reconnection; these two are connected in this order, so where
    // both are called directly the subscriptions go out before mqttConnectedSignal.
    connect(client, &QMQTT::Client::connected, client, &MqttClient::mqttThreadSub);
    connect(client, &QMQTT::Client::connected, this, &MqttThread::mqttConnectedSignal);
    connect(client, &QMQTT::Client::received, this, &MqttThread::onReceived);

    client->connectToHost();
    // Connecting is asynchronous, so these lines show the state just after the request, not its
    // outcome.
    qDebug() << client->connectionState();
    qDebug() << "current mqtt status is :" << client->isConnectedToHost()
             << "para:" << currentMqttPara.hostAddr << currentMqttPara.port;
}

void MqttThread::onReceived(const QMQTT::Message &message)
{
    const QString topic = message.topic();
    // Camera frames are raw pixel bytes and go on untouched; only text payloads are cut and
    // decoded below.
    if (topic == QLatin1String("Local/Video/Camera")) {
        emit mqttTowerVideoImageSignal(message.payload());
        return;
    }

    QByteArray payload = message.payload();
    // Text ends at the first zero byte, e.g. {"a":1} followed by padding zeros becomes {"a":1}.
    const int nul = payload.indexOf('\0');
    if (nul >= 0)
        payload.truncate(nul);
    const QString text = QString::fromUtf8(payload);

    if (topic == QLatin1String("Local/KOSA/Rx"))
        emit mqttCalibrationMsgSignal(text);
    else if (topic.contains(QLatin1String("Local/NOVU/")) &&
             topic.contains(QLatin1String("Status")))
        emit mqttStatusSignal(text);
    else if (topic == QLatin1String("Local/Data"))
        emit mqttMessageSignal(text);
    else if (topic == QLatin1String("Local/Alarm"))
        emit mqttAlarmMsgSignal(text);
    else if (topic == QLatin1String("Local/Vicinity/Attribute/TEXT"))
        emit mqttTowerCollideListPropertySignal(text);
    else if (topic == QLatin1String("Local/Vicinity/Attitude/TEXT"))
        emit mqttTowerCollideListCurrentDataSignal(text);
    else if (topic == QLatin1String("Local/Vicinity/Status/TEXT"))
        emit mqttTowerCollideListStatusSignal(text);
    else if (topic == QLatin1String("Remote/Response"))
        emit mqttRegMsgSignal(text);
    else if (topic == QLatin1String("Local/GSM"))
        emit mqttGsmMsgSignal(text);
    else if (topic == QLatin1String("Local/DeviceInfo"))
        emit mqttDevSignal(text);
    else if (topic == QLatin1String("Local/DUID"))
        emit mqttUUIDSignal(text);
    else if (topic == QLatin1String("Local/IdentityInfo"))
        emit mqttIDSignal(text);
    else if (topic == QLatin1String("Local/Calibration"))
        emit mqttTowerCalibrationSignal(text);
    else if (topic == QLatin1String("Local/TimeDelay"))
        emit mqttTowerTimeDelaySignal(text);
    else if (topic == QLatin1String("Local/Config/Workset"))
        emit mqttTowerCfWorksetSignal(text);
    else if (topic == QLatin1String("Local/Config/Screen"))
        emit mqttTowerCfScreenSignal(text);
    else if (topic == QLatin1String("Local/Config/Collide"))
        emit mqttTowerCfCollideSignal(text);
    else if (topic == QLatin1String("Local/Config/Wall"))
        emit mqttTowerCfWallSignal(text);
    else if (topic == QLatin1String("Local/Config/Limiter"))
        emit mqttTowerCfLimiterSignal(text);
    else if (topic == QLatin1String("Local/Config/Moment"))
        emit mqttTowerCfTorqueSignal(text);
    else if (topic == QLatin1String("Local/Config/Generic"))
        emit mqttTowerCfGenericSignal(text);
    else if (topic == QLatin1String("Local/Threshold"))
        emit mqttTowerCfAlarmSignal(text);
    else if (topic == QLatin1String("Local/ECU/Status"))
        emit mqttTowerVeskStatusSignal(text);
    else if (topic == QLatin1String("Local/VESK/Status"))
        emit mqttTowerPLCVeskStatusSignal(text);
    else if (topic == QLatin1String("Local/Video/Camera/Status"))
        emit mqttTowerVideoStatusSignal(text);
    else if (topic == QLatin1String("Local/Video/Camera/Format"))
        emit mqttTowerVideoFormatSignal(text);
    else if (topic == QLatin1String("Local/Video/Camera/FaceRect"))
        emit mqttTowerVideoFacerectSignal(text);
    else if (topic == QLatin1String("Local/Authentication"))
        emit mqttTowerCurrentAuthSignal(text);
    else if (topic == QLatin1String("Local/Authentication/Tx"))
        emit mqttTowerAuthListSignal(text);
    else if (topic == QLatin1String("Local/Authentication/Status"))
        emit mqttAuthStatusSignal(text);
    else if (topic == QLatin1String("Local/History/Result"))
        emit mqttQueryHistorySignal(text);
    else if (topic == QLatin1String("Local/Qrcode/Rx"))
        emit mqttQrcodeSignal(text);
    else
        emit mqttGenericSignal(topic, text);
}

void MqttThread::onReceivedNewImage(QImage newImage)
{
    // Runs in this object's thread through the queued connection from drewFaceImage and only
    // relays the image.
    emit mqttTowerVideoNewImageSignal(newImage);
}
