/*
 * Drives the login page against a fake site. The tests script the site's replies, fill the fields
 * by object name, submit, and then wait on the event loop, because the answers arrive
 * asynchronously. One session is shared by the page and the test, so an outcome can be read from
 * three sides: the page's error and step, the session's sign-in state, and the number of requests
 * the site received.
 */
#include "screens/LoginScreen.h"

#include "i18n/I18n.h"
#include "store/Session.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The session is built from the preferences, the credentials and the site's address, so those
// members must stay declared above it. Destruction runs in reverse order, so the host goes before
// the session that the page was given.
struct LoginFixture
{
    FakeSite site;
    TempPrefs prefs;
    FakeCredentialStore credentials;
    Session session{prefs.get(), credentials, site.baseUrl()};
    PageHost host;
    LoginScreen* page = new LoginScreen(session);

    LoginFixture() { host.push(page); }
    // findChild returns null for an unknown name and the callers use the result directly, so the
    // names passed here must match the object names set by the page.
    QLineEdit* field(const char* name) { return page->findChild<QLineEdit*>(QLatin1String(name)); }
};

} // namespace

TEST(LoginScreen, PlainAccountSignsInAndAnswersYes)
{
    LoginFixture f;
    f.site.route("POST", QStringLiteral("/api/v1/auth/login"),
                 FakeResponse::json(R"({"token":"tok1","user":{"username":"asha"}})"));
    // The spy has to be attached before the first submit, or a quick answer could close the page
    // unrecorded.
    QSignalSpy closed(f.page, &Page::closed);
    f.field("username")->setText(QStringLiteral("  asha "));
    f.field("password")->setText(QStringLiteral(" secret "));
    // Return in the password field is the first submit, which covers the keyboard route as well.
    QTest::keyClick(f.field("password"), Qt::Key_Return);
    f.page->submit(); // a second press while the step runs does nothing
    ASSERT_TRUE(closed.wait(20'000));
    EXPECT_EQ(closed.first().first().toBool(), true);
    EXPECT_EQ(f.site.count("POST", QStringLiteral("/api/v1/auth/login")), 1);
    EXPECT_EQ(f.session.username(), QStringLiteral("asha"));
}

TEST(LoginScreen, SecondStepKeepsTheCodeAndShowsTheServerText)
{
    LoginFixture f;
    // This reply carries no token, only a request for a second factor, so the page must move to
    // the code step while the session stays signed out.
    f.site.route("POST", QStringLiteral("/api/v1/auth/login"),
                 FakeResponse::json(R"({"mfa_required":true,"mfa_token":"m-1"})"));
    f.site.route("POST", QStringLiteral("/api/v1/auth/mfa"), FakeResponse::json(R"({"error":"Invalid code"})", 400));
    f.field("username")->setText(QStringLiteral("ravi"));
    f.field("password")->setText(QStringLiteral("pw"));
    f.page->submit();
    // Waits for the page to be idle as well as on the code step, because a submit made while a
    // step runs is ignored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.page->onCodeStep() && !f.page->isBusy(); }, 20'000));
    EXPECT_TRUE(f.page->error().isEmpty());
    EXPECT_FALSE(f.session.signedIn());
    EXPECT_EQ(f.field("username")->text(), QStringLiteral("ravi"));

    f.field("code")->setText(QStringLiteral("123456"));
    f.page->submit();
    // The error was empty before this submit, so a non-empty one can only come from the refused
    // code.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.page->isBusy() && !f.page->error().isEmpty(); }, 20'000));
    EXPECT_EQ(f.page->error(), QStringLiteral("Invalid code"));
    EXPECT_TRUE(f.page->onCodeStep());
    EXPECT_EQ(f.field("code")->text(), QStringLiteral("123456"));
}

// The site's refusal is the site's own text in the reader's language, drawn in the alarm colour.
TEST(LoginScreen, TheSitesRefusalIsTranslatedAndDrawnAsAnError)
{
    // The catalogue and the language are process-wide. The inner block destroys the page before
    // both are put back for the tests that follow.
    useInstalledCatalogue();
    AppLang::instance().set(QStringLiteral("ta"));
    {
        LoginFixture f;
        f.site.route("POST", QStringLiteral("/api/v1/auth/login"),
                     FakeResponse::json(R"({"mfa_required":true,"mfa_token":"m-1"})"));
        f.site.route("POST", QStringLiteral("/api/v1/auth/mfa"),
                     FakeResponse::json(R"({"error":"Invalid code."})", 400));
        f.field("username")->setText(QStringLiteral("ravi"));
        f.field("password")->setText(QStringLiteral("pw"));
        f.page->submit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.page->onCodeStep() && !f.page->isBusy(); }, 20'000));
        f.field("code")->setText(QStringLiteral("000000"));
        f.page->submit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.page->isBusy() && !f.page->error().isEmpty(); }, 20'000));
        auto* shown = f.page->findChild<TextLabel*>(QStringLiteral("error"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), QString::fromUtf8("தவறான குறியீடு."));
        EXPECT_FALSE(shown->isHidden());
        // The value reads as alpha, red, green, blue: FF, FF, 4D, 6D is opaque with red 255, green
        // 77 and blue 109.
        EXPECT_EQ(shown->color().rgba(), 0xFFFF4D6Du);
    }
    AppLang::instance().set(QStringLiteral("en"));
    loadCatalogue(QString());
}

TEST(LoginScreen, LeavingWhileAStepRunsLeavesThePageAlone)
{
    LoginFixture f;
    // The reply is held back for 150 ms so that back() runs while the sign-in is still under way.
    f.site.route("POST", QStringLiteral("/api/v1/auth/login"),
                 FakeResponse::json(R"({"token":"tok1","user":{"username":"asha"}})").after(150));
    // The QPointer turns null when the page is destroyed, whereas f.page would keep the old
    // address; after back() only this one may be consulted.
    QPointer<LoginScreen> page = f.page;
    f.field("username")->setText(QStringLiteral("asha"));
    f.page->submit();
    f.host.back();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.session.signedIn(); }, 20'000))
        << "the step still completes; the shell follows the session";
    // deleteLater() takes effect when its DeferredDelete event is delivered. Sending those events
    // here keeps the null check independent of whether the wait above already did so.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}
