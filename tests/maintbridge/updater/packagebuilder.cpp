/*
 * Makes real update packages on disk for tests. makeKey runs openssl for a key pair. build writes
 * an install script and extra files under a numbered work folder, zips them with the zip tool,
 * then patches the archive bytes. sign writes a detached signature over given bytes. Each tool
 * runs through run, which waits up to 30 s and treats a timeout, a crash or a non-zero exit as
 * failure. Tool failures come back as an empty path or byte array.
 */
#include "packagebuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

PackageBuilder::PackageBuilder(const QString &folder)
    : m_folder(folder)
{
    // Creates the folder up front so keys, work folders and signing files can be written into it.
    QDir().mkpath(folder);
}

bool PackageBuilder::run(const QString &program, const QStringList &arguments,
                         const QString &workingDirectory, QByteArray *output)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that could not start also ends here with false.
    if (!process.waitForFinished(30000))
        return false;
    // Output is read after exit; with merged channels it includes stderr for the warning below.
    const QByteArray text = process.readAll();
    if (output)
        *output = text;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), text.constData());
        return false;
    }
    return true;
}

QString PackageBuilder::privateKeyPath(const QString &name) const
{
    return QDir(m_folder).filePath(name + QStringLiteral(".key.pem"));
}

QString PackageBuilder::makeKey(const QString &name, const QString &algorithm)
{
    const QString privatePath = privateKeyPath(name);
    const QString publicPath = QDir(m_folder).filePath(name + QStringLiteral(".pub.pem"));
    QStringList generate{QStringLiteral("genpkey")};
    // Any algorithm name other than ed25519 gets an EC key on curve P-256.
    if (algorithm == QLatin1String("ed25519"))
        generate << QStringLiteral("-algorithm") << QStringLiteral("ED25519");
    else
        generate << QStringLiteral("-algorithm") << QStringLiteral("EC")
                 << QStringLiteral("-pkeyopt") << QStringLiteral("ec_paramgen_curve:P-256");
    generate << QStringLiteral("-out") << privatePath;
    // The public half is derived from the private key file just written. Either step failing
    // returns an empty path.
    if (!run(QStringLiteral("openssl"), generate) ||
        !run(QStringLiteral("openssl"),
             {QStringLiteral("pkey"), QStringLiteral("-in"), privatePath, QStringLiteral("-pubout"),
              QStringLiteral("-out"), publicPath}))
        return {};
    return publicPath;
}

QByteArray PackageBuilder::build(const Options &options)
{
    // Each build gets a fresh numbered folder (build-1, build-2, and so on), cleared first. Files
    // from an earlier build never reach the archive.
    const QString work = QDir(m_folder).filePath(QStringLiteral("build-%1").arg(++m_counter));
    QDir(work).removeRecursively();
    const QString folder = QDir(work).filePath(options.folderName);
    QDir().mkpath(folder);

    QFile script(QDir(folder).filePath(QStringLiteral("version_install.sh")));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n");
    // The marker and descriptor paths are written single-quoted into the script, which ends with
    // the chosen exit code.
    if (!options.markerPath.isEmpty())
        script.write("echo installed > '" + options.markerPath.toUtf8() + "'\n");
    if (!options.descriptorsPath.isEmpty())
        script.write("for d in /proc/$$/fd/*; do readlink \"$d\"; done > '" +
                     options.descriptorsPath.toUtf8() + "'\n");
    script.write("exit " + QByteArray::number(options.scriptExitCode) + "\n");
    script.close();

    // Extra paths are relative to the work folder, so they can sit beside folderName at the
    // archive's top level.
    for (const QString &extra : options.extraFiles) {
        const QString path = QDir(work).filePath(extra);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
    // -r recurses into folders, -y stores symbolic links as links instead of following them, and
    // -q silences output.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-y"),
                          QStringLiteral("package.zip"), options.folderName};
    if (!options.linkName.isEmpty())
        QFile::link(QStringLiteral("/tmp"), QDir(folder).filePath(options.linkName));
    for (const QString &extra : options.extraFiles) {
        // Each extra file's first path segment is added once as another argument to zip.
        const QString top = extra.section(QLatin1Char('/'), 0, 0);
        if (!arguments.contains(top))
            arguments << top;
    }
    if (!run(QStringLiteral("zip"), arguments, work))
        return {};

    QFile archive(QDir(work).filePath(QStringLiteral("package.zip")));
    archive.open(QIODevice::ReadOnly);
    QByteArray bytes = archive.readAll();
    // Plain byte replacement over the whole archive; same-length patches keep every offset and
    // size in place.
    for (const auto &rename : options.renames)
        bytes.replace(rename.first, rename.second);
    if (!options.linkName.isEmpty() && options.linkMadeBy != 3) {
        // The link's central directory entry: signature, then "version made by" (low byte the
        // version, high byte the system), the name at offset 46.
        const QByteArray name = (options.folderName + QLatin1Char('/') + options.linkName).toUtf8();
        for (int at = bytes.indexOf("PK\x01\x02"); at >= 0;
             at = bytes.indexOf("PK\x01\x02", at + 4)) {
            // Offset 5 is the high byte of the two-byte "version made by" field at offset 4. Only
            // the system is changed, in every central entry whose name is folderName/linkName.
            if (bytes.mid(at + 46, name.size()) == name)
                bytes[at + 5] = char(options.linkMadeBy);
        }
    }
    return bytes;
}

QByteArray PackageBuilder::sign(const QByteArray &content, const QString &keyName)
{
    // Content and signature go through fixed file names in the folder, so each call overwrites the
    // previous files.
    const QString input = QDir(m_folder).filePath(QStringLiteral("to-sign.bin"));
    const QString output = QDir(m_folder).filePath(QStringLiteral("signature.bin"));
    QFile file(input);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
    QByteArray type;
    // The key's text dump names its type. An Ed25519 key signs the raw content with pkeyutl
    // -rawin; any other key signs a SHA-256 digest through dgst.
    run(QStringLiteral("openssl"),
        {QStringLiteral("pkey"), QStringLiteral("-in"), privateKeyPath(keyName),
         QStringLiteral("-noout"), QStringLiteral("-text")},
        QString(), &type);
    bool signedOk = false;
    if (type.contains("ED25519"))
        signedOk = run(QStringLiteral("openssl"),
                       {QStringLiteral("pkeyutl"), QStringLiteral("-sign"),
                        QStringLiteral("-rawin"), QStringLiteral("-inkey"), privateKeyPath(keyName),
                        QStringLiteral("-in"), input, QStringLiteral("-out"), output});
    else
        signedOk = run(QStringLiteral("openssl"),
                       {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"),
                        privateKeyPath(keyName), QStringLiteral("-out"), output, input});
    // A failed openssl run returns empty, never an older signature.bin.
    if (!signedOk)
        return {};
    QFile signature(output);
    signature.open(QIODevice::ReadOnly);
    return signature.readAll();
}
