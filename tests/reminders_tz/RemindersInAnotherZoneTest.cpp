#include "platform/DesktopReminderScheduler.h"
#include "platform/Reminders.h"
#include "support/FakeClock.h"
#include "support/FakeReminderScheduler.h"
#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 10 March 2024 02:00 local: Newfoundland moves from UTC-03:30 to UTC-02:30.
qint64 utcMs(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
}

constexpr qint64 hour = 3600 * 1000;

const QList<Reminder> threeReminders = {
    {u"05:30"_s, u"Wake"_s, u"Water"_s},
    {u"13:00"_s, u"Meal"_s, u"Slowly"_s},
    {u"21:45"_s, u"Rest"_s, u"Lie down"_s},
};

} // namespace

TEST(RemindersInAnotherZone, TheZoneIsInEffect)
{
    EXPECT_EQ(QDateTime(QDate(2024, 3, 9), QTime(12, 0)).offsetFromUtc(), -(3 * 3600 + 1800));
    EXPECT_EQ(QDateTime(QDate(2024, 3, 11), QTime(12, 0)).offsetFromUtc(), -(2 * 3600 + 1800));
}

TEST(RemindersInAnotherZone, ScheduledAtIndianWallClockTimesAcrossALocalClockChange)
{
    // Now: 8 March 2024, 20:00 UTC = 9 March 01:30 in India = 8 March 16:30 in St. John's.
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(utcMs(2024, 3, 8, 20, 0), Qt::UTC).toLocalTime());
    FakeReminderScheduler scheduler;
    DinaReminders reminders(scheduler, clock);
    QCoro::waitFor(reminders.apply(threeReminders, true));

    ASSERT_EQ(scheduler.pending().size(), 42);
    // In India all three times of 9 March are still ahead; IST is UTC+05:30 on every day.
    const int utcHour[] = {0, 7, 16};
    const int utcMinute[] = {0, 30, 15};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 14; ++j) {
            const int id = 7000 + 100 * i + j;
            ASSERT_TRUE(scheduler.pending().contains(id)) << id;
            const QDateTime at = scheduler.pending().value(id).at;
            const qint64 expected = utcMs(2024, 3, 9, utcHour[i], utcMinute[i]) + j * 24 * hour;
            EXPECT_EQ(at.toMSecsSinceEpoch(), expected) << id;
            EXPECT_EQ(at.offsetFromUtc(), 19800) << id;
            EXPECT_EQ(at.toString(u"HH:mm"_s), threeReminders[i].time) << id;
        }
    }
}

TEST(RemindersInAnotherZone, TheDesktopSchedulerShowsThemAtThoseInstants)
{
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(utcMs(2024, 3, 9, 23, 0), Qt::UTC).toLocalTime());
    TempPrefs prefs;
    QStringList shown;
    DesktopReminderScheduler desktop(*prefs, clock, [&](const QString& title, const QString&) { shown << title; });
    DinaReminders reminders(desktop, clock);
    QCoro::waitFor(reminders.apply(threeReminders, true));
    ASSERT_EQ(desktop.pending().size(), 42u);

    // 10 March 05:30 in India is 00:00 UTC, 9 March 20:30 before the change in St. John's.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(utcMs(2024, 3, 10, 0, 0) - 1, Qt::UTC).toLocalTime());
    desktop.checkDue();
    EXPECT_TRUE(shown.isEmpty());
    clock.advanceMs(1);
    desktop.checkDue();
    EXPECT_EQ(shown, QStringList{u"Wake"_s});
    // A day later the local clock has moved an hour, the Indian one has not.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(utcMs(2024, 3, 11, 0, 0), Qt::UTC).toLocalTime());
    shown.clear();
    desktop.checkDue();
    // 10 March's Meal and Rest fell due a while ago and are dropped; 11 March's Wake is now.
    EXPECT_EQ(shown, QStringList{u"Wake"_s});
}
