/*
 * Runs the whole application over preferences files in trouble: locked, on a disk that refuses
 * writes, unreadable from the start, or damaged further in. The outcome is read from two notices
 * in the main window, one saying that changes cannot be saved and one saying that the file was
 * moved aside. Each Start is one run, and several runs over the same path show what really stayed
 * on disk. The fake disk and the lock must be in place before a run begins.
 */
#include "app/SaveNotice.h"

#include "app/HealthApp.h"
#include "app/MainWindow.h"
#include "i18n/I18n.h"
#include "platform/Preferences.h"
#include "store/HabitStore.h"
#include "support/DamagedFile.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeDisk.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A single stored habit, written to the file directly; the tests recognise it by its name, \"Walk
// after lunch\".
const QString kHabits = uR"([{"id":"h1","name":"Walk after lunch","area":"Movement","kind":"build","time":"Afternoon",)"
                        uR"("tiny":"Walk to the gate","cue":"I finish lunch","tip":"","note":"","start":"2024-03-01",)"
                        uR"("archived":false}])"_s;

// One start of the application over the given file, shown, with its stores loaded.
struct Start
{
    std::unique_ptr<HealthApp> app;

    // The window is shown before the wait because the stores load only after that. The last round
    // of events lets the notices take up what loading found.
    explicit Start(const QString& prefsPath)
    {
        HealthApp::Options o;
        o.prefsPath = prefsPath;
        o.prefsOptions = Preferences::Options{50, 200};
        o.contentFolder = QFileInfo(prefsPath).absolutePath() + u"/vexo_content"_s;
        o.siteUrl = u"http://127.0.0.1:9"_s;
        o.credentials = std::make_unique<FakeCredentialStore>();
        app = std::make_unique<HealthApp>(std::move(o));
        QCoro::waitFor(app->loadTranslations());
        app->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return app->context().habits->isLoaded(); }, 20'000));
        QCoreApplication::processEvents();
    }
    // The language is process-wide. This body runs before the app member is destroyed, so the
    // switch back to English happens while the window still exists.
    ~Start() { AppLang::instance().set(u"en"_s); }

    // An empty text means that the notice has nothing to tell; the tests rely on this instead of
    // on its visibility.
    QString notice() const { return app->window()->findChild<SaveNotice*>(u"saveNotice"_s)->text(); }
    QString movedAside() const { return app->window()->findChild<SaveNotice*>(u"movedAsideNotice"_s)->text(); }
    QStringList habitNames() const
    {
        QStringList out;
        for (const Habit& h : app->context().habits->habits())
            out << h.name();
        return out;
    }
};

// Returns bare file names, so a caller that needs the full path has to join them with the folder
// again.
QStringList brokenCopies(const QString& dir)
{
    return QDir(dir).entryList({u"*.broken-*"_s}, QDir::Files);
}

// Another program holding the file's write lock for as long as it lives.
struct Writer
{
    // The connection name is fixed, so only one Writer may exist at a time.
    QString name = u"writer"_s;
    explicit Writer(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write. The
        // transaction is never committed, so the lock lasts as long as this object.
        EXPECT_TRUE(q.exec(u"BEGIN IMMEDIATE"_s));
        // Needs the prefs table, so a Preferences object must have created the file beforehand.
        EXPECT_TRUE(q.exec(u"INSERT OR REPLACE INTO prefs (key, kind, value) VALUES ('other', 1, 1)"_s));
    }
    ~Writer()
    {
        {
            // The handle and the query live in an inner block because Qt requires that no copy of
            // a connection is in use when removeDatabase() is called. The false argument fetches
            // the connection without opening it.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

} // namespace

TEST(SaveNotice, AFileThatCannotBeWrittenIsKeptAndTheNoticeStaysForTheRun)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"preferences.sqlite"_s);
    {
        Preferences seed(path);
        ASSERT_TRUE(seed.commit(PrefBatch().setString(HabitStore::habitsKey, kHabits)));
    }
    const struct
    {
        // The lock comes from a real second connection, the other troubles from the fake disk. The
        // reason is the end of the English notice, appended to its fixed beginning in the checks.
        const char* name;
        bool locked;
        fakedisk::Mode disk;
        const char* reason;
    } cases[] = {
        {"locked by another program", true, fakedisk::Mode::Normal, "another program is using the file."},
        {"full disk", false, fakedisk::Mode::Full, "the disk is full."},
        {"read-only folder", false, fakedisk::Mode::ReadOnly, "the folder is read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Writer> writer;
        if (c.locked)
            writer.emplace(path);
        {
            // Declared before the run, so it is destroyed after it: the trouble also covers
            // whatever the application writes while shutting down.
            fakedisk::Scope disk(c.disk);
            Start run(path);
            EXPECT_EQ(run.notice(), u"Your changes cannot be saved: "_s + QString::fromUtf8(c.reason));
            EXPECT_EQ(run.habitNames(), QStringList{u"Walk after lunch"_s}) << "what the file holds is shown";
            // A change is kept for the run but answered as not saved.
            Habit extra(u"h2"_s, u"Drink water"_s, u"Health"_s, u"build"_s, u"Morning"_s, u"sip"_s, u"cue"_s, {}, {},
                        u"2024-03-01"_s, false);
            // The awaited answer is false, yet the habit count in memory goes from 1 to 2.
            EXPECT_FALSE(QCoro::waitFor(run.app->context().habits->upsert(extra)));
            EXPECT_EQ(run.habitNames().size(), 2);
            // A file that cannot be written is not a damaged one, so it must not be moved aside.
            EXPECT_TRUE(run.movedAside().isEmpty());

            // The notice follows the language.
            AppLang::instance().set(u"ta"_s);
            EXPECT_NE(run.notice(), u"Your changes cannot be saved: "_s + QString::fromUtf8(c.reason));
            EXPECT_FALSE(run.notice().isEmpty());
        }
        // The lock is released only after the run has ended, and before the next case opens the
        // same file.
        writer.reset();
        EXPECT_TRUE(brokenCopies(dir.path()).isEmpty());
    }

    // The next ordinary start has everything it had, and nothing to tell.
    Start normal(path);
    EXPECT_TRUE(normal.notice().isEmpty());
    EXPECT_TRUE(normal.movedAside().isEmpty());
    // \"Drink water\" was added in all three runs; its absence here shows that none of those
    // changes reached the file.
    EXPECT_EQ(normal.habitNames(), QStringList{u"Walk after lunch"_s});
    EXPECT_TRUE(brokenCopies(dir.path()).isEmpty());
}

TEST(SaveNotice, ASaveThatFailsMidRunIsToldUntilOneWorks)
{
    QTemporaryDir dir;
    Start run(dir.filePath(u"preferences.sqlite"_s));
    EXPECT_TRUE(run.notice().isEmpty());
    Habit walk(u"h1"_s, u"Walk"_s, u"Health"_s, u"build"_s, u"Morning"_s, u"walk"_s, u"cue"_s, {}, {}, u"2024-03-01"_s,
               false);
    {
        // The disk fails only inside this block, so the next save meets a working one.
        fakedisk::Scope disk(fakedisk::Mode::Failing);
        EXPECT_FALSE(QCoro::waitFor(run.app->context().habits->upsert(walk)));
        EXPECT_EQ(run.notice(), u"Your changes cannot be saved: the disk reported an error."_s);
    }
    // The refused habit was kept in memory, so it can still be marked. This is a different kind of
    // save from the one that failed, and its success alone must clear the notice.
    EXPECT_TRUE(QCoro::waitFor(run.app->context().habits->mark(u"h1"_s, QDate(2024, 3, 5), u"done"_s)));
    EXPECT_TRUE(run.notice().isEmpty());
}

TEST(SaveNotice, AnUnreadableFileIsMovedAsideOnceAndAnnounced)
{
    // The first content is 2800 bytes of text, long enough for a database header but not one. The
    // second begins like a real SQLite file and stops after 20 bytes of the 100-byte header. Its
    // length is given explicitly because the literal contains zero bytes, at which a plain
    // conversion would stop.
    for (const QByteArray& bytes : {QByteArray("<html>not a database</html>\n").repeated(100),
                                    QByteArray("SQLite format 3\0\x10\0\x02\x02", 20)}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"preferences.sqlite"_s);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        {
            Start first(path);
            const QStringList kept = brokenCopies(dir.path());
            ASSERT_EQ(kept.size(), 1);
            EXPECT_TRUE(
                first.movedAside().startsWith(u"Your saved data could not be read, so a fresh start was made."_s));
            // The notice must name the copy by its full path, in the platform's own separators, so
            // that the user can find it.
            EXPECT_TRUE(first.movedAside().contains(QDir::toNativeSeparators(dir.filePath(kept.front()))));
            EXPECT_TRUE(first.notice().isEmpty()) << "the fresh file takes changes";
            first.app->window()->findChild<SaveNotice*>(u"movedAsideNotice"_s)->dismiss();
            EXPECT_TRUE(first.movedAside().isEmpty());
        }
        // This run opens the fresh file left by the first one. No notice and still a single copy
        // show that the file is not moved aside again.
        Start second(path);
        EXPECT_TRUE(second.movedAside().isEmpty());
        EXPECT_EQ(brokenCopies(dir.path()).size(), 1);
    }
}

// Damage further into the file is found by the check that runs beside the first frame. The notices are built
// before that check is in, so they show nothing at first, and the moved-aside notice appears once the stores'
// loading has waited for the verdict.
TEST(SaveNotice, DamageFoundBesideTheFirstFrameIsAnnouncedOnceTheStoresLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"preferences.sqlite"_s);
    {
        Preferences real(path);
        PrefBatch big;
        big.setString(u"hb.habits"_s, kHabits);
        // The filler adds 200 values of 200 characters, 40,000 in all, so the database grows well
        // beyond its first page and there is something behind it to damage.
        for (int i = 0; i < 200; ++i)
            big.setString(u"key%1"_s.arg(i), QString(200, u'x'));
        ASSERT_TRUE(real.commit(big));
    }
    ASSERT_FALSE(damagePastFirstPage(path).isEmpty());
    Start run(path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.movedAside().isEmpty(); }, 20'000));
    EXPECT_TRUE(run.movedAside().startsWith(u"Your saved data could not be read, so a fresh start was made."_s));
    EXPECT_EQ(brokenCopies(dir.path()).size(), 1);
    EXPECT_TRUE(run.notice().isEmpty()) << "the fresh file takes changes";
}
