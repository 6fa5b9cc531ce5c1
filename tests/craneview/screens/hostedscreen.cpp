#include "hostedscreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

#include <cstdio>

namespace ScreenTools {

HostedScreen::HostedScreen(const VirtualScreen &screen, QQuickWidget *window)
    : m_screen(screen)
    , m_window(window)
{}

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

bool HostedScreen::clickOn(QQuickItem *target) const
{
    if (!target)
        return false;
    const QPoint point = centreOf(target);
    const bool clicked = m_screen.click(point.x(), point.y());
    QTest::qWait(300);
    return clicked;
}

bool HostedScreen::typeInto(QQuickItem *field, const QString &text) const
{
    const bool typed =
        clickOn(field) && m_screen.key(QStringLiteral("ctrl+a")) && m_screen.type(text);
    QGuiApplication::inputMethod()->hide();
    QTest::qWait(300);
    return typed;
}

QString HostedScreen::textOf(QQuickItem *target) const
{
    return target ? target->property("text").toString() : QStringLiteral("<missing>");
}

QString HostedScreen::toastText() const
{
    QQuickItem *toast = item(QStringLiteral("cueWeighet"));
    if (!toast || !toast->isVisible())
        return QString();
    return textOf(item(QStringLiteral("toastText"), toast));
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
