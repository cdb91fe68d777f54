// The fake site's update offer: an offered update is installed over the build when the application closes, so the
// tool offers one only when asked, by its switch or by its control route.

#include "support/FakeUpdate.h"

#include "api/VexoHttp.h"
#include "support/Await.h"
#include "support/FakeLink.h"
#include "support/FakeSite.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FakeUpdateTest : public ::testing::Test
{
protected:
    QByteArray get(const QString& path)
    {
        const VexoHttpAnswer answer = await(vexoHttp(&nam, QUrl(site.baseUrl() + path), 5000));
        EXPECT_TRUE(answer.ok && answer.status == 200) << path.toStdString();
        return answer.body;
    }
    // The Windows block of this application's row in the published registry, or null.
    Json offered()
    {
        const auto doc = json::parse(get(u"/static/vexo-apps.json"_s));
        EXPECT_TRUE(doc.ok());
        for (const Json& app : json::array(*doc, "apps"))
            if (json::str(app, "id") == u"health"_s)
                return app.contains("windows") ? app["windows"] : Json();
        ADD_FAILURE() << "no row for this application";
        return Json();
    }

    QNetworkAccessManager nam;
    FakeSite site;
    FakeLink link{site, QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data")};
};

} // namespace

TEST_F(FakeUpdateTest, OffersAnUpdateOnlyWhenAskedFor)
{
    FakeUpdate update{site, link, QStringLiteral(HEALTH_TEST_DATA "/update/update-test-key.pem"), false};
    EXPECT_TRUE(offered().is_null()) << "the tool's default: no update, so closing the application changes nothing";

    get(u"/_fake/update?sig=good"_s);
    const Json block = offered();
    ASSERT_TRUE(block.is_object());
    EXPECT_EQ(json::integer(block, "build", 0), FakeUpdate::offeredBuild);
    EXPECT_EQ(json::integer(block, "size", 0), update.archive().size());

    get(u"/_fake/update?offer=off"_s);
    EXPECT_TRUE(offered().is_null());
}

TEST_F(FakeUpdateTest, BodiesForTheChecks)
{
    FakeUpdate update{site, link, QStringLiteral(HEALTH_TEST_DATA "/update/update-test-key.pem")};
    const QString archive = u"/static/updates/"_s + update.archiveName();
    EXPECT_EQ(get(archive), update.archive());
    get(u"/_fake/update?body=changed"_s);
    const QByteArray changed = get(archive);
    EXPECT_EQ(changed.size(), update.archive().size());
    EXPECT_NE(changed, update.archive());
    get(u"/_fake/update?body=short"_s);
    EXPECT_EQ(get(archive).size(), update.archive().size() / 2);
}
