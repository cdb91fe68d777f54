#include "support/FakeUpdate.h"

#include "link/VexoApps.h"
#include "link/VexoSignature.h"
#include "support/FakeLink.h"
#include "support/FakeSite.h"
#include "support/ZipWriter.h"
#include "utils/Json.h"

#include <QFile>

FakeUpdate::FakeUpdate(FakeSite& site, FakeLink& link, const QString& keyFile)
    : m_site(site)
{
    QFile key(keyFile);
    if (key.open(QIODevice::ReadOnly))
        m_key = key.readAll();
    m_archive = makeZip({
        {"health/", {}},
        {"health/UPDATE-FROM-FAKE-SITE.txt",
         "This file came with build " + QByteArray::number(offeredBuild) + " from the fake site's update archive.\n"},
    });

    link.setWindowsBlock(vexoOwnId, [this] {
        const QByteArray digest = [this] {
            VexoSha256 hash;
            hash.add(m_archive);
            return hash.hexDigest();
        }();
        Json block = Json::object();
        block["build"] = offeredBuild;
        block["zip"] = json::fromString(m_site.baseUrl() + QStringLiteral("/static/updates/") + archiveName());
        block["size"] = m_archive.size();
        block["sha256"] = json::fromString(QString::fromLatin1(digest));
        if (m_signature != Signature::None) {
            // A bad signature signs another build, as a replayed offer for an older archive would.
            const qint64 signedBuild = m_signature == Signature::Good ? offeredBuild : offeredBuild - 1;
            const QByteArray sig = vexoSign(m_key, vexoSignedText(vexoOwnId, signedBuild, m_archive.size(), digest));
            block["sig"] = json::fromString(QString::fromLatin1(sig.toBase64()));
        }
        return block;
    });
    site.route("GET", QStringLiteral("/static/updates/") + archiveName(),
               [this](const RecordedRequest& r) { return serve(r); });
    site.route("GET", QStringLiteral("/_fake/update"), [this](const RecordedRequest& r) { return control(r); });
}

QString FakeUpdate::archiveName() const
{
    return vexoOwnId + QLatin1Char('-') + QString::number(offeredBuild) + QStringLiteral(".zip");
}

FakeResponse FakeUpdate::serve(const RecordedRequest&) const
{
    FakeResponse answer =
        FakeResponse::bytes(m_short ? m_archive.left(m_archive.size() / 2) : m_archive, "application/zip");
    answer.announceLength = m_announce;
    if (m_drip)
        answer.drip(32, 150);
    return answer;
}

FakeResponse FakeUpdate::control(const RecordedRequest& r)
{
    const QString sig = r.queryValue(QStringLiteral("sig"));
    if (sig == QLatin1String("good"))
        m_signature = Signature::Good;
    else if (sig == QLatin1String("bad"))
        m_signature = Signature::Bad;
    else if (sig == QLatin1String("none"))
        m_signature = Signature::None;
    const auto on = [&r](const char* key, bool current) {
        const QString v = r.queryValue(QString::fromLatin1(key));
        return v.isNull() ? current : v == QLatin1String("on") || v == QLatin1String("short");
    };
    m_short = on("body", m_short);
    m_drip = on("drip", m_drip);
    m_announce = on("length", m_announce);
    Json out = Json::object();
    out["sig"] = m_signature == Signature::Good ? "good" : m_signature == Signature::Bad ? "bad" : "none";
    out["body"] = m_short ? "short" : "whole";
    out["drip"] = m_drip ? "on" : "off";
    out["length"] = m_announce ? "on" : "off";
    return FakeResponse::json(json::dumpBytes(out));
}
