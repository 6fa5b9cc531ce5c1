#include "mywidget.h"
#include "towerlog.h"

#include <QApplication>
#include <QByteArray>

// Worker entry of the screen program: the window's QML creates the bridge object, which
// starts the bus thread.
int tarn_main(int argc, char **argv)
{
    qInstallMessageHandler(customMessageHandler);
    qputenv("QT_IM_MODULE", QByteArray("qtvirtualkeyboard"));
    QApplication application(argc, argv);

    Mywidget host;
    host.show();
    return application.exec();
}
