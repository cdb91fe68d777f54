/*
 * Exercises a reminder scheduler that keeps its entries as JSON under one preferences key and
 * hands the due ones to a callback, which here appends them to a list. Time comes from a fake
 * clock, so a test moves it forward and then calls checkDue(), or lets the real timer run.
 * Building a second scheduler on the same store plays the part of a restart: its constructor reads
 * the stored entries, shows or drops the overdue ones and backs up what it cannot read. The last
 * test covers the tray notifier separately.
 */
#include "platform/DesktopReminderScheduler.h"

#include "platform/gui/TrayNotifier.h"
#include "support/FakeClock.h"
#include "support/TempPrefs.h"
#include "utils/Json.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString scheduleKey = QString::fromLatin1(DesktopReminderScheduler::kScheduleKey);
const QString backupKey = QString::fromLatin1(DesktopReminderScheduler::kBackupKey);

class DesktopReminderSchedulerTest : public ::testing::Test
{
protected:
    // The callback writes to the fixture's list, so what several schedulers of one test show ends
    // up in the same place.
    std::unique_ptr<DesktopReminderScheduler> make()
    {
        return std::make_unique<DesktopReminderScheduler>(
            *prefs, clock, [this](const QString& title, const QString& body) { shown << title + u" | " + body; });
    }
    // The moment is counted from the fake clock, and the body is derived from the title, so one
    // word identifies both texts in the checks.
    bool schedule(DesktopReminderScheduler& s, int id, qint64 inMs, const QString& title)
    {
        return QCoro::waitFor(s.schedule(id, clock.now().addMSecs(inMs), title, u"body "_s + title));
    }
    QList<int> ids(const DesktopReminderScheduler& s) const
    {
        QList<int> out;
        for (const auto& e : s.pending())
            out << e.id;
        return out;
    }

    TempPrefs prefs;
    FakeClock clock;
    QStringList shown;
};

constexpr qint64 kMinuteMs = 60 * 1000;

} // namespace

TEST_F(DesktopReminderSchedulerTest, KeepsTheScheduleInThePreferencesStore)
{
    {
        auto s = make();
        EXPECT_TRUE(QCoro::waitFor(s->initialize({})));
        EXPECT_TRUE(schedule(*s, 7001, 30 * kMinuteMs, u"b"_s));
        EXPECT_TRUE(schedule(*s, 7000, 10 * kMinuteMs, u"a"_s));
        EXPECT_TRUE(schedule(*s, 7100, 20 * kMinuteMs, u"c"_s));
        EXPECT_TRUE(schedule(*s, 7001, 5 * kMinuteMs, u"b again"_s)); // the same id replaces
        // Order of first scheduling, not of time: 7001 was moved to the earliest moment but keeps
        // its place.
        EXPECT_EQ(ids(*s), (QList<int>{7001, 7000, 7100}));
    }
    // Read back from storage, so the checks below do not depend on anything left in memory.
    prefs.reopen();
    auto s = make();
    ASSERT_EQ(ids(*s), (QList<int>{7001, 7000, 7100}));
    EXPECT_EQ(s->pending()[0].title, u"b again"_s);
    EXPECT_EQ(s->pending()[0].body, u"body b again"_s);
    EXPECT_EQ(s->pending()[0].at, clock.now().addMSecs(5 * kMinuteMs));
    EXPECT_TRUE(shown.isEmpty());

    EXPECT_TRUE(QCoro::waitFor(s->cancelAll()));
    EXPECT_TRUE(s->pending().empty());
    EXPECT_EQ(s->timerIntervalMs(), -1);
    // Cancelling removes the key itself instead of storing an empty list.
    EXPECT_FALSE(prefs.reopen().contains(scheduleKey));
}

TEST_F(DesktopReminderSchedulerTest, ShowsEachReminderWhenItFallsDue)
{
    auto s = make();
    ASSERT_TRUE(schedule(*s, 1, 30 * 1000, u"first"_s));
    ASSERT_TRUE(schedule(*s, 2, 5 * kMinuteMs, u"second"_s));
    EXPECT_EQ(s->timerIntervalMs(), 30 * 1000);

    clock.advanceMs(29 * 1000);
    s->checkDue();
    EXPECT_TRUE(shown.isEmpty());
    clock.advanceMs(1000);
    // Exactly 30 seconds have passed: a reminder is due at its moment, not just after it.
    s->checkDue();
    EXPECT_EQ(shown, QStringList{u"first | body first"_s});
    // The timer looks again at least once a minute, so a changed wall clock is noticed.
    EXPECT_EQ(s->timerIntervalMs(), 60 * 1000);
    EXPECT_EQ(ids(*s), QList<int>{2});
    // A fresh scheduler finds one entry, so the shown reminder has left the store too. The empty
    // callback is enough, as nothing is due.
    EXPECT_EQ(DesktopReminderScheduler(prefs.reopen(), clock, {}).pending().size(), 1u);
}

TEST_F(DesktopReminderSchedulerTest, TheTimerFiresByItself)
{
    auto s = make();
    ASSERT_TRUE(schedule(*s, 1, 20, u"soon"_s));
    // The timer runs in real time but the due check asks the fake clock, which has to be moved
    // first or the timer would find nothing to show.
    clock.advanceMs(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20'000));
    EXPECT_EQ(shown, QStringList{u"soon | body soon"_s});
}

TEST_F(DesktopReminderSchedulerTest, RefusesMomentsThatAreNotInTheFuture)
{
    auto s = make();
    // The present moment itself is refused as well, and so is an invalid date; neither leaves
    // anything in the store.
    EXPECT_FALSE(QCoro::waitFor(s->schedule(1, clock.now(), u"t"_s, u"b"_s)));
    EXPECT_FALSE(QCoro::waitFor(s->schedule(2, clock.now().addSecs(-1), u"t"_s, u"b"_s)));
    EXPECT_FALSE(QCoro::waitFor(s->schedule(3, QDateTime(), u"t"_s, u"b"_s)));
    EXPECT_TRUE(s->pending().empty());
    EXPECT_FALSE(prefs->contains(scheduleKey));
}

TEST_F(DesktopReminderSchedulerTest, AtStartRemindersLongPastAreDroppedUnseen)
{
    {
        auto s = make();
        ASSERT_TRUE(schedule(*s, 1, 1 * kMinuteMs, u"missed"_s));
        ASSERT_TRUE(schedule(*s, 2, 56 * kMinuteMs, u"just due"_s));
        ASSERT_TRUE(schedule(*s, 3, 2 * 60 * kMinuteMs, u"later"_s));
    }
    // The first reminder is now 59 minutes late and is dropped, the second is 4 minutes late and
    // still shown, and the third lies an hour ahead and stays.
    clock.advanceMs(60 * kMinuteMs); // the application was closed for an hour
    auto s = make();
    EXPECT_EQ(shown, QStringList{u"just due | body just due"_s});
    EXPECT_EQ(ids(*s), QList<int>{3});
}

TEST_F(DesktopReminderSchedulerTest, AnUnreadableScheduleIsKeptAside)
{
    const qint64 at = clock.now().addMSecs(kMinuteMs).toMSecsSinceEpoch();
    // Only the first entry is usable: the others have a text as id, a number as title, or are no
    // object at all.
    const QString partly = json::dump(Json::array({
        Json{{"id", 7000}, {"at_ms", at}, {"title", "ok"}, {"body", "b"}},
        Json{{"id", "x"}, {"at_ms", at}, {"title", "bad id"}, {"body", "b"}},
        Json{{"id", 7001}, {"at_ms", at}, {"title", 5}, {"body", "b"}},
        Json(42),
    }));
    const struct
    {
        QString stored;
        std::size_t kept;
    } cases[] = {{u"not json"_s, 0}, {u"{\"id\":1}"_s, 0}, {partly, 1}};
    for (const auto& c : cases) {
        // The backup of the previous round is removed in the same commit, so the check below
        // cannot pass on an old copy.
        prefs->commit(PrefBatch().setString(scheduleKey, c.stored).remove(backupKey));
        auto s = make();
        EXPECT_EQ(s->pending().size(), c.kept) << c.stored.toStdString();
        // The backup holds the stored text unchanged, even when one of its entries could be kept.
        EXPECT_EQ(prefs.reopen().string(backupKey), c.stored);
    }
}

TEST(TrayNotifier, WithoutATrayNothingIsShownAndNothingFails)
{
    // The tests run offscreen, where there is no system tray.
    TrayNotifier notifier(u"Health"_s);
    EXPECT_FALSE(notifier.show(u"Dinacharya — Wake"_s, u"Water"_s));
    EXPECT_FALSE(notifier.show(QString(), QString()));
}
