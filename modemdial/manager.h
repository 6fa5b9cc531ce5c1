#pragma once

#include <QObject>

class EC20;
class Mydebug;
class PingThread;
class QThread;

// Creates the dialer on the modem thread, the ping watchdog and the log, and starts them.
class Manager : public QObject
{
    Q_OBJECT
public:
    explicit Manager(QObject *parent = nullptr);
    ~Manager() override;

    void start();

private:
    Mydebug *log = nullptr;
    QThread *modemThread = nullptr;
    EC20 *dialer = nullptr;
    PingThread *pingThread = nullptr;
};
