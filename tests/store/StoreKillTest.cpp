// Saving the habit and practice stores while the process is killed at any moment: every reopen finds each store
// exactly as its last save or its save in flight left it, never half of one, and nothing unreadable.

#include "store/HabitStore.h"
#include "store/PracticeStore.h"
#include "support/ChildMain.h"
#include "support/FakeClock.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

// Change number k of an endless, fixed sequence; each is one mutator call and so one transaction. The removal
// changes two keys at once, where half a save would show.
void applyChange(HabitStore& habits, PracticeStore& practice, qint64 k)
{
    const QString id = QStringLiteral("h") + QString::number((k / 6) % 3);
    switch (k % 6) {
    case 0:
        QCoro::waitFor(
            habits.upsert(Habit(id, QStringLiteral("n") + QString::number(k), QStringLiteral("Health"),
                                QStringLiteral("build"), QStringLiteral("Morning"), QStringLiteral("tiny"),
                                QStringLiteral("cue"), QString(), QString(), QStringLiteral("2024-01-01"), false)));
        break;
    case 1:
        QCoro::waitFor(habits.mark(id, QDate(2024, 1, 1).addDays(k % 40),
                                   k % 4 == 1 ? std::optional<QString>(QStringLiteral("done")) : std::nullopt));
        break;
    case 2:
        QCoro::waitFor(habits.remove(QStringLiteral("h") + QString::number((k / 6 + 1) % 3)));
        break;
    case 3:
        QCoro::waitFor(
            practice.addSession(QStringLiteral("yoga"), QStringLiteral("k") + QString::number(k), 30 + k % 97));
        break;
    case 4:
        QCoro::waitFor(practice.setSadhana(Json{{"done", Json::array({"Asana"})}, {"n", k}}));
        break;
    default:
        QCoro::waitFor(practice.addJapa(k % 108 + 1));
        break;
    }
}

void say(const char* what, qint64 k)
{
    // Straight to the pipe, unbuffered: a line the parent reads was really written before the kill.
    const QByteArray line = QByteArray(what) + ' ' + QByteArray::number(k) + '\n';
    [[maybe_unused]] const auto n = ::write(STDOUT_FILENO, line.constData(), size_t(line.size()));
}

const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 0));

} // namespace

// Opens the stores over the file and makes changes from the given number on, until it is killed.
HEALTH_CHILD_MAIN(store_saver)
{
    if (args.size() != 2)
        return 2;
    FakeClock clock(kNow);
    Preferences prefs(args[0]);
    HabitStore habits(prefs, clock);
    PracticeStore practice(clock);
    QCoro::waitFor(habits.init());
    QCoro::waitFor(practice.init(&prefs));
    say("ready", 0);
    for (qint64 k = args[1].toLongLong() + 1;; ++k) {
        say("start", k);
        applyChange(habits, practice, k);
        say("done", k);
    }
}

namespace {

using Snapshot = std::map<QString, QString>;

// Every stored value, as text; opening the stores first proves they load whole.
Snapshot snapshot(const QString& file, bool* clean)
{
    Preferences prefs(file);
    FakeClock clock(kNow);
    HabitStore habits(prefs, clock);
    PracticeStore practice(clock);
    QCoro::waitFor(habits.init());
    QCoro::waitFor(practice.init(&prefs));
    *clean = prefs.isPersistent() && prefs.movedAsidePath().isEmpty();
    Snapshot out;
    for (const QString& key : prefs.keys()) {
        const auto v = prefs.value(key);
        if (const auto* s = v ? std::get_if<QString>(&*v) : nullptr)
            out[key] = *s;
        else if (const auto* i = v ? std::get_if<qint64>(&*v) : nullptr)
            out[key] = QString::number(*i);
        else if (const auto* l = v ? std::get_if<QStringList>(&*v) : nullptr)
            out[key] = l->join(QLatin1Char('\x1f'));
    }
    return out;
}

// The state after the changes up to `last`, made on a copy of what was verified before the run.
Snapshot expected(const QString& verified, const QString& scratch, qint64 from, qint64 last)
{
    QFile::remove(scratch);
    EXPECT_TRUE(QFile::copy(verified, scratch));
    {
        Preferences prefs(scratch);
        FakeClock clock(kNow);
        HabitStore habits(prefs, clock);
        PracticeStore practice(clock);
        QCoro::waitFor(habits.init());
        QCoro::waitFor(practice.init(&prefs));
        for (qint64 k = from + 1; k <= last; ++k)
            applyChange(habits, practice, k);
    }
    bool clean = false;
    return snapshot(scratch, &clean);
}

} // namespace

TEST(StoreKill, EveryReopenFindsTheLastSaveOrTheOneInFlight)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preferences.sqlite"));
    const QString verified = dir.filePath(QStringLiteral("verified.sqlite"));
    const QString scratch = dir.filePath(QStringLiteral("scratch.sqlite"));
    {
        Preferences create(file);
    }
    QRandomGenerator random(20240305);

    qint64 committed = 0; // changes the file is known to hold
    int inFlightSeen = 0;
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        // The file as verified, closed cleanly: one file, no journal beside it.
        QFile::remove(verified);
        ASSERT_TRUE(QFile::copy(file, verified));

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    childArguments("store_saver", {file, QString::number(committed)}));
        ASSERT_TRUE(child.waitForStarted(10000));
        // Now and then while it opens the file, mostly while it saves.
        QByteArray out;
        const bool early = run % 5 == 4;
        if (!early) {
            QElapsedTimer waited;
            waited.start();
            while (!out.contains("ready") && waited.elapsed() < 20000 && child.state() == QProcess::Running) {
                child.waitForReadyRead(50);
                out += child.readAllStandardOutput();
            }
        }
        QThread::msleep(random.bounded(early ? 40 : 120));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child ended by itself";
        out += child.readAllStandardOutput();
        qint64 done = committed;
        qint64 started = committed;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("done "))
                done = line.mid(5).toLongLong();
            else if (line.startsWith("start "))
                started = line.mid(6).toLongLong();
        }

        bool clean = false;
        const Snapshot found = snapshot(file, &clean);
        EXPECT_TRUE(clean) << "the file was not reopened as it was";
        EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.broken*")}, QDir::Files).isEmpty());
        for (const auto& [key, value] : found)
            EXPECT_FALSE(key.contains(QLatin1String(".broken")) || key.contains(QLatin1String(".unreadable")))
                << key.toStdString() << " was kept aside";

        const Snapshot last = expected(verified, scratch, committed, done);
        if (found == last) {
            committed = done;
        } else if (started > done && found == expected(verified, scratch, committed, started)) {
            committed = started;
            ++inFlightSeen;
        } else {
            ADD_FAILURE() << "neither the last save (" << done << ") nor the one in flight (" << started << ")";
            return;
        }
    }
    EXPECT_GT(committed, 50) << "the child hardly saved anything";
    RecordProperty("changes", int(committed));
    RecordProperty("inFlightLanded", inFlightSeen);
}
