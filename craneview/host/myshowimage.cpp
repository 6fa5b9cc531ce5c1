/*
 * The provider keeps the latest picture. MyShowImage stores a new one, then signals QML to reload
 * it.
 */
#include "myshowimage.h"

CvImageProvider::CvImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{}

// The id and requested size are ignored, and size is left unset.
QImage CvImageProvider::requestImage(const QString &, QSize *, const QSize &)
{
    return m_image;
}

QPixmap CvImageProvider::requestPixmap(const QString &, QSize *, const QSize &)
{
    return QPixmap::fromImage(m_image);
}

MyShowImage::MyShowImage()
    : m_pImgProvider(new CvImageProvider)
{}

void MyShowImage::setImage(QImage image)
{
    m_pImgProvider->setImage(image);
    emit callQmlRefeshImg();
}
