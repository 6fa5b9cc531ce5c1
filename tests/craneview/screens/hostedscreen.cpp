#include "hostedscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

namespace ScreenTools {

namespace {
// Long enough for a loaded machine to settle a screen or take a click, and no longer than an
// installer would wait for a screen to answer a tap.
const int settleTimeoutMs = 10000;
// An item that has not moved for this long, over several passes of the event loop, is at rest.
const int restMs = 100;
} // namespace

// Counts the mouse releases the window has taken: a click made by another process counts only
// once this process's event loop has delivered it.
class ClickCounter : public QObject
{
    Q_OBJECT

public:
    explicit ClickCounter(QObject *window) { window->installEventFilter(this); }
    int releases() const { return m_releases; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++m_releases;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_releases = 0;
};

// Counts the frames the window's scene has rendered.
class FrameCounter : public QObject
{
    Q_OBJECT

public:
    explicit FrameCounter(QQuickWindow *window)
    {
        connect(
            window, &QQuickWindow::afterRendering, this, [this] { ++m_rendered; },
            Qt::DirectConnection);
    }
    int rendered() const { return m_rendered; }

private:
    int m_rendered = 0;
};

HostedScreen::HostedScreen(const VirtualScreen &screen, QQuickWidget *window)
    : m_screen(screen)
    , m_window(window)
    , m_toasts(
          std::make_unique<QSignalSpy>(window->rootObject(), SIGNAL(toastShown(QString, bool))))
    , m_clicks(std::make_unique<ClickCounter>(window))
    , m_frames(std::make_unique<FrameCounter>(window->quickWindow()))
{}

HostedScreen::~HostedScreen() = default;

QQuickItem *HostedScreen::root() const
{
    return m_window->rootObject();
}

QQuickItem *HostedScreen::item(const QString &objectName, QQuickItem *within) const
{
    return itemNamed(within ? within : root(), objectName);
}

QPoint HostedScreen::centreOf(QQuickItem *target) const
{
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    return m_window->mapToGlobal(centre.toPoint());
}

QRect HostedScreen::innerArea(QQuickItem *target, int inset) const
{
    const QPoint centre = centreOf(target);
    return QRect(centre.x() - int(target->width()) / 2 + inset,
                 centre.y() - int(target->height()) / 2 + inset, int(target->width()) - 2 * inset,
                 int(target->height()) - 2 * inset);
}

bool HostedScreen::waitUntilAtRest(QQuickItem *target) const
{
    // A centre taken while a page still slides in is not where the click lands. The event loop
    // runs before each look, so that a running animation has moved the item when it is looked at.
    const auto centre = [&] {
        return target->isVisible()
                   ? target->mapToScene(QPointF(target->width() / 2, target->height() / 2))
                   : QPointF(-1, -1);
    };
    QPointF last = centre();
    int looks = 0;
    QElapsedTimer total;
    QElapsedTimer still;
    total.start();
    still.start();
    while (total.elapsed() < settleTimeoutMs) {
        QTest::qWait(20);
        QCoreApplication::processEvents();
        const QPointF now = centre();
        if (!target->isVisible() || now != last) {
            last = now;
            looks = 0;
            still.restart();
        } else if (++looks >= 3 && still.elapsed() >= restMs) {
            return true;
        }
    }
    return false;
}

bool HostedScreen::clickOn(QQuickItem *target) const
{
    if (!target || !waitUntilAtRest(target))
        return false;
    const QPoint point = centreOf(target);
    const int before = m_clicks->releases();
    return m_screen.click(point.x(), point.y()) &&
           QTest::qWaitFor([&] { return m_clicks->releases() > before; }, settleTimeoutMs);
}

bool HostedScreen::typeInto(QQuickItem *field, const QString &text) const
{
    const bool typed = clickOn(field) && m_screen.key(QStringLiteral("ctrl+a")) &&
                       m_screen.type(text) &&
                       QTest::qWaitFor([&] { return field->property("text").toString() == text; },
                                       settleTimeoutMs);
    QGuiApplication::inputMethod()->hide();
    return QTest::qWaitFor([] { return !QGuiApplication::inputMethod()->isVisible(); },
                           settleTimeoutMs) &&
           typed;
}

QString HostedScreen::textOf(QQuickItem *target) const
{
    return target ? target->property("text").toString() : QStringLiteral("<missing>");
}

QImage HostedScreen::grabUntil(const QString &dir, const QString &name, const RestingLayout &rest,
                               const std::function<bool(const QImage &)> &done, int timeoutMs) const
{
    return ScreenTools::grabUntil(m_screen, dir, name, rest, done, timeoutMs,
                                  [this] { showCurrentScene(); });
}

void HostedScreen::showCurrentScene() const
{
    // A frame asked for now is rendered with everything changed so far; by then the widget has
    // painted the frames before it. The frame's own paint is posted: delivering it draws the
    // frame on the window and sends it to the X server.
    const int before = m_frames->rendered();
    m_window->quickWindow()->update();
    if (!QTest::qWaitFor([&] { return m_frames->rendered() > before; }, settleTimeoutMs))
        qWarning("the window rendered no frame to show");
    QCoreApplication::sendPostedEvents();
}

QString HostedScreen::toastText() const
{
    QQuickItem *toast = item(QStringLiteral("cueWeighet"));
    if (!toast || !toast->isVisible())
        return QString();
    return textOf(item(QStringLiteral("toastText"), toast));
}

QStringList HostedScreen::toasts() const
{
    QStringList texts;
    for (const QList<QVariant> &shown : *m_toasts)
        texts.append(shown.at(0).toString());
    return texts;
}

void HostedScreen::clearToasts()
{
    m_toasts->clear();
}

int runOnVirtualScreen(int argc, char *argv[], const char *fontconfigFile,
                       const std::function<int(VirtualScreen &)> &run)
{
    VirtualScreen screen;
    if (!screen.start()) {
        std::fprintf(stderr, "Xvfb did not come up\n");
        return 1;
    }
    qputenv("DISPLAY", screen.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("FONTCONFIG_FILE", fontconfigFile);
    QApplication app(argc, argv);
    return run(screen);
}

} // namespace ScreenTools

#include "hostedscreen.moc"
