/*
 * Runs the habit store against temporary preferences and a clock the tests control. Habits, logs
 * and scorecard live under three keys that are loaded together by init and written together by
 * each save. Changes show in memory and are signalled at once, whether or not the save succeeds,
 * and a change made before loading ends is replaced by the stored data. Values that cannot be read
 * in full are copied to a backup key by the next save that works. The last tests compare the log's
 * own JSON writer and stream reader with the general JSON code.
 */
#include "store/HabitStore.h"

#include "support/FakeClock.h"
#include "support/FakeDisk.h"
#include "support/TempPrefs.h"
#include "utils/DayKey.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// These names are the storage format: the tests write them directly, and the backup keys are built
// from them by adding ".unreadable".
const QString habitsKey = QStringLiteral("hb.habits");
const QString logKey = QStringLiteral("hb.log");
const QString scorecardKey = QStringLiteral("hb.scorecard");

// Texts as the stored form writes them: compact, members in their fixed or stored order.
const QString storedHabits = QStringLiteral(
    R"([{"id":"h1700000000000001","name":"Walk every day","area":"Movement","kind":"build","time":"Evening",)"
    R"("tiny":"Put on your shoes and walk for two minutes","cue":"I come home from work","tip":"t","note":"",)"
    R"("start":"2024-03-01","archived":false},)"
    R"({"id":"h1700000000000002","name":"धूम्रपान छोड़ें","area":"Health","kind":"break","time":"Any time",)"
    R"("tiny":"Gum \"mint\"","cue":"I crave\na cigarette","tip":"","note":"Ask your doctor.",)"
    R"("start":"2024-03-02","archived":true}])");
// Days are out of date order, the second habit's log comes first and "maybe" is no usual status. A
// store that sorted or dropped anything here would fail the byte comparison.
const QString storedLog = QStringLiteral(
    R"({"h1700000000000002":{"2024-03-05":"slip","2024-03-03":"held"},"h1700000000000001":{"2024-03-04":"done",)"
    R"("2024-03-02":"done","2024-03-03":"maybe"}})");
// The rows differ in member order and the last has no mark, so a rewrite that filled in defaults
// or reordered members would show.
const QString storedScorecard = QStringLiteral(
    R"([{"text":"Check phone on waking","mark":"-"},{"mark":"+","text":"Walk after lunch"},{"text":"Tea"}])");

// Only id, name and kind matter to the tests that use this; the rest is fixed, so two habits with
// the same three values are equal.
Habit habit(const QString& id, const QString& name, const QString& kind = QStringLiteral("build"))
{
    return Habit(id, name, QStringLiteral("Health"), kind, QStringLiteral("Morning"), QStringLiteral("tiny"),
                 QStringLiteral("cue"), QString(), QString(), QStringLiteral("2024-03-01"), false);
}

// Stores opened in one test share these preferences and this clock, so a second store sees what
// the first one saved. Both members are used by reference and have to outlive the stores.
class HabitStoreTest : public ::testing::Test
{
protected:
    // Returns a store that has finished loading. Tests of the time before or during loading build
    // a HabitStore themselves instead.
    std::unique_ptr<HabitStore> open()
    {
        auto store = std::make_unique<HabitStore>(*prefs, clock);
        QCoro::waitFor(store->init());
        return store;
    }
    // Writes past the store, as if the value had been there before. The assertion needs a function
    // returning void, and a failure leaves only this helper, not the test that called it.
    void put(const QString& key, const QString& text) { ASSERT_TRUE(prefs->commit(PrefBatch().setString(key, text))); }
    // The marker keeps a key that has no text apart from one that holds an empty text.
    QString stored(const QString& key) { return prefs->string(key).value_or(QStringLiteral("<absent>")); }

    TempPrefs prefs;
    FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
};

} // namespace

TEST_F(HabitStoreTest, FirstStartIsEmptyAndTheFirstChangeWritesAllThreeKeys)
{
    auto store = open();
    EXPECT_TRUE(store->isLoaded());
    EXPECT_TRUE(store->habits().isEmpty());
    EXPECT_EQ(store->logs().size(), 0);
    EXPECT_TRUE(store->scorecard().empty());
    // Loading from empty preferences writes nothing; the keys appear with the first change.
    EXPECT_TRUE(prefs->keys().isEmpty());

    QSignalSpy changed(store.get(), &HabitStore::changed);
    // The scorecard is already empty, yet setting it to empty again still counts as a change: it
    // signals once and saves. Other tests use this as a cheap way to force a save.
    ASSERT_TRUE(QCoro::waitFor(store->setScorecard({})));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(habitsKey), QStringLiteral("[]"));
    EXPECT_EQ(stored(logKey), QStringLiteral("{}"));
    EXPECT_EQ(stored(scorecardKey), QStringLiteral("[]"));
}

TEST_F(HabitStoreTest, StoredTextsComeBackByteForByte)
{
    put(habitsKey, storedHabits);
    put(logKey, storedLog);
    put(scorecardKey, storedScorecard);
    auto store = open();
    ASSERT_EQ(store->habits().size(), 2);
    EXPECT_TRUE(store->habits()[1].archived());
    EXPECT_EQ(store->active().size(), 1);
    EXPECT_EQ(store->logOf(QStringLiteral("h1700000000000001")).value(QStringLiteral("2024-03-03")),
              QStringLiteral("maybe"));
    // A change of one part rewrites all three keys; the others come back exactly as they were stored.
    ASSERT_TRUE(QCoro::waitFor(store->setScorecard(store->scorecard())));
    EXPECT_EQ(stored(habitsKey), storedHabits);
    EXPECT_EQ(stored(logKey), storedLog);
    EXPECT_EQ(stored(scorecardKey), storedScorecard);
    // An unknown status and a row without a mark are still readable, so no backup is made.
    EXPECT_FALSE(prefs->contains(QStringLiteral("hb.habits.unreadable")));
}

TEST_F(HabitStoreTest, ChangesSurviveAReopenedFile)
{
    {
        // The inner scope destroys this store before the preferences are reopened below.
        auto store = open();
        const QString a = store->newId();
        ASSERT_TRUE(QCoro::waitFor(store->upsert(habit(a, QStringLiteral("Walk")))));
        const QString b = store->newId();
        ASSERT_TRUE(QCoro::waitFor(store->upsert(habit(b, QStringLiteral("Smoking"), QStringLiteral("break")))));
        ASSERT_TRUE(QCoro::waitFor(store->mark(a, QDate(2024, 3, 5), QStringLiteral("done"))));
        ASSERT_TRUE(QCoro::waitFor(store->mark(a, QDate(2024, 3, 4), QStringLiteral("done"))));
        ASSERT_TRUE(QCoro::waitFor(store->mark(b, QDate(2024, 3, 5), QStringLiteral("slip"))));
        // Day 5 is marked a second time with the same status. The entry must keep its first place,
        // ahead of day 4, as the list compared below shows.
        ASSERT_TRUE(QCoro::waitFor(store->mark(a, QDate(2024, 3, 5), QStringLiteral("done"))));
        ASSERT_TRUE(QCoro::waitFor(store->upsert(habit(a, QStringLiteral("Walk more")))));
        ASSERT_TRUE(QCoro::waitFor(store->setScorecard(
            {Json::parse(R"({"text": "Tea", "mark": "+"})"), Json::parse(R"({"text": "Scroll", "mark": "-"})")})));
    }
    // Taken before the reopen, to compare with the text the new store makes from the habits it has
    // read.
    const QString habitsBefore = stored(habitsKey);
    prefs.reopen();
    auto store = open();
    ASSERT_EQ(store->habits().size(), 2);
    EXPECT_EQ(store->habits()[0].name(), QStringLiteral("Walk more")); // an edited habit keeps its place
    EXPECT_EQ(store->habits()[1].kind(), QStringLiteral("break"));
    const QString a = store->habits()[0].id();
    // Entries keep the order in which they were first marked, so March 5 stands before March 4.
    EXPECT_EQ(store->logOf(a).entries(),
              (QList<DayLog::Entry>{{QStringLiteral("2024-03-05"), QStringLiteral("done")},
                                    {QStringLiteral("2024-03-04"), QStringLiteral("done")}}));
    EXPECT_EQ(store->logOf(store->habits()[1].id()).value(QDate(2024, 3, 5)), QStringLiteral("slip"));
    ASSERT_EQ(store->scorecard().size(), 2u);
    EXPECT_EQ(json::dump(store->scorecard()[1]), QStringLiteral(R"({"text":"Scroll","mark":"-"})"));
    EXPECT_EQ(store->habitsText(), habitsBefore);
}

TEST_F(HabitStoreTest, OneUnreadableKeyEmptiesOnlyItsOwnPartAndIsKeptAside)
{
    const QString broken = QStringLiteral(R"({"h1": {"2024-03-01": "done")"); // cut off
    put(habitsKey, storedHabits);
    put(logKey, broken);
    put(scorecardKey, storedScorecard);
    auto store = open();
    EXPECT_EQ(store->habits().size(), 2);
    EXPECT_EQ(store->scorecard().size(), 3u);
    EXPECT_EQ(store->logs().size(), 0);
    // Reading overwrites nothing; the first save keeps the old value aside in the same transaction.
    EXPECT_EQ(stored(logKey), broken);
    // The log in memory started out empty, so the saved one holds just this mark. What the broken
    // text contained lives on in the backup alone.
    ASSERT_TRUE(
        QCoro::waitFor(store->mark(QStringLiteral("h1700000000000001"), QDate(2024, 3, 5), QStringLiteral("done"))));
    EXPECT_EQ(stored(QStringLiteral("hb.log.unreadable")), broken);
    EXPECT_EQ(stored(logKey), QStringLiteral(R"({"h1700000000000001":{"2024-03-05":"done"}})"));
    EXPECT_EQ(stored(habitsKey), storedHabits);

    // A later, different bad value never overwrites the first backup.
    put(logKey, QStringLiteral("[1]"));
    auto again = open();
    ASSERT_TRUE(QCoro::waitFor(again->setScorecard({})));
    EXPECT_EQ(stored(QStringLiteral("hb.log.unreadable")), broken);
    EXPECT_EQ(stored(QStringLiteral("hb.log.unreadable.2")), QStringLiteral("[1]"));
}

TEST_F(HabitStoreTest, BadElementsAreSkippedAndTheWholeValueKeptAside)
{
    // Each case spoils one of three good keys. The counts are what remains after loading: in the
    // first, 7 and "x" are dropped and the one object between them stays.
    const struct
    {
        const char* what;
        QString key;
        // A null text makes the test store a number under the key instead.
        QString text;
        int habits;
        int logs;
        size_t scorecard;
    } cases[] = {
        {"a habit that is no object", habitsKey,
         QStringLiteral(R"([7, {"id": "h1", "name": "Walk", "start": "2024-03-01"}, "x"])"), 1, 1, 1},
        {"a habit's log that is no object", logKey,
         QStringLiteral(R"({"h1": {"2024-03-04": "done"}, "h2": ["2024-03-04"]})"), 1, 1, 1},
        {"a scorecard row that is no object", scorecardKey, QStringLiteral(R"(["Tea", {"text": "Walk", "mark": "+"}])"),
         1, 1, 1},
        {"not a text value at all", habitsKey, QString(), 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs preferences of its own. Two cases spoil the habits key, and in shared
        // preferences the second backup would find the first name taken.
        TempPrefs own;
        // All three keys start out good, and the one under test is then overwritten.
        own->commit(
            PrefBatch()
                .setString(habitsKey, QStringLiteral(R"([{"id": "h1", "name": "Walk", "start": "2024-03-01"}])"))
                .setString(logKey, QStringLiteral(R"({"h1": {"2024-03-04": "done"}})"))
                .setString(scorecardKey, QStringLiteral(R"([{"text": "Walk", "mark": "+"}])")));
        if (c.text.isNull())
            own->commit(PrefBatch().setInt(c.key, 42));
        else
            own->commit(PrefBatch().setString(c.key, c.text));
        HabitStore store(*own, clock);
        QCoro::waitFor(store.init());
        EXPECT_EQ(store.habits().size(), c.habits);
        EXPECT_EQ(store.logs().size(), c.logs);
        EXPECT_EQ(store.scorecard().size(), c.scorecard);
        // Marks do not depend on their habit being readable: in the last case no habit is left,
        // yet the log of h1 is still there.
        EXPECT_EQ(store.logOf(QStringLiteral("h1")).value(QStringLiteral("2024-03-04")), QStringLiteral("done"));
        ASSERT_TRUE(QCoro::waitFor(store.setScorecard(store.scorecard())));
        // The backup holds the whole value as it was, good elements included, and in its own type:
        // the number 42 comes back as a number, not as text.
        const auto backup = own->value(c.key + QStringLiteral(".unreadable"));
        ASSERT_TRUE(backup.has_value());
        if (c.text.isNull())
            EXPECT_EQ(*backup, PrefValue(qint64(42)));
        else
            EXPECT_EQ(*backup, PrefValue(c.text));
    }
}

TEST_F(HabitStoreTest, MissingAndRepeatedIdsGetFreshOnes)
{
    // The second habit has no id and the third repeats h5, so both need new ids. The marks under
    // h7 belong to no listed habit, but still block that id.
    const QString original =
        QStringLiteral(R"([{"id": "h5", "name": "A", "start": "2024-03-01"}, {"name": "B", "start": "2024-03-01"},)"
                       R"( {"id": "h5", "name": "C", "start": "2024-03-01"}, {"id": "h6", "name": "D"}])");
    put(habitsKey, original);
    put(logKey, QStringLiteral(R"({"h5": {"2024-03-04": "done"}, "h7": {"2024-03-04": "done"}})"));
    auto store = open();
    ASSERT_EQ(store->habits().size(), 4);
    QSet<QString> ids;
    for (const Habit& h : store->habits())
        ids.insert(h.id());
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ids.contains(QString()));
    EXPECT_FALSE(ids.contains(QStringLiteral("h7")));         // an id with marks of its own is not handed out again
    EXPECT_EQ(store->habits()[0].id(), QStringLiteral("h5")); // the first keeps the id and its marks
    EXPECT_EQ(store->habits()[3].id(), QStringLiteral("h6"));
    EXPECT_EQ(store->habits()[3].start(), QString()); // a habit without start is kept as it is
    // The third habit lost the id h5 to the first, and must not take over its marks along with it.
    EXPECT_TRUE(store->logOf(store->habits()[2].id()).isEmpty());
    ASSERT_TRUE(QCoro::waitFor(store->setScorecard({})));
    // Repairing ids changes what will be written, so the text from before the repair is kept aside
    // as if it were unreadable.
    EXPECT_EQ(stored(QStringLiteral("hb.habits.unreadable")), original);
}

TEST_F(HabitStoreTest, NewIdsNeverReplaceAnotherHabit)
{
    auto store = open();
    // The clock stands still, then is set back an hour: every new id is still a new habit.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QCoro::waitFor(store->upsert(habit(store->newId(), QString::number(i)))));
    // The jump is 3600 * 1000 ms, one hour back, so an id taken from the clock alone would be
    // lower than those already given.
    clock.jumpWallMs(-3600 * 1000);
    ASSERT_TRUE(QCoro::waitFor(store->upsert(habit(store->newId(), QStringLiteral("3")))));
    EXPECT_EQ(store->habits().size(), 4);
    // The first id is the letter h and the clock's milliseconds times 1000. It was made before the
    // jump, so the hour is added back here.
    const QString first = QLatin1Char('h') + QString::number(clock.now().addSecs(3600).toMSecsSinceEpoch() * 1000);
    EXPECT_EQ(store->habits()[0].id(), first);
    // The ids of a fresh run, whose clock reads earlier, avoid the stored ones too.
    auto reopened = open();
    // The id is only asked for, not stored, and must already differ from the four that are.
    const QString id = reopened->newId();
    for (const Habit& h : reopened->habits())
        EXPECT_NE(h.id(), id);
}

TEST_F(HabitStoreTest, MarkRemoveAndUpsertKeepTheRestInPlace)
{
    auto store = open();
    // The spy starts before the first upsert, so the count further down includes the three habits
    // added here.
    QSignalSpy changed(store.get(), &HabitStore::changed);
    for (const char* id : {"h1", "h2", "h3"})
        ASSERT_TRUE(QCoro::waitFor(store->upsert(habit(QString::fromLatin1(id), QString::fromLatin1(id)))));
    // Unmarking a day that has no entry still saves and notifies, and leaves an empty entry.
    ASSERT_TRUE(QCoro::waitFor(store->mark(QStringLiteral("h2"), QDate(2024, 3, 5), std::nullopt)));
    // Three upserts and one unmarking make four signals.
    EXPECT_EQ(changed.count(), 4);
    // A habit gets a log entry by being marked or unmarked, not by being added, so h1 and h3 are
    // missing here.
    EXPECT_EQ(stored(logKey), QStringLiteral(R"({"h2":{}})"));
    ASSERT_TRUE(QCoro::waitFor(store->mark(QStringLiteral("h2"), QDate(2024, 3, 5), QStringLiteral("done"))));
    ASSERT_TRUE(QCoro::waitFor(store->setScorecard({Json::parse(R"({"text": "Tea", "mark": "="})")})));

    // h1 is known already, so this replaces it in place. With h2 then removed, "one" is at index 0
    // and h3 moves up to index 1.
    ASSERT_TRUE(QCoro::waitFor(store->upsert(habit(QStringLiteral("h1"), QStringLiteral("one")))));
    ASSERT_TRUE(QCoro::waitFor(store->remove(QStringLiteral("h2"))));
    ASSERT_EQ(store->habits().size(), 2);
    EXPECT_EQ(store->habits()[0].name(), QStringLiteral("one"));
    EXPECT_EQ(store->habits()[1].id(), QStringLiteral("h3"));
    EXPECT_TRUE(store->logOf(QStringLiteral("h2")).isEmpty());
    // Removing the habit also removes its log entry from storage, not just its marks.
    EXPECT_EQ(stored(logKey), QStringLiteral("{}"));
    EXPECT_EQ(store->scorecard().size(), 1u);
}

TEST_F(HabitStoreTest, ALogMadeByTheWriterIsSeenByAReadWhileItIsWritten)
{
    put(habitsKey, storedHabits);
    put(logKey, storedLog);
    const QString walk = QStringLiteral("h1700000000000001");
    auto store = open();
    // Not awaited on purpose: the mark is in memory as soon as the call returns, so the text taken
    // next already has it.
    auto first = store->mark(walk, QDate(2024, 3, 6), QStringLiteral("done"));
    const QString afterFirst = store->logText();
    // Changed again before the first save has landed: a read answers with the last save asked for.
    auto second = store->mark(walk, QDate(2024, 3, 3), std::nullopt);
    // Neither save has been waited for, yet the preferences already answer with the log that
    // includes both changes.
    EXPECT_EQ(stored(logKey), store->logText());
    EXPECT_TRUE(QCoro::waitFor(first));
    EXPECT_TRUE(QCoro::waitFor(second));
    // The new day is added at the end of its habit's log, and "maybe" is still there because the
    // text was taken before the second change.
    EXPECT_EQ(afterFirst,
              QStringLiteral(R"({"h1700000000000002":{"2024-03-05":"slip","2024-03-03":"held"},"h1700000000000001":)"
                             R"({"2024-03-04":"done","2024-03-02":"done","2024-03-03":"maybe","2024-03-06":"done"}})"));
    prefs.reopen();
    // Both changes reached the file: March 6 was added by the first and March 3 removed by the
    // second.
    EXPECT_EQ(stored(logKey),
              QStringLiteral(R"({"h1700000000000002":{"2024-03-05":"slip","2024-03-03":"held"},"h1700000000000001":)"
                             R"({"2024-03-04":"done","2024-03-02":"done","2024-03-06":"done"}})"));
}

TEST_F(HabitStoreTest, ASaveThatFailsIsAnsweredAndTheNextOneThatWorksWritesIt)
{
    // This cannot be parsed, so the store starts with no habits and has a value to keep aside.
    put(habitsKey, QStringLiteral("not json"));
    auto store = open();
    QSignalSpy changed(store.get(), &HabitStore::changed);
    {
        // The full disk lasts for this block only, so the save after it can succeed.
        fakedisk::Scope disk(fakedisk::Mode::Full);
        EXPECT_FALSE(QCoro::waitFor(store->upsert(habit(QStringLiteral("h1"), QStringLiteral("Walk")))));
    }
    // The change is kept and shown for this run; the unreadable value is still the stored one.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->habits().size(), 1);
    EXPECT_EQ(stored(habitsKey), QStringLiteral("not json"));

    // This save writes the whole state, so it also brings in the habit whose own save failed, and
    // the backup is made now.
    EXPECT_TRUE(QCoro::waitFor(store->mark(QStringLiteral("h1"), QDate(2024, 3, 5), QStringLiteral("done"))));
    EXPECT_EQ(stored(QStringLiteral("hb.habits.unreadable")), QStringLiteral("not json"));
    prefs.reopen();
    auto again = open();
    ASSERT_EQ(again->habits().size(), 1);
    EXPECT_EQ(again->habits().front().name(), QStringLiteral("Walk"));
    EXPECT_EQ(again->logOf(QStringLiteral("h1")).value(QStringLiteral("2024-03-05")), QStringLiteral("done"));
}

TEST_F(HabitStoreTest, AChangeBeforeInitStaysInMemoryAndInitReplacesIt)
{
    put(habitsKey, storedHabits);
    // Left without init, so the store does not yet know what is stored. Saving now would overwrite
    // two stored habits with one, which is why the upsert answers false.
    HabitStore store(*prefs, clock);
    QSignalSpy changed(&store, &HabitStore::changed);
    EXPECT_FALSE(QCoro::waitFor(store.upsert(habit(QStringLiteral("h1"), QStringLiteral("early"))))) << "not saved";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.habits().size(), 1);
    EXPECT_EQ(stored(habitsKey), storedHabits);
    QCoro::waitFor(store.init());
    // The second signal comes from init, which tells listeners that the early habit has given way
    // to the stored ones.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(store.habits().size(), 2);
    EXPECT_FALSE(store.habit(QStringLiteral("h1")).has_value());
}

TEST_F(HabitStoreTest, WhileItLoadsAChangeIsShownButNotWrittenAndWhatWasStoredReplacesIt)
{
    put(habitsKey, storedHabits);
    put(logKey, storedLog);
    const QString walk = QStringLiteral("h1700000000000001");
    HabitStore store(*prefs, clock);
    QSignalSpy changed(&store, &HabitStore::changed);
    auto loading = store.init(); // read and decoded on a worker
    // The load has been started but not waited for, so the store still looks empty although both
    // keys hold data.
    EXPECT_FALSE(store.isLoaded());
    EXPECT_TRUE(store.habits().isEmpty());
    EXPECT_TRUE(store.logOf(walk).isEmpty());
    EXPECT_FALSE(QCoro::waitFor(store.mark(walk, QDate(2024, 3, 5), QStringLiteral("done")))) << "not saved";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store.logOf(walk).value(QStringLiteral("2024-03-05")), QStringLiteral("done"));

    QCoro::waitFor(loading);
    EXPECT_TRUE(store.isLoaded());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(store.habits().size(), 2);
    // The mark made during loading is dropped, not merged: the stored log has no entry for March
    // 5.
    EXPECT_TRUE(store.logOf(walk).value(QStringLiteral("2024-03-05")).isEmpty());
    EXPECT_EQ(store.logText(), storedLog);
    // The early mark has not been written later either.
    EXPECT_EQ(stored(logKey), storedLog);
}

TEST(DayLog, ItsTextIsTheCompactJsonOfItsEntries)
{
    HabitLogs logs;
    // The id holds a quote, a backslash and a line break, so keys of the outer object need
    // escaping too.
    DayLog& log = logs.entry(QStringLiteral("h\"1\\\n"));
    log.set(QStringLiteral("2024-03-05"), QStringLiteral("done"));
    // Control characters, the slash, an accented letter and an emoji outside the basic plane each
    // have to be written exactly as the general JSON writer does.
    log.set(QString::fromUtf16(u"k\u0001\u001f\u007f\t\b\f\r/é😀"), QStringLiteral("held"));
    log.set(QStringLiteral("2024-03-04"), QStringLiteral("slip"));
    EXPECT_EQ(log.jsonText(), json::dump(log.toJson()));
    log.set(QStringLiteral("2024-03-05"), QStringLiteral("held")); // a changed log writes its new text
    log.remove(QStringLiteral("2024-03-04"));
    EXPECT_EQ(log.jsonText(), json::dump(log.toJson()));
    logs.entry(QStringLiteral("h2")); // may move the first log: `log` is not used after this
    EXPECT_EQ(logs.jsonText(), json::dump(logs.toJson()));
    EXPECT_EQ(HabitLogs().jsonText(), QStringLiteral("{}"));
}

TEST(HabitLogs, TheStreamReaderReadsWhatTheDocumentReaderReads)
{
    // Besides plain logs these cover values that are no text, nested values, habits whose log is
    // no object, repeated habits and days, and escapes. Both readers must agree on each of them.
    const char* texts[] = {
        R"({})",
        R"({"h1": {"2024-03-05": "done", "2024-03-04": "held"}, "h2": {}})",
        R"({"h1": {"a": 1, "b": -2, "c": 1.5, "d": 1e3, "e": true, "f": null, "g": 18446744073709551615}})",
        R"({"h1": {"2024-03-05": {"nested": [1, 2]}}, "h2": {"x": [true]}})",
        R"({"h1": [1, {"a": [2]}], "h2": {"x": "done"}, "h3": 5, "h4": "text", "h5": null})",
        R"({"h1": {"d": "done"}, "h1": {"e": "held"}, "h2": {"d": "x", "d": "y"}})",
        R"({"h1": {"d": "done"}, "h1": 3})",
        R"({"h\"1": {"\u00e9\n": "\ud83d\ude00"}})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString s = QString::fromUtf8(text);
        int streamSkipped = 0;
        int docSkipped = 0;
        const auto streamed = HabitLogs::parse(s, &streamSkipped);
        const HabitLogs read = HabitLogs::fromJson(*json::parse(s), &docSkipped);
        ASSERT_TRUE(streamed.has_value());
        EXPECT_EQ(streamed->jsonText(), read.jsonText());
        // The two readers may count skipped parts differently. What has to match is whether
        // anything was skipped at all.
        EXPECT_EQ(streamSkipped > 0, docSkipped > 0);
    }
    // Text that is no complete JSON object gives no value, which a caller can tell apart from the
    // empty log that "{}" gives. Valid JSON of another type, such as "[]", is refused too.
    for (const char* bad : {"", "[]", "\"{}\"", "{\"h1\": {}", "{} x", "{\"h1\": {\"d\": tru}}", "nul"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(HabitLogs::parse(QString::fromUtf8(bad)).has_value());
    }
}
