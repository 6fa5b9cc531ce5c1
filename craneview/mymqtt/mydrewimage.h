#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

// Turns the face camera's raw frames, frame size and face rectangles into images.
class MydrewImage : public QObject
{
    Q_OBJECT
public:
    explicit MydrewImage(QObject *parent = nullptr);

    // Frame sides a format message may announce; anything else keeps the current size.
    static constexpr int minimumSide = 1;
    static constexpr int maximumSide = 4096;

signals:
    void drewImageSignal(QImage image);

public slots:
    void onReciveImage(QByteArray imagedata);
    void onReciveFormat(QString format);
    void onReciveFaceRect(QString facemsg);

private:
    QImage myimage;
    int width = 400;
    int height = 300;
};
