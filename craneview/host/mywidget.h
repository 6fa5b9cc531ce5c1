#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

class MyShowImage;
class QQmlEngine;
class QQuickWidget;
class QTimer;

// The window of the screen program: a top-level QQuickWidget of 800 x 1280 showing
// "qrc:///main.qml", with the bridge type registered and the eight image channels installed.
class Mywidget : public QObject
{
    Q_OBJECT
public:
    // The names of the image channels, in the order they are created.
    static const QStringList imageChannelNames;

    // Registers the bridge as "QmlApi" 1.0 in "ka.qt.QmlApi"; safe to call more than once.
    static void registerQmlTypes();

    explicit Mywidget(const QUrl &source = QUrl(QStringLiteral("qrc:///main.qml")));
    ~Mywidget() override;

    void show();

    QQuickWidget *widget() const { return mainMapBoxWidget; }
    MyShowImage *imageChannel(const QString &name) const;

public slots:
    void setQmlWidgetSize();

private:
    QQuickWidget *mainMapBoxWidget;
    QQmlEngine *engine;
    int _width = 0;
    int _height = 0;
    int _moveX = 1;
    int _moveY = 1;
    QTimer *_myTimer;
    QList<MyShowImage *> channels;
};
