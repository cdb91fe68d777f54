/*
 * Plays breath, yoga and meditation sessions against a fake clock, and checks what they show,
 * which cues they give and what reaches the log. A session wraps a runner over a list of steps;
 * time passes only when a test advances the clock, and the runner takes notice on tick. At the
 * end, on quitting or on destruction, the session hands its seconds to the store's recorder. The
 * circle's shape and its easing are plain functions, tested without a session.
 */
#include "YogaFixture.h"
#include "engine/yoga/PracticeSessions.h"
#include "store/PracticeStore.h"
#include "support/FakeClock.h"
#include "support/FakePracticeCues.h"
#include "support/TempPrefs.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace {

PracticeStep step(const char* label, int secs, int pulse = 0, bool still = false)
{
    return PracticeStep{QLatin1String(label), secs, {}, pulse, still, nullptr, false};
}

class PlayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = installedYoga();
        ASSERT_TRUE(data);
        QCoro::waitFor(store.init(&prefs.get()));
    }
    // Moves the clock in slices of at most 50 ms and ticks after each, so the runner meets step
    // ends and pulses one after another instead of in one leap. For 120 ms the slices are 50, 50
    // and 20.
    void play(StepRunner& runner, qint64 ms)
    {
        for (; ms > 0; ms -= 50) {
            clock.advanceMs(std::min<qint64>(50, ms));
            runner.tick();
        }
    }

    YogaData::Ptr data;
    FakeClock clock;
    FakePracticeCues cues;
    TempPrefs prefs;
    // Declared last because it is built from the clock. Members are destroyed in reverse order, so
    // the store goes before the clock and the preferences it was given.
    PracticeStore store{clock};
};

} // namespace

TEST(BreathCircle, EasingIsTheCubicBezierCurve)
{
    EXPECT_DOUBLE_EQ(easeInOutBezier(0), 0);
    EXPECT_DOUBLE_EQ(easeInOutBezier(1), 1);
    EXPECT_NEAR(easeInOutBezier(0.5), 0.5, 1e-9);
    // Values of the (0.42, 0, 0.58, 1) curve; the cubic polynomial ease (4x³ = 0.0625 at 0.25) is another curve.
    EXPECT_NEAR(easeInOutBezier(0.25), 0.1291, 1e-3);
    EXPECT_NEAR(easeInOutBezier(0.75), 0.8709, 1e-3);
    EXPECT_NEAR(easeInOutBezier(0.1), 0.0197, 1e-3);
}

TEST(BreathCircle, ShapeFollowsTheStep)
{
    // The label Hold stands at 0, 2 and 4, because the size of a hold depends on the breath before
    // it and not on the step itself.
    const QList<PracticeStep> steps = {step("Hold", 4),
                                       step("Inhale", 4),
                                       step("Hold", 4),
                                       step("Exhale", 4),
                                       step("Hold", 4),
                                       step("Rest and breathe normally", 10),
                                       step("Quick exhales", 15, 30),
                                       step("Breathe at your own pace", 60, 0, true)};
    EXPECT_DOUBLE_EQ(breathCircleScale(steps, 0, 2000), 1.0) << "a hold at the start counts as after an inhale";
    // Half of a 4 s inhale gives an eased value of 0.5, halfway from the small circle to the full
    // one: 0.5 + 0.5 × 0.5 = 0.75.
    EXPECT_NEAR(breathCircleScale(steps, 1, 2000), 0.75, 1e-9);
    EXPECT_GT(breathCircleScale(steps, 1, 3990), 0.999);
    EXPECT_DOUBLE_EQ(breathCircleScale(steps, 2, 100), 1.0);
    EXPECT_NEAR(breathCircleScale(steps, 3, 2000), 0.75, 1e-9);
    EXPECT_DOUBLE_EQ(breathCircleScale(steps, 4, 100), 0.5) << "a hold after an exhale";
    EXPECT_DOUBLE_EQ(breathCircleScale(steps, 5, 100), 0.6);
    // 30 pulses in 15 s: the sawtooth starts again every 500 ms.
    EXPECT_NEAR(breathCircleScale(steps, 6, 0), 0.80, 1e-9);
    EXPECT_NEAR(breathCircleScale(steps, 6, 250), 0.71, 1e-9);
    EXPECT_NEAR(breathCircleScale(steps, 6, 500), 0.80, 1e-9);
    EXPECT_NEAR(breathCircleScale(steps, 7, 0), 0.72, 1e-9);
    EXPECT_LE(std::abs(breathCircleScale(steps, 7, 1100) - 0.72), 0.03);

    // At one pulse per 500 ms, 6100 ms holds 12 whole pulses. 20000 ms would hold 40, but the
    // count stops at the step's 30. A step without pulses gives no count at all.
    EXPECT_EQ(pulseCount(steps[6], 6100), 12);
    EXPECT_EQ(pulseCount(steps[6], 20000), 30);
    EXPECT_FALSE(pulseCount(steps[1], 1000).has_value());
}

TEST_F(PlayersTest, BreathPlayerRecordsOneSessionOfItsPattern)
{
    const Json* box = YogaData::byKey(data->breaths(), QStringLiteral("nadi_shodhana"));
    ASSERT_TRUE(box);
    auto session = std::make_unique<BreathSession>(*box, breathTimeline(*box, 1), clock, &cues, store.recorder());
    StepRunner& runner = session->runner();
    ASSERT_TRUE(runner.canStart());
    runner.start();
    EXPECT_EQ(session->sideText(), QStringLiteral("Left nostril"));
    play(runner, 4000);
    EXPECT_EQ(session->sideText(), QStringLiteral("Right nostril"));
    EXPECT_EQ(session->counterText(), QStringLiteral("0:06"));
    EXPECT_EQ(session->progressText(), QStringLiteral("0:04 / 1:00"));
    // Only 56 s of the minute are left, so this runs past the end. The log must still say 60 s,
    // not 64, and destroying the finished session must not add a second entry.
    play(runner, 60000);
    EXPECT_TRUE(runner.finished());
    session.reset();
    ASSERT_EQ(store.log().size(), 1u);
    EXPECT_EQ(store.log()[0],
              (Json{{"day", "2024-03-05"}, {"kind", "breath"}, {"key", "nadi_shodhana"}, {"secs", 60}}));
}

TEST_F(PlayersTest, PulsedStepsCountTheirPulses)
{
    const Json* pump = YogaData::byKey(data->breaths(), QStringLiteral("kapalabhati"));
    ASSERT_TRUE(pump);
    BreathSession session(*pump, breathTimeline(*pump, 1), clock, &cues, store.recorder());
    session.runner().start();
    // A pulsed step shows the pulses done out of its total instead of the time left.
    play(session.runner(), 12100);
    EXPECT_EQ(session.counterText(), QStringLiteral("12 / 30"));
}

TEST_F(PlayersTest, YogaPlayerMovesBetweenStepsAndShowsTheComingPose)
{
    const Json* morning = YogaData::byKey(data->routines(), QStringLiteral("morning"));
    ASSERT_TRUE(morning);
    const auto steps = routineSteps(*data, *morning);
    YogaSession session(*morning, steps, QStringLiteral("Careful"), clock, &cues, store.recorder());
    session.runner().start();
    EXPECT_FALSE(session.canPrevious());
    EXPECT_TRUE(session.canNext());
    EXPECT_EQ(json::str(*session.shownPose(), "key"), QStringLiteral("mountain"));
    session.next();
    ASSERT_TRUE(session.runner().currentStep()->rest);
    EXPECT_EQ(json::str(*session.shownPose(), "key"), QStringLiteral("cat_cow")) << "a rest shows the coming pose";
    EXPECT_EQ(session.nextPoseStep()->label, QStringLiteral("Cat and cow"));
    EXPECT_DOUBLE_EQ(session.stepRing(), 1.0);
    // Five seconds take the ring from full to half, so this rest lasts 10 s.
    play(session.runner(), 5000);
    EXPECT_DOUBLE_EQ(session.stepRing(), 0.5);

    EXPECT_EQ(cues.takeMoments().last(), QStringLiteral("step")) << "a yoga step change is no bell";

    // On the last step next must change nothing, and there is no coming pose to point to.
    session.runner().jump(int(steps.size()) - 1);
    EXPECT_FALSE(session.canNext());
    session.next();
    EXPECT_EQ(session.runner().stepIndex(), steps.size() - 1);
    EXPECT_EQ(session.nextPoseStep(), nullptr);
}

TEST_F(PlayersTest, PreviousStepsBackOverRestsOfNoLength)
{
    Json doc = installedYogaJson();
    // A rest of no length still stands in the list: pose 0, rest 1, pose 2. A plain step back from
    // 2 would land on 1, which is passed at once and would throw the user forward again.
    doc["rest_between"] = 0;
    const auto zeroRests = yogaFrom(doc);
    ASSERT_TRUE(zeroRests);
    const Json routine = {
        {"key", "r"},
        {"items", Json::array({Json{{"pose", "mountain"}, {"secs", 20}}, Json{{"pose", "chair"}, {"secs", 20}}})}};
    YogaSession session(routine, routineSteps(*zeroRests, routine), {}, clock, &cues, store.recorder());
    session.runner().start();
    session.next();
    EXPECT_EQ(session.runner().stepIndex(), 2) << "the rest of no length is passed at once";
    session.previous();
    EXPECT_EQ(session.runner().stepIndex(), 0) << "back to the pose before it, not onto the rest";
}

TEST_F(PlayersTest, MeditationGivesASoftCueAtEachBell)
{
    const Json* breath = YogaData::byKey(data->meditations(), QStringLiteral("breath"));
    ASSERT_TRUE(breath);
    // Fifteen minutes with a bell every 2 give seven steps of 2 minutes and one of 1. Seven of
    // them end in a bell and the last in the finish, hence 7 medium, 1 heavy and 8 clicks.
    MeditationSession session(*breath, 15, 2, clock, &cues, store.recorder());
    EXPECT_EQ(session.runner().steps().size(), 8);
    session.runner().start();
    // Drops the cues given at the start so that only the later ones are counted. The moments are
    // kept apart from them, which is why the start is still found below.
    cues.take();
    play(session.runner(), 15 * 60 * 1000);
    const QStringList all = cues.take();
    EXPECT_EQ(all.count(QStringLiteral("medium")), 7);
    EXPECT_EQ(all.count(QStringLiteral("heavy")), 1);
    EXPECT_EQ(all.count(QStringLiteral("click")), 8);
    // Where the impacts cannot be felt, the moments must still be told apart: the steps of a meditation end in
    // its bell.
    const QStringList moments = cues.takeMoments();
    EXPECT_EQ(moments.first(), QStringLiteral("start"));
    EXPECT_EQ(moments.count(QStringLiteral("bell")), 7);
    EXPECT_EQ(moments.count(QStringLiteral("step")), 0);
    EXPECT_EQ(moments.last(), QStringLiteral("finish"));
    EXPECT_EQ(store.log().back(),
              (Json{{"day", "2024-03-05"}, {"kind", "meditate"}, {"key", "breath"}, {"secs", 900}}));

    MeditationSession quiet(*breath, 5, 2, clock, &cues, store.recorder());
    quiet.runner().start();
    quiet.runner().setCuesOn(false);
    // What the start gave is thrown away before the silence is measured. The text 0:00 at the end
    // shows that the session did run.
    cues.take();
    play(quiet.runner(), 5 * 60 * 1000);
    EXPECT_TRUE(cues.take().isEmpty());
    EXPECT_EQ(quiet.leftText(), QStringLiteral("0:00"));
}

TEST_F(PlayersTest, ClosingThePageOrTheWindowRecordsOnce)
{
    const Json* box = YogaData::byKey(data->breaths(), QStringLiteral("box"));
    {
        BreathSession session(*box, breathTimeline(*box, 5), clock, &cues, store.recorder());
        session.runner().start();
        play(session.runner(), 45000);
        // The signal is invoked by name and directly, so it goes out before this line returns
        // while the application keeps running. The 45 s are recorded here; the later play and the
        // destructor must neither add an entry nor raise that figure.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        play(session.runner(), 45000);
    }
    ASSERT_EQ(store.log().size(), 1u);
    EXPECT_EQ(json::integer(store.log()[0], "secs", 0), 45);
    // Reopened: the session was saved, not only held in memory.
    PracticeStore reread(clock);
    QCoro::waitFor(reread.init(&prefs.reopen()));
    EXPECT_EQ(reread.log().size(), 1u);
}

TEST_F(PlayersTest, LeavingBeforeThirtySecondsLogsNothing)
{
    const Json* box = YogaData::byKey(data->breaths(), QStringLiteral("box"));
    {
        BreathSession session(*box, breathTimeline(*box, 5), clock, &cues, store.recorder());
        session.runner().start();
        play(session.runner(), 25400);
    }
    EXPECT_TRUE(store.log().empty()) << "25 s is handed over and dropped";
    {
        BreathSession session(*box, breathTimeline(*box, 5), clock, &cues, store.recorder());
        session.runner().start();
        // Seconds are rounded to the nearest: 25.4 s counted as 25 above, and 94.5 s becomes 95
        // here.
        play(session.runner(), 94500);
    }
    ASSERT_EQ(store.log().size(), 1u);
    EXPECT_EQ(json::integer(store.log()[0], "secs", 0), 95);
}

TEST_F(PlayersTest, PlayersWithNothingToPlayCannotStart)
{
    Json routine = {
        {"key", "empty"}, {"name", "Empty"}, {"items", Json::array({Json{{"pose", "nope"}, {"secs", 30}}})}};
    // An item whose pose is unknown gives no step, so the routine has nothing to play and no pose
    // to show.
    YogaSession yoga(routine, routineSteps(*data, routine), {}, clock, &cues, store.recorder());
    EXPECT_FALSE(yoga.runner().canStart());
    EXPECT_EQ(yoga.shownPose(), nullptr);
    MeditationSession none(*YogaData::byKey(data->meditations(), QStringLiteral("breath")), 0, 0, clock, &cues,
                           store.recorder());
    EXPECT_FALSE(none.runner().canStart());
}

// Played by the waits the breath page asks for: before a wake nothing it shows changes (the texts from the
// first tick up to the millisecond before it, and at every tick the bar's device pixels and the circle's
// radius by a whole device pixel), no wait runs past the step's end, a hold wakes a few times a second rather than 20,
// and the middle of a breath still moves every tick.
TEST_F(PlayersTest, BreathPageWakesOnlyWhenItLooksDifferent)
{
    constexpr double radiusPx = 160, barPx = 560;
    for (const char* key : {"box", "kapalabhati", "nadi_shodhana"}) {
        SCOPED_TRACE(key);
        const Json* breath = YogaData::byKey(data->breaths(), QLatin1String(key));
        ASSERT_TRUE(breath);
        BreathSession session(*breath, breathTimeline(*breath, 2), clock, &cues, store.recorder());
        StepRunner& runner = session.runner();
        runner.start();
        const auto texts = [&]() -> QString { return session.counterText() + u'|' + session.progressText(); };
        const auto bar = [&] { return std::lround(runner.progress() * barPx); };
        const auto radius = [&] { return radiusPx * std::clamp(session.circleScale(), 0.0, 1.2); };
        QMap<QString, QList<qint64>> waits;
        while (!runner.finished()) {
            // The wait stops at the step's end unless that is nearer than one tick. The lower
            // limit keeps the loop moving, since a wait of 0 would not advance the clock.
            const qint64 wait = std::clamp<qint64>(std::min(session.nextChangeMs(radiusPx, barPx), runner.stepLeftMs()),
                                                   StepRunner::tickMs, StepRunner::maxWaitMs);
            // Filed under the label now, because the step may be another one after the wake.
            waits[runner.currentStep()->label] << wait;
            // A text that turns within the first tick after a wake cannot be shown sooner than that tick.
            QString shownTexts;
            const long shownBar = bar();
            const double shownRadius = radius();
            const int step = runner.stepIndex();
            // Stops 1 ms before the wake; the last millisecond is played after the loop, where
            // everything may change.
            for (qint64 ms = 1; ms < wait; ++ms) {
                clock.advanceMs(1);
                runner.tick();
                ASSERT_EQ(runner.stepIndex(), step);
                if (ms == StepRunner::tickMs)
                    shownTexts = texts();
                // With 50 ms ticks, a wait of 200 ms compares the texts from 51 to 198 ms, and the
                // bar and circle at 50, 100 and 150 ms.
                if (ms > StepRunner::tickMs && ms < wait - 1) {
                    ASSERT_EQ(texts(), shownTexts) << runner.elapsedMs() << " ms";
                }
                if (ms % StepRunner::tickMs == 0) {
                    ASSERT_EQ(bar(), shownBar) << runner.elapsedMs() << " ms";
                    ASSERT_LT(std::abs(radius() - shownRadius), 1.0) << runner.elapsedMs() << " ms";
                }
            }
            clock.advanceMs(1);
            runner.tick();
        }
        if (QLatin1String(key) == QLatin1String("box")) {
            const QList<qint64>& holds = waits[QStringLiteral("Hold")];
            const auto holdSteps =
                std::count_if(runner.steps().begin(), runner.steps().end(),
                              [](const PracticeStep& s) { return s.label == QLatin1String("Hold"); });
            // Without a hold the limit below would be 0, and an empty list of waits would pass it.
            ASSERT_GT(holdSteps, 0);
            // At 20 a second a 4 s hold would take 80 ticks.
            EXPECT_LE(holds.size(), holdSteps * 30);
            EXPECT_TRUE(waits[QStringLiteral("Inhale")].contains(StepRunner::tickMs));
        }
    }
}
