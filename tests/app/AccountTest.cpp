/*
 * Runs the whole application against a fake site, with temporary preferences and a fake credential
 * store, and works the account menu through its actions. Each test builds its own App, adds the
 * sign-in routes, signs in through the login page or directly through the session, and then checks
 * the session and the recorded requests. Answers arrive through the event loop, so effects that
 * depend on them are waited for.
 */
#include "app/HealthApp.h"
#include "app/HomeShell.h"
#include "app/MainWindow.h"
#include "i18n/I18n.h"
#include "screens/LoginScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "widgets/PageHost.h"

#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct App
{
    // Members are destroyed in reverse order, so the application goes first, while the site and
    // the folder it uses still exist.
    QTemporaryDir dir;
    FakeSite site;
    std::unique_ptr<HealthApp> app;

    App()
    {
        site.route("GET", u"/api/v1/health/summary"_s,
                   FakeResponse::json(R"({"subject":"self","subjects":[{"key":"self","name":"R&D"}]})"));
        HealthApp::Options o;
        o.prefsPath = dir.filePath(u"preferences.sqlite"_s);
        o.contentFolder = dir.filePath(u"vexo_content"_s);
        o.siteUrl = site.baseUrl();
        o.credentials = std::make_unique<FakeCredentialStore>();
        app = std::make_unique<HealthApp>(std::move(o));
        QCoro::waitFor(app->loadTranslations());
        app->show();
        QCoreApplication::processEvents();
    }
    // The language belongs to a process-wide instance that outlives this object, and the helpers
    // below find menu entries by their English text.
    ~App() { AppLang::instance().set(u"en"_s); }

    AppContext& ctx() { return app->context(); }
    // The account menu: the app bar's menu that offers signing in or out.
    QMenu* accountMenu()
    {
        for (QMenu* m : app->window()->shell()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->text() == u"Sign in"_s || a->text() == u"Sign out"_s)
                    return m;
        return nullptr;
    }
    QStringList menuEntries()
    {
        // Without an icon text of its own, an action's iconText() is its text with the mnemonic
        // marks taken out: "R&&D" gives "R&D", but an unescaped "R&D" would give "RD". The list
        // therefore shows whether a name was escaped.
        QStringList out;
        if (QMenu* m = accountMenu())
            for (QAction* a : m->actions())
                out << a->iconText();
        return out;
    }
    // The account menu must exist when this is called. An entry that is not found gives null, so
    // check before triggering one that may be absent.
    QAction* entry(const QString& text)
    {
        for (QAction* a : accountMenu()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    LoginScreen* openSignIn()
    {
        entry(u"Sign in"_s)->trigger();
        return qobject_cast<LoginScreen*>(ctx().pages->top());
    }
};

} // namespace

TEST(Account, ASignInThatLandsAfterItsPageWasLeftStillBringsTheSummary)
{
    App a;
    // The delay keeps the login unanswered while back() leaves the page below.
    a.site.route("POST", u"/api/v1/auth/login"_s,
                 FakeResponse::json(R"({"token":"tok","user":{"username":"asha"}})").after(200));
    LoginScreen* page = a.openSignIn();
    ASSERT_NE(page, nullptr);
    page->findChild<QLineEdit*>(u"username"_s)->setText(u"asha"_s);
    page->findChild<QLineEdit*>(u"password"_s)->setText(u"pw"_s);
    page->submit();
    a.ctx().pages->back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.ctx().records->summary().has_value(); }, 15000));
    EXPECT_TRUE(a.ctx().session->signedIn());
    // Counts from the start of the run, so a second load of the summary would fail here.
    EXPECT_EQ(a.site.count("GET", u"/api/v1/health/summary"_s), 1);
}

TEST(Account, TheMenuShowsTheNameAsItIsAndSignsOutAtOnce)
{
    App a;
    a.site.route("POST", u"/api/v1/auth/login"_s,
                 FakeResponse::json(R"({"token":"tok","user":{"username":"R&D <b>team</b>"}})"));
    a.site.route("POST", u"/api/v1/auth/logout"_s, FakeResponse::hang());
    // The logout route never answers, so the session has to give up by itself; the short timeout
    // keeps that wait brief.
    a.ctx().session->setSignOutTimeout(std::chrono::milliseconds(300));
    ASSERT_TRUE(QCoro::waitFor(a.ctx().session->login(u"R&D"_s, u"pw"_s)).ok);
    EXPECT_EQ(a.menuEntries(), (QStringList{u"R&D <b>team</b>"_s, u"Sign out"_s}));

    a.entry(u"Sign out"_s)->trigger();
    EXPECT_FALSE(a.ctx().session->signedIn()) << "signed out before the site answers";
    EXPECT_EQ(a.menuEntries(), QStringList{u"Sign in"_s});
    // The companion-app registry and content manifest may be fetched meanwhile; the sign-out is sent all the same.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const RecordedRequest& r : a.site.requests())
                if (r.path == u"/api/v1/auth/logout"_s)
                    return true;
            return false;
        },
        20'000));
    // Reaches zero only once the hanging logout has been given up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.ctx().session->api().pending() == 0; }, 20'000));
}
