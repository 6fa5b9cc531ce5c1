// Plays the outside face-recognition service beside scripts/run: two enrolled operators, the
// administrator among them seen at the controls, and enrolment, changes and deletion answered
// as the service would. Prints each command it gets (photos left out).
//
//   faceservice [--port N] [--nobody]
#include "faceservice.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Pictures are drawn without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    TestPeers::FaceService service(TestSupport::portArgument(arguments));
    if (!service.isConnected())
        return 1;
    const TestPeers::FacePerson administrator{
        QStringLiteral("face-admin"),  QStringLiteral("王管理"),
        QStringLiteral("T2020001"),    QStringLiteral("110101199003071234"),
        QStringLiteral("13800000001"), 2,
        QColor(0x3C, 0x8D, 0x5A)};
    const TestPeers::FacePerson driver{
        QStringLiteral("face-driver"), QStringLiteral("李司机"),
        QStringLiteral("T2020002"),    QStringLiteral("110101199205081234"),
        QStringLiteral("13800000002"), 1,
        QColor(0x8D, 0x5A, 0x3C)};
    service.setPersons({administrator, driver});
    if (!service.publishState(QStringLiteral("identity")))
        return 1;
    // The service tells what it sees at the controls every few seconds; with --nobody the
    // operator page shows the unknown person.
    const bool nobody = arguments.contains(QStringLiteral("--nobody"));
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        if (nobody)
            service.publishOperators(QJsonArray());
        else
            service.publishOperator(administrator);
    });
    report.start(3000);

    TestSupport::printCommands(service, &app, [](const QJsonObject &command) {
        return command.value(QStringLiteral("command")).toString();
    });
    return app.exec();
}
