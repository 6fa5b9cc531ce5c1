#include "mywidget.h"
#include "towerlog.h"

#include <QApplication>
#include <QByteArray>

#include <unistd.h>

// Worker entry of the screen program: the window's QML creates the bridge object, which
// starts the bus thread.
int tarn_main(int argc, char **argv)
{
    qInstallMessageHandler(customMessageHandler);
    qputenv("QT_IM_MODULE", QByteArray("qtvirtualkeyboard"));
    // The camera web page's engine shares the window's OpenGL context; it must be said
    // before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's sandbox cannot start as root (the board runs the program as root) and
    // takes the whole process down with it the first time the page opens.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArray("1"));
    // A scene graph drawn in software needs no OpenGL; without this the X11 platform loads
    // the GL driver anyway (with Mesa: LLVM, some 50 MB resident and a slower start).
    if (qgetenv("QT_QUICK_BACKEND") == "software" &&
        !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArray("none"));
    QApplication application(argc, argv);

    Mywidget host;
    host.show();
    return application.exec();
}
