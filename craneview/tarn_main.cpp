#include "mqttthread.h"
#include "towerlog.h"

#include <QApplication>

// Worker entry of the screen program.
int tarn_main(int argc, char **argv)
{
    qInstallMessageHandler(customMessageHandler);
    qputenv("QT_IM_MODULE", QByteArray("qtvirtualkeyboard"));
    QApplication application(argc, argv);

    MqttThread busThread;
    busThread.start();
    const int result = application.exec();
    busThread.stop();
    return result;
}
