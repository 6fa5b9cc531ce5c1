#pragma once

#include "screentools.h"

#include <QPoint>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWidget;

namespace ScreenTools {

// The real host window (main.qml with its bridge) made in the test process and shown on a
// virtual screen: items found by their object names, real clicks and typing, texts read back.
class HostedScreen
{
public:
    HostedScreen(const VirtualScreen &screen, QQuickWidget *window);

    QQuickItem *root() const;
    // The first item named `objectName` under `within` (the whole window by default).
    QQuickItem *item(const QString &objectName, QQuickItem *within = nullptr) const;
    QPoint centreOf(QQuickItem *target) const;
    // Clicks the item's centre and lets the screen settle for 300 ms.
    bool clickOn(QQuickItem *target) const;
    // Types on the keyboard into the field, then closes the on-screen keyboard as an installer
    // would, so that it covers no button.
    bool typeInto(QQuickItem *field, const QString &text) const;
    QString textOf(QQuickItem *target) const;
    // The text of the main window's toast, or nothing while it is hidden.
    QString toastText() const;

private:
    const VirtualScreen &m_screen;
    QQuickWidget *m_window;
};

// Starts a virtual screen, points this process's Qt at it (xcb, the font mapping
// `fontconfigFile`), makes the application and returns what `run` returns; the screen comes
// first because the application connects to it when it is made.
int runOnVirtualScreen(int argc, char *argv[], const char *fontconfigFile,
                       const std::function<int(VirtualScreen &)> &run);

} // namespace ScreenTools
