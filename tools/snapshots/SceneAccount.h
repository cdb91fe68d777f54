#pragma once

#include "context/AppContext.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/BesideProgram.h"
#include "support/FakeAccounts.h"
#include "support/FakeSite.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

namespace scenesite {

// Keeps no session: a scene signs in afresh on every run.
class NoCredentials final : public CredentialStore
{
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString) override { co_return std::optional<QString>(); }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

// The fixture accounts on a fake site in process, with a session and records of their own over a fresh
// preferences file. A scene's own fake routes are members of a struct built on it, which then calls signIn().
struct Account
{
    QTemporaryDir dir;
    FakeSite site;
    FakeAccounts accounts{site, besideProgram(HEALTH_FAKE_SITE_DATA)};
    Preferences prefs{dir.path() + QStringLiteral("/preferences.sqlite")};
    NoCredentials credentials;
    Session session{prefs, credentials, site.baseUrl()};
    RecordsStore store{session};
    AppContext ctx;

    // Signs asha in and reads her records; ctx becomes `base` over this session and these records.
    void signIn(const AppContext& base = {})
    {
        QCoro::waitFor(session.login(QStringLiteral("asha"), QStringLiteral("asha-demo-1")));
        QCoro::waitFor(store.refresh());
        ctx = base;
        ctx.session = &session;
        ctx.records = &store;
    }
};

} // namespace scenesite
