#pragma once

#include <QByteArray>
#include <QString>

class FakeLink;
class FakeSite;
struct RecordedRequest;
struct FakeResponse;

// A newer build of this application on the fake site: the registry's "health" row offers it in its Windows
// block, signed with the test key, and "/static/updates/<name>" serves the archive (one folder with a note).
// GET "/_fake/update?sig=good|bad|none&body=whole|short&drip=on|off&length=on|off" switches, while it runs,
// whether the signature matches, whether the body stops short of the offered size, whether it comes slowly
// in small pieces and whether the answer announces its length.
class FakeUpdate final
{
public:
    static constexpr qint64 offeredBuild = 431002;

    enum class Signature { Good, Bad, None };

    // `keyFile`: the Ed25519 private key (PEM) the offer is signed with.
    FakeUpdate(FakeSite& site, FakeLink& link, const QString& keyFile);

    void setSignature(Signature s) { m_signature = s; }
    void setShortBody(bool on) { m_short = on; }
    void setDrip(bool on) { m_drip = on; }
    void setAnnounceLength(bool on) { m_announce = on; }

    const QByteArray& archive() const { return m_archive; }
    QString archiveName() const;

private:
    FakeResponse serve(const RecordedRequest& r) const;
    FakeResponse control(const RecordedRequest& r);

    FakeSite& m_site;
    QByteArray m_key;
    QByteArray m_archive;
    Signature m_signature = Signature::Good;
    bool m_short = false;
    bool m_drip = false;
    bool m_announce = true;
};
