#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QQuickImageProvider>

// Serves the one picture of an image channel to QML, whatever id the page asks for.
class CvImageProvider : public QQuickImageProvider
{
public:
    CvImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

    void setImage(const QImage &image) { m_image = image; }

private:
    QImage m_image;
};

// An image channel: QML hands it a picture with setImage and reloads "image://<name>/<n>"
// when callQmlRefeshImg fires. The engine owns the provider once it is added.
class MyShowImage : public QObject
{
    Q_OBJECT
public:
    MyShowImage();

    CvImageProvider *m_pImgProvider;

public slots:
    void setImage(QImage image);

signals:
    void callQmlRefeshImg();
};
