/*
 * Drives DinaReminders with a fake clock and a fake scheduler, so the schedule it builds can be
 * read back without waiting for real time. Tests await apply() and then look at calls(), which
 * keeps the order of what was asked, and at pending(), which holds what is still due to fire.
 * Failure switches and a hold on the fake stop an apply() part-way or let several overlap.
 * Expected instants come from plain UTC arithmetic, so they do not depend on the zone lookup being
 * tested.
 */
#include "platform/Reminders.h"
#include "support/FakeClock.h"
#include "support/FakeReminderScheduler.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Call = FakeReminderScheduler::Call;

namespace {

// The instant of a wall-clock time in Indian Standard Time, by plain arithmetic (UTC+05:30, no DST).
qint64 istMs(QDate day, int hour, int minute)
{
    // Reads the wall-clock time as if it were UTC, then takes off 19800 s, which is 5 h 30 min:
    // 10:00 on 5 March becomes 04:30 UTC.
    return QDateTime(day, QTime(hour, minute), Qt::UTC).addSecs(-19800).toMSecsSinceEpoch();
}

QDateTime istMoment(QDate day, int hour, int minute)
{
    // Handed over in the machine's own zone, so the conversion to Indian time is left to the code
    // under test.
    return QDateTime::fromMSecsSinceEpoch(istMs(day, hour, minute), Qt::UTC).toLocalTime();
}

// Against the fixture's clock of 10:00 these are one time well past, one exactly now and one a
// minute ahead.
const QList<Reminder> threeReminders = {
    {u"06:00"_s, u"Dinacharya — Wake"_s, u"Water · Walk"_s},
    {u"10:00"_s, u"Dinacharya — Meal"_s, u"Eat slowly"_s},
    {u"10:01"_s, u"Dinacharya — Rest"_s, u"Lie down"_s},
};

class DinaRemindersTest : public ::testing::Test
{
protected:
    // The clock and the scheduler come before reminders, which is built from them: members are
    // constructed in this order and destroyed in reverse.
    FakeClock clock{istMoment(QDate(2024, 3, 5), 10, 0)};
    FakeReminderScheduler scheduler;
    DinaReminders reminders{scheduler, clock};
};

} // namespace

TEST_F(DinaRemindersTest, SchedulesEachReminderOnEachOfFourteenDaysInIndianTime)
{
    EXPECT_TRUE(QCoro::waitFor(reminders.apply(threeReminders, true)));

    const auto& calls = scheduler.calls();
    // Initialize, CancelAll and 3 × 14 schedulings make 44. This is an ASSERT because the loops
    // below index up to calls[43].
    ASSERT_EQ(calls.size(), 2u + 3u * 14u);
    EXPECT_EQ(calls[0].kind, Call::Initialize);
    EXPECT_EQ(scheduler.identity().displayName, u"Health"_s);
    EXPECT_EQ(scheduler.identity().appUserModelId, u"Vexo.Health.App"_s);
    EXPECT_FALSE(scheduler.identity().activationGuid.isEmpty());
    EXPECT_EQ(calls[1].kind, Call::CancelAll);
    // 06:00 and 10:00 are not later than 10:00 today, so they start tomorrow; 10:01 starts today.
    const QDate firstDay[] = {QDate(2024, 3, 6), QDate(2024, 3, 6), QDate(2024, 3, 5)};
    const int hours[] = {6, 10, 10};
    const int minutes[] = {0, 0, 1};
    // n skips Initialize and CancelAll and runs on through both loops, so the calls must come
    // reminder by reminder and day by day within each.
    std::size_t n = 2;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 14; ++j, ++n) {
            const Call& c = calls[n];
            EXPECT_EQ(c.kind, Call::Schedule);
            // Each reminder has its own block of 100 ids, so 14 days cannot run into the next
            // block: the last day of the third one is 7000 + 200 + 13 = 7213.
            EXPECT_EQ(c.id, 7000 + 100 * i + j);
            EXPECT_EQ(c.at.toMSecsSinceEpoch(), istMs(firstDay[i].addDays(j), hours[i], minutes[i])) << i << "/" << j;
            EXPECT_EQ(c.at.timeZone().id(), QByteArrayLiteral("Asia/Kolkata"));
            EXPECT_EQ(c.title, threeReminders[i].title);
            EXPECT_EQ(c.body, threeReminders[i].body);
        }
    }
    EXPECT_EQ(scheduler.pending().size(), 42);
    EXPECT_EQ(scheduler.pending().firstKey(), 7000);
    EXPECT_EQ(scheduler.pending().lastKey(), 7213);
}

TEST_F(DinaRemindersTest, EveryApplyReplacesWhatWasScheduled)
{
    QCoro::waitFor(reminders.apply(threeReminders, true));
    // Passed alone, the third reminder has index 0 and takes over the ids from 7000. That 14
    // entries remain, not 42, shows that the blocks at 7100 and 7200 were cancelled and not merely
    // left behind.
    QCoro::waitFor(reminders.apply({threeReminders[2]}, true));
    EXPECT_EQ(scheduler.pending().size(), 14);
    EXPECT_EQ(scheduler.pending().value(7000).title, threeReminders[2].title);

    scheduler.clearCalls();
    QCoro::waitFor(reminders.apply(threeReminders, false));
    EXPECT_TRUE(scheduler.pending().isEmpty());
    ASSERT_EQ(scheduler.calls().size(), 1u); // initialised once for the process: only the cancellation
    EXPECT_EQ(scheduler.calls()[0].kind, Call::CancelAll);
}

TEST_F(DinaRemindersTest, NextAtReadsTheTimeOfDayWithDefaults)
{
    clock.setNow(istMoment(QDate(2024, 3, 5), 12, 0));
    // Hour and minute fall back separately: "13:70" keeps hour 13 with minute 0, while "-1:30" and
    // "1x:15" get hour 6 but keep their minutes. A third part is ignored.
    const struct
    {
        const char* time;
        QDate day;
        int hour;
        int minute;
    } cases[] = {
        {"13:30", QDate(2024, 3, 5), 13, 30},    {"12:00", QDate(2024, 3, 6), 12, 0}, // not later than now: tomorrow
        {"11:59", QDate(2024, 3, 6), 11, 59},    {"23:59", QDate(2024, 3, 5), 23, 59},
        {"00:00", QDate(2024, 3, 6), 0, 0},      {"6:5", QDate(2024, 3, 6), 6, 5},
        {"18", QDate(2024, 3, 5), 18, 0},                                            // no minute
        {"18:30:45", QDate(2024, 3, 5), 18, 30}, {"", QDate(2024, 3, 6), 6, 0},      // defaults: hour 6, minute 0
        {"abc", QDate(2024, 3, 6), 6, 0},        {"25:70", QDate(2024, 3, 6), 6, 0}, // out of range takes the defaults
        {"13:70", QDate(2024, 3, 5), 13, 0},     {"-1:30", QDate(2024, 3, 6), 6, 30},
        {"24:00", QDate(2024, 3, 6), 6, 0},      {"1x:15", QDate(2024, 3, 6), 6, 15},
    };
    for (const auto& c : cases) {
        const QDateTime at = reminders.nextAt(QString::fromLatin1(c.time));
        EXPECT_EQ(at.toMSecsSinceEpoch(), istMs(c.day, c.hour, c.minute)) << c.time;
        EXPECT_EQ(at.time().second(), 0) << c.time;
    }
    // Late in the Indian evening the next 00:10 is after midnight there, whatever the date is elsewhere.
    clock.setNow(istMoment(QDate(2024, 12, 31), 23, 50));
    // 23:50 in India is 18:20 UTC on 31 December, so the expected instant is only 20 minutes
    // later, at 18:40 UTC on that same UTC date.
    EXPECT_EQ(reminders.nextAt(u"00:10"_s).toMSecsSinceEpoch(), istMs(QDate(2025, 1, 1), 0, 10));
}

TEST_F(DinaRemindersTest, AFailedInitialisationSchedulesNothingAndIsRetried)
{
    scheduler.initOk = false;
    EXPECT_FALSE(QCoro::waitFor(reminders.requestPermission()));
    EXPECT_FALSE(QCoro::waitFor(reminders.apply(threeReminders, true))) << "nothing is in place";
    EXPECT_EQ(scheduler.count(Call::CancelAll), 0);
    EXPECT_EQ(scheduler.count(Call::Schedule), 0);
    // One attempt by requestPermission() and one by apply(): a failure is not remembered. A
    // success is, so the two requests below add just one more.
    EXPECT_EQ(scheduler.count(Call::Initialize), 2);

    scheduler.initOk = true;
    EXPECT_TRUE(QCoro::waitFor(reminders.requestPermission()));
    EXPECT_TRUE(QCoro::waitFor(reminders.requestPermission()));
    EXPECT_EQ(scheduler.count(Call::Initialize), 3);
    EXPECT_TRUE(reminders.isReady());
}

TEST(DinaReminders, AZoneMissingFromTheDatabaseIsNotReady)
{
    FakeClock clock;
    FakeReminderScheduler scheduler;
    DinaReminders reminders(scheduler, clock, nullptr, QByteArrayLiteral("Nowhere/Atlantis"));
    EXPECT_FALSE(QCoro::waitFor(reminders.requestPermission()));
    QCoro::waitFor(reminders.apply(threeReminders, true));
    // The zone is checked before the scheduler is touched, so not even Initialize is recorded.
    EXPECT_TRUE(scheduler.calls().empty());
}

TEST_F(DinaRemindersTest, AFailureStopsWithoutAMessageAndKeepsWhatWasScheduled)
{
    // The fifth scheduling fails: it is recorded as a call but leaves no entry, hence 5 calls and
    // 4 entries. The remaining 37 are not tried.
    scheduler.failScheduleAt = 5;
    EXPECT_FALSE(QCoro::waitFor(reminders.apply(threeReminders, true)));
    EXPECT_EQ(scheduler.count(Call::Schedule), 5);
    EXPECT_EQ(scheduler.pending().keys(), (QList<int>{7000, 7001, 7002, 7003}));

    // If the old entries cannot be cancelled, nothing new is scheduled on top of them.
    scheduler.failCancel = true;
    scheduler.clearCalls();
    EXPECT_FALSE(QCoro::waitFor(reminders.apply(threeReminders, true)));
    EXPECT_EQ(scheduler.count(Call::Schedule), 0);
    EXPECT_EQ(scheduler.pending().size(), 4);
}

TEST_F(DinaRemindersTest, AnOffDuringAnOnEndsWithNothingScheduled)
{
    // A QCoro task starts running when it is called, so apply() places nine entries and stops at
    // the tenth before it returns here.
    scheduler.holdAtSchedule = 10;
    auto on = reminders.apply(threeReminders, true);
    ASSERT_EQ(scheduler.pending().size(), 9); // the "on" is under way
    auto off = reminders.apply(threeReminders, false);
    scheduler.release();
    EXPECT_TRUE(QCoro::waitFor(on)) << "overtaken: the later call tells";
    EXPECT_TRUE(QCoro::waitFor(off));
    EXPECT_TRUE(scheduler.pending().isEmpty());
    ASSERT_FALSE(scheduler.calls().empty());
    // With the cancellation last, no scheduling of the overtaken call came after it.
    EXPECT_EQ(scheduler.calls().back().kind, Call::CancelAll);
}

TEST_F(DinaRemindersTest, OverlappingCallsLeaveTheLastCallsSchedule)
{
    // Initialising first keeps that step out of the overlap, which then concerns cancelling and
    // scheduling only.
    ASSERT_TRUE(QCoro::waitFor(reminders.requestPermission()));
    scheduler.hold();
    auto first = reminders.apply(threeReminders, true);
    auto second = reminders.apply(threeReminders, false);
    auto third = reminders.apply({threeReminders[1]}, true);
    scheduler.release();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    QCoro::waitFor(third);
    ASSERT_EQ(scheduler.pending().size(), 14);
    EXPECT_EQ(scheduler.pending().firstKey(), 7000);
    EXPECT_EQ(scheduler.pending().value(7013).title, threeReminders[1].title);
    // The overtaken calls stopped early: far fewer than the 42 + 14 schedulings of running all of them.
    EXPECT_LT(scheduler.count(Call::Schedule), 42 + 14);
}
