/*
 * Takes Preferences through opening, saving, failing and closing, and checks both what a run shows
 * and what reaches the disk. What was stored is judged by opening the file again or by comparing
 * its raw bytes. fakedisk::Scope brings on disk faults and LockHolder plays another program; both
 * last as long as their block, so the nesting decides which faults a store meets when it opens,
 * writes and closes. commit() gives its outcome directly, while write() and the set calls return
 * tasks that may be awaited later, and the last tests are about the order in which those are
 * answered.
 */
#include "support/DamagedFile.h"
#include "support/FakeDisk.h"
#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThreadPool>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Short waits, so a held lock costs the test a fraction of a second.
const Preferences::Options kQuick{50, 200};

// Everything SQLite keeps for the file: the database and its journals, by name.
QMap<QString, QByteArray> filesIn(const QString& dir)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(dir).entryList(QDir::Files)) {
        QFile f(dir + u'/' + name);
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, f.readAll());
    }
    return out;
}

// Another program's connection to the file, holding a lock until it is destroyed.
class LockHolder final
{
public:
    enum class Kind {
        Writer,    // a write transaction left open: others may read, nobody else may write
        Exclusive, // exclusive locking mode: nobody else may even read
    };

    // Qt replaces a connection when another is added under the same name, so the holder takes a
    // random one.
    LockHolder(const QString& file, Kind kind)
        : m_name(u"holder-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(file);
        // Without a wait, a lock that is already taken shows up at once as a failed expectation in
        // this constructor.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        if (kind == Kind::Exclusive) {
            // The mode has to be set before the transaction starts, since SQLite then keeps the
            // locks it gains from there on instead of giving them back at the commit.
            EXPECT_TRUE(q.exec(u"PRAGMA locking_mode=EXCLUSIVE"_s));
        }
        // IMMEDIATE takes the write lock right here; a plain BEGIN would put it off until the
        // first statement that needs it.
        EXPECT_TRUE(q.exec(u"BEGIN IMMEDIATE"_s));
        EXPECT_TRUE(q.exec(u"INSERT OR REPLACE INTO prefs (key, kind, value) VALUES ('held', 1, 1)"_s));
        if (kind == Kind::Exclusive) {
            EXPECT_TRUE(q.exec(u"COMMIT"_s)); // the lock stays with the connection
            EXPECT_TRUE(q.exec(u"SELECT count(*) FROM prefs"_s));
        }
    }
    // For a Writer the rollback discards the 'held' row. An Exclusive holder has already committed
    // its row, so there is nothing to roll back and the result is ignored; closing the connection
    // is what gives up its lock.
    ~LockHolder()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        // Qt wants no QSqlDatabase or query on the connection left alive when it is removed, which
        // is why the block above ends first.
        QSqlDatabase::removeDatabase(m_name);
    }

private:
    QString m_name;
};

} // namespace

TEST(Preferences, ValuesSurviveAReopen)
{
    TempPrefs prefs;
    EXPECT_TRUE(prefs->isPersistent());
    EXPECT_TRUE(prefs->canSave());
    EXPECT_TRUE(QCoro::waitFor(prefs->setString(QStringLiteral("app_lang"), QStringLiteral("हिं"))));
    // This is -(2^53 + 1), which a double cannot hold: a store that passed integers through
    // floating point would give back a neighbouring number.
    EXPECT_TRUE(QCoro::waitFor(prefs->setInt(QStringLiteral("n"), Q_INT64_C(-9007199254740993))));
    EXPECT_TRUE(QCoro::waitFor(prefs->setStringList(QStringLiteral("l"), {QStringLiteral("a"), QString()})));

    Preferences& again = prefs.reopen();
    EXPECT_EQ(again.string(QStringLiteral("app_lang")), QStringLiteral("हिं"));
    EXPECT_EQ(again.integer(QStringLiteral("n")), Q_INT64_C(-9007199254740993));
    EXPECT_EQ(again.stringList(QStringLiteral("l")), (QStringList{QStringLiteral("a"), QString()}));
    // A value read as the wrong kind is absent, not converted.
    EXPECT_FALSE(again.integer(QStringLiteral("app_lang")).has_value());
    EXPECT_FALSE(QCoro::waitFor(again.getString(QStringLiteral("missing"))).has_value());
}

TEST(Preferences, BatchLandsWhole)
{
    TempPrefs prefs;
    PrefBatch batch;
    // "yb.old" was never stored; removing an absent key must not make the batch fail.
    batch.setString(QStringLiteral("yb.log"), QStringLiteral("[]"))
        .setString(QStringLiteral("yb.japa"), QStringLiteral("{}"))
        .remove(QStringLiteral("yb.old"));
    ASSERT_TRUE(prefs->commit(batch));
    ASSERT_TRUE(prefs->commit(PrefBatch().remove(QStringLiteral("yb.japa"))));
    Preferences& again = prefs.reopen();
    EXPECT_EQ(again.keys(), QStringList{QStringLiteral("yb.log")});
}

TEST(Preferences, UnreadableFileIsMovedAsideOnceAndAFreshOneStarted)
{
    QTemporaryDir samples;
    const QString sample = samples.filePath(u"sample.sqlite"_s);
    {
        // The store is closed at the end of this block, before its file is copied, so the sample
        // does not depend on what an open connection still keeps in its log.
        Preferences real(sample);
        PrefBatch big;
        for (int i = 0; i < 200; ++i)
            big.setString(u"key%1"_s.arg(i), QString(200, u'x'));
        ASSERT_TRUE(real.commit(big));
    }
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    QByteArray damagedPages = whole;
    // The damage starts at byte 4196 and hits every 37th byte from there, so the header at the
    // start stays sound and the fault has to be found further in. The 200 values of 200 characters
    // make the file long enough for that.
    for (qsizetype i = 4096 + 100; i < damagedPages.size(); i += 37)
        damagedPages[i] = char(0xA5);
    // SQLite's header takes 100 bytes, so the 60 bytes of the second case end inside it.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text", QByteArray("this is not a database, it is a text file that someone copied here\n").repeated(200)},
        {"truncated header", whole.left(60)},
        {"damaged pages", damagedPages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"preferences.sqlite"_s);
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        {
            Preferences fresh(file);
            EXPECT_TRUE(fresh.isPersistent());
            EXPECT_TRUE(fresh.canSave());
            EXPECT_TRUE(fresh.keys().isEmpty());
            ASSERT_FALSE(fresh.movedAsidePath().isEmpty());
            QFile kept(fresh.movedAsidePath());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.bytes);
            EXPECT_TRUE(fresh.commit(PrefBatch().setString(u"k"_s, u"new"_s)));
        }
        // The second start opens the replacement, which is sound: it moves nothing, and the folder
        // still holds just one file that was set aside.
        Preferences next(file);
        EXPECT_TRUE(next.movedAsidePath().isEmpty());
        EXPECT_EQ(next.string(u"k"_s), u"new"_s);
        EXPECT_EQ(QDir(dir.path()).entryList({u"*.broken-*"_s}, QDir::Files).size(), 1);
    }
}

TEST(Preferences, AHealthyFileThatCannotBeWrittenIsLeftAsItIs)
{
    const struct
    {
        const char* name;
        // Empty when no other program is involved; the fault then comes from `disk` alone.
        std::optional<LockHolder::Kind> lock;
        fakedisk::Mode disk;
        Preferences::Problem problem;
        bool readable; // this run still shows what the file holds
    } cases[] = {
        {"another program writing", LockHolder::Kind::Writer, fakedisk::Mode::Normal, Preferences::Problem::InUse,
         true},
        {"another program holding it whole", LockHolder::Kind::Exclusive, fakedisk::Mode::Normal,
         Preferences::Problem::InUse, false},
        {"full disk", std::nullopt, fakedisk::Mode::Full, Preferences::Problem::DiskFull, true},
        {"read-only folder", std::nullopt, fakedisk::Mode::ReadOnly, Preferences::Problem::ReadOnly, true},
        {"failing disk", std::nullopt, fakedisk::Mode::Failing, Preferences::Problem::DiskError, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"preferences.sqlite"_s);
        {
            Preferences seed(file);
            ASSERT_TRUE(seed.commit(PrefBatch().setString(u"hb.habits"_s, u"[\"mine\"]"_s)));
        }
        const auto before = filesIn(dir.path());
        {
            // The lock is taken before the store opens. Locals end in reverse order, so the store
            // also closes while the disk fault and the lock are still in force, and that closing
            // must not change the file either.
            std::optional<LockHolder> holder;
            if (c.lock)
                holder.emplace(file, *c.lock);
            fakedisk::Scope disk(c.disk);
            Preferences run(file, kQuick);
            EXPECT_FALSE(run.isPersistent());
            EXPECT_FALSE(run.canSave());
            EXPECT_EQ(run.problem(), c.problem);
            EXPECT_TRUE(run.movedAsidePath().isEmpty());
            EXPECT_EQ(run.string(u"hb.habits"_s).has_value(), c.readable);
            // The run keeps its changes in memory and says they were not saved.
            EXPECT_FALSE(run.commit(PrefBatch().setString(u"hb.habits"_s, u"[\"changed\"]"_s)));
            // A store that could not save from its start keeps the change for the run although
            // commit() answers false. One that meets the fault later drops the failed batch and
            // shows the old value, as the test of a failing write below expects.
            EXPECT_EQ(run.string(u"hb.habits"_s), u"[\"changed\"]"_s);
        }
        EXPECT_TRUE(QDir(dir.path()).entryList({u"*.broken-*"_s}, QDir::Files).isEmpty());
        // A lock holder writes to the file itself, so the bytes are compared only where the disk
        // was at fault. The comparison covers the database file and not SQLite's journals beside
        // it.
        if (!c.lock) {
            EXPECT_EQ(filesIn(dir.path()).value(u"preferences.sqlite"_s), before.value(u"preferences.sqlite"_s));
        }

        // The next ordinary start finds everything as it was.
        Preferences normal(file);
        EXPECT_TRUE(normal.canSave());
        EXPECT_EQ(normal.string(u"hb.habits"_s), u"[\"mine\"]"_s);
    }
}

TEST(Preferences, AStartWithoutAUsableFolderLeavesNothingBehind)
{
    for (const auto mode : {fakedisk::Mode::Full, fakedisk::Mode::ReadOnly, fakedisk::Mode::Failing}) {
        SCOPED_TRACE(int(mode));
        TempPrefs base;
        // This folder does not exist yet, so the store has to cope with making it as well as with
        // opening the file.
        const QString dir = base.dir() + u"/fresh"_s;
        // The second start meets whatever the first one left, so a half-made file would show here
        // as one moved aside.
        for (int start = 0; start < 2; ++start) {
            fakedisk::Scope disk(mode);
            Preferences run(dir + u"/preferences.sqlite"_s, kQuick);
            EXPECT_FALSE(run.canSave());
            EXPECT_TRUE(run.movedAsidePath().isEmpty());
        }
        EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }
    // A folder that cannot be made (its parent is a file) fails the same way, even as root.
    TempPrefs base;
    QFile blocker(base.dir() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences prefs(blocker.fileName() + QStringLiteral("/sub/preferences.sqlite"));
    EXPECT_FALSE(prefs.isPersistent());
    EXPECT_EQ(prefs.problem(), Preferences::Problem::ReadOnly);
    EXPECT_FALSE(prefs.commit(PrefBatch().setString(QStringLiteral("k"), QStringLiteral("v"))));
    EXPECT_EQ(prefs.string(QStringLiteral("k")), QStringLiteral("v"));
}

TEST(Preferences, AWriteThatFailsIsToldUntilSavingWorksAgain)
{
    TempPrefs prefs;
    // The spy is in place before the first commit, so the count of 1 further down also shows that
    // a successful write on a healthy store sends no signal.
    QSignalSpy spy(&prefs.get(), &Preferences::saveStateChanged);
    ASSERT_TRUE(prefs->commit(PrefBatch().setString(u"a"_s, u"1"_s)));
    {
        fakedisk::Scope disk(fakedisk::Mode::Full);
        // Two keys in one batch: "a" must keep its old value and "b" must not appear, so no part
        // of a failed batch may stay.
        EXPECT_FALSE(prefs->commit(PrefBatch().setString(u"a"_s, u"2"_s).setString(u"b"_s, u"2"_s)));
        EXPECT_EQ(prefs->problem(), Preferences::Problem::DiskFull);
        EXPECT_FALSE(prefs->commit(PrefBatch().setString(u"a"_s, u"3"_s)));
    }
    ASSERT_EQ(spy.count(), 1) << "told once when saving stops";
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    // The failed batches changed nothing; the next write lands and clears the state.
    EXPECT_EQ(prefs->string(u"a"_s), u"1"_s);
    EXPECT_FALSE(prefs->contains(u"b"_s));
    // Nothing is called to resume saving: an ordinary commit tries the disk again, and its success
    // clears the problem.
    EXPECT_TRUE(prefs->commit(PrefBatch().setString(u"a"_s, u"4"_s)));
    EXPECT_TRUE(prefs->canSave());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(1).at(0).toBool());
    EXPECT_EQ(prefs.reopen().string(u"a"_s), u"4"_s);
}

TEST(Preferences, AFileOfTheEarlierLayoutKeepsEveryValue)
{
    // Earlier versions kept the table keyed by the key itself; such a file is taken over as it is, values
    // of every kind and a large one among them.
    const auto writeEarlier = [](const QString& file) {
        const QString name = u"earlier-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(u"PRAGMA journal_mode=WAL"_s));
            ASSERT_TRUE(q.exec(u"CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                               "value BLOB NOT NULL) WITHOUT ROWID"_s));
            ASSERT_TRUE(q.exec(u"PRAGMA user_version = 1"_s));
            ASSERT_TRUE(q.prepare(u"INSERT INTO prefs (key, kind, value) VALUES (?, ?, ?)"_s));
            // `kind` tells how a value is read back: 0 is a text, 1 an integer and 2 a list kept
            // as JSON, matching the calls in expectValues. The text of 300,000 characters is far
            // larger than one database page.
            const struct
            {
                QString key;
                int kind;
                QVariant value;
            } rows[] = {
                {u"app_lang"_s, 0, u"ta"_s},
                {u"n"_s, 1, Q_INT64_C(-42)},
                {u"l"_s, 2, QByteArray(R"(["a",""])")},
                {u"hb.log"_s, 0, QString(300'000, u'x')},
            };
            for (const auto& r : rows) {
                q.bindValue(0, r.key);
                q.bindValue(1, r.kind);
                q.bindValue(2, r.value);
                // ASSERT leaves only the lambda, so after a failure here the test goes on with an
                // incomplete file and the connection is not removed.
                ASSERT_TRUE(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    };
    const auto expectValues = [](Preferences& prefs) {
        EXPECT_EQ(prefs.string(u"app_lang"_s), u"ta"_s);
        EXPECT_EQ(prefs.integer(u"n"_s), Q_INT64_C(-42));
        EXPECT_EQ(prefs.stringList(u"l"_s), (QStringList{u"a"_s, QString()}));
        EXPECT_EQ(prefs.string(u"hb.log"_s), QString(300'000, u'x'));
    };

    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"preferences.sqlite"_s);
        writeEarlier(file);
        {
            Preferences run(file);
            EXPECT_TRUE(run.canSave());
            EXPECT_TRUE(run.movedAsidePath().isEmpty());
            expectValues(run);
            // One value is replaced and one removed, and the reopened store must show both changes
            // beside the large text that was not touched. That proves the file taken over can be
            // written, not just read.
            EXPECT_TRUE(run.commit(PrefBatch().setString(u"app_lang"_s, u"ml"_s).remove(u"n"_s)));
        }
        Preferences again(file);
        EXPECT_EQ(again.string(u"app_lang"_s), u"ml"_s);
        EXPECT_FALSE(again.contains(u"n"_s));
        EXPECT_EQ(again.string(u"hb.log"_s), QString(300'000, u'x'));
    }

    // Where the file cannot be written it is read as it stands and left untouched.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"preferences.sqlite"_s);
    writeEarlier(file);
    const auto before = filesIn(dir.path());
    {
        fakedisk::Scope disk(fakedisk::Mode::ReadOnly);
        Preferences run(file, kQuick);
        EXPECT_EQ(run.problem(), Preferences::Problem::ReadOnly);
        expectValues(run);
    }
    EXPECT_EQ(filesIn(dir.path()).value(u"preferences.sqlite"_s), before.value(u"preferences.sqlite"_s));

    // A damaged file of the earlier layout is not converted (that would write to it) but kept aside as it was.
    QTemporaryDir damagedDir;
    const QString damaged = damagedDir.filePath(u"preferences.sqlite"_s);
    writeEarlier(damaged);
    // The returned bytes are the file as damaged; the copy set aside must match them exactly.
    const QByteArray bytes = damagePastFirstPage(damaged);
    ASSERT_FALSE(bytes.isEmpty());
    Preferences fresh(damaged);
    // No write has been asked for yet, so the damage must come to light without one.
    ASSERT_FALSE(fresh.movedAsidePath().isEmpty());
    EXPECT_TRUE(fresh.keys().isEmpty());
    QFile kept(fresh.movedAsidePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
}

TEST(Preferences, DamageFoundWhileTheRunStartsIsMovedAsideBeforeAnyWrite)
{
    // The file opens (its first page is sound) and its damage further in is found by the check that runs
    // beside the start: the first write waits for that verdict, and the damaged file is kept as it was.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"preferences.sqlite"_s);
    {
        Preferences real(file);
        PrefBatch big;
        big.setString(u"app_lang"_s, u"ta"_s);
        for (int i = 0; i < 200; ++i)
            big.setString(u"key%1"_s.arg(i), QString(200, u'x'));
        ASSERT_TRUE(real.commit(big));
    }
    const QByteArray bytes = damagePastFirstPage(file);
    ASSERT_FALSE(bytes.isEmpty());

    Preferences run(file);
    // The spy is attached after the constructor, so it counts moves from here on: none after a
    // plain read, one after the first commit. No event loop turns in between, so the signal must
    // arrive within commit() itself.
    QSignalSpy moved(&run, &Preferences::movedAside);
    run.string(u"app_lang"_s); // a plain read answers at once, from whatever SQLite can read
    EXPECT_EQ(moved.count(), 0);
    EXPECT_TRUE(run.commit(PrefBatch().setString(u"k"_s, u"new"_s)));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_TRUE(run.canSave());
    EXPECT_TRUE(run.isPersistent());
    QFile kept(run.movedAsidePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);

    Preferences next(file);
    // Only the value written after the move is there: nothing is carried over from the damaged
    // file, not even "app_lang", which the run before had read.
    EXPECT_EQ(next.keys(), QStringList{u"k"_s});
    EXPECT_TRUE(next.movedAsidePath().isEmpty());
}

TEST(Preferences, WritesRunInTheOrderAskedAndEveryReadAfterOneSeesIt)
{
    TempPrefs prefs;
    // Asked for and not awaited: the writer runs them one after the other.
    auto first = prefs->write(PrefBatch().setString(u"a"_s, u"1"_s).setInt(u"n"_s, 1));
    // Taken in order, the first write sets a=1 and n=1, and this one makes a=2, drops n and adds
    // l. The reads below must show that end state although none of the tasks has been awaited.
    auto second = prefs->write(PrefBatch().setString(u"a"_s, u"2"_s).remove(u"n"_s).setStringList(u"l"_s, {u"x"_s}));
    auto made = prefs->write(PrefBatch().setUtf8String(u"m"_s, PrefBatch::Maker([] { return QByteArray("made é"); })));
    // The plain reads answer at once with what the writes in flight hold.
    EXPECT_EQ(prefs->string(u"a"_s), u"2"_s);
    EXPECT_FALSE(prefs->contains(u"n"_s));
    EXPECT_EQ(prefs->stringList(u"l"_s), QStringList{u"x"_s});
    EXPECT_EQ(prefs->string(u"m"_s), u"made é"_s) << "a text made by the writer is waited for";
    EXPECT_EQ(prefs->keys(), (QStringList{u"a"_s, u"l"_s, u"m"_s}));
    // The asynchronous reads run after them on the writer.
    EXPECT_EQ(QCoro::waitFor(prefs->getString(u"a"_s)), u"2"_s);
    // The removal was queued before this read, so the 1 from the first write must no longer be
    // seen.
    EXPECT_EQ(QCoro::waitFor(prefs->getInt(u"n"_s)), std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(first));
    EXPECT_TRUE(QCoro::waitFor(second));
    EXPECT_TRUE(QCoro::waitFor(made));

    auto last = prefs->setString(u"a"_s, u"3"_s);
    Preferences& reopened = prefs.reopen(); // closing waits for it
    EXPECT_EQ(reopened.string(u"a"_s), u"3"_s);
    EXPECT_EQ(reopened.string(u"m"_s), u"made é"_s);
    EXPECT_EQ(reopened.keys(), (QStringList{u"a"_s, u"l"_s, u"m"_s}));
}

namespace {

// Awaits one load and marks its place in `order`; with `markAfter` it also asks for a mark of 0 a turn later.
QCoro::Task<void> loadAndMark(Preferences& prefs, std::latch& parsed, std::vector<int>* order, int mark,
                              bool markAfter)
{
    QStringList keys{u"a"_s};
    auto parse = [&parsed](Preferences::Values&) {
        // The test thread blocks in parsed.wait() until the parses have counted down, so they have
        // to run on another thread.
        parsed.count_down();
        return 0;
    };
    co_await prefs.load<int>(std::move(keys), std::move(parse));
    order->push_back(mark);
    // The 0 is queued rather than pushed at once, so it lands only when the event loop gets to it.
    // If two answers were handed over in the same turn, their marks would stand side by side
    // without a 0 between them. The call keeps the pointer, so `order` must outlive it.
    if (markAfter)
        QMetaObject::invokeMethod(qApp, [order] { order->push_back(0); }, Qt::QueuedConnection);
}

} // namespace

TEST(Preferences, AnswersThatArriveTogetherAreHandedOverOneATurnAndAllAtOnceOnFinish)
{
    TempPrefs prefs;
    ASSERT_TRUE(QCoro::waitFor(prefs->setString(u"a"_s, u"1"_s)));
    std::vector<int> order;
    {
        std::latch parsed(3);
        auto first = loadAndMark(*prefs, parsed, &order, 1, true);
        auto second = loadAndMark(*prefs, parsed, &order, 2, true);
        auto third = loadAndMark(*prefs, parsed, &order, 3, true);
        // All three answers are in before this thread turns once.
        parsed.wait();
        // The latch drops inside the parse function, a little before the job itself is over.
        // Waiting for the pool as well makes sure the answers have been delivered and are only
        // waiting for this thread.
        QThreadPool::globalInstance()->waitForDone();
        // Blocking runs no event loop, so no coroutine may have resumed yet, even though the
        // answers are ready.
        EXPECT_TRUE(order.empty());
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        QCoro::waitFor(third);
        // Awaiting the loads does not cover the queued zeros, so events are run until three marks
        // and three zeros are in.
        while (order.size() < 6)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        // What each answer started ran before the next answer was handed over.
        ASSERT_EQ(order.size(), 6u);
        // Zeros must stand at the odd places, as in 1,0,2,0,3,0. The order of the marks 1 to 3
        // among themselves is not checked.
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i] == 0, i % 2 == 1) << "at " << i;
    }
    order.clear();
    {
        // Needed only as an argument here: nobody waits on it, because finish() has to do the
        // waiting.
        std::latch parsed(2);
        auto first = loadAndMark(*prefs, parsed, &order, 1, false);
        auto second = loadAndMark(*prefs, parsed, &order, 2, false);
        prefs->finish();
        // finish() may resume the loads in either order, so the marks are sorted before they are
        // compared. There are no events run after it, so a load left for a later turn would be
        // missing.
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, (std::vector<int>{1, 2})) << "finish() hands every answer over before it returns";
    }
}

TEST(Preferences, AWriteThatFailsOnTheWriterIsAnsweredAndToldAsACommitIs)
{
    TempPrefs prefs;
    ASSERT_TRUE(QCoro::waitFor(prefs->setString(u"a"_s, u"1"_s)));
    QSignalSpy spy(&prefs.get(), &Preferences::saveStateChanged);
    {
        fakedisk::Scope disk(fakedisk::Mode::Full);
        // Unlike commit(), write() returns before the outcome is known. Until it fails, reads show
        // the new "2"; once the failure is in, the pending value is withdrawn and "1" is back.
        auto failing = prefs->write(PrefBatch().setString(u"a"_s, u"2"_s));
        EXPECT_EQ(prefs->string(u"a"_s), u"2"_s) << "in flight";
        EXPECT_FALSE(QCoro::waitFor(failing));
        EXPECT_EQ(prefs->problem(), Preferences::Problem::DiskFull);
    }
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_EQ(prefs->string(u"a"_s), u"1"_s) << "a failed write changes nothing";
    EXPECT_TRUE(QCoro::waitFor(prefs->setString(u"a"_s, u"3"_s)));
    EXPECT_TRUE(prefs->canSave());
    // The second signal reports that saving works again, brought about by the write that has just
    // succeeded.
    EXPECT_EQ(spy.count(), 2);
}
