#pragma once

#include <busframe.h>

#include <QList>
#include <QString>

// Calibration data converter: a third broker connection to one fixed device's topic tree,
// which logs the messages it does not recognise and can turn a calibration upload into
// conversion tables kept in memory. Nothing in the daemon creates one.
struct Point
{
    double AD = 0;    // raw sensor reading
    double value = 0; // engineering value for it
};

struct Conversion
{
    QString quantity;
    QList<Point> points;
};

class DataMqttClient : public MqttClientBase
{
    Q_OBJECT
public:
    using MqttClientBase::MqttClientBase;

public slots:
    void mqttThreadSub();
};

class DataConversion : public MqttThreadBase
{
    Q_OBJECT
public:
    // The one device's topic tree the converter listens to.
    static const QString subscriptionFilter;

    explicit DataConversion(QObject *parent = nullptr);

    // False for the topics the converter leaves alone ("Data", "Vicinity", "GSM").
    static bool isUnrecognisedTopic(const QString &topic);

    void Calculation(QString json, QString unused);
    QList<Conversion> conversions() const { return m_conversions; }

    bool ConfigureStaticWrit(QString text);
    bool ConfigureStaticRead(QString unused);

public slots:
    void onReceived(const QMQTT::Message &message);

signals:
    void mqttMessageSignal(QString type, QString strData);

protected:
    void mqttMode() override;

private:
    QList<Conversion> m_conversions;
};
