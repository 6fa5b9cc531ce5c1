#include "obstacledesignviews.h"
#include "qmlobstaclestore.h"
#include "testmain.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickImageProvider>
#include <QStringList>
#include <QVariant>
#include <QtQuickTest>

#include <memory>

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

// Reads the pictures that items' grabToImage() give, for tests that check what is drawn.
class Pictures : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Pixels of `image` (a grab result's image) within `tolerance` of `colour` in each channel.
    Q_INVOKABLE int countNear(const QVariant &image, const QColor &colour, int tolerance) const
    {
        const QImage picture = image.value<QImage>().convertToFormat(QImage::Format_ARGB32);
        int count = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = QColor::fromRgba(picture.pixel(x, y));
                if (pixel.alpha() > 0 && qAbs(pixel.red() - colour.red()) <= tolerance &&
                    qAbs(pixel.green() - colour.green()) <= tolerance &&
                    qAbs(pixel.blue() - colour.blue()) <= tolerance)
                    ++count;
            }
        }
        return count;
    }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        handOverThreadMessages(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("qmlWarnings"),
                                                  QmlWarnings::instance());
        registerObstacleDesignViews();
        engine->rootContext()->setContextProperty(QStringLiteral("obstacleStore"),
                                                  new QmlObstacleStore(engine));
        // Where tests keep pictures of the components for a person to look at.
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                                  QStringLiteral(SCREENSHOT_DIR));
        engine->rootContext()->setContextProperty(QStringLiteral("pictures"), new Pictures(engine));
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

    void cleanupTestCase() { TestSupport::endThreadMessageHandover(); }

private:
    // Qt Quick Test starts QtTest's log with the first test case, after this; the obstacle
    // link's workers log from threads of their own. So the log starts here, as that test case
    // would start it (its own start then does nothing), and their messages go to the test's
    // thread from the first test case on.
    static void handOverThreadMessages(QQmlEngine *engine)
    {
        QQmlComponent component(engine);
        component.setData("import QtTest 1.2\nTestResult {}", QUrl());
        const std::unique_ptr<QObject> result(component.create());
        if (!result || !QMetaObject::invokeMethod(result.get(), "startLogging"))
            qFatal("QtTest's log could not be started: %s", qPrintable(component.errorString()));
        TestSupport::beginThreadMessageHandover();
    }
};

QUICK_TEST_MAIN_WITH_SETUP(craneview_qml_screens, Setup)

#include "tst_screens.moc"
