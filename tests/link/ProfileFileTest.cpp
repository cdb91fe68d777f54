// The shared profile file: where it lives, what is written and in which order, what reads as empty, and that
// a reader in another process never catches it half written.

#include "link/VexoLink.h"
#include "link/VexoRegistry.h"
#include "support/Await.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Points APPDATA at a fresh folder for one test and puts the environment back afterwards.
class ProfileFileTest : public ::testing::Test
{
protected:
    // qgetenv gives an empty array for an unset variable and for an empty one, so m_had records
    // which it was and TearDown can restore exactly that.
    void SetUp() override
    {
        m_saved = qgetenv("APPDATA");
        m_had = qEnvironmentVariableIsSet("APPDATA");
        qputenv("APPDATA", dir.path().toUtf8());
    }
    // Runs even when a test stops at a failed ASSERT, so tests may change APPDATA again without
    // undoing it.
    void TearDown() override
    {
        if (m_had)
            qputenv("APPDATA", m_saved);
        else
            qunsetenv("APPDATA");
    }

    // Built from dir and not from the environment, so it keeps naming the same file after a test
    // has changed APPDATA.
    QString file() const { return dir.path() + u"/VEXO/profile.json"_s; }
    // Opening with WriteOnly truncates, so nothing of an earlier case remains, and f is closed on
    // return, before the code under test reads. A failed ASSERT here leaves only this helper, not
    // the test.
    void put(const QByteArray& bytes) const
    {
        QDir().mkpath(dir.path() + u"/VEXO"_s);
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    FakeSite site;
    TempPrefs prefs;
    VexoRegistry registry{*prefs, nullptr, site.baseUrl()};

private:
    QByteArray m_saved;
    bool m_had = false;
};

} // namespace

TEST_F(ProfileFileTest, LivesUnderAppDataElseInTheConfigFolder)
{
    EXPECT_EQ(vexoProfilePath(), QDir(dir.path()).filePath(u"VEXO/profile.json"_s));

    QTemporaryDir config;
    // Put back by hand at the end, as TearDown looks after APPDATA only.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    for (const char* appData : {"", "relative/folder"}) {
        qputenv("APPDATA", appData);
        EXPECT_EQ(vexoProfilePath(), QDir(config.path()).filePath(u"VEXO/profile.json"_s)) << appData;
    }
    qunsetenv("APPDATA");
    EXPECT_EQ(vexoProfilePath(), QDir(config.path()).filePath(u"VEXO/profile.json"_s));
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(ProfileFileTest, WritesTheNineDetailsTrimmedInOrderThenWhenAndWho)
{
    // Set out of order and with entries that must not come through as given: "colour" is not a
    // shared detail, a blank mobile is left out, and the caller's _by gives way to "health".
    Fields profile;
    profile.set(u"facing"_s, u" East "_s);
    profile.set(u"_by"_s, u"vastu"_s);
    profile.set(u"mobile"_s, u"   "_s);
    profile.set(u"name"_s, u"  Asha Rao"_s);
    profile.set(u"colour"_s, u"green"_s);
    profile.set(u"plot_l"_s, u"40"_s);
    profile.set(u"dob"_s, u"1990-04-02"_s);
    ASSERT_TRUE(writeVexoProfile(file(), profile, 1767225600123));
    EXPECT_EQ(contents(), QByteArray(R"({"name":"Asha Rao","dob":"1990-04-02","plot_l":"40","facing":"East",)"
                                     R"("_at":"1767225600123","_by":"health"})"));

    const Fields back = readVexoProfile(file());
    QStringList keys;
    for (const auto& [key, value] : back)
        keys << key;
    EXPECT_EQ(keys, (QStringList{u"name"_s, u"dob"_s, u"plot_l"_s, u"facing"_s, u"_at"_s, u"_by"_s}));

    ASSERT_TRUE(writeVexoProfile(file(), Fields{}, 5));
    EXPECT_EQ(contents(), QByteArray(R"({"_at":"5","_by":"health"})")) << "nothing to share still says who wrote";
}

TEST_F(ProfileFileTest, ReadsEveryEntryAsTextInTheFilesOrder)
{
    // Numbers and booleans come back as their JSON text and a nested object as compact JSON. _by
    // stays "vastu", since reading, unlike writing, keeps the sender.
    put(R"({"bearing":45.5,"plot_b":30,"name":"Ravi","flag":true,"_by":"vastu","other":{"x":1}})");
    const Fields read = await(loadVexoProfile());
    EXPECT_EQ(read.entries(), (QList<Fields::Entry>{{u"bearing"_s, u"45.5"_s},
                                                    {u"plot_b"_s, u"30"_s},
                                                    {u"name"_s, u"Ravi"_s},
                                                    {u"flag"_s, u"true"_s},
                                                    {u"_by"_s, u"vastu"_s},
                                                    {u"other"_s, u"{\"x\":1}"_s}}));
}

TEST_F(ProfileFileTest, AnythingButAJsonObjectReadsAsEmpty)
{
    // A well-formed object of 9 + 10485760 + 2 bytes, so only its size can make it read as empty.
    QByteArray huge = R"({"name":")";
    huge += QByteArray(10 * 1024 * 1024, 'a');
    huge += R"("})";
    struct Case
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a list", R"([{"name":"Asha"}])"},
        {"a text", R"("Asha")"},
        {"not JSON", "name=Asha"},
        {"cut short", R"({"name":"As)"},
        {"empty", ""},
        {"not UTF-8", "{\"name\":\"\xC3\x28\"}"},
        {"10 MB", huge},
    };
    for (const auto& c : cases) {
        put(c.bytes);
        EXPECT_TRUE(await(loadVexoProfile()).isEmpty()) << c.what;
        EXPECT_EQ(contents(), c.bytes) << c.what << ": reading never rewrites the file";
    }
    QFile::remove(file());
    EXPECT_TRUE(await(loadVexoProfile()).isEmpty()) << "no file";
    QDir().mkpath(file());
    EXPECT_TRUE(await(loadVexoProfile()).isEmpty()) << "a folder in its place";
}

TEST_F(ProfileFileTest, SharingAnswersHowManyOtherAppsGotTheDetails)
{
    EXPECT_EQ(await(shareVexoProfile(registry, Fields{{u"name"_s, u"Asha"_s}})), 15);
    EXPECT_EQ(readVexoProfile(file()).value(u"name"_s), u"Asha"_s);

    // Five apps are served and health is one of them, so the answer becomes 5 - 1 = 4: the count
    // follows the refreshed registry.
    site.route("GET", u"/static/vexo-apps.json"_s,
               FakeResponse::json(R"({"apps":[{"id":"a","name":"A"},{"id":"b","name":"B"},{"id":"c","name":"C"},
                                             {"id":"health","name":"H"},{"id":"d","name":"D"}]})"));
    ASSERT_TRUE(await(registry.refreshVexoRegistry(true)));
    EXPECT_EQ(await(shareVexoProfile(registry, Fields{{u"name"_s, u"Asha"_s}})), 4);

    // The VEXO folder cannot be made: a file stands where it should be.
    QTemporaryDir blocked;
    QFile stone(blocked.path() + u"/VEXO"_s);
    ASSERT_TRUE(stone.open(QIODevice::WriteOnly));
    stone.close();
    qputenv("APPDATA", blocked.path().toUtf8());
    // The registry still lists four other apps, so the 0 comes from the failed write.
    EXPECT_EQ(await(shareVexoProfile(registry, Fields{{u"name"_s, u"Asha"_s}})), 0);
}

TEST_F(ProfileFileTest, AReaderNeverSeesHalfAFile)
{
    // The reader needs a complete file from its first pass; a missing one reads as empty and would
    // count as torn.
    ASSERT_TRUE(writeVexoProfile(file(), Fields{{u"name"_s, u"start"_s}}, 0));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    // Another application reading the file while this one writes it; plain file reads, no event loop.
    std::thread reader([&] {
        const QString path = file();
        while (!done.load()) {
            const Fields read = readVexoProfile(path);
            ++reads;
            // _by is the last key written, and a cut file does not parse and reads as empty, so a
            // partial file cannot show "health" here.
            if (read.value(u"_by"_s) != u"health"_s)
                ++torn;
        }
    });
    // A second writer at the same time, as another copy of this application would be.
    std::atomic<int> failedWrites{0};
    auto write = [&](QChar fill) {
        for (int i = 0; i < 1000; ++i) {
            // Names run from 1 to 300 characters and drop back to 1 at i = 300, so the file
            // shrinks as well as grows; overwriting a longer file in place could leave an old
            // tail.
            Fields profile{{u"name"_s, QString(1 + i % 300, fill)}, {u"business"_s, QString::number(i)}};
            if (!writeVexoProfile(file(), profile, i))
                ++failedWrites;
        }
    };
    std::thread other(write, QLatin1Char('y'));
    write(QLatin1Char('x'));
    // Both writers end before done is set, so the reader is not stopped while writes go on, and it
    // is joined before its counters are checked.
    other.join();
    done = true;
    reader.join();
    EXPECT_EQ(failedWrites.load(), 0);
    // Without at least one read, zero torn reads would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0) << "of " << reads.load() << " reads";
    // Either thread may write last, but each ends with i = 999, so the result is the same.
    EXPECT_EQ(readVexoProfile(file()).value(u"business"_s), u"999"_s);
}
