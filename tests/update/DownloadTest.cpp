// Downloading an offer's archive into the update folder over a real HTTP server: reuse, the size check,
// time-outs, the file-name rule, clean-up, the shared transfer and the digest taken as it streams.

#include "UpdaterFixture.h"

using namespace Qt::StringLiterals;

namespace {
const QString kArchive = u"/static/updates/health-429600.zip"_s;
} // namespace

class DownloadTest : public UpdaterFixture
{};

TEST_F(DownloadTest, StreamsToPartFileThenMovesItIntoPlaceWithItsDigest)
{
    const QByteArray zip = goodZip();
    serve(zip);
    QList<double> fractions;
    const Result<VexoArchive> got = await(updater.download(offerFor(zip), [&](double f) { fractions << f; }));
    ASSERT_TRUE(got.ok()) << got.error().toStdString();
    EXPECT_EQ(got->path, inUpdates(u"health-429600.zip"_s));
    EXPECT_EQ(got->sha256, sha(zip));
    EXPECT_EQ(filesInUpdates(), QStringList{u"health-429600.zip"_s});
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_DOUBLE_EQ(fractions.last(), 1.0);
    ASSERT_EQ(site.requests().size(), 1);
    EXPECT_EQ(site.requests().first().header("Accept-Encoding"), "identity");
    EXPECT_FALSE(site.requests().first().hasHeader("Cookie"));
}

TEST_F(DownloadTest, CompleteArchiveIsReusedWithoutARequest)
{
    const QByteArray zip = goodZip();
    put(inUpdates(u"health-429600.zip"_s), zip);
    const Result<VexoArchive> got = await(updater.download(offerFor(zip)));
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got->sha256, sha(zip));
    EXPECT_EQ(site.requests().size(), 0);

    // Of another length, it is fetched again.
    put(inUpdates(u"health-429600.zip"_s), zip.left(10));
    serve(zip);
    ASSERT_TRUE(await(updater.download(offerFor(zip))).ok());
    EXPECT_EQ(site.count("GET", kArchive), 1);
}

TEST_F(DownloadTest, SizeZeroReusesAnyFileAndAcceptsAnyLength)
{
    const QByteArray zip = goodZip();
    put(inUpdates(u"health-429600.zip"_s), "whatever was there");
    ASSERT_TRUE(await(updater.download(offerFor(zip, 429600, u"health-429600.zip"_s, false))).ok());
    EXPECT_EQ(site.requests().size(), 0);

    QFile::remove(inUpdates(u"health-429600.zip"_s));
    serve(zip + "trailing bytes");
    const Result<VexoArchive> got = await(updater.download(offerFor(zip, 429600, u"health-429600.zip"_s, false)));
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(QFileInfo(got->path).size(), zip.size() + 14);
}

TEST_F(DownloadTest, ShortBodyIsAnIncompleteDownloadAndLeavesNoArchive)
{
    const QByteArray zip = goodZip();
    serve(zip.left(zip.size() - 5));
    const Result<VexoArchive> got = await(updater.download(offerFor(zip)));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), u"incomplete download"_s);
    EXPECT_FALSE(QFile::exists(inUpdates(u"health-429600.zip"_s)));
}

TEST_F(DownloadTest, StalledBodyAndMissingHeadTimeOut)
{
    const QByteArray zip = goodZip();
    FakeResponse stall = FakeResponse::bytes(zip, "application/zip");
    stall.mode = FakeResponse::Mode::Stall;
    stall.truncateAt = 20;
    site.route("GET", kArchive, stall);
    const Result<VexoArchive> stalled = await(updater.download(offerFor(zip)));
    ASSERT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.error(), u"time-out"_s);
    EXPECT_FALSE(QFile::exists(inUpdates(u"health-429600.zip"_s)));
    EXPECT_TRUE(QFile::exists(inUpdates(u"health-429600.zip.part"_s))); // kept until the next download

    updater.setTimeouts(200, 300);
    site.route("GET", kArchive, FakeResponse::hang());
    const Result<VexoArchive> noHead = await(updater.download(offerFor(zip)));
    ASSERT_FALSE(noHead.ok());
    EXPECT_EQ(noHead.error(), u"time-out"_s);
}

TEST_F(DownloadTest, SlowDripWithinTheLimitsCompletes)
{
    const QByteArray zip = goodZip();
    site.route("GET", kArchive, FakeResponse::bytes(zip, "application/zip").drip(64, 30));
    int calls = 0;
    const Result<VexoArchive> got = await(updater.download(offerFor(zip), [&](double) { ++calls; }));
    ASSERT_TRUE(got.ok()) << got.error().toStdString();
    EXPECT_GT(calls, 1);
}

TEST_F(DownloadTest, StatusOtherThan200FailsWithoutPartFile)
{
    const QByteArray zip = goodZip();
    site.route("GET", kArchive, FakeResponse::json(R"({"detail":"gone"})", 404));
    const Result<VexoArchive> got = await(updater.download(offerFor(zip)));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), u"HTTP 404"_s);
    EXPECT_TRUE(filesInUpdates().isEmpty());
}

TEST_F(DownloadTest, AddressWhoseNameIsNoPlainFileFailsBeforeAnythingIsTouched)
{
    put(inUpdates(u"health-429000.zip"_s), "older");
    VexoUpdate offer = offerFor(goodZip());
    offer.zip = site.baseUrl() + u"/static/updates/..%5Cx"_s;
    const Result<VexoArchive> got = await(updater.download(offer));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(filesInUpdates(), QStringList{u"health-429000.zip"_s});
    EXPECT_EQ(site.requests().size(), 0);
    EXPECT_FALSE(QFile::exists(folder.path() + u"/x"_s));
}

TEST_F(DownloadTest, CleanUpRemovesOlderArchivesPartsAndLogsOfTheApp)
{
    for (const QString& name : {u"health-429000.zip"_s, u"health-429000.zip.log"_s, u"health-429600.zip.part"_s,
                                u"health_apply.ps1"_s, u"health-old_apply.ps1"_s, u"numbers-5.zip"_s})
        put(inUpdates(name), "x");
    QDir().mkpath(inUpdates(u"health-folder"_s));
    const QByteArray zip = goodZip();
    serve(zip);
    ASSERT_TRUE(await(updater.download(offerFor(zip))).ok());
    EXPECT_EQ(filesInUpdates(), (QStringList{u"health-429600.zip"_s, u"health-old_apply.ps1"_s, u"health_apply.ps1"_s,
                                             u"numbers-5.zip"_s}));
    EXPECT_TRUE(QFileInfo(inUpdates(u"health-folder"_s)).isDir());
}

TEST_F(DownloadTest, TwoDownloadsOfOneOfferShareOneTransfer)
{
    const QByteArray zip = goodZip();
    site.route("GET", kArchive, FakeResponse::bytes(zip, "application/zip").drip(100, 20));
    int secondCalls = 0;
    auto first = updater.download(offerFor(zip));
    const Result<VexoArchive> second = await(updater.download(offerFor(zip), [&](double) { ++secondCalls; }));
    const Result<VexoArchive> firstResult = await(std::move(first));
    ASSERT_TRUE(firstResult.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(firstResult->path, second->path);
    EXPECT_EQ(site.count("GET", kArchive), 1);
    EXPECT_GT(secondCalls, 0);
}

TEST_F(DownloadTest, WithoutContentLengthProgressFollowsTheOfferedSizeOrStaysUnknown)
{
    const QByteArray zip = goodZip();
    FakeResponse noLength = FakeResponse::bytes(zip, "application/zip").drip(200, 10);
    noLength.announceLength = false;
    site.route("GET", kArchive, noLength);
    QList<double> fractions;
    ASSERT_TRUE(await(updater.download(offerFor(zip), [&](double f) { fractions << f; })).ok());
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_DOUBLE_EQ(fractions.last(), 1.0);

    QFile::remove(inUpdates(u"health-429600.zip"_s));
    fractions.clear();
    ASSERT_TRUE(await(updater.download(offerFor(zip, 429600, u"health-429600.zip"_s, false), [&](double f) {
                    fractions << f;
                })).ok());
    EXPECT_TRUE(fractions.isEmpty());
}
