/*
 * Checks how a practice runs through its timed steps: when a step changes, which cues it gives,
 * how many seconds are recorded and how long the ticker waits. Most tests move a fake clock and
 * call tick() themselves, so each boundary is exact to the millisecond and no real time passes;
 * one test lets the runner's own ticker run in the event loop. The recorded seconds arrive through
 * a callback, at the finish or when the runner is left, destroyed or the application quits,
 * whichever comes first.
 */
#include "engine/yoga/StepRunner.h"

#include "support/FakeClock.h"
#include "support/FakePracticeCues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

QList<PracticeStep> stepsOf(std::initializer_list<int> secs)
{
    QList<PracticeStep> out;
    // The values go in by position, so a change in the member order of PracticeStep has to be
    // followed here. Only the length differs between steps: no side, no pulse and no pose.
    for (int s : secs)
        out.append(PracticeStep{QStringLiteral("Inhale"), s, {}, 0, false, nullptr, false});
    return out;
}

// A runner over a fake clock that remembers what it recorded.
struct Rig
{
    // The callback holds the address of this Rig, so a Rig must stay where it was built and not be
    // copied or moved.
    explicit Rig(QList<PracticeStep> steps)
        : runner(std::move(steps), clock, &cues, [this](qint64 secs) { recorded << secs; })
    {}
    // However long ms is, the runner gets a single tick, so a large value stands for a ticker that
    // came late.
    void play(qint64 ms)
    {
        clock.advanceMs(ms);
        runner.tick();
    }

    // The runner must stay last. It uses the clock and the cues, and its destructor may still
    // record time, so the members above have to be alive when it goes.
    FakeClock clock;
    FakePracticeCues cues;
    QList<qint64> recorded;
    StepRunner runner;
};

} // namespace

TEST(StepRunner, StepChangesAtTheExactBoundary)
{
    Rig rig(stepsOf({4, 6}));
    rig.runner.start();
    EXPECT_EQ(rig.cues.take(), (QStringList{QStringLiteral("heavy"), QStringLiteral("click")}));
    // One millisecond before the 4 s boundary nothing may change; the next millisecond moves to
    // step 1 with 0 ms played.
    rig.play(3999);
    EXPECT_EQ(rig.runner.stepIndex(), 0);
    EXPECT_TRUE(rig.cues.take().isEmpty());
    rig.play(1);
    EXPECT_EQ(rig.runner.stepIndex(), 1);
    EXPECT_EQ(rig.runner.stepMs(), 0);
    EXPECT_EQ(rig.runner.doneMs(), 4000);
    EXPECT_EQ(rig.cues.take(), (QStringList{QStringLiteral("medium"), QStringLiteral("click")}));
    rig.play(5999);
    EXPECT_FALSE(rig.runner.finished());
    rig.play(1);
    EXPECT_TRUE(rig.runner.finished());
    EXPECT_EQ(rig.cues.take(), (QStringList{QStringLiteral("heavy"), QStringLiteral("click")}));
    EXPECT_EQ(rig.recorded, QList<qint64>{10});
}

TEST(StepRunner, OneLateTickCrossesEveryStepWithItsCue)
{
    Rig rig(stepsOf({4, 6}));
    rig.runner.start();
    rig.cues.take();
    // The one tick passes 4 s, a step change with medium and click, and 10 s, the finish with
    // heavy and click. The cues come in that order, and the last 50 ms are dropped.
    rig.play(10050);
    EXPECT_TRUE(rig.runner.finished());
    EXPECT_EQ(rig.cues.take(), (QStringList{QStringLiteral("medium"), QStringLiteral("click"), QStringLiteral("heavy"),
                                            QStringLiteral("click")}));
    EXPECT_EQ(rig.recorded, QList<qint64>{10}) << "the overshoot is not practice";

    Rig three(stepsOf({2, 2, 2, 10}));
    three.runner.start();
    three.cues.take();
    // 7500 ms less three steps of 2000 ms leaves 1500 ms in the fourth.
    three.play(7500);
    EXPECT_EQ(three.runner.stepIndex(), 3);
    EXPECT_EQ(three.runner.stepMs(), 1500) << "the remainder carries into the step reached";
    EXPECT_EQ(three.cues.take().count(QStringLiteral("medium")), 3);
}

TEST(StepRunner, PausedTimeIsNotCounted)
{
    Rig rig(stepsOf({60}));
    rig.runner.start();
    rig.play(20000);
    rig.runner.togglePause();
    // 200 ticks of 50 ms are 10 s of paused time. The clock and the ticks go on, so the runner
    // itself has to leave this time out.
    for (int i = 0; i < 200; ++i)
        rig.play(50);
    EXPECT_EQ(rig.runner.stepMs(), 20000);
    EXPECT_EQ(rig.runner.stepLeftMs(), 40000);
    rig.runner.togglePause();
    rig.play(50);
    EXPECT_EQ(rig.runner.elapsedMs(), 20050);
    // The two are the heavy and click of the start; nothing has taken them out of the list yet.
    EXPECT_EQ(rig.cues.cues().size(), 2) << "pausing and resuming give no cue";
}

TEST(StepRunner, LeavingRecordsTheRoundedTimeOnce)
{
    struct Case
    {
        qint64 playedMs;
        qint64 recorded;
    };
    // Halves go up and not to the even number: 94.5 s gives 95, where rounding to even would give
    // 94. Below half a second the callback is still called, with 0. The four steps last 120 s, so
    // no case reaches the finish.
    for (const Case c : {Case{25400, 25}, Case{94500, 95}, Case{95500, 96}, Case{499, 0}}) {
        Rig rig(stepsOf({30, 30, 30, 30}));
        rig.runner.start();
        // Plays in ticks of 50 ms with a shorter last one, 499 being nine times 50 and then 49, so
        // the sum is exact.
        for (qint64 left = c.playedMs; left > 0; left -= 50)
            rig.play(std::min<qint64>(50, left));
        rig.runner.leave();
        // The second call and the ticks after it must add nothing: the recorded list has to hold
        // exactly one entry.
        rig.runner.leave();
        rig.play(5000);
        EXPECT_EQ(rig.recorded, QList<qint64>{c.recorded}) << c.playedMs;
    }
    // After the finish, leaving records nothing more.
    Rig done(stepsOf({30}));
    done.runner.start();
    done.play(31000);
    done.runner.leave();
    EXPECT_EQ(done.recorded, QList<qint64>{30});
}

TEST(StepRunner, DestructionAndQuittingRecordAsLeavingDoes)
{
    QList<qint64> recorded;
    FakeClock clock;
    {
        // The null stands for no cues, which the runner has to accept. The inner scope ends its
        // life at 40 s without a call to leave().
        StepRunner runner(stepsOf({60}), clock, nullptr, [&](qint64 s) { recorded << s; });
        runner.start();
        clock.advanceMs(40000);
        runner.tick();
    }
    EXPECT_EQ(recorded, QList<qint64>{40});

    recorded.clear();
    // The clock already stands at 40 s here, so the 35 s recorded below show that time is measured
    // from the runner's own start.
    StepRunner quitting(stepsOf({60}), clock, nullptr, [&](qint64 s) { recorded << s; });
    quitting.start();
    clock.advanceMs(35000);
    quitting.tick();
    // What closing the last window leads to.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    // The signal was sent as a direct call, so the time must be recorded by now; leaving
    // afterwards adds no second entry.
    EXPECT_EQ(recorded, QList<qint64>{35});
    quitting.leave();
    EXPECT_EQ(recorded.size(), 1);
}

TEST(StepRunner, WallClockChangesDoNotMoveThePractice)
{
    Rig rig(stepsOf({10, 10}));
    rig.runner.start();
    rig.play(3000);
    // Moves only the wall clock. Elapsed time has to come from the monotonic one, or an hour back
    // would make it negative and the later jump would finish the practice.
    rig.clock.jumpWallMs(-3600 * 1000);
    rig.play(50);
    EXPECT_EQ(rig.runner.elapsedMs(), 3050) << "set back an hour";
    rig.clock.jumpWallMs(+7200 * 1000);
    rig.play(50);
    EXPECT_EQ(rig.runner.elapsedMs(), 3100) << "set forward two hours";
    EXPECT_EQ(rig.runner.stepIndex(), 0);
}

TEST(StepRunner, JumpAndTheCueSwitch)
{
    Rig rig(stepsOf({30, 30, 30, 30, 30}));
    rig.runner.start();
    rig.runner.togglePause();
    rig.cues.take();
    // The three steps before the target count as done in full, 3 x 30 s = 90 s, and the step's cue
    // is given even while paused.
    rig.runner.jump(3);
    EXPECT_EQ(rig.runner.stepIndex(), 3);
    EXPECT_EQ(rig.runner.doneMs(), 90000);
    EXPECT_FALSE(rig.runner.running()) << "a paused runner stays paused";
    EXPECT_EQ(rig.cues.take(), (QStringList{QStringLiteral("medium"), QStringLiteral("click")}));
    // Valid targets are 0 to 4; one past the end and a negative index are both ignored.
    rig.runner.jump(5);
    rig.runner.jump(-1);
    EXPECT_EQ(rig.runner.stepIndex(), 3);
    rig.runner.togglePause();
    rig.play(10000);
    // Records 100 s: the 90 s before the step jumped to and the 10 s played in it.
    rig.runner.leave();
    EXPECT_EQ(rig.recorded, QList<qint64>{100});

    Rig quiet(stepsOf({1, 1}));
    quiet.runner.start();
    quiet.runner.setCuesOn(false);
    quiet.play(1000);
    EXPECT_EQ(quiet.cues.take().size(), 2) << "only the start cue";
    quiet.runner.setCuesOn(true);
    quiet.play(1000);
    EXPECT_EQ(quiet.cues.take(), (QStringList{QStringLiteral("heavy"), QStringLiteral("click")}));
}

TEST(StepRunner, StepsOfNoLengthCannotStart)
{
    // Both lists add up to 0 s, so start() must have no effect. Leaving then records nothing at
    // all, unlike a started practice, which records even 0 s.
    for (const auto& steps : {QList<PracticeStep>{}, stepsOf({0, 0})}) {
        Rig rig(steps);
        EXPECT_FALSE(rig.runner.canStart());
        rig.runner.start();
        rig.play(1000);
        rig.runner.leave();
        EXPECT_FALSE(rig.runner.started());
        EXPECT_TRUE(rig.recorded.isEmpty());
        EXPECT_TRUE(rig.cues.cues().isEmpty());
    }
    // A zero-second step among others is passed at once, with its cue.
    Rig mixed(stepsOf({2, 0, 2}));
    mixed.runner.start();
    mixed.play(2000);
    EXPECT_EQ(mixed.runner.stepIndex(), 2);

    // Also at the start and when a jump lands on one while running; a paused runner stays on it.
    Rig first(stepsOf({0, 3, 0, 3}));
    first.runner.start();
    EXPECT_EQ(first.runner.stepIndex(), 1);
    // takeMoments() gives one name for each moment, so the start and the step passed at once show
    // as two entries and not as two pairs of cues.
    EXPECT_EQ(first.cues.takeMoments(), (QStringList{QStringLiteral("start"), QStringLiteral("step")}));
    // Step 2 lasts 0 s, so the running practice goes straight on to step 3, with 0 + 3 + 0 s done.
    first.runner.jump(2);
    EXPECT_EQ(first.runner.stepIndex(), 3);
    EXPECT_EQ(first.runner.doneMs(), 3000);
    first.runner.togglePause();
    // Paused, the same jump stays on step 2 until the practice is resumed and ticks.
    first.runner.jump(2);
    EXPECT_EQ(first.runner.stepIndex(), 2);
    first.runner.togglePause();
    first.play(50);
    EXPECT_EQ(first.runner.stepIndex(), 3);
    first.play(3000);
    EXPECT_TRUE(first.runner.finished());
    EXPECT_EQ(first.recorded, QList<qint64>{6});
}

// The ticker waits as long as the pacer says, but at least a tick, at most maxWaitMs and never past the end of
// the step (its cue comes on time); without a pacer, and while paused, it ticks every tickMs.
TEST(StepRunner, PacerSetsTheWaitToTheNextTick)
{
    struct Case
    {
        qint64 paced;    // what the pacer answers; -1: no pacer
        qint64 playedMs; // into the 4 s first step
        bool paused;
        int wait;
    };
    // The smallest wait wins over the end of the step: at 3990 ms only 10 ms are left, yet the
    // wait is tickMs. At 3600 ms the 400 ms left are shorter than the pacer's 700 and are used.
    const Case cases[] = {
        {-1, 0, false, StepRunner::tickMs},      {700, 0, false, 700},    {10, 0, false, StepRunner::tickMs},
        {5000, 0, false, StepRunner::maxWaitMs}, {700, 3600, false, 400}, {700, 3990, false, StepRunner::tickMs},
        {700, 0, true, StepRunner::tickMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paced << " " << c.playedMs << " " << c.paused);
        Rig rig(stepsOf({4, 6}));
        if (c.paced >= 0)
            rig.runner.setPacer([&c] { return c.paced; });
        rig.runner.start();
        if (c.playedMs > 0)
            rig.play(c.playedMs);
        if (c.paused)
            rig.runner.togglePause();
        EXPECT_EQ(rig.runner.nextTickMs(), c.wait);
    }
}

// Driven by its own ticker the runner wakes when the pacer says and still crosses the step on time.
TEST(StepRunner, PacedTickerStillEndsTheStepOnTime)
{
    Rig rig(stepsOf({1, 1}));
    int ticks = 0;
    QObject::connect(&rig.runner, &StepRunner::changed, [&] { ++ticks; });
    rig.runner.setPacer([] { return qint64(400); });
    rig.runner.start();
    // Counting begins after start(), so signals sent while starting do not use up the limit below.
    ticks = 0;
    QElapsedTimer wall;
    wall.start();
    // The 20 s limit keeps a ticker that never fires from hanging the test; the check after the
    // loop then fails.
    while (!rig.runner.finished() && wall.elapsed() < 20'000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // Brings the fake clock level with real time after the events are handled. A tick
        // therefore reads the time of the previous pass and can find slightly less than its wait
        // gone, and the limit of 8 ticks against 6 planned leaves room for that.
        rig.clock.advanceMs(wall.elapsed() - rig.clock.monotonicMs());
    }
    EXPECT_TRUE(rig.runner.finished());
    // 400, 800, the step's end at 1000, 1400, 1800, the end at 2000: a handful of ticks, not 40.
    EXPECT_LE(ticks, 8);
    EXPECT_EQ(rig.recorded, QList<qint64>{2});
}

TEST(PracticeClock, MinutesAndSecondsRoundedUp)
{
    // Rounding up keeps a countdown above 0:00 until nothing is left: 1 ms shows 0:01, and 59001
    // ms is 60 s and shows 1:00. Minutes go on past 59 without hours, and negative time shows as
    // zero.
    const std::pair<qint64, const char*> cases[] = {{0, "0:00"},     {1, "0:01"},        {999, "0:01"},
                                                    {1000, "0:01"},  {59001, "1:00"},    {60000, "1:00"},
                                                    {60001, "1:01"}, {3600000, "60:00"}, {-5, "0:00"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(practiceClock(ms), QLatin1String(text)) << ms;
}
