/*
 * Runs the full-page players on simulated time and checks their headings, their cues and the line
 * they leave in the practice log. Each test builds a player over the shared `ctx`, pushes it on
 * `host` and moves it forward with `play()`. Leaving early takes `host.back()` and then
 * `settle()`, and only after both is the log read. Cues pile up in a recorder that `cues.take()`
 * reads and empties, so a test takes them before the stretch it wants to check.
 */
#include "YogaUiFixture.h"
#include "screens/yoga/PlayerWidgets.h"
#include "screens/yoga/YogaTab.h"
#include "widgets/Access.h"
#include "widgets/TextLabel.h"

#include <QPushButton>
#include <QToolButton>

namespace {

class Players : public YogaUi
{};

// Builds a step with no pose behind it, enough where only the step order and the seconds matter.
// The label is read as Latin-1, so keep it to plain ASCII; a dash or an accent typed in UTF-8
// would come out garbled.
PracticeStep poseStep(const char* label, int secs, bool rest = false)
{
    return PracticeStep{QLatin1String(label), secs, {}, 0, false, nullptr, rest};
}

// The key doubles as the name, and the same key is the middle word of the expected log line.
Json named(const char* key)
{
    return Json{{"key", key}, {"name", key}};
}

} // namespace

TEST_F(Players, ClosingMidwayRecordsOneSessionOfThePlayedTime)
{
    struct Case
    {
        qint64 playedMs;
        QStringList log;
    } cases[] = {
        {25'400, {}},                   // 25 s: dropped by the store
        {94'500, {u"breath box 95"_s}}, // halves away from zero
    };
    // The timeline is built for five minutes, so both played times end well before it does and the
    // page is closed midway.
    const Json box = installedYogaJson()["breaths"][0];
    for (const Case& c : cases) {
        // Each case gets its own preferences and store, so a session from one case cannot show up
        // in the log of the next.
        TempPrefs casePrefs;
        PracticeStore caseStore(clock);
        await(caseStore.init(&casePrefs.get()));
        ctx.practice = &caseStore;
        auto* page = new BreathPlayer(ctx, box, breathTimeline(box, 5));
        host.push(page);
        play(page, c.playedMs);
        host.back();
        settle();
        QStringList log;
        for (const Json& e : caseStore.log())
            log << json::text(e, "kind") + u' ' + json::text(e, "key") + u' ' + json::text(e, "secs");
        EXPECT_EQ(log, c.log) << c.playedMs;
        // `caseStore` dies at the end of this pass while `ctx` lives on, so the pointer goes back
        // to the fixture's store first.
        ctx.practice = &store;
    }
}

TEST_F(Players, QuittingTheApplicationRecordsTheOpenPlayer)
{
    // Closing the window quits without closing the page; the practice still counts, once.
    auto* page = new MeditationPlayer(ctx, named("breath"), 10, 0);
    host.push(page);
    play(page, 40'000);
    // `aboutToQuit` is a private signal, so it is raised by name. The direct call runs the slots
    // connected directly to it before the next line and leaves the event loop running, so the page
    // can still be closed afterwards.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(logLines(), QStringList{u"meditate breath 40"_s});
    host.back();
    settle();
    EXPECT_EQ(logLines(), QStringList{u"meditate breath 40"_s});
}

TEST_F(Players, PauseStandsStillAndCueSwitchSilences)
{
    const Json box = installedYogaJson()["breaths"][0];
    auto* page = new BreathPlayer(ctx, box, breathTimeline(box, 1));
    host.push(page);
    // Drops the cues from opening the page; the next take then holds only the change at 4 s.
    cues.take();
    play(page, 4000);
    EXPECT_EQ(cues.take(), (QStringList{u"medium"_s, u"click"_s})) << "the step change at 4 s";
    page->pauseButton()->click();
    EXPECT_EQ(page->pauseButton()->text(), u"Resume"_s);
    play(page, 10'000);
    EXPECT_EQ(page->session().runner().elapsedMs(), 4000) << "paused time is not counted";

    page->cueSwitch()->click();
    EXPECT_EQ(page->cueSwitch()->toolTip(), u"Cues off"_s);
    page->pauseButton()->click();
    // From 4 s to 12 s the player passes the step changes at 8 s and 12 s, so silence here comes
    // from the switch and not from a lack of changes.
    play(page, 8000);
    EXPECT_TRUE(cues.take().isEmpty()) << "no cue while they are off";
    page->cueSwitch()->click();
    EXPECT_EQ(page->cueSwitch()->toolTip(), u"Cues on"_s);
    // Reaches 16 s, the end of the first round, where the next change is heard again. The practice
    // lasts four rounds, so this is not yet the finish.
    play(page, 4000);
    EXPECT_EQ(cues.take(), (QStringList{u"medium"_s, u"click"_s}));
}

TEST_F(Players, YogaPlayerStepsThroughPosesWithPreviousAndNext)
{
    QList<PracticeStep> steps;
    for (int i = 0; i < 5; ++i)
        steps << poseStep("Tree pose", 30);
    auto* page = new YogaPlayer(ctx, named("morning"), steps, u"Go gently."_s);
    host.push(page);
    EXPECT_FALSE(page->previousButton()->isEnabled());
    EXPECT_TRUE(page->nextButton()->isEnabled());
    for (int i = 0; i < 3; ++i)
        page->nextButton()->click();
    EXPECT_EQ(page->session().runner().stepIndex(), 3);
    play(page, 10'000);
    page->nextButton()->click();
    EXPECT_FALSE(page->nextButton()->isEnabled()) << "the last step";
    // Going back restarts step 3 from its beginning: the 10 s played there earlier are not added.
    // The log follows the place on the timeline, 3 × 30 + 10 = 100 s, though only 20 s were
    // played.
    page->previousButton()->click();
    play(page, 10'000);
    host.back();
    settle();
    // Jumped to step 3 (90 s before it) and played 10 s there.
    EXPECT_EQ(logLines(), QStringList{u"yoga morning 100"_s});
}

TEST_F(Players, YogaPlayerShowsTheComingPoseDuringARest)
{
    const YogaData::Ptr data = installedYoga();
    Json routine = Json{
        {"key", "r"},
        {"name", "R"},
        {"items", Json::array({Json{{"pose", "triangle"}, {"secs", 30}}, Json{{"pose", "mountain"}, {"secs", 20}}})}};
    auto* page = new YogaPlayer(ctx, routine, routineSteps(*data, routine), {});
    host.push(page);
    EXPECT_EQ(page->heading()->text(), u"Triangle pose — right side"_s);
    // Triangle is held on both sides, so its 30 s on the right are followed by a 10 s change
    // before the left side. During that change the picture already shows the pose to come.
    play(page, 30'000);
    EXPECT_EQ(page->heading()->text(), u"Change pose"_s);
    EXPECT_EQ(page->yoga().shownPose(), page->yoga().nextPoseStep()->pose.get());
    play(page, 10'000);
    EXPECT_EQ(page->heading()->text(), u"Triangle pose — left side"_s);
}

// A reader hears each new step once as it comes, wherever the focus is, and not again at every tick of it.
TEST_F(Players, YogaPlayerAnnouncesEachNewStepOnce)
{
    const YogaData::Ptr data = installedYoga();
    Json routine = Json{
        {"key", "r"},
        {"name", "R"},
        {"items", Json::array({Json{{"pose", "triangle"}, {"secs", 30}}, Json{{"pose", "mountain"}, {"secs", 20}}})}};
    QStringList heard;
    // Set before the page is pushed, so that the first pose is caught too. Announcements from
    // widgets other than the player are left out.
    a11y::setAnnouncementListener([&](QWidget* w, const QString& text) {
        if (qobject_cast<YogaPlayer*>(w))
            heard << text;
    });
    auto* page = new YogaPlayer(ctx, routine, routineSteps(*data, routine), {});
    host.push(page);
    play(page, 30'000); // thirty ticks of the first pose
    play(page, 10'000);
    play(page, 10'000);
    page->nextButton()->click();
    EXPECT_EQ(heard, (QStringList{u"Triangle pose — right side"_s, u"Change pose"_s, u"Triangle pose — left side"_s,
                                  page->heading()->text()}));
    // The listener holds a reference to the local `heard`, so it must be removed before the test
    // returns.
    a11y::setAnnouncementListener(nullptr);
}

TEST_F(Players, MeditationBellsCueSoftlyThenFinish)
{
    auto* page = new MeditationPlayer(ctx, named("body_scan"), 15, 2);
    host.push(page);
    // 15 minutes with a bell every 2 give seven steps of 2 minutes and a last one of 1 minute. The
    // seven changes between the eight steps are the seven soft bells counted below.
    EXPECT_EQ(page->session().runner().steps().size(), 8);
    EXPECT_EQ(page->ring()->text(), u"15:00"_s);
    cues.take();
    play(page, 15 * 60'000);
    const QStringList heard = cues.take();
    EXPECT_EQ(heard.count(u"medium"_s), 7);
    EXPECT_EQ(heard.mid(heard.size() - 2), (QStringList{u"heavy"_s, u"click"_s}));
    EXPECT_TRUE(page->showsDoneView());
    EXPECT_EQ(logLines(), QStringList{u"meditate body_scan 900"_s});
}

TEST_F(Players, EmptyPracticeShowsTheDoneViewAndRecordsNothing)
{
    // With no steps the player is finished as soon as it is pushed; neither a minute of time nor
    // closing the page may then add a session or a cue.
    auto* page = new YogaPlayer(ctx, named("none"), {}, {});
    host.push(page);
    EXPECT_TRUE(page->showsDoneView());
    play(page, 60'000);
    host.back();
    settle();
    EXPECT_TRUE(store.log().empty());
    EXPECT_TRUE(cues.cues().isEmpty());
}
