#pragma once

#include "restinglayout.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>

#include <functional>

class QQuickItem;

namespace ScreenTools {

// A private X server of 800 x 1280 x 24 on a free display number.
class VirtualScreen
{
public:
    ~VirtualScreen();
    bool start();
    void stop();
    QString display() const { return m_display; }

    // The whole screen as a picture, also saved as <dir>/<name>.png; null on failure.
    QImage grab(const QString &dir, const QString &name) const;
    // Clicks the left button at (x, y).
    bool click(int x, int y) const;
    // Presses a key combination ("ctrl+a", "Return") on the window under the pointer.
    bool key(const QString &keys) const;
    // Types a text on the window under the pointer.
    bool type(const QString &text) const;

private:
    bool runTool(const QStringList &arguments) const;

    QProcess m_server;
    QString m_display;
};

// Grabs the screen as <dir>/<name>.png every 300 ms until the picture shows the screen at rest
// as `rest` knows it and `done` holds for it, or the time runs out; the last picture either
// way, which is the one the file keeps. The caller judges it only after VERIFY_AT_REST.
// `beforeEachGrab`, where given, brings the screen up to date first (a window of this process).
QImage grabUntil(const VirtualScreen &screen, const QString &dir, const QString &name,
                 const RestingLayout &rest, const std::function<bool(const QImage &)> &done,
                 int timeoutMs = 10000, const std::function<void()> &beforeEachGrab = {});

// Starts the real craneview on the screen with the built fonts and voice clips (and `extra`
// on top of this process's environment), in a process group of its own so that the
// supervisor and its worker end together; its output goes to craneview.out.
bool startCraneview(QProcess &craneview, const VirtualScreen &screen,
                    const QProcessEnvironment &extra = QProcessEnvironment());
void stopCraneview(QProcess &craneview);

// The first item named `objectName` among the visual descendants of `within`, depth first:
// items made by a Repeater have no object parent to find them by.
QQuickItem *itemNamed(QQuickItem *within, const QString &objectName);

// Pixels within `tolerance` (per channel) of `colour` inside `area`.
int countNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 24);
bool isNear(const QColor &actual, const QColor &expected, int tolerance = 24);

} // namespace ScreenTools
