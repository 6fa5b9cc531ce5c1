// Plays the outside registration relay beside scripts/run: answers registration requests with
// the recorded choice trees and confirms registrations, printing each request it gets.
//
//   registrationrelay [--port N] [--silent]
#include "registrationrelay.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    quint16 port = 1883;
    const int portAt = arguments.indexOf(QStringLiteral("--port"));
    if (portAt >= 0 && portAt + 1 < arguments.size())
        port = arguments.at(portAt + 1).toUShort();

    TestPeers::RegistrationRelay relay(port);
    if (!relay.isConnected())
        return 1;
    // Silent: nothing is answered, so a save on the screen fails after its 16 polls.
    if (arguments.contains(QStringLiteral("--silent"))) {
        relay.setAnswersRequests(false);
        relay.setConfirms(false);
    }

    QTextStream out(stdout);
    int printed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QList<QJsonObject> requests = relay.commands();
        for (; printed < requests.size(); ++printed)
            out << QJsonDocument(requests.at(printed)).toJson(QJsonDocument::Compact) << Qt::endl;
    });
    poll.start(100);
    return app.exec();
}
