/*
 * Builds the QR service and runs the event loop until it quits.
 */
#include "qrcode.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Qrcode service;
    service.start();
    return app.exec();
}
