#pragma once

#include "screentools.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QQuickItem;
class QQuickWidget;
class QSignalSpy;

namespace ScreenTools {

class ClickCounter;
class FrameCounter;

// The real host window (main.qml with its bridge) made in the test process and shown on a
// virtual screen: items found by their object names, real clicks and typing, texts read back,
// and a record of every toast the shell shows.
class HostedScreen
{
public:
    HostedScreen(const VirtualScreen &screen, QQuickWidget *window);
    ~HostedScreen();

    QQuickItem *root() const;
    // The first item named `objectName` under `within` (the whole window by default).
    QQuickItem *item(const QString &objectName, QQuickItem *within = nullptr) const;
    QPoint centreOf(QQuickItem *target) const;
    // The item's area on the virtual screen, `inset` pixels in from each side: where a
    // screenshot shows the item itself and not its border.
    QRect innerArea(QQuickItem *target, int inset) const;
    // Waits until the item is shown and has come to rest (pages slide in, lists settle), clicks
    // its centre and waits until the window has taken the click; false if any of it fails.
    bool clickOn(QQuickItem *target) const;
    // Types on the keyboard into the field and waits until the field holds the text, then
    // closes the on-screen keyboard as an installer would, so that it covers no button.
    bool typeInto(QQuickItem *field, const QString &text) const;
    QString textOf(QQuickItem *target) const;
    // ScreenTools::grabUntil on this window's screen, each grab of the scene as it is then.
    QImage grabUntil(const QString &dir, const QString &name, const RestingLayout &rest,
                     const std::function<bool(const QImage &)> &done, int timeoutMs = 10000) const;
    // The text of the main window's toast as it is on screen now, or nothing while it is
    // hidden. A toast lives 2 s: to check what a screen reported, use toasts().
    QString toastText() const;
    // Every text the shell was asked to show as a toast since this screen was made or the
    // record was last cleared, oldest first.
    QStringList toasts() const;
    void clearToasts();

private:
    bool waitUntilAtRest(QQuickItem *target) const;
    // Puts the scene as it is now on the screen. This process draws the window, and only while
    // its event loop runs, which it does not during a grab: a grab right after an action (a
    // tap, typing) would show a frame from before it.
    void showCurrentScene() const;

    const VirtualScreen &m_screen;
    QQuickWidget *m_window;
    std::unique_ptr<QSignalSpy> m_toasts;
    std::unique_ptr<ClickCounter> m_clicks;
    std::unique_ptr<FrameCounter> m_frames;
};

// Starts a virtual screen, points this process's Qt at it (xcb, the font mapping
// `fontconfigFile`), makes the application and returns what `run` returns; the screen comes
// first because the application connects to it when it is made.
int runOnVirtualScreen(int argc, char *argv[], const char *fontconfigFile,
                       const std::function<int(VirtualScreen &)> &run);

} // namespace ScreenTools
