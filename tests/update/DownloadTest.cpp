// Downloading an offer's archive into the update folder over a real HTTP server: reuse, the size held to the
// offer, time-outs, cancelling, the file-name rule, clean-up, the shared transfer, the digest taken as it streams
// and the check made as soon as the archive has arrived.

#include "UpdaterFixture.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString kArchive = u"/static/updates/health-429600.zip"_s;
} // namespace

class DownloadTest : public UpdaterFixture
{
protected:
    QByteArray log() const
    {
        QFile f(inUpdates(u"health-429600.zip.log"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(DownloadTest, StreamsToPartFileThenMovesItIntoPlaceWithItsDigest)
{
    const QByteArray zip = goodZip();
    serve(zip);
    QList<double> fractions;
    const VexoFetch got = await(updater.download(offerFor(zip), [&](double f) { fractions << f; }));
    ASSERT_TRUE(got.ok()) << got.error.toStdString();
    EXPECT_EQ(got.archive.path, inUpdates(u"health-429600.zip"_s));
    EXPECT_EQ(got.archive.sha256, sha(zip));
    EXPECT_EQ(filesInUpdates(), QStringList{u"health-429600.zip"_s});
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_DOUBLE_EQ(fractions.last(), 1.0);
    ASSERT_EQ(site.requests().size(), 1);
    EXPECT_EQ(site.requests().first().header("Accept-Encoding"), "identity");
    EXPECT_FALSE(site.requests().first().hasHeader("Cookie"));
}

TEST_F(DownloadTest, CompleteArchiveIsReusedWithoutARequestWhileItPassesTheCheck)
{
    const QByteArray zip = goodZip();
    put(inUpdates(u"health-429600.zip"_s), zip);
    const VexoFetch got = await(updater.download(offerFor(zip)));
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.archive.sha256, sha(zip));
    EXPECT_EQ(site.requests().size(), 0);

    // Of another length, or of the length but other bytes, it is fetched again.
    serve(zip);
    put(inUpdates(u"health-429600.zip"_s), zip.left(10));
    ASSERT_TRUE(await(updater.download(offerFor(zip))).ok());
    QByteArray changed = zip;
    changed[5] = static_cast<char>(changed[5] ^ 1);
    put(inUpdates(u"health-429600.zip"_s), changed);
    ASSERT_TRUE(await(updater.download(offerFor(zip))).ok());
    EXPECT_EQ(site.count("GET", kArchive), 2);
}

// A failed transfer leaves neither an archive nor a ".part" file behind. One that ran past the offer's size did
// not bring the signed archive: it is told as an update that could not be verified, not as a bad connection, and
// the offer is not fetched again in the run.
TEST_F(DownloadTest, FailedTransfersLeaveNothing)
{
    const QByteArray zip = goodZip();
    FakeResponse stall = FakeResponse::bytes(zip, "application/zip");
    stall.mode = FakeResponse::Mode::Stall;
    stall.truncateAt = 20;
    FakeResponse noLength = FakeResponse::bytes(zip + "trailing bytes", "application/zip");
    noLength.announceLength = false;
    const QString connection = u"Could not download — check your internet connection."_s;
    const QString unverified = u"The update could not be verified."_s;
    const struct
    {
        const char* what;
        FakeResponse answer;
        QString error;
        bool overran = false;
    } cases[] = {
        {"short body", FakeResponse::bytes(zip.left(zip.size() - 5), "application/zip"), u"incomplete download"_s},
        {"stalled body", stall, u"time-out"_s},
        {"no head", FakeResponse::hang(), u"time-out"_s},
        {"status 404", FakeResponse::json(R"({"detail":"gone"})", 404), u"HTTP 404"_s},
        {"longer than announced", FakeResponse::bytes(zip + "x", "application/zip"), u"longer than the offer"_s, true},
        {"longer, unannounced", noLength, u"longer than the offer"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VexoUpdater fresh{*prefs, registry, process, windows, {vexoPublicKeyOf(pem)}};
        fresh.setUpdateFolder(updates());
        // Short limits only where the site falls silent: elsewhere a slow machine must not turn the answer into a
        // time-out.
        const bool silent = c.error == u"time-out"_s;
        fresh.setTimeouts(silent ? 300 : 20'000, silent ? 300 : 10'000);
        site.route("GET", kArchive, c.answer);
        const VexoFetch got = await(fresh.download(offerFor(zip)));
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.stop, c.overran ? VexoFetch::Stop::Unverified : VexoFetch::Stop::Failed);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(got.text(), c.overran ? unverified : connection);
        EXPECT_EQ(fresh.isRefused(offerFor(zip)), c.overran) << "a failed transfer may be tried again";
        QStringList left = filesInUpdates();
        if (c.overran) { // the one line of why, as for any archive that fails its check
            EXPECT_EQ(left.takeFirst(), u"health-429600.zip.log"_s);
        }
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        QFile::remove(inUpdates(u"health-429600.zip.log"_s));
    }
}

// A 238-byte offer once received 50 MB: the transfer stops at the offered size, announced or not.
TEST_F(DownloadTest, BodyFarBeyondTheOfferStopsAtItsSize)
{
    constexpr qint64 MiB = 1024 * 1024;
    const QByteArray zip = goodZip();
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "unannounced");
        FakeResponse flood = FakeResponse::stream(50 * MiB, zip, "application/zip");
        flood.announceLength = announced;
        site.route("GET", kArchive, flood);
        const qint64 before = site.streamedBytes();
        VexoUpdater fresh{*prefs, registry, process, windows, {vexoPublicKeyOf(pem)}};
        fresh.setUpdateFolder(updates());
        const VexoFetch got = await(fresh.download(offerFor(zip)));
        EXPECT_EQ(got.stop, VexoFetch::Stop::Unverified);
        EXPECT_EQ(got.error, u"longer than the offer"_s);
        EXPECT_EQ(filesInUpdates(), QStringList{u"health-429600.zip.log"_s});
        QFile::remove(inUpdates(u"health-429600.zip.log"_s));
        EXPECT_LT(site.streamedBytes() - before, 8 * MiB) << "the body was not cut off";
    }
}

TEST_F(DownloadTest, CancelStopsTheTransferAtOnceAndLeavesNothing)
{
    const QByteArray zip = goodZip();
    // The whole body takes more than a second to drip, so a transfer that ran on after the cancel would be seen
    // sending all of it.
    site.route("GET", kArchive, FakeResponse::bytes(zip, "application/zip").drip(16, 100));
    const VexoUpdate offer = offerFor(zip);
    const qint64 before = site.streamedBytes();
    bool started = false;
    auto downloading = updater.download(offer, [&](double) { started = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 20'000));
    QElapsedTimer clock;
    clock.start();
    updater.cancelDownload(offer);
    const VexoFetch got = await(std::move(downloading));
    EXPECT_LT(clock.elapsed(), 20'000) << "the cancel hung";
    // The client hung up with the body still unsent: the site closes a whole drip only after its last piece.
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.openConnections() == 0; }, 20'000));
    EXPECT_LT(site.streamedBytes() - before, zip.size()) << "the transfer ran on after the cancel";
    EXPECT_EQ(got.stop, VexoFetch::Stop::Cancelled);
    EXPECT_TRUE(got.text().isEmpty()) << "a cancel the user made needs no word";
    EXPECT_TRUE(filesInUpdates().isEmpty());
    // Nothing is held against the offer: the next try fetches it whole.
    site.route("GET", kArchive, FakeResponse::bytes(zip, "application/zip"));
    EXPECT_TRUE(await(updater.download(offer)).ok());
}

TEST_F(DownloadTest, SlowDripWithinTheLimitsCompletes)
{
    const QByteArray zip = goodZip();
    site.route("GET", kArchive, FakeResponse::bytes(zip, "application/zip").drip(64, 30));
    int calls = 0;
    const VexoFetch got = await(updater.download(offerFor(zip), [&](double) { ++calls; }));
    ASSERT_TRUE(got.ok()) << got.error.toStdString();
    EXPECT_GT(calls, 1);
}

// Checked as soon as it has arrived: an archive that does not pass is deleted, logged and not fetched again in
// this run; an offer that cannot pass is refused before any byte is fetched.
TEST_F(DownloadTest, ArchivesAndOffersThatFailTheCheckAreRefusedForTheRun)
{
    const QByteArray zip = goodZip();
    QByteArray changed = zip;
    changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x20);
    const QByteArray symlinked = makeZip({{"health/", {}}, {"health/lib", "/etc", false, 0120777u}});
    struct Case
    {
        const char* what;
        QByteArray served;
        std::function<VexoUpdate()> offer;
        int fetches; // requests for the archive, in all
        QByteArray logged;
    };
    const Case cases[] = {
        {"changed digest", changed, [&] { return offerFor(zip); }, 1, "archive does not match its digest"},
        {"symlink entry", symlinked, [&] { return offerFor(symlinked); }, 1, "link or device in the archive"},
        {"unsigned", zip,
         [&] {
             VexoUpdate o = offerFor(zip);
             o.sig.clear();
             return o;
         },
         0, "the offer is not signed"},
        {"bad signature", zip,
         [&] {
             VexoUpdate o = offerFor(zip);
             o.build += 1;
             return o;
         },
         0, "bad signature"},
        {"no size", zip, [&] { return offerFor(zip, 429600, u"health-429600.zip"_s, false); }, 0,
         "the offer gives no size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(updates()).removeRecursively();
        site.clearRequests();
        serve(c.served);
        const VexoUpdate offer = c.offer();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const VexoFetch got = await(updater.download(offer));
            EXPECT_EQ(got.stop, VexoFetch::Stop::Unverified);
            EXPECT_EQ(got.text(), u"The update could not be verified."_s);
            EXPECT_FALSE(QFile::exists(inUpdates(u"health-429600.zip"_s)));
            EXPECT_FALSE(QFile::exists(inUpdates(u"health-429600.zip.part"_s)));
        }
        EXPECT_TRUE(updater.isRefused(offer));
        EXPECT_EQ(site.count("GET", kArchive), c.fetches) << "not fetched again in this run";
        const QList<QByteArray> lines = log().split('\n');
        ASSERT_EQ(lines.size(), 2) << "one line and its end";
        EXPECT_TRUE(lines.first().endsWith(QByteArray(" not installed: " + c.logged))) << lines.first().toStdString();
    }
}

TEST_F(DownloadTest, AddressWhoseNameIsNoPlainFileFailsBeforeAnythingIsTouched)
{
    put(inUpdates(u"health-429000.zip"_s), "older");
    VexoUpdate offer = offerFor(goodZip());
    offer.zip = site.baseUrl() + u"/static/updates/..%5Cx"_s;
    const VexoFetch got = await(updater.download(offer));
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
    const VexoFetch second = await(updater.download(offerFor(zip), [&](double) { ++secondCalls; }));
    const VexoFetch firstResult = await(std::move(first));
    ASSERT_TRUE(firstResult.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(firstResult.archive.path, second.archive.path);
    EXPECT_EQ(site.count("GET", kArchive), 1);
    EXPECT_GT(secondCalls, 0);
}

TEST_F(DownloadTest, WithoutContentLengthProgressFollowsTheOfferedSize)
{
    const QByteArray zip = goodZip();
    FakeResponse noLength = FakeResponse::bytes(zip, "application/zip").drip(200, 10);
    noLength.announceLength = false;
    site.route("GET", kArchive, noLength);
    QList<double> fractions;
    ASSERT_TRUE(await(updater.download(offerFor(zip), [&](double f) { fractions << f; })).ok());
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_DOUBLE_EQ(fractions.last(), 1.0);
}
