/*
 * Runs a private X server for screen tests and works on it from outside the application under
 * test. VirtualScreen starts Xvfb, and its display name is known only after start() succeeds.
 * grab, click, key and type all send external tools to that display, so start() must come first.
 * grabUntil keeps grabbing until a picture shows the layout at rest and passes the caller's check.
 * startCraneview and stopCraneview launch the application on the screen and kill it again, and the
 * helpers at the end find items and compare colours.
 */
#include "screentools.h"

#include "loopbackcameras.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QtGlobal>

#include <QTest>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>

namespace ScreenTools {

VirtualScreen::~VirtualScreen()
{
    stop();
}

bool VirtualScreen::start()
{
    // The server takes the first display number no other X server holds (the lock files are
    // shared with every test and program on the machine, so a number picked here could be taken
    // before the server starts) and writes it once it accepts connections: no probing client is
    // needed. Nor does it reset when its last client goes, as it does by default; a client that
    // connects while it resets can be turned away.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x1280x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Waits up to 30 s, one second per pass, for the display number the server writes on its
    // standard output; the loop ends early if the server exits.
    while (!m_server.canReadLine() && timer.elapsed() < 30000 &&
           m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(1000);
    bool ok = false;
    // When no line came, readLine gives an empty text, toInt fails, and the half-started server is
    // stopped. A line "1" gives the display ":1".
    const int number = m_server.readLine().trimmed().toInt(&ok);
    if (!ok) {
        stop();
        return false;
    }
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

void VirtualScreen::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        // Asks the server to end first, then kills it if it has not finished within 5 s.
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

QImage VirtualScreen::grab(const QString &dir, const QString &name) const
{
    QDir().mkpath(dir);
    // The same file is written on each grab under one name, so the last picture taken stays on
    // disk for a person to inspect.
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                  QStringLiteral("root"), QStringLiteral("png:") + file});
    // On a timeout or tool failure the result is a null image, which RestingLayout reports as "no
    // picture of the screen".
    if (!import.waitForFinished(15000) || import.exitCode() != 0)
        return QImage();
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool VirtualScreen::runTool(const QStringList &arguments) const
{
    QProcess tool;
    // The tool gets the system environment with DISPLAY replaced, so its input goes to the virtual
    // screen and not to the display this process was started with.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(5000) && tool.exitCode() == 0;
}

QImage grabUntil(const VirtualScreen &screen, const QString &dir, const QString &name,
                 const RestingLayout &rest, const std::function<bool(const QImage &)> &done,
                 int timeoutMs, const std::function<void()> &beforeEachGrab)
{
    QElapsedTimer timer;
    timer.start();
    QImage image;
    // The do-while grabs at least once, even with a zero timeout. A picture is returned early only
    // when it is at rest and `done` accepts it, and grabs are spaced 300 ms apart.
    do {
        if (beforeEachGrab)
            beforeEachGrab();
        image = screen.grab(dir, name);
        if (rest.shownIn(image) && done(image))
            return image;
        QTest::qWait(300);
    } while (timer.elapsed() < timeoutMs);
    // The last picture is returned even when it failed, so the caller can name what is off through
    // offIn.
    return image;
}

bool startCraneview(QProcess &craneview, const VirtualScreen &screen,
                    const QProcessEnvironment &extra)
{
    TestSupport::keepCamerasOnLoopback();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), screen.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), QStringLiteral(CRANE_FONTCONFIG_FILE));
    environment.insert(QStringLiteral("CRANE_VOICE_DIR"),
                       QStringLiteral(CRANE_VOICE_OUTPUT_DIR "/"));
    // `extra` is inserted last, so its variables override the ones set above.
    environment.insert(extra);
    craneview.setProcessEnvironment(environment);
    // Standard output and standard error of craneview are merged into one file in the working
    // directory.
    craneview.setProcessChannelMode(QProcess::MergedChannels);
    craneview.setStandardOutputFile(QStringLiteral("craneview.out"));
    // Starting through setsid puts craneview in a session and process group of its own, which
    // stopCraneview signals as a whole.
    craneview.start(QStringLiteral("setsid"), {QStringLiteral(CRANEVIEW_BINARY)});
    return craneview.waitForStarted(5000);
}

void stopCraneview(QProcess &craneview)
{
    if (craneview.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(craneview.processId()), SIGKILL);
    craneview.waitForFinished(5000);
}

bool VirtualScreen::click(int x, int y) const
{
    return runTool({QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                    QStringLiteral("click"), QStringLiteral("1")});
}

bool VirtualScreen::key(const QString &keys) const
{
    return runTool({QStringLiteral("key"), keys});
}

bool VirtualScreen::type(const QString &text) const
{
    return runTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// Searches depth-first, looking at each child before that child's descendants; `within` itself is
// never matched.
QQuickItem *itemNamed(QQuickItem *within, const QString &objectName)
{
    if (!within)
        return nullptr;
    for (QQuickItem *child : within->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = itemNamed(child, objectName))
            return found;
    }
    return nullptr;
}

bool isNear(const QColor &actual, const QColor &expected, int tolerance)
{
    // Compares the red, green and blue channels only; alpha is not looked at.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

int countNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    int count = 0;
    // Only the part of `area` inside the picture is read, so a rectangle partly off the picture
    // counts fewer pixels than its size.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isNear(QColor(image.pixel(x, y)), colour, tolerance))
                ++count;
    return count;
}

} // namespace ScreenTools
