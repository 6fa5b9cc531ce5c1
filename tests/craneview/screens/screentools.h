#pragma once

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>

#include <functional>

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

private:
    QProcess m_server;
    QString m_display;
};

// Grabs the screen (saved as <dir>/<name>.png) until `done` holds for a grab or `timeoutMs`
// passed; the last grab.
QImage grabUntil(const VirtualScreen &screen, const QString &dir, const QString &name,
                 const std::function<bool(const QImage &)> &done, int timeoutMs);

// Pixels within `tolerance` (per channel) of `colour` inside `area`.
int countNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 24);
bool isNear(const QColor &actual, const QColor &expected, int tolerance = 24);

} // namespace ScreenTools
