#include "manager.h"

#include "ec20.h"
#include "modemstatus.h"
#include "mydebug.h"
#include "pingthread.h"

#include <QDebug>
#include <QThread>

Manager::Manager(QObject *parent)
    : QObject(parent)
{
    // The shared record exists before either thread can touch it.
    Config &record = Config::instance();

    modemThread = new QThread(this);
    dialer = new EC20(record);
    pingThread = new PingThread(record, PingTimings(), PingThread::defaultHost(), this);

    log = new Mydebug();
    qInstallMessageHandler(Mydebug::myMessageOutput);

    dialer->moveToThread(modemThread);
    connect(modemThread, &QThread::finished, dialer, &QObject::deleteLater);
    modemThread->start();
    pingThread->start();
}

Manager::~Manager()
{
    // Only reached if the event loop ever ends; the threads must not outlive their objects.
    pingThread->requestInterruption();
    pingThread->wait();
    modemThread->quit();
    modemThread->wait();
    qInstallMessageHandler(nullptr);
    delete log;
}

void Manager::start()
{
    qDebug().noquote() << "------ manager start --------";
}
