#pragma once

#include <QProcess>

// A QProcess whose program inherits none of our descriptors but its standard input, output and
// error. A socket, serial port or file opened without close-on-exec (the MQTT library opens
// its sockets so) would otherwise stay open in the child for as long as it runs: a voice
// prompt still playing would hold the screen's broker connection open after the screen died,
// and its last will would not go out.
class ChildProcess : public QProcess
{
    Q_OBJECT
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override;
};
