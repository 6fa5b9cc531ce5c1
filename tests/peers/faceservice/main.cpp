// Plays the outside face-recognition service beside scripts/run: two enrolled operators, the
// administrator among them seen at the controls, and enrolment, changes and deletion answered
// as the service would. Prints each command it gets (photos left out).
//
//   faceservice [--port N] [--nobody]
#include "faceservice.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Pictures are drawn without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    quint16 port = 1883;
    const int portAt = arguments.indexOf(QStringLiteral("--port"));
    if (portAt >= 0 && portAt + 1 < arguments.size())
        port = arguments.at(portAt + 1).toUShort();

    TestPeers::FaceService service(port);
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

    QTextStream out(stdout);
    int printed = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QList<QJsonObject> commands = service.commands();
        for (; printed < commands.size(); ++printed)
            out << commands.at(printed).value(QStringLiteral("command")).toString() << Qt::endl;
    });
    poll.start(100);
    return app.exec();
}
