/*
 * Drives the countdown by hand: a test moves the fake clock, calls tick(), then reads back the
 * text, the running state, the disc or the ended signal. It is the tick after an advance that lets
 * the countdown notice the time. Where no cue is checked, the countdown is built with a null cues
 * pointer.
 */
#include "engine/habits/UrgeCountdown.h"

#include "support/FakeClock.h"
#include "support/FakePracticeCues.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

TEST(UrgeCountdown, TenMinutesCountDownToPassedWithOneEnd)
{
    FakeClock clock;
    FakePracticeCues cues;
    UrgeCountdown urge(clock, 10, &cues);
    QSignalSpy ended(&urge, &UrgeCountdown::ended);
    EXPECT_EQ(urge.total(), 600);
    urge.start();
    EXPECT_TRUE(urge.isRunning());
    EXPECT_EQ(urge.countdownText(), QStringLiteral("10:00"));
    // The seconds left are rounded up: after 999 ms there are 599.001 s to go and the text still
    // reads 10:00. One millisecond more leaves exactly 599 s, shown as 9:59.
    clock.advanceMs(999);
    urge.tick();
    EXPECT_EQ(urge.countdownText(), QStringLiteral("10:00"));
    clock.advanceMs(1);
    urge.tick();
    EXPECT_EQ(urge.countdownText(), QStringLiteral("9:59"));
    // Now 1 s and 590 s are gone, so 9 of the 600 are left.
    clock.advanceMs(590 * 1000);
    urge.tick();
    EXPECT_EQ(urge.countdownText(), QStringLiteral("0:09"));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(cues.cues().isEmpty());
    clock.advanceMs(9 * 1000);
    urge.tick();
    EXPECT_EQ(urge.left(), 0);
    EXPECT_EQ(urge.countdownText(), QStringLiteral("Passed"));
    EXPECT_FALSE(urge.isRunning());
    EXPECT_EQ(ended.count(), 1);
    clock.advanceMs(1000);
    urge.tick();
    urge.start(); // an ended countdown does not start again
    EXPECT_FALSE(urge.isRunning());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(cues.cues(), QStringList{QStringLiteral("heavy")});
}

TEST(UrgeCountdown, SettingTheWallClockChangesNothing)
{
    FakeClock clock;
    UrgeCountdown urge(clock, 10, nullptr);
    urge.start();
    // Only this advance counts as time gone: 600 - 30 = 570 s, shown as 9:30.
    clock.advanceMs(30 * 1000);
    clock.jumpWallMs(-3600 * 1000); // set back an hour
    urge.tick();
    EXPECT_EQ(urge.countdownText(), QStringLiteral("9:30"));
    clock.jumpWallMs(24 * 3600 * 1000); // and forward a day
    urge.tick();
    EXPECT_EQ(urge.countdownText(), QStringLiteral("9:30"));
    EXPECT_TRUE(urge.isRunning());
}

TEST(UrgeCountdown, NoMinutesShowsPassedAtOnceAndTheFirstTickEndsIt)
{
    FakeClock clock;
    FakePracticeCues cues;
    UrgeCountdown urge(clock, 0, &cues);
    QSignalSpy ended(&urge, &UrgeCountdown::ended);
    urge.start();
    EXPECT_EQ(urge.countdownText(), QStringLiteral("Passed"));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(cues.cues().isEmpty());
    // Even with nothing to count, start() gives neither the signal nor the cue; both wait for this
    // tick.
    urge.tick();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(cues.cues(), QStringList{QStringLiteral("heavy")});
    EXPECT_FALSE(urge.isRunning());
}

TEST(UrgeCountdown, TheDiscBreathesWithTheTicksAndStandsStillAtTheEnd)
{
    FakeClock clock;
    // Time before the page is shown counts: the countdown follows the moment the page was opened.
    UrgeCountdown urge(clock, 1, nullptr);
    EXPECT_DOUBLE_EQ(urge.discDiameter(), 0.72 * 220);
    clock.advanceMs(2513); // 1600 × π / 2, the fullest breath
    urge.start();
    EXPECT_DOUBLE_EQ(urge.discDiameter(), 0.72 * 220); // moves only with the ticks
    urge.tick();
    // sin(2513 / 1600) is about 1, so the disc is at its widest. 57.487 s are left, which round up
    // to 0:58.
    EXPECT_NEAR(urge.discDiameter(), 0.92 * 220, 0.01);
    EXPECT_EQ(urge.countdownText(), QStringLiteral("0:58"));
    clock.advanceMs(60 * 1000);
    urge.tick();
    const double still = urge.discDiameter();
    clock.advanceMs(1234);
    urge.tick();
    EXPECT_DOUBLE_EQ(urge.discDiameter(), still);
}
