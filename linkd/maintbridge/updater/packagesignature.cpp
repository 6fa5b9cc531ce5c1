/*
 * Checks a detached signature over a package file with OpenSSL. The PEM public key is parsed into
 * an EVP_PKEY, and a verify context is set up from it. Ed25519 and Ed448 keys get no digest and
 * see the whole file at once; other keys are fed through SHA-256 in chunks. unique_ptr deleters
 * free the key, the context and the memory BIO on every return path.
 */
#include "packagesignature.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace PackageSignature {

namespace {

struct KeyFree
{
    // These deleters let unique_ptr release OpenSSL objects with their own free functions.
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

constexpr int chunkSize = 64 * 1024;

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
    // The key is parsed from a memory BIO over pem, so pem must outlive bio.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return fail(why,
                    QStringLiteral("public key %1 is not a PEM public key").arg(publicKeyPath));

    if (signature.isEmpty())
        return fail(why, QStringLiteral("empty signature"));
    QFile package(filePath);
    if (!package.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("cannot read package %1").arg(filePath));

    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    const int keyType = EVP_PKEY_base_id(key.get());
    // Ed25519 and Ed448 take no digest in EVP_DigestVerifyInit and are checked only with the
    // one-shot EVP_DigestVerify.
    const bool oneShot = keyType == EVP_PKEY_ED25519 || keyType == EVP_PKEY_ED448;
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, oneShot ? nullptr : EVP_sha256(),
                                         nullptr, key.get()) != 1)
        return fail(why, QStringLiteral("cannot set up signature check"));
    const auto *signatureBytes = reinterpret_cast<const unsigned char *>(signature.constData());

    int result = 0;
    if (oneShot) {
        // Ed25519 signs the whole message in one pass: the file is mapped, not copied, so the
        // kernel pages it in and out as the check reads it.
        const qint64 size = package.size();
        // An empty file is not mapped; the check then gets a pointer to one static byte with
        // length 0.
        uchar *mapped = size > 0 ? package.map(0, size) : nullptr;
        if (size > 0 && !mapped)
            return fail(why, QStringLiteral("cannot map package %1").arg(filePath));
        static const unsigned char empty = 0;
        result = EVP_DigestVerify(context.get(), signatureBytes, size_t(signature.size()),
                                  mapped ? mapped : &empty, size_t(size));
        if (mapped)
            package.unmap(mapped);
    } else {
        // The digest is fed from the file in chunks: packages may be large.
        QByteArray chunk(chunkSize, Qt::Uninitialized);
        // A read of 0 marks the end of the file and a negative read an error; each chunk goes into
        // the running SHA-256 digest.
        for (;;) {
            const qint64 read = package.read(chunk.data(), chunk.size());
            if (read < 0)
                return fail(why, QStringLiteral("cannot read package %1").arg(filePath));
            if (read == 0)
                break;
            if (EVP_DigestVerifyUpdate(context.get(), chunk.constData(), size_t(read)) != 1)
                return fail(why, QStringLiteral("cannot check the signature"));
        }
        result = EVP_DigestVerifyFinal(context.get(), signatureBytes, size_t(signature.size()));
    }
    // Only 1 means a match; 0 and negative error results both count as failure.
    if (result != 1)
        return fail(why, QStringLiteral("signature does not match the package"));
    return true;
}

} // namespace PackageSignature
