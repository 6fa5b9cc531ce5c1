#include "packagesignature.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace PackageSignature {

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
struct BioFree
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};

bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool verify(const QString &filePath, const QByteArray &signature, const QString &publicKeyPath,
            QString *why)
{
    if (publicKeyPath.isEmpty())
        return fail(why, QStringLiteral("no public key configured"));
    QFile keyFile(publicKeyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("cannot read public key %1").arg(publicKeyPath));
    const QByteArray pem = keyFile.readAll();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return fail(why,
                    QStringLiteral("public key %1 is not a PEM public key").arg(publicKeyPath));

    QFile package(filePath);
    if (!package.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("cannot read package %1").arg(filePath));
    // Packages are a few megabytes; the one-shot form is the only one Ed25519 offers.
    const QByteArray content = package.readAll();
    if (signature.isEmpty())
        return fail(why, QStringLiteral("empty signature"));

    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    const int keyType = EVP_PKEY_base_id(key.get());
    const EVP_MD *digest =
        keyType == EVP_PKEY_ED25519 || keyType == EVP_PKEY_ED448 ? nullptr : EVP_sha256();
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) != 1)
        return fail(why, QStringLiteral("cannot set up signature check"));
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
        size_t(signature.size()), reinterpret_cast<const unsigned char *>(content.constData()),
        size_t(content.size()));
    if (result != 1)
        return fail(why, QStringLiteral("signature does not match the package"));
    return true;
}

} // namespace PackageSignature
