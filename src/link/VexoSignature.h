#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// SHA-256 fed piece by piece, so an archive is hashed while it streams to disk and never held whole.
class VexoSha256 final
{
public:
    VexoSha256();
    ~VexoSha256();
    VexoSha256(const VexoSha256&) = delete;
    VexoSha256& operator=(const VexoSha256&) = delete;

    void add(const char* data, qint64 size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // The digest as 64 lower-case hex digits; the hasher is spent afterwards.
    QByteArray hexDigest();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The digest of a whole file, read in pieces; empty when it cannot be read.
QByteArray vexoSha256OfFile(const QString& path);

// What a release signs for one offered build: the app's id, the build, the archive's size and its SHA-256
// (lower-case hex), each on its own line after a version line, so no field can run into the next.
QByteArray vexoSignedText(const QString& appId, qint64 build, qint64 size, const QByteArray& sha256Hex);

// Whether `signature` (64 raw bytes) is an Ed25519 signature of `message` by one of `publicKeys` (32 raw
// bytes each).
bool vexoVerifySignature(const QByteArray& message, const QByteArray& signature, const QList<QByteArray>& publicKeys);

// The release keys this build trusts, newest first: a list, so a key can be replaced without stranding the
// installs that still know only the old one.
const QList<QByteArray>& vexoReleaseKeys();

// Signs `message` with the Ed25519 private key in `pemPrivateKey`; empty when the key cannot be read. For the
// release tool and the fake site; the application only verifies.
QByteArray vexoSign(const QByteArray& pemPrivateKey, const QByteArray& message);
// The raw public half of a PEM private key; empty when it cannot be read.
QByteArray vexoPublicKeyOf(const QByteArray& pemPrivateKey);

// Strict base64 of exactly an Ed25519 signature's length; empty for anything else.
QByteArray vexoDecodeSignature(const QString& base64);
