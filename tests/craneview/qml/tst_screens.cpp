#include "obstacledesignviews.h"
#include "qmlobstaclestore.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickImageProvider>
#include <QStringList>
#include <QtQuickTest>

// Collects the engine's warnings (binding errors, missing files, type errors) so the QML
// tests can fail a page that loads or runs with errors.
class QmlWarnings : public QObject
{
    Q_OBJECT
public:
    static QmlWarnings *instance()
    {
        static QmlWarnings warnings;
        return &warnings;
    }

    void add(const QString &text)
    {
        QMutexLocker locker(&mutex);
        collected.append(text);
    }

    Q_INVOKABLE QStringList take()
    {
        QMutexLocker locker(&mutex);
        const QStringList result = collected;
        collected.clear();
        return result;
    }

private:
    QMutex mutex;
    QStringList collected;
};

// Stands in for the host's image channels: any id gives a small grey picture.
class GreyPictures : public QQuickImageProvider
{
public:
    GreyPictures()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {}

    QImage requestImage(const QString &, QSize *size, const QSize &) override
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        if (size)
            *size = picture.size();
        return picture;
    }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("qmlWarnings"),
                                                  QmlWarnings::instance());
        registerObstacleDesignViews();
        engine->rootContext()->setContextProperty(QStringLiteral("obstacleStore"),
                                                  new QmlObstacleStore(engine));
        // Where tests keep pictures of the components for a person to look at.
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                                  QStringLiteral(SCREENSHOT_DIR));
        for (const char *channel : {"CodeImageFace", "CodeImageFaceIcon", "CodeImageCurrentFace",
                                    "CodeImageCurrentFaceIcon", "QrcodeImage"})
            engine->addImageProvider(QLatin1String(channel), new GreyPictures);
        connect(engine, &QQmlEngine::warnings, QmlWarnings::instance(),
                [](const QList<QQmlError> &errors) {
                    for (const QQmlError &error : errors) {
                        if (error.url().toString().startsWith(QLatin1String("qrc:/")))
                            QmlWarnings::instance()->add(error.toString());
                    }
                });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(craneview_qml_screens, Setup)

#include "tst_screens.moc"
