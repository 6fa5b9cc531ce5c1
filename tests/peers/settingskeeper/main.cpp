// Plays the outside settings keeper beside scripts/run: publishes the recorded reports given on
// the command line (every one of tests/fixtures/settings/ without arguments), retained, then
// prints each command craneview sends until it is stopped.
//
//   settingskeeper [--port N] [workset.json calibration.json craneview/moment.json ...]
#include "settingskeeper.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    quint16 port = 1883;
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--port")) {
        port = arguments.at(1).toUShort();
        arguments = arguments.mid(2);
    }

    TestPeers::SettingsKeeper keeper(port);
    if (!keeper.isConnected())
        return 1;
    const bool published = arguments.isEmpty() ? keeper.publishAllFixtures() : [&] {
        bool all = true;
        for (const QString &name : arguments)
            all = keeper.publishFixture(name) && all;
        return all;
    }();
    if (!published)
        return 1;

    QTextStream out(stdout);
    int printed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QList<TestSupport::ObservedMessage> commands = keeper.commands();
        for (; printed < commands.size(); ++printed) {
            const TestSupport::ObservedMessage &command = commands.at(printed);
            out << command.topic << (command.retained ? " (retained) " : " ")
                << QString::fromUtf8(command.payload) << Qt::endl;
        }
    });
    poll.start(100);
    return app.exec();
}
