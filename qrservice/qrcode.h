#pragma once

#include <QImage>
#include <QJsonValue>
#include <QObject>
#include <QString>

class MqttThread;

// The QR-code service: one request at a time, in arrival order, on the main thread.
class Qrcode : public QObject
{
    Q_OBJECT
public:
    explicit Qrcode(QObject *parent = nullptr);

    void start();

signals:
    void mqttTransmitSignal(const QString &type, const QString &data);

public slots:
    void _mqttRecvSlots(const QString &type, const QString &msg);

private:
    void _stringToJson(const QString &text);
    void _analyzeQrcodeJson(const QString &code);
    bool _generateQRcode(const QString &code);
    QString _imageToBase64String(const QImage &image);
    QString _jsonQrcodString(const QString &base64);

    MqttThread *m_bus = nullptr; // lives as long as the process
    QImage m_picture;
};
