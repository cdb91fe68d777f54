/*
 * Follows the details that vexoProfileOf() hands out while a real Session and RecordsStore run
 * against a fake site: before the hook-up, before sign-in, with the person's own records, with
 * another person's, and after sign-out. The site builds its summary from `dob` at the moment of
 * the request, so a changed `dob` shows only after the store has refreshed.
 */
#include "link/VexoProfile.h"

#include "store/RecordsStore.h"
#include "store/Session.h"
#include "store/VexoHookUp.h"
#include "support/Await.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Details = QMap<QString, QString>;

// The companion apps read the signed-in person's own details through the hook, afresh on every call.
class VexoProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        site.route("POST", u"/api/v1/auth/login"_s,
                   FakeResponse::json(R"({"token":"tok","user":{"username":"asha"}})"));
        site.route("POST", u"/api/v1/auth/logout"_s, FakeResponse::json("{}"));
        site.route("GET", u"/api/v1/health/summary"_s, [this](const RecordedRequest& r) {
            const QByteArray subject = r.queryValue(u"subject"_s).toUtf8();
            return FakeResponse::json(R"({"subject":")" + subject +
                                      R"(","subjects":[{"key":"mother","name":"Kamala"},{"key":"self","name":"Asha"}],)"
                                      R"("profile":{"dob":")" +
                                      dob + R"("}})");
        });
    }
    // The hook was set up with this fixture's store, so it is cleared before the members are
    // destroyed.
    void TearDown() override { setVexoProfileHook({}); }

    void signIn()
    {
        // A failed ASSERT leaves signIn() alone; the calling test goes on.
        ASSERT_TRUE(await(session.login(u"asha"_s, u"pw"_s)).ok);
        await(store.refresh());
    }

    QByteArray dob = "1990-04-02T00:00:00";
    FakeSite site;
    TempPrefs prefs;
    FakeCredentialStore creds;
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore store{session};
};

} // namespace

TEST_F(VexoProfileTest, FollowsSignInSubjectAndSignOut)
{
    EXPECT_TRUE(vexoProfileOf().isEmpty()) << "nothing is shared before the hook-up";
    hookUpVexo(store);
    EXPECT_TRUE(vexoProfileOf().isEmpty()) << "nobody signed in";

    signIn();
    // The name is that of the subject with the key "self", not the login name "asha", and the date
    // has lost its "T00:00:00".
    EXPECT_EQ(vexoProfileOf(), (Details{{u"name"_s, u"Asha"_s}, {u"dob"_s, u"1990-04-02"_s}}));

    await(store.pick(u"mother"_s));
    EXPECT_TRUE(vexoProfileOf().isEmpty()) << "another person's records are selected";

    await(store.pick(u"self"_s));
    await(session.logout());
    await(store.refresh());
    EXPECT_TRUE(vexoProfileOf().isEmpty());
}

TEST_F(VexoProfileTest, DateOfBirthWithoutTimeOrBlank)
{
    hookUpVexo(store);
    dob = "1990-04-02";
    signIn();
    EXPECT_EQ(vexoProfileOf().value(u"dob"_s), u"1990-04-02"_s);

    dob = "";
    await(store.refresh());
    EXPECT_EQ(vexoProfileOf(), (Details{{u"name"_s, u"Asha"_s}})) << "a blank date of birth is left out";
}
