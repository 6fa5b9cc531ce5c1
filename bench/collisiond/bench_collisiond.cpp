// Prints three figures of the anti-collision daemon:
//  - the cost of one neighbour message, from the platform link receiving it to the reports
//    handed to the bus links, against the number of neighbours in the list (1, 10, 50);
//  - the cost of one own live-data message (up to 10 a second), from the local link receiving
//    it to the checks against every online neighbour and the alarms handed on, with 1, 10 and
//    50 online neighbours;
//  - segment-distance calls per second.
// Everything runs in-process on the daemon's own objects, wired as the daemon wires them;
// the bus clients are not started, so the figure excludes the broker round trip.
#include "distancecalculation.h"
#include "jcjj.h"
#include "localdata.h"
#include "mymqtt.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <QLoggingCategory>

#include <cstdio>
#include <unistd.h>

namespace {

const QString prefix = QStringLiteral("F/7/0/CO1/DE1/PR1/VE2/OW2/0/");

void writeNeighbourFile(int count)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i) {
        entries.append(QJsonObject{{"top", QStringLiteral("DEV-N%1").arg(i)},
                                   {"name", QStringLiteral("T%1").arg(i)},
                                   {"location_X", 60 + 20 * i},
                                   {"moffset", 0},
                                   {"hoffset", 0},
                                   {"craneheight", 50}});
    }
    QFile file(QStringLiteral("jcjj.txt"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

QByteArray liveData(double rotation)
{
    return QStringLiteral(
               R"({"version":"0.1.0","timestamp":1700000000000,"upload":"data","tower":[{"rotation":%1,"gantry":[{"travel":30,"hoist":[{"height":5}]}]}]})")
        .arg(rotation)
        .toUtf8();
}

QByteArray neighbourWorkset()
{
    return R"({"workset":[{"object":"general","armlen":60,"craneheight":50,"safelen":5,"fieldnumber":"T"}]})";
}

// The engine between the two links, wired as the daemon wires them.
void wire(MqttThread &platform, LocalData &local, JCJJ &engine)
{
    QObject::connect(&platform, &MqttThread::CollideSignal, &engine, &JCJJ::CollideSlots);
    QObject::connect(&local, &LocalData::Localdatasignals, &engine, &JCJJ::mylocal);
    QObject::connect(&engine, &JCJJ::CollideMessageSignals, &local, &LocalData::AlarmSlots);
    QObject::connect(&engine, &JCJJ::VicinityAttributeSignals, &local,
                     &LocalData::VicinityAttributeSlots);
    QObject::connect(&engine, &JCJJ::VicinitytoVSignals, &platform,
                     &MqttThread::VicinityAttributeSlots);
    QObject::connect(&engine, qOverload<QString, QString>(&JCJJ::VicinityAttitudeSignals),
                     &platform, &MqttThread::VicinityAttitudeSlots);
    QObject::connect(&engine, qOverload<QString, QString>(&JCJJ::VicinityStatusSignals), &platform,
                     &MqttThread::VicinityStatusSlots);
    QObject::connect(&engine, qOverload<QString>(&JCJJ::VicinityAttitudeSignals), &local,
                     &LocalData::VicinityAttitudeSlots);
    QObject::connect(&engine, qOverload<QString>(&JCJJ::VicinityStatusSignals), &local,
                     &LocalData::VicinityStatusSlots);
}

// The daemon's three parts wired together, with `neighbourCount` neighbours in its file.
struct BenchDaemon
{
    explicit BenchDaemon(int neighbourCount)
    {
        writeNeighbourFile(neighbourCount);
        wire(platform, local, engine);
        engine.ConfigureStaticRead();
    }

    MqttThread platform;
    LocalData local;
    JCJJ engine;
};

double microsecondsPerMessage(int neighbourCount)
{
    BenchDaemon daemon(neighbourCount);

    FoundationData own;
    own.top = QStringLiteral("DEV-OWN");
    own.MqttDataTop = QStringLiteral("F/7/0/CO1/DE1/PR1/VE1/OW1/0/");
    own.armlen = 50;
    own.craneheight = 40;
    daemon.engine.mylocal(own);

    // The neighbour that talks is the last of the list.
    const QString sender = QStringLiteral("DEV-N%1").arg(neighbourCount - 1);
    daemon.platform.onReceived(
        QMQTT::Message(0, prefix + sender + QStringLiteral("/Workset"), neighbourWorkset()));

    const int messages = 20000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < messages; ++i) {
        // A moving jib, so every message rebuilds and sends the attitude report.
        daemon.platform.onReceived(
            QMQTT::Message(0, prefix + sender + QStringLiteral("/Data"), liveData(i % 360)));
    }
    return double(timer.nsecsElapsed()) / 1000.0 / messages;
}

double microsecondsPerOwnRecord(int neighbourCount)
{
    BenchDaemon daemon(neighbourCount);

    daemon.local.onReceived(QMQTT::Message(
        0, QStringLiteral("Local/Config/Workset"),
        R"({"workset":[{"object":"general","armlen":50,"craneheight":40,"reararm":15,"safelen":5,"fieldnumber":"T1","type":"crop"}]})"));
    daemon.local.onLinkConnected(); // alarms go straight out, as while the bus is up
    // Every neighbour reports once, so all are online with a last record.
    for (int i = 0; i < neighbourCount; ++i) {
        const QString sender = prefix + QStringLiteral("DEV-N%1").arg(i);
        daemon.platform.onReceived(
            QMQTT::Message(0, sender + QStringLiteral("/Workset"), neighbourWorkset()));
        daemon.platform.onReceived(
            QMQTT::Message(0, sender + QStringLiteral("/Data"), liveData(0)));
    }

    const int messages = 20000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < messages; ++i) {
        // The own jib slews round, into and out of the nearer neighbours.
        daemon.local.onReceived(
            QMQTT::Message(0, QStringLiteral("Local/Data"), liveData((i * 7) % 360)));
    }
    return double(timer.nsecsElapsed()) / 1000.0 / messages;
}

double segmentCallsPerSecond()
{
    QRandomGenerator random(7);
    QVector<QVector3D> points;
    for (int i = 0; i < 4096; ++i)
        points.append(QVector3D(float(random.bounded(200.0)), float(random.bounded(200.0)),
                                float(random.bounded(60.0))));
    const int calls = 4000000;
    QVector3D nearest;
    double sink = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i) {
        const int k = (i * 4) & 4095;
        sink += QDrawingPaperView::LineTLone(points[k], points[k + 1], points[k + 2], points[k + 3],
                                             nearest);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (sink < 0)
        std::printf("impossible\n");
    return calls / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QTemporaryDir directory;
    QDir::setCurrent(directory.path());
    // The state files echo themselves on standard output; keep the figures readable.
    std::FILE *figures = fdopen(dup(fileno(stdout)), "w");
    std::freopen("/dev/null", "w", stdout);

    std::fprintf(figures, "collisiond benchmark\n");
    for (int neighbours : {1, 10, 50}) {
        std::fprintf(figures, "  neighbour message, %2d neighbours: %8.1f us\n", neighbours,
                     microsecondsPerMessage(neighbours));
    }
    for (int neighbours : {1, 10, 50}) {
        std::fprintf(figures, "  own record, %2d online neighbours: %8.1f us\n", neighbours,
                     microsecondsPerOwnRecord(neighbours));
    }
    std::fprintf(figures, "  segment distance: %.1f million calls/s\n",
                 segmentCallsPerSecond() / 1e6);
    std::fclose(figures);
    return 0;
}
