// One pointer move on the tower design view (800 x 700, jib 50 m) with 0, 10 and 50 walls: the
// move event (pending point, crane coordinates, forbidden area of the drawing) and the repaint
// it asks for, into an image as the software renderer paints it. Printed as p50, p99 and max in
// milliseconds, while a wall is being drawn (two corners placed, the third follows the
// pointer) and with no drawing (each move looks for a wall under the pointer). "first" is the
// first frame after the walls arrived, which also paints their forbidden area afresh.
#include "towerobstacledesinview.h"

#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int movesPerRun = 400;

class BenchView : public TowerObstacleDesinView
{
public:
    using TowerObstacleDesinView::mouseMoveEvent;
    using TowerObstacleDesinView::mousePressEvent;
};

// Walls spread around the crane, every other one an absolute ban.
PolarObstacleObjectSet walls(int count)
{
    PolarObstacleObjectSet set;
    for (int i = 0; i < count; ++i) {
        const double bearing = 360.0 * i / std::max(count, 1);
        const double inner = 15.0 + (i % 5) * 6.0;
        PolarObstacleObject wall;
        wall.push_back(PolarPoint(inner, bearing));
        wall.push_back(PolarPoint(inner + 5, bearing));
        wall.push_back(PolarPoint(inner + 5, bearing + 4));
        wall.push_back(PolarPoint(inner, bearing + 4));
        wall.push_back(PolarPoint(inner, bearing));
        wall.setHeight(i % 2 == 0 ? qInf() : 10.0 + i);
        wall.setName(QStringLiteral("墙%1").arg(i));
        set.append(wall);
    }
    return set;
}

struct Figures
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

Figures figuresOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    Figures figures;
    figures.p50 = samples[samples.size() / 2];
    figures.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    figures.max = samples.back();
    return figures;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void run(int wallCount, bool drawing)
{
    BenchView view;
    view.setSize(QSizeF(800, 700));
    view.setEdgeRatio(0.2);
    view.setColor(QColor(0x23, 0xE1, 0x42));
    view.setDesignColor(Qt::white);
    view.setObstacleColor(QColor(0xFF, 0xFF, 0x00));
    view.setRadius(50);
    QMetaObject::invokeMethod(&view, "updateObstacleData",
                              Q_ARG(PolarObstacleObjectSet, walls(wallCount)));
    if (drawing) {
        view.setPendingPoint(40, 200);
        view.storeDesignPendingPoint();
        view.setPendingPoint(45, 230);
        view.storeDesignPendingPoint();
    }

    QImage image(800, 700, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> moves;
    std::vector<double> paints;
    std::vector<double> totals;
    const QPointF start(200, 600);
    QMouseEvent press(QEvent::MouseButtonPress, start, start, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    view.mousePressEvent(&press);
    // The first frame after the walls changed also paints the walls' forbidden area afresh.
    const auto firstBegin = Clock::now();
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        view.paint(&painter);
    }
    const double first = msSince(firstBegin);
    for (int i = 0; i < movesPerRun; ++i) {
        // Round and round through the lower half, where the walls and the drawing are.
        const double angle = 2 * M_PI * i / 97.0;
        const QPointF position(400 + 250 * std::cos(angle), 450 + 150 * std::sin(angle));
        QMouseEvent move(QEvent::MouseMove, position, position, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        const auto begin = Clock::now();
        view.mouseMoveEvent(&move);
        const double moved = msSince(begin);
        const auto paintBegin = Clock::now();
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            view.paint(&painter);
        }
        const double painted = msSince(paintBegin);
        moves.push_back(moved);
        paints.push_back(painted);
        totals.push_back(moved + painted);
    }
    const Figures move = figuresOf(moves);
    const Figures paint = figuresOf(paints);
    const Figures total = figuresOf(totals);
    std::printf("%5d %-9s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", wallCount,
                drawing ? "drawing" : "idle", move.p50, move.p99, paint.p50, paint.p99, total.p50,
                total.p99, total.max, first);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("craneview.obstacledesign.debug=false"));
    std::printf("one pointer move on the tower view, %d moves per row, milliseconds\n",
                movesPerRun);
    std::printf("%5s %-9s %8s %8s %8s %8s %8s %8s %8s %8s\n", "walls", "state", "move50", "move99",
                "paint50", "paint99", "total50", "total99", "max", "first");
    for (const bool drawing : {false, true}) {
        for (const int count : {0, 10, 50})
            run(count, drawing);
    }
    return 0;
}
