#include "support/FakeLabs.h"

#include "support/FakeAccounts.h"
#include "support/FakeSite.h"

#include <QFile>
#include <QFileInfo>

FakeLabs::FakeLabs(FakeSite& site, FakeAccounts& accounts)
    : m_accounts(accounts)
{
    site.route("GET", QStringLiteral("/api/v1/health/family"), [this](const RecordedRequest& r) { return family(r); });
}

Json FakeLabs::familyFor(const QString& user) const
{
    // Only a plain user name names a file in the data folder.
    if (QFileInfo(user).fileName() == user) {
        QFile f(m_accounts.dataDir() + QStringLiteral("/labs/family_") + user + QStringLiteral(".json"));
        if (f.open(QIODevice::ReadOnly))
            if (Result<Json> parsed = json::parse(f.readAll()); parsed.ok() && parsed->is_object())
                return std::move(parsed).value();
    }
    return Json{{"alerts", 0}, {"people", Json::array()}};
}

FakeResponse FakeLabs::family(const RecordedRequest& r) const
{
    const QString user = m_accounts.userOf(r);
    if (user.isEmpty())
        return FakeResponse::json(R"({"detail":"Not signed in."})", 401);
    return FakeResponse::json(json::dumpBytes(familyFor(user)));
}
