/*
 * Runs the practice store against temporary preferences, a fake clock and, in one test, a full
 * disk. Four keys hold the session log, the daily sadhana records, the confirmed gates and the
 * japa total. init reads them and merges in whatever was changed before it; after that an accepted
 * change goes to memory, is signalled and writes all four keys together. Tests seed raw values,
 * let the store load them and read the result back, through reopened preferences where it must be
 * shown that the value was really saved.
 */
#include "store/PracticeStore.h"

#include "support/FakeClock.h"
#include "support/FakeDisk.h"
#include "support/TempPrefs.h"
#include "utils/DayKey.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString kLog = QStringLiteral("yb.log");
const QString kSadhana = QStringLiteral("yb.sadhana");
const QString kGates = QStringLiteral("yb.gate_ok");
const QString kJapa = QStringLiteral("yb.japa");

// A missing key and text that does not parse both give null, which equals neither an empty object
// nor an empty array, so the comparisons below can tell them apart.
Json storedJson(Preferences& prefs, const QString& key)
{
    const auto text = prefs.string(key);
    if (!text)
        return Json();
    auto parsed = json::parse(*text);
    return parsed ? parsed.value() : Json();
}

Json entry(const char* day, const char* kind, int secs)
{
    return Json{{"day", day}, {"kind", kind}, {"key", "k"}, {"secs", secs}};
}

class PracticeStoreTest : public ::testing::Test
{
protected:
    // 5 March 2024, 09:00 local.
    FakeClock clock;
    TempPrefs prefs;

    // Waits for init to finish, so anything a test seeds must be committed before this call.
    std::unique_ptr<PracticeStore> loaded()
    {
        auto store = std::make_unique<PracticeStore>(clock);
        QCoro::waitFor(store->init(&prefs.get()));
        return store;
    }
};

} // namespace

TEST_F(PracticeStoreTest, SessionsUnderThirtySecondsAreDropped)
{
    auto store = loaded();
    QSignalSpy changed(store.get(), &PracticeStore::changed);
    QCoro::waitFor(store->addSession(QStringLiteral("breath"), QStringLiteral("box"), 29));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(store->log().empty());
    EXPECT_FALSE(prefs->contains(kLog));

    QCoro::waitFor(store->addSession(QStringLiteral("breath"), QStringLiteral("box"), 30));
    EXPECT_EQ(changed.count(), 1);
    Preferences& again = prefs.reopen();
    // Compared as text, so the order of the members counts too.
    EXPECT_EQ(json::dump(storedJson(again, kLog)),
              QStringLiteral(R"([{"day":"2024-03-05","kind":"breath","key":"box","secs":30}])"));
    // Every change writes all four keys.
    EXPECT_EQ(storedJson(again, kSadhana), Json::object());
    EXPECT_EQ(again.stringList(kGates), QStringList());
    EXPECT_EQ(again.integer(kJapa), 0);
}

TEST_F(PracticeStoreTest, TheLogKeepsTheLastTwoThousand)
{
    Json log = Json::array();
    // Keys 0 to 1999 fill the log exactly. One more pushes out the oldest, so the stored log then
    // starts at 1 and ends with the newest.
    for (int i = 0; i < 2000; ++i)
        log.push_back(Json{{"day", "2024-03-01"}, {"kind", "yoga"}, {"key", std::to_string(i)}, {"secs", 60}});
    prefs->commit(PrefBatch().setString(kLog, json::dump(log)));
    auto store = loaded();
    ASSERT_EQ(store->log().size(), 2000u);
    QCoro::waitFor(store->addSession(QStringLiteral("yoga"), QStringLiteral("newest"), 60));
    const Json stored = storedJson(prefs.reopen(), kLog);
    ASSERT_EQ(stored.size(), 2000u);
    EXPECT_EQ(json::str(stored.front(), "key"), QStringLiteral("1"));
    EXPECT_EQ(json::str(stored.back(), "key"), QStringLiteral("newest"));
}

TEST_F(PracticeStoreTest, EachKeyIsReadOnItsOwnAndWhatCannotBeReadIsKeptAside)
{
    // Cut off before its two closing braces, so the text does not parse and not even its one day
    // is taken over.
    const QString badSadhana = QStringLiteral("{\"2024-03-04\": {\"done\": [\"Asana\"]");
    // Five items, of which two can be used: the 5 is no object, yesterday is no date and a quoted
    // 60 is no number.
    const QString foreignLog =
        QStringLiteral(R"([{"day":"2024-03-04","kind":"yoga","key":"morning","secs":300},)"
                       R"(5,{"day":"yesterday","kind":"yoga","key":"x","secs":40},)"
                       R"({"day":"2024-03-04","kind":"breath","key":"box","secs":"60"},)"
                       R"({"day":"2024-03-04","kind":"breath","key":"box","secs":60,"extra":1}])");
    PrefBatch seed;
    // The japa total is stored as text rather than as a number, and the name for its copy is
    // already taken, so the new copy has to move on to .broken.2.
    seed.setString(kLog, foreignLog)
        .setString(kSadhana, badSadhana)
        .setStringList(kGates, {QStringLiteral("energiser"), QStringLiteral("energiser"), QStringLiteral("retention")})
        .setString(kJapa, QStringLiteral("216"))
        .setString(QStringLiteral("yb.japa.broken"), QStringLiteral("an older copy"));
    ASSERT_TRUE(prefs->commit(seed));

    auto store = loaded();
    ASSERT_EQ(store->log().size(), 2u) << "the readable entries stay";
    EXPECT_EQ(json::str(store->log()[1], "key"), QStringLiteral("box"));
    EXPECT_EQ(json::integer(store->log()[1], "extra", 0), 1) << "members of ours we do not know are kept";
    EXPECT_TRUE(store->sadhana().empty());
    EXPECT_EQ(store->gateOk(), (QStringList{QStringLiteral("energiser"), QStringLiteral("retention")}));
    EXPECT_EQ(store->japaTotal(), 0);

    // Kept aside at once, before any save, without touching an older copy.
    EXPECT_EQ(prefs->string(QStringLiteral("yb.log.broken")), foreignLog);
    EXPECT_EQ(prefs->string(QStringLiteral("yb.sadhana.broken")), badSadhana);
    EXPECT_EQ(prefs->string(QStringLiteral("yb.japa.broken")), QStringLiteral("an older copy"));
    EXPECT_EQ(prefs->string(QStringLiteral("yb.japa.broken.2")), QStringLiteral("216"));
    EXPECT_FALSE(prefs->contains(QStringLiteral("yb.gate_ok.broken"))) << "repeats are no damage";

    // Counting starts from 0, not from the unreadable 216. The save writes the two readable
    // entries over the old log, so from then on only the copy aside holds the dropped ones.
    QCoro::waitFor(store->addJapa(108));
    Preferences& again = prefs.reopen();
    EXPECT_EQ(again.integer(kJapa), 108);
    EXPECT_EQ(storedJson(again, kLog).size(), 2u);
    EXPECT_EQ(again.string(QStringLiteral("yb.sadhana.broken")), badSadhana);

    // Values of the wrong kind altogether.
    TempPrefs other;
    // Each key holds a type other than the one expected. The copy keeps the value's own type: 7 is
    // read back as an integer, the gate as a string and the empty list as a list.
    other->commit(
        PrefBatch().setInt(kLog, 7).setString(kGates, QStringLiteral("energiser")).setStringList(kSadhana, {}));
    PracticeStore second(clock);
    QCoro::waitFor(second.init(&other.get()));
    EXPECT_TRUE(second.log().empty());
    EXPECT_TRUE(second.gateOk().isEmpty());
    EXPECT_EQ(other->integer(QStringLiteral("yb.log.broken")), 7);
    EXPECT_EQ(other->string(QStringLiteral("yb.gate_ok.broken")), QStringLiteral("energiser"));
    EXPECT_EQ(other->stringList(QStringLiteral("yb.sadhana.broken")), QStringList());
}

TEST_F(PracticeStoreTest, ASaveThatFailsIsAnsweredAndTheCopyAsideGoesWithTheNextOneThatWorks)
{
    ASSERT_TRUE(prefs->commit(PrefBatch().setString(kJapa, QStringLiteral("216"))));
    std::unique_ptr<PracticeStore> store;
    {
        fakedisk::Scope disk(fakedisk::Mode::Full);
        store = loaded();
        QSignalSpy changed(store.get(), &PracticeStore::changed);
        // The failed save shows in the return value alone: the signal still comes, and memory
        // already holds 108.
        EXPECT_FALSE(QCoro::waitFor(store->addJapa(108)));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(store->japaTotal(), 108);
    }
    EXPECT_EQ(prefs->string(kJapa), QStringLiteral("216")) << "nothing overwrote the unreadable value";
    // The disk works again, and saving a gate carries along everything still owed: the copy of
    // 216, the total of 108 and the gate itself.
    EXPECT_TRUE(QCoro::waitFor(store->confirmGate(QStringLiteral("energiser"))));
    Preferences& again = prefs.reopen();
    EXPECT_EQ(again.string(QStringLiteral("yb.japa.broken")), QStringLiteral("216"));
    EXPECT_EQ(again.integer(kJapa), 108);
    EXPECT_EQ(again.stringList(kGates), QStringList{QStringLiteral("energiser")});
}

TEST_F(PracticeStoreTest, ChangesBeforeLoadingAreMergedIntoWhatWasStored)
{
    Json log = Json::array({entry("2024-03-04", "yoga", 300)});
    prefs->commit(PrefBatch()
                      .setString(kLog, json::dump(log))
                      .setString(kSadhana, QStringLiteral(R"({"2024-03-04":{"done":["Asana"]}})"))
                      .setStringList(kGates, {QStringLiteral("energiser")})
                      .setInt(kJapa, 100));

    // With no preferences given yet, the four changes live in memory only, with one signal each.
    // init adds the fifth signal.
    PracticeStore store(clock);
    QSignalSpy changed(&store, &PracticeStore::changed);
    QCoro::waitFor(store.addSession(QStringLiteral("breath"), QStringLiteral("box"), 60));
    QCoro::waitFor(store.addJapa(108));
    QCoro::waitFor(store.confirmGate(QStringLiteral("retention")));
    QCoro::waitFor(store.setSadhana(Json{{"done", {"Study"}}}));
    EXPECT_EQ(store.log().size(), 1u) << "shown before loading";
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(prefs->contains(QStringLiteral("yb.sadhana.broken")));

    QCoro::waitFor(store.init(&prefs.get()));
    EXPECT_EQ(changed.count(), 5);
    // Stored log entries come before the new ones, the totals are added, 100 + 108 = 208, and the
    // gates and days are united. A failed ASSERT_EQ leaves only the lambda, so the second call
    // still runs.
    const auto check = [](Preferences* p) {
        const Json stored = storedJson(*p, kLog);
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(json::str(stored[0], "kind"), QStringLiteral("yoga"));
        EXPECT_EQ(json::str(stored[1], "kind"), QStringLiteral("breath"));
        EXPECT_EQ(p->integer(kJapa), 208);
        EXPECT_EQ(p->stringList(kGates), (QStringList{QStringLiteral("energiser"), QStringLiteral("retention")}));
        const Json sadhana = storedJson(*p, kSadhana);
        EXPECT_TRUE(sadhana.contains("2024-03-04"));
        EXPECT_EQ(sadhana["2024-03-05"]["done"], Json::array({"Study"}));
    };
    check(&prefs.get());
    check(&prefs.reopen());
}

TEST_F(PracticeStoreTest, WeekMinutesAndCountedDays)
{
    // Seven entries on six days, 4 March having two. They are out of order, so neither the week
    // nor the day count may rely on a sorted log.
    Json log = Json::array({entry("2024-03-05", "breath", 50), entry("2024-03-03", "breath", 40),
                            entry("2024-02-28", "breath", 600), entry("2024-02-27", "breath", 600),
                            entry("2024-03-04", "meditate", 30), entry("2024-03-04", "japa", 30),
                            entry("2024-03-06", "yoga", 600)});
    prefs->commit(PrefBatch().setString(kLog, json::dump(log)));
    auto store = loaded();
    const auto week = store->weekMinutes(clock.now());
    // 50 + 40 s = 90 s = 2 min; 28 February is the seventh day back, 27 February is outside.
    EXPECT_EQ(week.value(QStringLiteral("breath")), 12);
    EXPECT_EQ(week.value(QStringLiteral("meditate")), 1);
    EXPECT_EQ(week.value(QStringLiteral("japa")), 1);
    EXPECT_FALSE(week.contains(QStringLiteral("yoga"))) << "a day after now is not this week";
    // Every logged day counts here, also the one outside the week and the one after today.
    EXPECT_EQ(store->practiceDays().size(), 6);

    // A focus that is only chosen does not make the day count; it takes focus_done or an item in
    // done.
    QCoro::waitFor(store->setSadhana(Json{{"done", Json::array()}, {"focus", "ahimsa"}, {"focus_done", false}}));
    EXPECT_FALSE(store->sadhanaDays().contains(QStringLiteral("2024-03-05")));
    QCoro::waitFor(store->setSadhana(Json{{"done", Json::array()}, {"focus", "ahimsa"}, {"focus_done", true}}));
    EXPECT_TRUE(store->sadhanaDays().contains(QStringLiteral("2024-03-05")));
    QCoro::waitFor(store->setSadhana(Json{{"done", {"Asana"}}}));
    EXPECT_TRUE(store->sadhanaDays().contains(QStringLiteral("2024-03-05")));
}

TEST_F(PracticeStoreTest, TodayAndGates)
{
    auto store = loaded();
    // With no record for the day, today answers with an empty one made for the caller.
    EXPECT_EQ(store->today(), (Json{{"done", Json::array()}}));
    EXPECT_TRUE(store->sadhana().empty()) << "the fresh record is not stored";

    QSignalSpy changed(store.get(), &PracticeStore::changed);
    QCoro::waitFor(store->confirmGate(QStringLiteral("energiser")));
    // A gate confirmed twice is listed once, yet each call still signals.
    QCoro::waitFor(store->confirmGate(QStringLiteral("energiser")));
    EXPECT_EQ(store->gateOk(), QStringList{QStringLiteral("energiser")});
    EXPECT_EQ(changed.count(), 2);

    // The day is the clock's at each call.
    QCoro::waitFor(store->setSadhana(Json{{"done", {"Asana"}}, {"note", "kept"}}));
    // A day later the same store answers with a new record, while the earlier one stays under its
    // own date.
    clock.advanceMs(24LL * 3600 * 1000);
    EXPECT_EQ(store->today(), (Json{{"done", Json::array()}}));
    EXPECT_EQ(store->sadhana()["2024-03-05"]["note"], "kept");
}

TEST_F(PracticeStoreTest, WhileItLoadsItShowsItsOwnChangesAndMergesThemIntoWhatWasStored)
{
    prefs->commit(PrefBatch()
                      .setString(kLog, json::dump(Json::array({entry("2024-03-04", "yoga", 300)})))
                      .setString(kSadhana, QStringLiteral(R"({"2024-03-04":{"done":["Asana"]}})")));
    PracticeStore store(clock);
    // Keeping the task without waiting for it holds the store between init and loaded, where reads
    // must answer without the stored data.
    auto loading = store.init(&prefs.get()); // read and decoded on a worker
    EXPECT_FALSE(store.isLoaded());
    EXPECT_TRUE(store.log().empty());
    EXPECT_TRUE(store.sadhanaDays().isEmpty());
    EXPECT_EQ(store.today(), (Json{{"done", Json::array()}}));
    // The answer is false because nothing is saved yet, though the entry is already listed and
    // counted in the week.
    EXPECT_FALSE(QCoro::waitFor(store.addSession(QStringLiteral("breath"), QStringLiteral("box"), 60))) << "not yet";
    EXPECT_EQ(store.log().size(), 1u);
    EXPECT_EQ(store.weekMinutes(clock.now()).value(QStringLiteral("breath")), 1);

    QCoro::waitFor(loading);
    EXPECT_TRUE(store.isLoaded());
    ASSERT_EQ(store.log().size(), 2u);
    EXPECT_EQ(json::str(store.log()[1], "kind"), QStringLiteral("breath"));
    EXPECT_EQ(store.sadhanaDays(), QSet<QString>{QStringLiteral("2024-03-04")});
    EXPECT_EQ(storedJson(*prefs, kLog).size(), 2u) << "merged and saved";
}

TEST_F(PracticeStoreTest, TenYearsOfSadhanaDaysAreSavedAndReadBackByteForByte)
{
    // Stored as they were kept, in their own order (here two days swapped), with a member of another version.
    const QDate today = clock.now().date();
    QStringList days;
    for (int d = 3650; d >= 1; --d) {
        // Put together by hand and without spaces, because it is compared with the store's output
        // character by character. The day number varies the members: d = 97 gets a focus, marked
        // true, and a note, while d = 388 gets a note but no focus.
        QString record = QStringLiteral(R"({"done":["Asana","Study"])");
        if (d % 4)
            record += QStringLiteral(R"(,"focus":"satya","focus_done":)") +
                      (d % 3 ? QStringLiteral("true") : QStringLiteral("false"));
        if (d % 97 == 0)
            record += QStringLiteral(R"(,"note":"kept"})");
        else
            record += QLatin1Char('}');
        days << QLatin1Char('"') + dayKey(today.addDays(-d)) + QStringLiteral("\":") + record;
    }
    // A container that sorts its keys would put these two back in order and fail the comparison.
    days.swapItemsAt(10, 11);
    const QString text = QLatin1Char('{') + days.join(QLatin1Char(',')) + QLatin1Char('}');
    prefs->commit(PrefBatch().setString(kSadhana, text));
    // Takes off the closing brace and adds today at the end, which is where a new day must land.
    const QString withToday = text.chopped(1) + QStringLiteral(R"(,"2024-03-05":{"done":["Meditation"]}})");
    {
        auto store = loaded();
        EXPECT_EQ(store->sadhana().size(), 3650u);
        EXPECT_EQ(json::dump(store->sadhana()), text);
        ASSERT_TRUE(QCoro::waitFor(store->addJapa(1))); // every key is written
        EXPECT_EQ(prefs->string(kSadhana), text);
        ASSERT_TRUE(QCoro::waitFor(store->setSadhana(Json{{"done", {"Meditation"}}})));
        EXPECT_EQ(prefs->string(kSadhana), withToday);
    }
    auto again = std::make_unique<PracticeStore>(clock);
    QCoro::waitFor(again->init(&prefs.reopen()));
    EXPECT_EQ(json::dump(again->sadhana()), withToday);
    EXPECT_EQ(again->today(), (Json{{"done", {"Meditation"}}}));
    // All 3650 old days have items in done, so each counts whatever its focus_done says, and today
    // makes 3651.
    EXPECT_EQ(again->sadhanaDays().size(), 3651);
}
