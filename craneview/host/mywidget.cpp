/*
 * Builds the screen's QML window: one QQuickWidget whose engine gets the bridge type and one
 * MyShowImage per name in imageChannelNames, each as a context property and an image provider
 * under that name, and then loads the source. The channels list keeps the same order as the names,
 * which imageChannel relies on. A one-second timer nudges the window, and the destructor frees the
 * widget before the channels.
 */
#include "mywidget.h"

#include "globalpara.h"
#include "myshowimage.h"
#include "obstacledesignviews.h"
#include "qmlapi.h"

#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTimer>
#include <QtQml>

const QStringList Mywidget::imageChannelNames = {
    QStringLiteral("CodeImage1"),           QStringLiteral("CodeImage2"),
    QStringLiteral("CodeImageFace"),        QStringLiteral("CodeImageFaceIcon"),
    QStringLiteral("CodeImageCurrentFace"), QStringLiteral("CodeImageCurrentFaceIcon"),
    QStringLiteral("CodeImageBack"),        QStringLiteral("QrcodeImage"),
};

void Mywidget::registerQmlTypes()
{
    // A function-local static runs its initializer once even under concurrent calls, so later
    // calls register nothing again.
    static const bool registered = [] {
        qmlRegisterType<QmlApi>("ka.qt.QmlApi", 1, 0, "QmlApi");
        registerObstacleDesignViews();
        return true;
    }();
    Q_UNUSED(registered)
}

Mywidget::Mywidget(const QUrl &source)
    : QObject(nullptr)
    , mainMapBoxWidget(new QQuickWidget)
    , engine(nullptr)
    , _myTimer(new QTimer(this))
{
    // The one-pixel shift every second keeps some panels' compositors repainting the window.
    connect(_myTimer, &QTimer::timeout, this, &Mywidget::setQmlWidgetSize);
    _myTimer->start(1000);

    // Context properties, providers and types must all be in place before setSource, or the QML
    // would load without them.
    engine = mainMapBoxWidget->engine();
    registerQmlTypes();

    for (const QString &name : imageChannelNames) {
        auto *channel = new MyShowImage;
        channels.append(channel);
        engine->rootContext()->setContextProperty(name, channel);
        engine->addImageProvider(name, channel->m_pImgProvider);
    }

    mainMapBoxWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    mainMapBoxWidget->setSource(source);
    // Load errors are only logged; the window is still built and sized.
    for (const QQmlError &error : mainMapBoxWidget->errors())
        qWarning() << "qml load error:" << error.toString();
    mainMapBoxWidget->resize(GlobalPara::widgetW, GlobalPara::widgetH);
}

Mywidget::~Mywidget()
{
    // The widget owns the engine, which owns the providers; the channels outlive nothing.
    delete mainMapBoxWidget;
    qDeleteAll(channels);
}

void Mywidget::show()
{
    mainMapBoxWidget->show();
    qDebug() << "------------------------qml show------------------------------";
}

MyShowImage *Mywidget::imageChannel(const QString &name) const
{
    const int index = imageChannelNames.indexOf(name);
    // An unknown name gives nullptr; "QrcodeImage" is index 7, so it returns channels.at(7).
    return index < 0 ? nullptr : channels.at(index);
}

void Mywidget::setQmlWidgetSize()
{
    mainMapBoxWidget->move(1, 0);
    mainMapBoxWidget->move(0, 0);
}
