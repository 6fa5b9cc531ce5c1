// qmqtt_probe WILL-TOPIC WILL-MESSAGE: connects to the local bus with that will (QoS 1,
// retained), prints "connected" and runs until it is killed, so a test can break its
// connection the way a crash does.
#include <qmqtt.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    QMQTT::Client client(QHostAddress::LocalHost, 1883);
    client.setClientId(QStringLiteral("qmqtt-probe"));
    client.setWillTopic(QString::fromLocal8Bit(argv[1]));
    client.setWillMessage(QByteArray(argv[2]));
    client.setWillQos(1);
    client.setWillRetain(true);
    QObject::connect(&client, &QMQTT::Client::connected, [] {
        std::puts("connected");
        std::fflush(stdout);
    });
    client.connectToHost();
    return application.exec();
}
