#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Builds and signs update packages the way the publisher does, with the real zip and openssl
// tools, inside a folder of the test's own.
class PackageBuilder
{
public:
    explicit PackageBuilder(const QString &folder);

    // Makes a signing key ("ec" or "ed25519") and its public half; returns the public key path.
    QString makeKey(const QString &name, const QString &algorithm = QStringLiteral("ec"));
    QString privateKeyPath(const QString &name) const;

    struct Options
    {
        QString folderName;      // the folder the archive holds
        QString markerPath;      // written by the install script
        QString descriptorsPath; // where the install script lists what it holds open
        int scriptExitCode = 0;
        QStringList extraFiles; // relative paths inside the archive, each holding "x"
        QString linkName;       // a symbolic link inside the folder, pointing at /tmp
        // The system the link's directory entry names as its maker (3 Unix); unzip makes links
        // for some others too (5 Atari, 16 BeOS).
        int linkMadeBy = 3;
        QList<QPair<QByteArray, QByteArray>> renames; // same-length name patches in the archive
    };
    QByteArray build(const Options &options);

    // A detached SHA-256 signature made with `openssl dgst` (or `pkeyutl` for Ed25519).
    QByteArray sign(const QByteArray &content, const QString &keyName);

    static bool run(const QString &program, const QStringList &arguments,
                    const QString &workingDirectory = QString(), QByteArray *output = nullptr);

private:
    QString m_folder;
    int m_counter = 0;
};
