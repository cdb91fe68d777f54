#include "store/PracticeStore.h"
#include "support/FakeClock.h"
#include "support/TempPrefs.h"
#include "utils/DayKey.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace {

// One minute of breathing on every day from `first` to `last`.
Json dailyLog(const QDate& first, const QDate& last)
{
    Json log = Json::array();
    for (QDate d = first; d <= last; d = d.addDays(1))
        log.push_back(Json{{"day", json::fromString(dayKey(d))}, {"kind", "breath"}, {"key", "box"}, {"secs", 60}});
    return log;
}

} // namespace

TEST(ClockChangeStats, WeekMinutesCountEveryCalendarDayOnce)
{
    TempPrefs prefs;
    prefs->commit(
        PrefBatch().setString(QStringLiteral("yb.log"), json::dump(dailyLog(QDate(2024, 2, 25), QDate(2024, 11, 10)))));
    FakeClock clock;
    PracticeStore store(clock);
    QCoro::waitFor(store.init(&prefs.get()));
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 3, 11), QTime(0, 30)),  // just after the 23-hour day
        QDateTime(QDate(2024, 3, 10), QTime(23, 30)), // late on it
        QDateTime(QDate(2024, 3, 10), QTime(3, 0)),   // the first hour after the jump
        QDateTime(QDate(2024, 11, 3), QTime(23, 30)), // late on the 25-hour day
        QDateTime(QDate(2024, 11, 4), QTime(0, 15)),
    };
    for (const QDateTime& now : moments) {
        EXPECT_EQ(store.weekMinutes(now).value(QStringLiteral("breath")), 7) << now.toString().toStdString();
        EXPECT_EQ(streak(store.practiceDays(), now), now.date().toJulianDay() - QDate(2024, 2, 25).toJulianDay() + 1);
    }
}
