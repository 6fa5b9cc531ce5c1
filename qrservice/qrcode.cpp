/*
 * Turns bus requests into QR code images. A request's text yields a code, which is encoded into a
 * symbol and drawn into m_picture. The picture becomes a PNG data URL, is wrapped into a reply
 * with the current time in milliseconds, and is emitted back to the bus. A request that yields no
 * code, or a code the encoder cannot fit, gets no reply.
 */
#include "qrcode.h"

#include "mqttthread.h"
#include "qrencoding.h"

#include <QDateTime>
#include <QDebug>

Qrcode::Qrcode(QObject *parent)
    : QObject(parent)
    , m_bus(new MqttThread)
{
    connect(this, &Qrcode::mqttTransmitSignal, m_bus, &MqttThread::onRegDevice);
    connect(m_bus, &MqttThread::mqttMessageSignal, this, &Qrcode::_mqttRecvSlots);
    // The bus thread is started here, so requests flow as soon as the object exists.
    if (!m_bus->isRunning())
        m_bus->start();
}

void Qrcode::start()
{
    qDebug() << "---------------start------------------";
}

void Qrcode::_mqttRecvSlots(const QString &type, const QString &msg)
{
    if (type == QLatin1String("qrcode"))
        _stringToJson(msg);
}

void Qrcode::_stringToJson(const QString &text)
{
    // An empty result means the request carried no usable code, and it is ignored.
    const auto code = requestedCode(text);
    if (code)
        _analyzeQrcodeJson(*code);
}

void Qrcode::_analyzeQrcodeJson(const QString &code)
{
    if (!_generateQRcode(code))
        return;
    // The reply is emitted only after a successful draw, so it always carries the picture of this
    // request.
    emit mqttTransmitSignal(QStringLiteral("qrcode"),
                            _jsonQrcodString(_imageToBase64String(m_picture)));
}

bool Qrcode::_generateQRcode(const QString &code)
{
    const auto symbol = encodeQrSymbol(code);
    if (!symbol) {
        // Nothing to draw: an empty text or more than the largest symbol holds.
        qWarning() << "qrcode request not answered: the encoder makes no symbol of a text of"
                   << code.toUtf8().size() << "bytes";
        return false;
    }
    // m_picture keeps the last drawn image and is overwritten by each successful request.
    m_picture = drawQrSymbol(*symbol);
    return true;
}

QString Qrcode::_imageToBase64String(const QImage &image)
{
    return imageToPngDataUrl(image);
}

QString Qrcode::_jsonQrcodString(const QString &base64)
{
    // The timestamp is milliseconds since the Unix epoch at the moment the reply is built.
    return qrcodeReply(base64, QDateTime::currentMSecsSinceEpoch());
}
