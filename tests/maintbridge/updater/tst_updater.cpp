/*
 * Runs an Updatever on its own thread against a FakeUpdateService on loopback, using zip packages
 * that PackageBuilder makes and signs. It then checks four results: the marker file the install
 * script writes, the JSON record in .updateConfig, the requests the service received and what is
 * left in the packages folder. initTestCase makes the keys and starts the service once. init
 * resets the packages folder, the marker and the record before every test, and cleanup stops the
 * thread. Each test follows the same order: set the service's answers with publish and offer,
 * start the updater, push messages into its slots through queued calls, then wait until
 * m_finished, which collects every updateFinished result in order, holds the expected list.
 */
#include "fakeupdateservice.h"
#include "packagebuilder.h"
#include "updatever.h"

#include <networkisolation.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <sys/socket.h>
#include <testmain.h>
#include <unistd.h>

namespace {
// offer answers both paths and the tests count requests on them; the query path is also the url
// placed inside orderPayload.
const QString queryPath = QStringLiteral("/api/deviceVer/getUpdateVer");
const QString logPath = QStringLiteral("/api/deviceVer/addUpdateVerLog");

// A file that is missing or cannot be opened reads as an empty array, so an unwritten marker
// compares unequal to "installed\n" instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The updater against a stand-in update service on loopback, with packages built and signed
// here: what gets installed, what gets recorded and what is refused.
class UpdaterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queriesOnlyWhileThePacketLossIsLow();
    void forcedUpdateInstallsRecordsAndReportsTheLog();
    void failedUpdateLeavesNothingInstalled_data();
    void failedUpdateLeavesNothingInstalled();
    void secondOrderDuringADownloadIsRefused();

private:
    // Passing false leaves publicKeyPath empty; only the "nokey" row does so.
    UpdaterSettings settings(bool withKey = true) const;
    void startUpdater(const UpdaterSettings &settings);
    // The call is queued, so the slot runs on the updater's thread from its event loop, after
    // start; type and payload are passed as the slot's two QString arguments.
    void send(const char *slot, const QString &type, const QString &payload);
    // Serves the package and its signature under /files/<name>.
    QString publish(const QString &name, const QByteArray &package, const QByteArray &signature,
                    const FakeUpdateService::Answer &packageAnswer = {});
    // Answers the query with an offer of version 2.0.0 for device D1, and the log path with code
    // 200; force chooses between a forced and an optional offer.
    void offer(const QString &packageUrl, bool force = true);
    QString orderPayload() const;
    // Hidden and system entries are listed too, so a leftover download, signature or extracted
    // folder of any name makes the list non-empty.
    QStringList packageFolderEntries() const;

    FakeUpdateService m_service;
    PackageBuilder *m_builder = nullptr;
    QString m_workdir;
    QString m_publicKey;
    QThread *m_thread = nullptr;
    Updatever *m_updater = nullptr;
    // One entry per updateFinished, in arrival order; tests compare the whole list, so a second or
    // a missing signal fails as well.
    QList<bool> m_finished;
    // Written into .updateConfig before every test; a failed update must leave it byte for byte.
    QByteArray m_previousRecord;
};

void UpdaterTest::initTestCase()
{
    REQUIRE_ISOLATED_NETWORK();
    m_workdir = QDir::currentPath();
    m_builder = new PackageBuilder(QDir(m_workdir).filePath(QStringLiteral("publisher")));
    m_publicKey = m_builder->makeKey(QStringLiteral("publisher"));
    // The "stranger" key exists only so the "badsignature" row can sign with it; its signatures
    // must not verify against the publisher's key.
    QVERIFY(!m_builder->makeKey(QStringLiteral("stranger")).isEmpty());
    QVERIFY(!m_publicKey.isEmpty());
    QVERIFY(m_service.start());
    // The record names version 1.0.0 and device D1: queries and logs are checked to carry these,
    // and failing rows are checked to keep the text unchanged.
    m_previousRecord = "{\n    \"built\": \"vorn\",\n    \"category\": 0,\n    \"duid\": \"D1\",\n"
                       "    \"force\": false,\n    \"timestamp\": 1600000000000,\n"
                       "    \"type\": 96,\n    \"ver\": \"1.0.0\"\n}\n";
}

void UpdaterTest::init()
{
    m_service.clearRequests();
    m_finished.clear();
    // The folder is removed and recreated so packageFolderEntries starts empty in every test,
    // whatever the previous test left behind.
    QDir(QDir(m_workdir).filePath(QStringLiteral("packages"))).removeRecursively();
    QDir().mkpath(QDir(m_workdir).filePath(QStringLiteral("packages")));
    QFile::remove(QDir(m_workdir).filePath(QStringLiteral("marker")));
    // Truncating replaces a record that an earlier test's install rewrote with version 2.0.0.
    QFile record(QDir(m_workdir).filePath(QStringLiteral(".updateConfig")));
    QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    record.write(m_previousRecord);
}

void UpdaterTest::cleanup()
{
    // m_updater is only cleared, not deleted: startUpdater hands its deletion to deleteLater when
    // the thread finishes. Waiting first keeps the thread from being deleted while it still runs.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        m_updater = nullptr;
    }
}

UpdaterSettings UpdaterTest::settings(bool withKey) const
{
    UpdaterSettings settings;
    settings.serviceBase = m_service.baseUrl();
    settings.publicKeyPath = withKey ? m_publicKey : QString();
    // The trailing slash belongs to the setting; init and packageFolderEntries name the same
    // folder without it.
    settings.packageDirectory = QDir(m_workdir).filePath(QStringLiteral("packages/"));
    settings.recordPath = QDir(m_workdir).filePath(QStringLiteral(".updateConfig"));
    settings.queryInterval = 50;
    settings.stepTimeout = 10000;
    return settings;
}

void UpdaterTest::startUpdater(const UpdaterSettings &settings)
{
    // The updater is moved to the new thread before the thread starts, so start and every queued
    // slot run there.
    m_thread = new QThread;
    m_updater = new Updatever(settings);
    m_updater->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_updater, &Updatever::start);
    connect(m_thread, &QThread::finished, m_updater, &QObject::deleteLater);
    // This connection crosses threads and is therefore queued, so m_finished grows only while the
    // test spins the event loop in qWait or a QTRY macro.
    connect(m_updater, &Updatever::updateFinished, this,
            [this](bool installed) { m_finished.append(installed); });
    m_thread->start();
}

void UpdaterTest::send(const char *slot, const QString &type, const QString &payload)
{
    QMetaObject::invokeMethod(m_updater, slot, Qt::QueuedConnection, Q_ARG(QString, type),
                              Q_ARG(QString, payload));
}

QString UpdaterTest::publish(const QString &name, const QByteArray &package,
                             const QByteArray &signature,
                             const FakeUpdateService::Answer &packageAnswer)
{
    // packageAnswer carries a row's failure mode (status, truncation, held, headers only, no
    // length); its body is always replaced with the package. The signature is always served with
    // status 200 at the same URL plus ".sig".
    const QString url = m_service.baseUrl() + QStringLiteral("/files/") + name;
    FakeUpdateService::Answer answer = packageAnswer;
    answer.body = package;
    // Answers are keyed on the fully encoded path, the same form the tests later pass to
    // requestsFor.
    m_service.setAnswer(QStringLiteral("GET"), QUrl(url).path(QUrl::FullyEncoded), answer);
    m_service.setAnswer(QStringLiteral("GET"),
                        QUrl(url + QStringLiteral(".sig")).path(QUrl::FullyEncoded),
                        {200, signature, false, false});
    return url;
}

void UpdaterTest::offer(const QString &packageUrl, bool force)
{
    // 2.0.0 differs from the recorded 1.0.0. The reply's timestamp is the value a successful
    // install is checked to copy into the record.
    const QJsonObject data{{"url", packageUrl}, {"force", force}, {"built", "vorn"}, {"duid", "D1"},
                           {"type", 96},        {"ver", "2.0.0"}, {"newest", true}};
    const QJsonObject reply{{"code", 200}, {"data", data}, {"timestamp", 1702540800000.0}};
    m_service.setAnswer(QStringLiteral("POST"), queryPath,
                        {200, QJsonDocument(reply).toJson(), false, false});
    m_service.setAnswer(QStringLiteral("POST"), logPath, {200, R"({"code":200})", false, false});
}

QString UpdaterTest::orderPayload() const
{
    // The two-argument arg fills %1 with the base URL and %2 with the query path.
    return QStringLiteral(R"({"command":"version","data":{"url":"%1%2","ver":"2.0.0"}})")
        .arg(m_service.baseUrl(), queryPath);
}

QStringList UpdaterTest::packageFolderEntries() const
{
    return QDir(QDir(m_workdir).filePath(QStringLiteral("packages")))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void UpdaterTest::queriesOnlyWhileThePacketLossIsLow()
{
    // The offer is optional and its URL has no answer set, so a query must end in
    // updateFinished(false) without any package request.
    offer(m_service.baseUrl() + QStringLiteral("/files/patch.zip"), false);
    startUpdater(settings());

    // No Local/GSM report has arrived yet, so no query may go out however many query intervals
    // pass.
    QTest::qWait(400);
    QVERIFY2(m_service.requests().isEmpty(), "no query before the link reports its quality");
    // A loss of 10 still holds the query back; the report of 9 below lets it through, so the limit
    // lies between 9 and 10.
    send("localMqttMsgSlots", QStringLiteral("Local/GSM"), R"({"gsm":{"lost":10}})");
    QTest::qWait(300);
    QVERIFY(m_service.requests().isEmpty());
    // Another topic's "lost" does not count.
    send("localMqttMsgSlots", QStringLiteral("Local/Data"), R"({"gsm":{"lost":0}})");
    QTest::qWait(300);
    QVERIFY(m_service.requests().isEmpty());

    send("localMqttMsgSlots", QStringLiteral("Local/GSM"), R"({"gsm":{"lost":9}})");
    QTRY_COMPARE(m_service.requestsFor(queryPath).size(), 1);
    // An optional offer ends the round with false, because nothing was installed.
    QTRY_COMPARE(m_finished, QList<bool>{false});
    QTest::qWait(300);
    // One answered query is enough; an optional offer downloads nothing.
    QCOMPARE(m_service.requests().size(), 1);
    // The only request is the query; its body carries version and duid taken from the previous
    // record.
    const QJsonObject query = QJsonDocument::fromJson(m_service.requests().first().body).object();
    QCOMPARE(query.value("ver").toString(), QStringLiteral("1.0.0"));
    QCOMPARE(query.value("duid").toString(), QStringLiteral("D1"));
}

void UpdaterTest::forcedUpdateInstallsRecordsAndReportsTheLog()
{
    // A socket made as the MQTT library makes the bridge's: without close-on-exec. The
    // install script must not hold it (nor any other socket of the bridge's).
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(socket >= 0);
    // The guard closes the socket on every way out of the test, including a failing QVERIFY.
    auto closeSocket = qScopeGuard([socket] { ::close(socket); });

    PackageBuilder::Options options;
    options.folderName = QStringLiteral("patch");
    options.markerPath = QDir(m_workdir).filePath(QStringLiteral("marker"));
    // The script built with this option writes its open descriptors here; the check below reads
    // that file.
    options.descriptorsPath = QDir(m_workdir).filePath(QStringLiteral("descriptors"));
    const QByteArray package = m_builder->build(options);
    QVERIFY(!package.isEmpty());
    offer(publish(QStringLiteral("patch.zip"), package,
                  m_builder->sign(package, QStringLiteral("publisher"))));

    startUpdater(settings());
    send("localMqttMsgSlots", QStringLiteral("Local/GSM"), R"({"gsm":{"lost":0}})");
    // Installation runs the script, so the wait is longer than the QTRY default.
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, QList<bool>{true}, 15000);

    QCOMPARE(readFile(options.markerPath), QByteArray("installed\n"));
    // The file must name the install script and no "socket:" entry; the socket made above would
    // appear as one if the script inherited it.
    const QByteArray held = readFile(options.descriptorsPath);
    QVERIFY2(held.contains("version_install.sh") && !held.contains("socket:"), held.constData());
    // The record now holds the offer's values: version 2.0.0, force true and the reply's
    // timestamp, with category 0.
    const QJsonObject record =
        QJsonDocument::fromJson(readFile(QDir(m_workdir).filePath(".updateConfig"))).object();
    QCOMPARE(record.value("ver").toString(), QStringLiteral("2.0.0"));
    QCOMPARE(record.value("category").toInt(), 0);
    QCOMPARE(record.value("duid").toString(), QStringLiteral("D1"));
    QCOMPARE(record.value("timestamp").toDouble(), 1702540800000.0);
    QVERIFY(record.value("force").toBool());

    // The log names the version that ran before the installation.
    const auto logs = m_service.requestsFor(logPath);
    QCOMPARE(logs.size(), 1);
    const QJsonObject log = QJsonDocument::fromJson(logs.first().body).object();
    QCOMPARE(log.value("ver").toString(), QStringLiteral("1.0.0"));
    QCOMPARE(log.value("duid").toString(), QStringLiteral("D1"));
    // After a successful install, neither the download nor the extracted folder remains.
    QVERIFY(packageFolderEntries().isEmpty());
}

void UpdaterTest::failedUpdateLeavesNothingInstalled_data()
{
    // Each row names one way the update must end without installing; the test turns the name into
    // a package option, an answer option or a setting.
    QTest::addColumn<QString>("failure");
    QTest::newRow("HTTP 404") << "404";
    QTest::newRow("truncated download") << "truncated";
    QTest::newRow("bad signature") << "badsignature";
    QTest::newRow("no key configured") << "nokey";
    QTest::newRow("entry with ..") << "dotdot";
    QTest::newRow("absolute entry") << "absolute";
    QTest::newRow("link entry") << "link";
    QTest::newRow("hostile package name") << "hostilename";
    QTest::newRow("install script exits 1") << "scriptfails";
    // Each of these is caught by one check alone.
    QTest::newRow("success status other than 200") << "status203";
    QTest::newRow("link the directory calls another system's") << "foreignlink";
    QTest::newRow("announced above the size limit") << "announcedtoolarge";
    QTest::newRow("streamed past the size limit") << "streamedtoolarge";
}

void UpdaterTest::failedUpdateLeavesNothingInstalled()
{
    // Every row must end the same way: updateFinished(false), no marker, the record unchanged, no
    // log request, an empty packages folder and no file written outside it.
    QFETCH(QString, failure);
    const QString marker = QDir(m_workdir).filePath(QStringLiteral("marker"));
    // The process id keeps this path apart from other runs of the test.
    const QString escaped =
        QStringLiteral("/tmp/mb-escaped-%1.txt").arg(QCoreApplication::applicationPid());
    PackageBuilder::Options options;
    options.folderName = QStringLiteral("patch");
    options.markerPath = marker;
    QString name = QStringLiteral("patch.zip");
    QString signer = QStringLiteral("publisher");
    FakeUpdateService::Answer packageAnswer;

    if (failure == QLatin1String("404")) {
        packageAnswer.status = 404;
    } else if (failure == QLatin1String("truncated")) {
        packageAnswer.truncated = true;
    } else if (failure == QLatin1String("badsignature")) {
        signer = QStringLiteral("stranger");
    } else if (failure == QLatin1String("dotdot")) {
        options.extraFiles << QStringLiteral("patch/zz/zz/escaped.txt");
        // The rename turns the stored name into "patch/../../escaped.txt", an entry two levels
        // above the patch folder.
        options.renames.append(qMakePair(QByteArray("patch/zz/zz/"), QByteArray("patch/../../")));
    } else if (failure == QLatin1String("absolute")) {
        // Stored as "Xtmp/...", then renamed in the archive to the absolute "/tmp/...".
        const QString stored = QStringLiteral("X") + escaped.mid(1);
        options.extraFiles << stored;
        options.renames.append(qMakePair(stored.toUtf8(), escaped.toUtf8()));
    } else if (failure == QLatin1String("link")) {
        options.linkName = QStringLiteral("tmplink");
    } else if (failure == QLatin1String("hostilename")) {
        // Both the served file name and the folder inside the archive carry shell command text;
        // the end of the test checks that no PWNED file appeared.
        name = QStringLiteral("$(touch PWNED).zip");
        options.folderName = QStringLiteral("$(touch PWNED)");
    } else if (failure == QLatin1String("scriptfails")) {
        options.scriptExitCode = 1;
        options.markerPath.clear();
    } else if (failure == QLatin1String("status203")) {
        packageAnswer.status = 203;
    } else if (failure == QLatin1String("foreignlink")) {
        options.linkName = QStringLiteral("tmplink");
        options.linkMadeBy = 16; // BeOS: the directory check sees no link, unzip makes one
    } else if (failure == QLatin1String("announcedtoolarge")) {
        // Refused on the announcement: the body is never sent.
        options.extraFiles << QStringLiteral("patch/filler.bin");
        packageAnswer.headersOnly = true;
    } else if (failure == QLatin1String("streamedtoolarge")) {
        options.extraFiles << QStringLiteral("patch/filler.bin");
        // Without an announced length, the limit can only be met while the body streams in.
        packageAnswer.withoutLength = true;
    }
    const QByteArray package = m_builder->build(options);
    QVERIFY(!package.isEmpty());
    const QString url = publish(name, package, m_builder->sign(package, signer), packageAnswer);
    offer(url);

    // Only the "nokey" row runs without a public key.
    UpdaterSettings updaterSettings = settings(failure != QLatin1String("nokey"));
    // Both "toolarge" rows set the limit one byte below the package: a package of 5000 bytes gets
    // maxBytes 4999.
    if (failure.endsWith(QLatin1String("toolarge")))
        updaterSettings.maxBytes = package.size() - 1;
    startUpdater(updaterSettings);
    // These rows start the update through a platform order rather than a GSM report.
    send("recvMqttVerisonSlots", QStringLiteral("version"), orderPayload());
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, QList<bool>{false}, 15000);

    // These checks must hold for every row, whichever step refused the package.
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(readFile(QDir(m_workdir).filePath(".updateConfig")), m_previousRecord);
    QVERIFY(m_service.requestsFor(logPath).isEmpty());
    QVERIFY2(packageFolderEntries().isEmpty(), qPrintable(packageFolderEntries().join(',')));
    QVERIFY(!QFile::exists(QDir(m_workdir).filePath(QStringLiteral("escaped.txt"))));
    QVERIFY(!QFile::exists(escaped));
    QVERIFY(!QFile::exists(QDir(m_workdir).filePath(QStringLiteral("PWNED"))));
    // Only the "nokey" row never requests the package, so a missing key stops the update before
    // the download; every other row downloads exactly once.
    if (failure == QLatin1String("nokey"))
        QCOMPARE(m_service.requestsFor(QUrl(url).path(QUrl::FullyEncoded)).size(), 0);
    else
        QCOMPARE(m_service.requestsFor(QUrl(url).path(QUrl::FullyEncoded)).size(), 1);
}

void UpdaterTest::secondOrderDuringADownloadIsRefused()
{
    PackageBuilder::Options options;
    options.folderName = QStringLiteral("patch");
    options.markerPath = QDir(m_workdir).filePath(QStringLiteral("marker"));
    const QByteArray package = m_builder->build(options);
    // A held answer keeps the package download open until releaseHeldAnswers, so the second order
    // arrives while the first download is running.
    FakeUpdateService::Answer held;
    held.held = true;
    const QString url = publish(QStringLiteral("patch.zip"), package,
                                m_builder->sign(package, QStringLiteral("publisher")), held);
    offer(url);

    startUpdater(settings());
    send("recvMqttVerisonSlots", QStringLiteral("version"), orderPayload());
    // The package request shows that the first order has reached its download.
    QTRY_COMPARE(m_service.requestsFor(QUrl(url).path()).size(), 1);
    send("recvMqttVerisonSlots", QStringLiteral("hisversion"), orderPayload());
    QTest::qWait(300);
    // The count stays at one: only the first order's query, none for the "hisversion" order.
    QCOMPARE(m_service.requestsFor(queryPath).size(), 1);

    // Releasing the held answer lets the first update finish and install, so the refused order did
    // not disturb it.
    m_service.releaseHeldAnswers();
    QTRY_COMPARE_WITH_TIMEOUT(m_finished, QList<bool>{true}, 15000);
    QVERIFY(QFile::exists(options.markerPath));
    // The record keeps category 0 after an update started by a "version" order.
    QCOMPARE(QJsonDocument::fromJson(readFile(QDir(m_workdir).filePath(".updateConfig")))
                 .object()
                 .value("category")
                 .toInt(),
             0);
}

CRANE_TEST_GUILESS_MAIN(UpdaterTest)
#include "tst_updater.moc"
