// The fixtures of tools/fake-site, served as the tool serves them, through the application's own session and
// records store: both accounts can sign in and read their records.

#include "support/FakeAccounts.h"

#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FakeAccountsTest : public ::testing::Test
{
protected:
    FakeSite site;
    FakeAccounts accounts{site, QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data")};
    TempPrefs prefs;
    FakeCredentialStore creds;
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore records{session};
};

} // namespace

TEST_F(FakeAccountsTest, PlainAccountSignsInAndReadsItsFamily)
{
    EXPECT_EQ(await(session.login(u"asha"_s, u"wrong"_s)).error, u"Wrong username or password."_s);
    ASSERT_TRUE(await(session.login(u" asha "_s, u"asha-demo-1"_s)).ok);
    await(records.refresh());
    EXPECT_EQ(records.subjectName(), u"Asha Rao"_s);
    EXPECT_EQ(records.subjects().size(), 2u);
    ASSERT_TRUE(records.profile());
    EXPECT_EQ(json::num(*records.profile(), "height_cm", 0), 160);
    await(records.pick(u"mother"_s));
    EXPECT_EQ(records.subjectName(), u"Kamala Rao"_s);

    // The next run restores the session, and signing out ends it at the site too.
    Session next(*prefs, creds, site.baseUrl());
    await(next.init());
    EXPECT_EQ(next.username(), u"asha"_s);
    await(next.logout());
    await(session.init());
    EXPECT_FALSE(session.signedIn());
}

TEST_F(FakeAccountsTest, SecondStepAccountNeedsItsCode)
{
    const LoginResult first = await(session.login(u"ravi"_s, u"ravi-demo-2"_s));
    ASSERT_TRUE(first.mfaToken);
    EXPECT_EQ(await(session.verifyMfa(*first.mfaToken, u"000000"_s)).error, u"Invalid code."_s);
    ASSERT_TRUE(await(session.verifyMfa(*first.mfaToken, u"123456"_s)).ok);
    await(records.refresh());
    EXPECT_EQ(records.subjectName(), u"Ravi Kumar"_s);
    EXPECT_FALSE(records.error());
}
