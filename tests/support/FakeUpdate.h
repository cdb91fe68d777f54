#pragma once

#include <QByteArray>
#include <QString>

class FakeLink;
class FakeSite;
struct RecordedRequest;
struct FakeResponse;

// A newer build of this application on the fake site: while it is offered, the registry's "health" row offers it
// in its Windows block, signed with the test key, and "/static/updates/<name>" serves the archive (one folder with
// a note). GET "/_fake/update?offer=on|off&sig=good|bad|none&body=whole|short|long|changed&drip=on|off&length=on|off"
// switches, while it runs, whether it is offered (any call without "offer=off" offers it), whether the signature
// matches, whether the body stops short of the offered size, runs on far beyond it or has one byte changed,
// whether it comes slowly in small pieces and whether the answer announces its length.
class FakeUpdate final
{
public:
    static constexpr qint64 offeredBuild = 431002;

    enum class Signature { Good, Bad, None };
    enum class Body { Whole, Short, Long, Changed };

    // `keyFile`: the Ed25519 private key (PEM) the offer is signed with.
    FakeUpdate(FakeSite& site, FakeLink& link, const QString& keyFile, bool offered = true);

    void setOffered(bool on) { m_offered = on; }
    void setSignature(Signature s) { m_signature = s; }
    void setBody(Body b) { m_body = b; }
    void setShortBody(bool on) { m_body = on ? Body::Short : Body::Whole; }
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
    bool m_offered = true;
    Signature m_signature = Signature::Good;
    Body m_body = Body::Whole;
    bool m_drip = false;
    bool m_announce = true;
};
