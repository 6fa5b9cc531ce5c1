// Plays the outside registration relay beside scripts/run: answers registration requests with
// the recorded choice trees and confirms registrations, printing each request it gets.
//
//   registrationrelay [--port N] [--silent]
#include "registrationrelay.h"

#include <QCoreApplication>
#include <QJsonDocument>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    TestPeers::RegistrationRelay relay(TestSupport::portArgument(arguments));
    if (!relay.isConnected())
        return 1;
    // Silent: nothing is answered, so a save on the screen fails after its 16 polls.
    if (arguments.contains(QStringLiteral("--silent"))) {
        relay.setAnswersRequests(false);
        relay.setConfirms(false);
    }

    TestSupport::printCommands(relay, &app, [](const QJsonObject &request) {
        return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
    });
    return app.exec();
}
