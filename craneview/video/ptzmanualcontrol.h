#pragma once

#include <QObject>
#include <QString>

// Sends the hand-made moves of the dome camera (continuous moves, stops, absolute moves).
// Lives on the auto-follow thread beside the auto-follow worker, so the SOAP exchanges never
// block the screen and a move or stop queued before an auto-follow aim reaches the camera
// before it. The bridge decides whether a move may be sent; this only sends it.
class PtzManualControl : public QObject
{
    Q_OBJECT

public:
    // The worker is moved onto its own thread, so it takes no parent.
    PtzManualControl();

public slots:
    // A continuous move by PtzCommand code (175: stop) of the camera at "http://" + address.
    void continuousMove(QString address, int command, float speed);
    // An absolute move in the ONVIF generic spaces; `failureNote` is logged when it fails.
    void absoluteMove(QString address, double pan, double tilt, double zoom, QString failureNote);
};
