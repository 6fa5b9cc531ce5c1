#include "manager.h"

#include <QCoreApplication>

int tarn_main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Manager manager;
    manager.start();
    return app.exec();
}
