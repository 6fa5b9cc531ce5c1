#pragma once

#include <QString>
#include <QStringList>

// Installs a verified update package: unpacks it into an empty staging folder, runs the
// package's own install script there and removes the package and the folder. Every step is
// a child process with an argument list and counts only when it exits with code 0 in time.
class PackageInstaller
{
public:
    explicit PackageInstaller(int stepTimeoutMs)
        : m_stepTimeout(stepTimeoutMs)
    {}

    // `packagePath` is the downloaded archive, `packageName` its file name; the staging
    // folder is made inside `stagingParent`. The archive must hold a folder named like the
    // package without ".zip" with "version_install.sh" in it; the script runs with the
    // staging folder as its working directory.
    bool install(const QString &packagePath, const QString &packageName,
                 const QString &stagingParent, QString *why = nullptr);

private:
    bool runStep(const QString &program, const QStringList &arguments,
                 const QString &workingDirectory, QString *why);

    int m_stepTimeout;
};
