/*
 * Unit tests of the parts the updater is built from, called directly without a service or a
 * thread. UpdateRecord is tested on parsing and composing the service's JSON, packet-loss reports,
 * package names and download checks. Also covered are UpdateMsg's URLs and defaults,
 * PackageArchive's entry listing and checks, PackageSignature's check of detached signatures, and
 * PackageInstaller's refusal of folders outside its staging folder. initTestCase makes three keys
 * in a temporary folder that PackageBuilder also uses for its packages. The memory test is
 * declared first so it runs first, because the peak it measures can only rise over the process's
 * life.
 */
#include "packagearchive.h"
#include "packagebuilder.h"
#include "packageinstaller.h"
#include "packagesignature.h"
#include "updatemsg.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <testmain.h>

class UpdateRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // First: it measures the process's peak memory.
    void largePackagesAreCheckedWithoutLoadingThem();
    void namesPackageOnlyFromAPlainArchiveName_data();
    void namesPackageOnlyFromAPlainArchiveName();
    void readsPacketLossFromGsmReport_data();
    void readsPacketLossFromGsmReport();
    void bodiesCarryTheVersionMembers();
    void installedRecordSurvivesARoundTrip();
    void missingOrBrokenRecordKeepsTheDefaults();
    void serviceReplyOffersAPackageOnlyWithCode200AndUrl_data();
    void serviceReplyOffersAPackageOnlyWithCode200AndUrl();
    void platformOrderFillsTheFreshRecord();
    void downloadCountsOnlyWhenWhole_data();
    void downloadCountsOnlyWhenWhole();
    void refusesEntriesLeavingTheirFolder_data();
    void refusesEntriesLeavingTheirFolder();
    void readsEntriesAndLinksFromARealArchive();
    void rejectsFilesThatAreNoZipArchive();
    void verifiesDetachedSignatures_data();
    void verifiesDetachedSignatures();
    void installFolderMustLieInsideTheStagingFolder();

private:
    // A QTemporaryDir removes itself and everything in it when the test object is destroyed.
    QTemporaryDir m_folder;
    PackageBuilder *m_builder = nullptr;
    // Public key paths returned by makeKey; tests pass them to PackageSignature::verify as the
    // key.
    QString m_ecKey;
    QString m_edKey;
    QString m_otherKey;
};

void UpdateRecordTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_builder = new PackageBuilder(m_folder.path());
    m_ecKey = m_builder->makeKey(QStringLiteral("publisher"));
    m_edKey = m_builder->makeKey(QStringLiteral("edpublisher"), QStringLiteral("ed25519"));
    m_otherKey = m_builder->makeKey(QStringLiteral("stranger"));
    QVERIFY(!m_ecKey.isEmpty() && !m_edKey.isEmpty() && !m_otherKey.isEmpty());
}

namespace {
// ru_maxrss is the peak resident size in kilobytes on Linux, not the current size, so growth can
// only show above an earlier peak. If getrusage fails, the zeroed struct reads as 0.
qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
} // namespace

void UpdateRecordTest::largePackagesAreCheckedWithoutLoadingThem()
{
    // A 48 MiB package, written in chunks so the test itself never holds it.
    constexpr int chunks = 48;
    const QString payload = QDir(m_folder.path()).filePath(QStringLiteral("payload.bin"));
    QFile file(payload);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < chunks; ++i)
        QCOMPARE(file.write(QByteArray(1 << 20, char('a' + i % 26))), qint64(1 << 20));
    file.close();
    const QString archive = QDir(m_folder.path()).filePath(QStringLiteral("large.zip"));
    QVERIFY(PackageBuilder::run(QStringLiteral("zip"),
                                {QStringLiteral("-q"), QStringLiteral("-0"), archive, payload}));
    const QString signaturePath = archive + QStringLiteral(".sig");
    // openssl signs a SHA-256 digest of the archive with the publisher's private key, writing the
    // detached signature beside the archive.
    QVERIFY(PackageBuilder::run(QStringLiteral("openssl"),
                                {QStringLiteral("dgst"), QStringLiteral("-sha256"),
                                 QStringLiteral("-sign"), m_builder->privateKeyPath("publisher"),
                                 QStringLiteral("-out"), signaturePath, archive}));
    QFile signatureFile(signaturePath);
    QVERIFY(signatureFile.open(QIODevice::ReadOnly));
    const QByteArray signature = signatureFile.readAll();

    // Only the verify and listEntries calls between the two readings may raise the peak.
    const qint64 before = peakResidentKiB();
    QString why;
    QVERIFY2(PackageSignature::verify(archive, signature, m_ecKey, &why), qPrintable(why));
    QList<PackageArchive::Entry> entries;
    QVERIFY2(PackageArchive::listEntries(archive, &entries, &why), qPrintable(why));
    QCOMPARE(entries.size(), 1);
    const qint64 grown = peakResidentKiB() - before;
    // 8 * 1024 KiB is 8 MiB, a sixth of the package, so neither call can hold the whole archive in
    // memory.
    QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(grown)));
}

// Each row gives a URL, the name packageNameFromUrl must return and the base name packageBaseName
// must derive from that name. Anything other than a plain name ending in ".zip" falls back to
// "update.zip".
void UpdateRecordTest::namesPackageOnlyFromAPlainArchiveName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << "http://h/files/patch.zip"
                           << "patch.zip"
                           << "patch";
    QTest::newRow("dots and dashes") << "http://h/f/crane-2.1_0.zip"
                                     << "crane-2.1_0.zip"
                                     << "crane-2.1_0";
    QTest::newRow("trailing slash") << "http://h/files/"
                                    << "update.zip"
                                    << "update";
    QTest::newRow("no slash") << "patch.zip"
                              << "patch.zip"
                              << "patch";
    QTest::newRow("shell text") << "http://h/f/$(touch PWNED).zip"
                                << "update.zip"
                                << "update";
    QTest::newRow("blank") << "http://h/f/a b.zip"
                           << "update.zip"
                           << "update";
    QTest::newRow("encoded slash") << "http://h/f/..%2F..%2Fetc.zip"
                                   << "update.zip"
                                   << "update";
    QTest::newRow("query") << "http://h/f/patch.zip?x=1"
                           << "update.zip"
                           << "update";
    QTest::newRow("not an archive") << "http://h/f/install.sh"
                                    << "update.zip"
                                    << "update";
    QTest::newRow("bare suffix") << "http://h/f/.zip"
                                 << "update.zip"
                                 << "update";
    // A folder ".." or "." would put the install script outside the staging folder.
    QTest::newRow("dots only") << "http://h/f/...zip"
                               << "update.zip"
                               << "update";
    QTest::newRow("one dot") << "http://h/f/..zip"
                             << "update.zip"
                             << "update";
    // Only the ".zip" suffix is stripped: "..a..zip" keeps its name and gives base "..a.", a
    // folder name that is neither "." nor "..".
    QTest::newRow("dots around a name") << "http://h/f/..a..zip"
                                        << "..a..zip"
                                        << "..a.";
}

void UpdateRecordTest::namesPackageOnlyFromAPlainArchiveName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, base);
    QCOMPARE(UpdateRecord::packageNameFromUrl(url), name);
    // The base is derived from the expected name, not from the URL, so a fallback row also checks
    // "update.zip" gives "update".
    QCOMPARE(UpdateRecord::packageBaseName(name), base);
}

// Each row gives a GSM report and the loss read from it. A number or numeric text from 0 to 100 is
// taken as it is; every unreadable, out-of-range or ambiguous report reads as 100.
void UpdateRecordTest::readsPacketLossFromGsmReport_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("lost");
    QTest::newRow("number") << R"({"gsm":{"lost":9}})" << 9;
    QTest::newRow("ten") << R"({"gsm":{"lost":10}})" << 10;
    // Numeric text counts like a number: "3" reads as 3.
    QTest::newRow("text") << R"({"gsm":{"lost":"3"}})" << 3;
    QTest::newRow("not a number") << R"({"gsm":{"lost":"low"}})" << 100;
    QTest::newRow("missing") << R"({"gsm":{"signal":20}})" << 100;
    QTest::newRow("gsm not an object") << R"({"gsm":5})" << 100;
    QTest::newRow("not json") << "lost=0" << 100;
    // Garbage must never read as a good link.
    QTest::newRow("beyond 64 bits") << R"({"gsm":{"lost":9600000000000000000}})" << 100;
    QTest::newRow("far beyond") << R"({"gsm":{"lost":1e300}})" << 100;
    QTest::newRow("far below") << R"({"gsm":{"lost":-1e300}})" << 100;
    QTest::newRow("negative") << R"({"gsm":{"lost":-5}})" << 100;
    QTest::newRow("above 100") << R"({"gsm":{"lost":101}})" << 100;
    QTest::newRow("long text") << R"({"gsm":{"lost":"99999999999999999999"}})" << 100;
    // A report that repeats the "gsm" key reads as 100, even though both copies say 0.
    QTest::newRow("repeated key") << R"({"gsm":{"lost":0},"gsm":{"lost":0}})" << 100;
}

void UpdateRecordTest::readsPacketLossFromGsmReport()
{
    QFETCH(QString, payload);
    QFETCH(int, lost);
    QCOMPARE(UpdateRecord::packetLossFromReport(payload), lost);
}

void UpdateRecordTest::bodiesCarryTheVersionMembers()
{
    UpdateMsg record = UpdateMsg::forService(QStringLiteral("http://svc:8/"));
    QCOMPARE(record.url, QStringLiteral("http://svc:8/api/deviceVer/getUpdateVer"));
    QCOMPARE(record.logUrl, QStringLiteral("http://svc:8/api/deviceVer/addUpdateVerLog"));
    QCOMPARE(record.hisUrl, QStringLiteral("http://svc:8/api/deviceVer/getHisUpdateVer"));
    record.duid = QStringLiteral("D1");
    record.ver = QStringLiteral("1.0.0");

    // The second argument becomes the timestamp, while built and type come from UpdateMsg's
    // defaults "vorn" and 96. QJsonObject sorts its keys, so comparing key lists checks the exact
    // set of members.
    const QByteArray query = UpdateRecord::queryBody(record, 1234);
    QVERIFY(query.contains("\n    \"")); // indented
    const QJsonObject queryObject = QJsonDocument::fromJson(query).object();
    QCOMPARE(queryObject.keys(), (QStringList{"built", "duid", "timestamp", "type", "ver"}));
    QCOMPARE(queryObject.value("built").toString(), QStringLiteral("vorn"));
    QCOMPARE(queryObject.value("type").toInt(), 96);
    QCOMPARE(queryObject.value("timestamp").toDouble(), 1234.0);

    // With 1 as the second argument, the order carries both force and single as true.
    const QJsonObject order = QJsonDocument::fromJson(UpdateRecord::orderBody(record, 1)).object();
    QCOMPARE(order.keys(),
             (QStringList{"built", "duid", "force", "single", "timestamp", "type", "ver"}));
    QVERIFY(order.value("force").toBool());
    QVERIFY(order.value("single").toBool());
}

// Every member set on fresh must come back, and built, never set, reads back as the default
// "vorn".
void UpdateRecordTest::installedRecordSurvivesARoundTrip()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("roundtrip.updateConfig"));
    UpdateMsg fresh;
    fresh.duid = QStringLiteral("D7");
    fresh.ver = QStringLiteral("2.0.1");
    fresh.type = 97;
    fresh.force = true;
    fresh.category = 1;
    fresh.timestamp = 1702540800000;
    QVERIFY(UpdateRecord::writeInstalled(path, fresh));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The written record ends in "}\n", the same shape as the record tst_updater writes before
    // each test.
    const QByteArray text = file.readAll();
    QVERIFY(text.endsWith("}\n"));
    QCOMPARE(QJsonDocument::fromJson(text).object().keys(),
             (QStringList{"built", "category", "duid", "force", "timestamp", "type", "ver"}));

    UpdateMsg read;
    QVERIFY(UpdateRecord::readInstalled(path, read));
    QCOMPARE(read.duid, fresh.duid);
    QCOMPARE(read.ver, fresh.ver);
    QCOMPARE(read.type, 97);
    QCOMPARE(read.force, true);
    QCOMPARE(read.category, 1);
    QCOMPARE(read.timestamp, fresh.timestamp);
    QCOMPARE(read.built, QStringLiteral("vorn"));
}

// A missing file returns false and leaves the defaults built "vorn" and type 96.
void UpdateRecordTest::missingOrBrokenRecordKeepsTheDefaults()
{
    UpdateMsg record;
    QVERIFY(!UpdateRecord::readInstalled(QDir(m_folder.path()).filePath("absent"), record));
    QCOMPARE(record.built, QStringLiteral("vorn"));
    QCOMPARE(record.type, 96);

    const QString broken = QDir(m_folder.path()).filePath(QStringLiteral("broken.updateConfig"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"ver\": \"3.0");
    file.close();
    // A file that exists but holds cut-off JSON still returns true, yet nothing is taken from it:
    // ver stays empty and type keeps 96.
    QVERIFY(UpdateRecord::readInstalled(broken, record));
    QCOMPARE(record.ver, QString());
    QCOMPARE(record.type, 96);
}

// A reply offers a package only with code 200 and a url in data; any other reply returns false and
// leaves force false, even when its data says true.
void UpdateRecordTest::serviceReplyOffersAPackageOnlyWithCode200AndUrl_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("force");
    QTest::newRow("forced offer")
        << QByteArray(R"({"code":200,"data":{"url":"http://h/p.zip","force":true,"built":"vorn",
                      "duid":"D1","type":96,"ver":"2.0","newest":true},"timestamp":99})")
        << true << true;
    QTest::newRow("optional offer")
        << QByteArray(R"({"code":200,"data":{"url":"http://h/p.zip","force":false,"ver":"2.0"}})")
        << true << false;
    QTest::newRow("other code")
        << QByteArray(R"({"code":500,"data":{"url":"http://h/p.zip","force":true}})") << false
        << false;
    QTest::newRow("no url") << QByteArray(R"({"code":200,"data":{"force":true}})") << false
                            << false;
    QTest::newRow("not json") << QByteArray("<html>busy</html>") << false << false;
}

void UpdateRecordTest::serviceReplyOffersAPackageOnlyWithCode200AndUrl()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, offered);
    QFETCH(bool, force);
    UpdateMsg fresh;
    // fresh.force stays false unless the reply is accepted, so the "other code" row checks that
    // nothing is copied from a refused reply.
    QCOMPARE(UpdateRecord::applyServiceReply(reply, fresh), offered);
    QCOMPARE(fresh.force, force);
    if (offered)
        QCOMPARE(fresh.url, QStringLiteral("http://h/p.zip"));
    if (QTest::currentDataTag() == QLatin1String("forced offer")) {
        QCOMPARE(fresh.ver, QStringLiteral("2.0"));
        QCOMPARE(fresh.duid, QStringLiteral("D1"));
        QCOMPARE(fresh.timestamp, qint64(99));
        QVERIFY(fresh.newest);
    }
}

// applyOrder copies the data members of a platform order into the record.
void UpdateRecordTest::platformOrderFillsTheFreshRecord()
{
    UpdateMsg fresh;
    UpdateRecord::applyOrder(
        R"({"command":"hisversion","data":{"url":"http://h/api","ver":"1.5","type":96,"force":true}})",
        fresh);
    QCOMPARE(fresh.url, QStringLiteral("http://h/api"));
    QCOMPARE(fresh.ver, QStringLiteral("1.5"));
    QVERIFY(fresh.force);
    // A member missing from the order overwrites the default, so built becomes empty rather than
    // keeping "vorn".
    QCOMPARE(fresh.built, QString()); // missing members are empty

    // Numbers that fit no integer count as missing.
    for (const char *type : {"9600000000000000000", "-1e300", "4294967297"}) {
        UpdateMsg order;
        UpdateRecord::applyOrder(
            QStringLiteral(R"({"data":{"type":%1,"ver":"1.6"}})").arg(QLatin1String(type)), order);
        QCOMPARE(order.type, 0);
        QCOMPARE(order.ver, QStringLiteral("1.6"));
    }
}

// downloadProblem returns an empty string only when the download counts as whole.
void UpdateRecordTest::downloadCountsOnlyWhenWhole_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("whole");
    QTest::newRow("as announced") << 200 << qint64(1000) << qint64(1000) << true << true;
    // An announced length of -1 means none was sent, so any received count is accepted.
    QTest::newRow("nothing announced") << 200 << qint64(-1) << qint64(1000) << true << true;
    QTest::newRow("empty as announced") << 200 << qint64(0) << qint64(0) << true << true;
    // Only status 200 counts; 203 and 206 fail even when the byte counts match.
    QTest::newRow("non-authoritative") << 203 << qint64(1000) << qint64(1000) << true << false;
    QTest::newRow("partial content") << 206 << qint64(500) << qint64(500) << true << false;
    // Received must equal announced exactly: 999 or 1001 of 1000 both fail.
    QTest::newRow("fewer bytes") << 200 << qint64(1000) << qint64(999) << true << false;
    QTest::newRow("more bytes") << 200 << qint64(1000) << qint64(1001) << true << false;
    QTest::newRow("write failed") << 200 << qint64(1000) << qint64(1000) << false << false;
}

void UpdateRecordTest::downloadCountsOnlyWhenWhole()
{
    QFETCH(int, status);
    QFETCH(qint64, announced);
    QFETCH(qint64, received);
    QFETCH(bool, written);
    QFETCH(bool, whole);
    QCOMPARE(UpdateRecord::downloadProblem(status, announced, received, written).isEmpty(), whole);
}

// Each row gives an entry name, whether it is a symbolic link, and the result entriesAreSafe must
// return for it.
void UpdateRecordTest::refusesEntriesLeavingTheirFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "patch/version_install.sh" << false << true;
    QTest::newRow("folder") << "patch/" << false << true;
    // Only a whole ".." component counts, so "..hidden" and "a..b" pass.
    QTest::newRow("dots in a name") << "patch/..hidden/a..b" << false << true;
    QTest::newRow("parent") << "patch/../evil" << false << false;
    QTest::newRow("leading parent") << "../evil" << false << false;
    QTest::newRow("absolute") << "/etc/passwd" << false << false;
    // A backslash name is refused even though Linux reads the backslash as part of the file name.
    QTest::newRow("backslash") << "patch\\..\\evil" << false << false;
    QTest::newRow("link") << "patch/lib" << true << false;
}

void UpdateRecordTest::refusesEntriesLeavingTheirFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, link);
    QFETCH(bool, safe);
    // The list always starts with the accepted "patch/ok", so the row's entry alone decides the
    // result.
    const QList<PackageArchive::Entry> entries{{QStringLiteral("patch/ok"), false}, {name, link}};
    QString why;
    QCOMPARE(PackageArchive::entriesAreSafe(entries, &why), safe);
    // A reason is written exactly when the list is refused.
    QCOMPARE(why.isEmpty(), safe);
}

// Builds a real archive containing a symbolic link, writes it to disk and reads it back through
// listEntries.
void UpdateRecordTest::readsEntriesAndLinksFromARealArchive()
{
    PackageBuilder::Options options;
    options.folderName = QStringLiteral("patch");
    options.linkName = QStringLiteral("tmplink");
    const QByteArray archive = m_builder->build(options);
    QVERIFY(!archive.isEmpty());
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("linked.zip"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();

    QList<PackageArchive::Entry> entries;
    QVERIFY(PackageArchive::listEntries(path, &entries));
    QStringList names;
    QString linkName;
    for (const auto &entry : entries) {
        names << entry.name;
        if (entry.symbolicLink)
            linkName = entry.name;
    }
    QVERIFY2(names.contains(QStringLiteral("patch/version_install.sh")),
             qPrintable(names.join(',')));
    // listEntries marks the link entry, and any link makes entriesAreSafe refuse the whole list.
    QCOMPARE(linkName, QStringLiteral("patch/tmplink"));
    QVERIFY(!PackageArchive::entriesAreSafe(entries));
}

// 200 bytes of 'z' are no zip archive, so listing fails and gives a reason; a missing file fails
// too.
void UpdateRecordTest::rejectsFilesThatAreNoZipArchive()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("fake.zip"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200, 'z'));
    file.close();
    QList<PackageArchive::Entry> entries;
    QString why;
    QVERIFY(!PackageArchive::listEntries(path, &entries, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!PackageArchive::listEntries(path + QStringLiteral(".absent"), &entries));
}

// Each row gives the signer, the key to check with, whether the file is changed after signing, the
// expected result, and a size the content is padded to (0 keeps the short text).
void UpdateRecordTest::verifiesDetachedSignatures_data()
{
    QTest::addColumn<QString>("signer");
    QTest::addColumn<QString>("checkKey"); // "ec", "ed", "other", "none", "garbage"
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("size");
    QTest::newRow("ec signature") << "publisher"
                                  << "ec" << false << true << 0;
    // Checked in chunks: a change in the last chunk must count.
    QTest::newRow("large package") << "publisher"
                                   << "ec" << false << true << (1 << 20) + 7;
    // (1 << 20) + 7 = 1048583 bytes puts the changed last byte 7 bytes past the first MiB.
    QTest::newRow("large package changed at its end") << "publisher"
                                                      << "ec" << true << false << (1 << 20) + 7;
    QTest::newRow("large ed25519 package") << "edpublisher"
                                           << "ed" << false << true << (1 << 20) + 7;
    QTest::newRow("large ed25519 package changed at its end")
        << "edpublisher"
        << "ed" << true << false << (1 << 20) + 7;
    QTest::newRow("ed25519 signature") << "edpublisher"
                                       << "ed" << false << true << 0;
    QTest::newRow("changed package") << "publisher"
                                     << "ec" << true << false << 0;
    QTest::newRow("other signer") << "stranger"
                                  << "ec" << false << false << 0;
    QTest::newRow("no key") << "publisher"
                            << "none" << false << false << 0;
    // "garbage" checks against the package file itself, which holds no PEM key.
    QTest::newRow("key not pem") << "publisher"
                                 << "garbage" << false << false << 0;
}

void UpdateRecordTest::verifiesDetachedSignatures()
{
    QFETCH(QString, signer);
    QFETCH(QString, checkKey);
    QFETCH(bool, tamper);
    QFETCH(bool, valid);
    QFETCH(int, size);

    // The data tag makes each row's content, and so its signature, differ.
    QByteArray content("PK package content ");
    content += QTest::currentDataTag();
    if (size > content.size())
        content.append(QByteArray(size - content.size(), 'p'));
    // The signature is taken before any tampering, so a changed file no longer matches it.
    const QByteArray signature = m_builder->sign(content, signer);
    QVERIFY(!signature.isEmpty());
    // Padded rows change their last byte; the short rows change byte 3.
    if (tamper)
        content[size > 0 ? content.size() - 1 : 3] = 'X';
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("signed.zip"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    // "none" leaves the key empty, which must fail with a reason.
    QString key;
    if (checkKey == QLatin1String("ec"))
        key = m_ecKey;
    else if (checkKey == QLatin1String("ed"))
        key = m_edKey;
    else if (checkKey == QLatin1String("garbage"))
        key = path;
    QString why;
    QCOMPARE(PackageSignature::verify(path, signature, key, &why), valid);
    QCOMPARE(why.isEmpty(), valid);
}

void UpdateRecordTest::installFolderMustLieInsideTheStagingFolder()
{
    // A name of dots would make the folder "..": the script beside the staging folder (left
    // there by anyone) must not run.
    const QString parent = QDir(m_folder.path()).filePath(QStringLiteral("stage"));
    QVERIFY(QDir().mkpath(parent));
    const QString marker = QDir(m_folder.path()).filePath(QStringLiteral("outside-ran"));
    QFile outside(QDir(parent).filePath(QStringLiteral("version_install.sh")));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    // The script writes the marker when run, so the marker's absence shows it never ran.
    outside.write("echo ran > '" + marker.toUtf8() + "'\n");
    outside.close();

    PackageBuilder::Options options;
    options.folderName = QStringLiteral("patch");
    const QByteArray package = m_builder->build(options);
    const QString path = QDir(parent).filePath(QStringLiteral("package.zip"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(package);
    file.close();

    // Stripping ".zip" leaves ".." for "...zip" and "." for "..zip"; either folder would reach
    // outside the staging folder.
    for (const QString &name : {QStringLiteral("...zip"), QStringLiteral("..zip")}) {
        PackageInstaller installer(10000);
        QString why;
        // The refusal must name the staging folder as its reason and must come before any script
        // runs.
        QVERIFY(!installer.install(path, name, parent, &why));
        QVERIFY2(why.contains(QLatin1String("not inside the staging folder")), qPrintable(why));
        QVERIFY(!QFile::exists(marker));
    }
    // The folder the archive does hold installs.
    PackageInstaller installer(10000);
    QString why;
    QVERIFY2(installer.install(path, QStringLiteral("patch.zip"), parent, &why), qPrintable(why));
}

CRANE_TEST_GUILESS_MAIN(UpdateRecordTest)
#include "tst_updaterecord.moc"
