#pragma once

#include <QByteArray>
#include <QString>

namespace PackageSignature {

// Checks a detached signature over the file with the PEM public key in `publicKeyPath`
// (RSA or EC over SHA-256, or Ed25519). False with the reason in `why` on any failure,
// including an unreadable key or file.
bool verify(const QString &filePath, const QByteArray &signature, const QString &publicKeyPath,
            QString *why = nullptr);

} // namespace PackageSignature
