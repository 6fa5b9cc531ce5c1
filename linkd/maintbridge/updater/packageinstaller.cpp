/*
 * Installs an update archive in checked steps; the first step that fails ends the install with its
 * reason in why. install reads the archive's directory and refuses unsafe entries, then unpacks
 * the archive with unzip into a fresh temporary folder. It refuses the result if any link appeared
 * and checks that the package folder resolves inside the staging folder. It then runs that
 * folder's version_install.sh with sh and finally deletes the archive and the folder with rm.
 * runStep runs each program as a child process under the same timeout.
 */
#include "packageinstaller.h"

#include "packagearchive.h"
#include "updatemsg.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <childprocess.h>

namespace {

// Stores the reason only when one was asked for, and returns false.
bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

// unzip may still create links from entries it reads differently than the directory says;
// nothing inside the staging folder may point elsewhere before the script runs.
QString firstLinkInside(const QString &folder)
{
    // Hidden and system entries are included and subfolders are walked, so a link anywhere in the
    // tree is found.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink())
            return it.filePath();
    }
    return {};
}

} // namespace

// Counts a step as done only if the program starts, finishes within m_stepTimeout, exits normally
// and returns code 0.
bool PackageInstaller::runStep(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory, QString *why)
{
    ChildProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(m_stepTimeout))
        return fail(why, QStringLiteral("%1 did not start").arg(program));
    // Standard input is closed, so a program that reads input sees end of file instead of waiting
    // out the timeout.
    process.closeWriteChannel();
    // A program that overruns is killed and given one more second to end before the step fails.
    if (!process.waitForFinished(m_stepTimeout)) {
        process.kill();
        process.waitForFinished(1000);
        return fail(why,
                    QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(m_stepTimeout));
    }
    // Output and errors share one channel, and at most 4000 characters of it are logged.
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (!output.isEmpty())
        qDebug().noquote() << program << "output:" << output.left(4000);
    if (process.exitStatus() != QProcess::NormalExit)
        return fail(why, QStringLiteral("%1 crashed").arg(program));
    if (process.exitCode() != 0)
        return fail(why,
                    QStringLiteral("%1 exited with code %2").arg(program).arg(process.exitCode()));
    return true;
}

bool PackageInstaller::install(const QString &packagePath, const QString &packageName,
                               const QString &stagingParent, QString *why)
{
    QList<PackageArchive::Entry> entries;
    QString reason;
    // The directory is checked before the staging folder is made, so a refused archive creates
    // nothing.
    if (!PackageArchive::listEntries(packagePath, &entries, &reason) ||
        !PackageArchive::entriesAreSafe(entries, &reason))
        return fail(why, QStringLiteral("package refused: %1").arg(reason));

    // QTemporaryDir replaces XXXXXX with unique characters and removes the folder when install
    // returns, on success or failure.
    QTemporaryDir staging(QDir(stagingParent).filePath(QStringLiteral("update-staging-XXXXXX")));
    if (!staging.isValid())
        return fail(why, QStringLiteral("cannot create a staging folder in %1").arg(stagingParent));

    // -n keeps unzip from overwriting existing files, -q silences its listing, and -d unpacks into
    // the staging folder.
    if (!runStep(QStringLiteral("unzip"),
                 {QStringLiteral("-q"), QStringLiteral("-n"), packagePath, QStringLiteral("-d"),
                  staging.path()},
                 QString(), &reason)) {
        qDebug() << "unzip is error";
        return fail(why, reason);
    }
    qDebug() << "unzip is ok";

    const QString link = firstLinkInside(staging.path());
    if (!link.isEmpty())
        return fail(why, QStringLiteral("package refused: %1 is a link").arg(link));

    const QString base = UpdateRecord::packageBaseName(packageName);
    // The folder named like the package must be a folder inside the staging folder, whatever
    // the name holds ("..", ".").
    const QString stagingRoot = QFileInfo(staging.path()).canonicalFilePath();
    const QString folder = QFileInfo(QDir(staging.path()).filePath(base)).canonicalFilePath();
    if (folder.isEmpty() || !folder.startsWith(stagingRoot + QLatin1Char('/')))
        return fail(why,
                    QStringLiteral("package folder %1 is not inside the staging folder").arg(base));
    // The script is named relative to the working directory, so sh runs the copy inside the
    // staging folder.
    const QString script = QStringLiteral("./%1/version_install.sh").arg(base);
    const QFileInfo scriptInfo(QDir(staging.path()).filePath(script));
    // A missing script, or a link in its place, stops the install before anything runs.
    if (!scriptInfo.isFile() || scriptInfo.isSymLink()) {
        qDebug() << "sh version_install.sh is error";
        return fail(why, QStringLiteral("package holds no %1").arg(script));
    }
    if (!runStep(QStringLiteral("sh"), {script}, staging.path(), &reason)) {
        qDebug() << "sh version_install.sh is error";
        return fail(why, reason);
    }
    qDebug() << "sh version_install.sh is ok";

    // The archive is deleted only after the script succeeded; "--" keeps a path that starts with
    // '-' from being read as an option.
    if (!runStep(QStringLiteral("rm"),
                 {QStringLiteral("-rf"), QStringLiteral("--"), packagePath, staging.path()},
                 QString(), &reason)) {
        qDebug() << "remove pakeage is error";
        return fail(why, reason);
    }
    qDebug() << "remove pakeage is ok";
    return true;
}
