#include "screenlayouts.h"

#include <QColor>
#include <QRgb>

using ScreenTools::RestingLayout;

namespace ScreenLayouts {

namespace {

// Plain values, so that a test's own layouts may be built from these before main() runs.
constexpr QRgb lowerPanel = qRgb(0x3A, 0x4E, 0x7A);
constexpr QRgb backArrow = qRgb(0xFF, 0xFF, 0xFF);
constexpr QRgb emptyCamera = qRgb(0x1A, 0x25, 0x40);
// A pop-up's half-transparent blue over the camera view.
constexpr QRgb popupOverCamera = qRgb(0x30, 0x47, 0x7F);

// The pop-ups: 135 px high, 20 px apart, the first at y 20; their right part holds no text, nor
// does the camera view beneath it.
constexpr int popupTop = 20;
constexpr int popupHeight = 135;
constexpr int popupPitch = 155;
constexpr int popupInsideX = 560;
constexpr int slotsOverCamera = 3;
// The first slot begins above the camera view; below this a clear slot shows nothing but it,
// and a pop-up on its way up overlaps it or stands off the slot above.
constexpr int clearFrom = 30;

} // namespace

RestingLayout operatingScreen()
{
    return {ScreenTools::leftEdge(QStringLiteral("the operating screen's lower panel"),
                                  QPoint(10, 1000), QColor(lowerPanel)),
            ScreenTools::rightEdge(QStringLiteral("the operating screen's lower panel"),
                                   QPoint(789, 1000), QColor(lowerPanel))};
}

RestingLayout settingsPage()
{
    return {ScreenTools::leftEdge(QStringLiteral("the settings page's back arrow"), QPoint(24, 44),
                                  QColor(backArrow))};
}

RestingLayout popups(int count)
{
    RestingLayout layout;
    for (int slot = 0; slot < count; ++slot)
        layout << ScreenTools::bottomEdge(
            QStringLiteral("pop-up %1").arg(slot + 1),
            QPoint(popupInsideX, popupTop + slot * popupPitch + popupHeight - 1),
            QColor(popupOverCamera));
    if (count < slotsOverCamera)
        layout << ScreenTools::ClearArea{QStringLiteral("the pop-up slot %1").arg(count + 1),
                                         QRect(popupInsideX - 5,
                                               popupTop + count * popupPitch + clearFrom, 11,
                                               popupHeight - clearFrom),
                                         QColor(emptyCamera)};
    return layout;
}

} // namespace ScreenLayouts
