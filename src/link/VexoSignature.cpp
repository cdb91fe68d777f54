#include "link/VexoSignature.h"

#include <QFile>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

struct PkeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

Pkey readPrivateKey(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    if (!bio)
        return {};
    Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    return key;
}

} // namespace

struct VexoSha256::Impl
{
    MdCtx ctx{EVP_MD_CTX_new()};
    bool ok = false;
};

VexoSha256::VexoSha256()
    : d(std::make_unique<Impl>())
{
    d->ok = d->ctx && EVP_DigestInit_ex(d->ctx.get(), EVP_sha256(), nullptr) == 1;
}

VexoSha256::~VexoSha256() = default;

void VexoSha256::add(const char* data, qint64 size)
{
    if (d->ok && size > 0)
        d->ok = EVP_DigestUpdate(d->ctx.get(), data, static_cast<size_t>(size)) == 1;
}

QByteArray VexoSha256::hexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool done = d->ok && EVP_DigestFinal_ex(d->ctx.get(), digest, &length) == 1;
    d->ok = false;
    if (!done)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex();
}

QByteArray vexoSha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    VexoSha256 hash;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (n == 0)
            break;
        hash.add(buffer.constData(), n);
    }
    return hash.hexDigest();
}

QByteArray vexoSignedText(const QString& appId, qint64 build, qint64 size, const QByteArray& sha256Hex)
{
    return "vexo-update-v1\n" + appId.toUtf8() + '\n' + QByteArray::number(build) + '\n' + QByteArray::number(size) +
           '\n' + sha256Hex + '\n';
}

bool vexoVerifySignature(const QByteArray& message, const QByteArray& signature, const QList<QByteArray>& publicKeys)
{
    if (signature.size() != kSignatureBytes)
        return false;
    for (const QByteArray& raw : publicKeys) {
        if (raw.size() != kKeyBytes)
            continue;
        Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                             reinterpret_cast<const unsigned char*>(raw.constData()), kKeyBytes));
        MdCtx ctx(EVP_MD_CTX_new());
        if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
            continue;
        if (EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                             static_cast<size_t>(signature.size()),
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<size_t>(message.size())) == 1)
            return true;
    }
    return false;
}

const QList<QByteArray>& vexoReleaseKeys()
{
    // The list comes from the build (HEALTH_UPDATE_KEYS), so a release names its keys without a source change.
    // A key that is not 32 bytes of hex is left out rather than trusted in part.
    static const QList<QByteArray> keys = [] {
        QList<QByteArray> out;
        for (const QByteArray& hex : QByteArray(HEALTH_UPDATE_KEYS).split(',')) {
            const QByteArray trimmed = hex.trimmed();
            const QByteArray raw = QByteArray::fromHex(trimmed);
            if (trimmed.size() == 2 * kKeyBytes && raw.size() == kKeyBytes && raw.toHex() == trimmed.toLower())
                out.push_back(raw);
        }
        return out;
    }();
    return keys;
}

QByteArray vexoSign(const QByteArray& pemPrivateKey, const QByteArray& message)
{
    const Pkey key = readPrivateKey(pemPrivateKey);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    QByteArray out(kSignatureBytes, Qt::Uninitialized);
    size_t length = static_cast<size_t>(out.size());
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<size_t>(message.size())) != 1)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

QByteArray vexoPublicKeyOf(const QByteArray& pemPrivateKey)
{
    const Pkey key = readPrivateKey(pemPrivateKey);
    QByteArray out(kKeyBytes, Qt::Uninitialized);
    size_t length = static_cast<size_t>(out.size());
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(out.data()), &length) != 1)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

QByteArray vexoDecodeSignature(const QString& base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::Base64Encoding |
                                                                               QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns any character outside Latin-1 into "?", which the strict decoder refuses.
    if (!decoded || decoded.decoded.size() != kSignatureBytes)
        return {};
    return decoded.decoded;
}
