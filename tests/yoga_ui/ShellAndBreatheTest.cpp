/*
 * Checks how the screen loads its data and how a breath pattern gets from its card to the player.
 * A load ends in four tabs, or in a reason with a retry button. From there `setUp()` opens a sheet
 * for minutes and pace, its start button may first bring up a gate dialog, and only then is a
 * `BreathPlayer` pushed on `host`. These steps finish through the event loop, so `settle()` comes
 * between a click and the look at what it opened.
 */
#include "YogaUiFixture.h"
#include "screens/yoga/BreatheTab.h"
#include "screens/yoga/PlayerWidgets.h"
#include "screens/yoga/YogaKit.h"
#include "widgets/BottomSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>

namespace {

class Shell : public YogaUi
{};

// A loader that finishes at once with no data and a reason, the form in which a failed load
// reaches the screen.
QCoro::Task<YogaData::Loaded> failing()
{
    co_return YogaData::Loaded{nullptr, QStringLiteral("breaths: not an array")};
}

// The gate dialog open over the window, if any.
GateDialog* openGate()
{
    // The gate is a window of its own, so it is looked for among the top-level widgets and not in
    // `host`. That list also holds hidden windows, so a dialog that is closed but not yet deleted
    // must be skipped.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<GateDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Null when no sheet is open and also when the open sheet holds something else. Callers that use
// the result directly rely on `setUp()` having just opened one.
BreathSetupSheet* openSheet(PageHost& host)
{
    BottomSheet* sheet = host.topSheet();
    return sheet ? qobject_cast<BreathSetupSheet*>(sheet->content()) : nullptr;
}

} // namespace

TEST_F(Shell, ShowsFourTabsOpeningOnBreathe)
{
    YogaScreen* screen = openScreen();
    // Stops the test unless the load succeeded, because without the tabs `tabBar()` is null and
    // the checks below would follow it.
    ASSERT_EQ(screen->state(), YogaScreen::State::Ready);
    // A narrow bar shows only the chosen tab's label; every tab keeps its title.
    EXPECT_EQ(screen->tabBar()->titles(), (QStringList{u"Breathe"_s, u"Yoga"_s, u"Meditate"_s, u"Sadhana"_s}));
    EXPECT_EQ(screen->tabBar()->count(), 4);
    EXPECT_EQ(screen->currentTab(), 0);
}

TEST_F(Shell, FailedLoadShowsTheReasonAndTriesAgain)
{
    int calls = 0;
    const YogaData::Ptr good = installedYoga();
    // Fails on the first call and gives the good data on each later one, so a single retry is
    // enough. `calls` is captured by reference to let the test count the loads.
    auto* screen = new YogaScreen(ctx, nullptr, [&calls, good] {
        return ++calls == 1 ? failing() : answerWith({good, {}});
    });
    host.setHome(screen);
    // Waits for the end of loading and not for Ready, so a failed load ends the wait too.
    waitUntil([screen] { return screen->state() != YogaScreen::State::Loading; });
    ASSERT_EQ(screen->state(), YogaScreen::State::Error) << "a failed load must not spin for ever";
    EXPECT_EQ(screen->error(), u"breaths: not an array"_s);
    EXPECT_EQ(screen->tabBar(), nullptr);

    screen->retryButton()->click();
    waitUntil([screen] { return screen->state() != YogaScreen::State::Loading; });
    EXPECT_EQ(screen->state(), YogaScreen::State::Ready);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(screen->tabBar()->count(), 4);
}

TEST_F(Shell, OneMinutePatternPlaysToTheEndAndIsRecordedOnce)
{
    YogaScreen* screen = openScreen();
    const Json doc = installedYogaJson();
    const Json& breaths = doc["breaths"];
    const int box = indexOfKey(breaths, "box");
    screen->breathe()->setUp(box);
    BreathSetupSheet* sheet = openSheet(host);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->minuteChips()->selected(), 3) << "the pattern's 5 minutes";
    EXPECT_EQ(sheet->paceChips()->selected(), 1) << "as taught";
    sheet->minuteChips()->chip(0)->click(); // 1 min
    sheet->startButton()->click();
    settle();

    auto* player = top<BreathPlayer>();
    ASSERT_TRUE(player) << "an ungated pattern goes straight to the player";
    const StepRunner& runner = player->session().runner();
    // 16 s rounds: round(60 / 16) = 4 rounds of four steps.
    EXPECT_EQ(runner.steps().size(), 16);
    // Whole rounds are played, so the chosen minute becomes 4 × 16 = 64 s.
    EXPECT_EQ(runner.totalMs(), 64'000);
    EXPECT_EQ(cues.take(), (QStringList{u"heavy"_s, u"click"_s})) << "the start cue";

    // Two of the inhale's four seconds.
    play(player, 2000);
    EXPECT_EQ(player->circle()->labelText(), u"Inhale"_s);
    EXPECT_NEAR(player->circle()->scale(), 0.75, 1e-9) << "half-way through the inhale";
    EXPECT_EQ(player->circle()->counterText(), u"0:02"_s);

    // 2 s + 62 s reach exactly the 64 s total, so the player finishes by itself and records the
    // session before the page is closed.
    play(player, 62'000);
    EXPECT_TRUE(runner.finished());
    EXPECT_TRUE(player->showsDoneView());
    EXPECT_EQ(logLines(), QStringList{u"breath box 64"_s});

    host.back();
    settle();
    EXPECT_EQ(host.depth(), 0);
    EXPECT_EQ(logLines(), QStringList{u"breath box 64"_s}) << "leaving after the finish records nothing more";
    // Reads the saved text, so this covers the written log and not just the one in memory.
    EXPECT_EQ(json::parse(*storedText(u"yb.log"_s))->size(), 1u) << "the session was saved";
}

TEST_F(Shell, SheetBackOrScrimStartsNothing)
{
    YogaScreen* screen = openScreen();
    screen->breathe()->setUp(0);
    openSheet(host)->backButton()->click();
    settle();
    EXPECT_EQ(host.topSheet(), nullptr);
    screen->breathe()->setUp(0);
    host.back(); // Escape closes the sheet without an answer
    settle();
    EXPECT_EQ(host.depth(), 0);
    EXPECT_TRUE(store.log().empty());
}

TEST_F(Shell, GateAsksOnceAndBackStoresNothing)
{
    // A second energiser pattern shows that a confirmed kind is not asked again for another pattern.
    Json doc = installedYogaJson();
    // A copy, not a reference: `push_back()` may move the whole array and leave a reference into
    // it dangling.
    Json second = doc["breaths"][size_t(indexOfKey(doc["breaths"], "kapalabhati"))];
    second["key"] = "kapala_two";
    doc["breaths"].push_back(second);
    YogaScreen* screen = openScreen(doc);
    const int first = indexOfKey(doc["breaths"], "kapalabhati");
    const int other = indexOfKey(doc["breaths"], "kapala_two");

    screen->breathe()->setUp(first);
    openSheet(host)->startButton()->click();
    settle();
    GateDialog* gate = openGate();
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->windowTitle(), u"Before energising breaths"_s);
    EXPECT_FALSE(gate->continueButton()->isEnabled());
    gate->backButton()->click();
    settle();
    EXPECT_EQ(host.depth(), 0) << "Back opens no player";
    // A refusal must leave no trace, either in the store or in the saved list, so the same pattern
    // asks again below.
    EXPECT_TRUE(store.gateOk().isEmpty());
    EXPECT_FALSE(storedList(u"yb.gate_ok"_s).contains(u"energiser"_s));

    screen->breathe()->setUp(first);
    openSheet(host)->startButton()->click();
    settle();
    gate = openGate();
    ASSERT_TRUE(gate);
    // The tick is what enables Continue; until then Back is the way on.
    gate->tick()->click();
    EXPECT_TRUE(gate->continueButton()->isEnabled());
    gate->continueButton()->click();
    settle();
    EXPECT_EQ(store.gateOk(), QStringList{u"energiser"_s});
    EXPECT_EQ(storedList(u"yb.gate_ok"_s), QStringList{u"energiser"_s});
    ASSERT_TRUE(top<BreathPlayer>());
    EXPECT_EQ(top<BreathPlayer>()->session().logKey(), u"kapalabhati"_s);
    // Closes the first player, so that the one found below can only come from the second pattern.
    host.back();
    settle();

    screen->breathe()->setUp(other);
    openSheet(host)->startButton()->click();
    settle();
    // The consent was stored for the kind, "energiser", and not for the pattern's key, so
    // `kapala_two` opens its player without a dialog.
    EXPECT_EQ(openGate(), nullptr);
    ASSERT_TRUE(top<BreathPlayer>());
    EXPECT_EQ(top<BreathPlayer>()->session().logKey(), u"kapala_two"_s);
}

TEST_F(Shell, RetentionGateHasItsOwnTitle)
{
    YogaScreen* screen = openScreen();
    screen->breathe()->setUp(indexOfKey(installedYogaJson()["breaths"], "kumbhaka"));
    openSheet(host)->startButton()->click();
    settle();
    GateDialog* gate = openGate();
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->windowTitle(), u"Before breath-holding"_s);
    // Rejecting the dialog directly is what Escape does in a `QDialog`; it has to count as a
    // refusal, just like the Back button.
    gate->reject(); // closed any other way: no
    settle();
    EXPECT_EQ(host.depth(), 0);
}

TEST_F(Shell, SheetChoicesFollowThePattern)
{
    Json doc = installedYogaJson();
    Json& breaths = doc["breaths"];
    breaths[size_t(indexOfKey(breaths, "box"))]["minutes"] = 4;
    // A still first phase followed by others: the seconds line, and no pace.
    Json mixed = breaths[size_t(indexOfKey(breaths, "long_exhale"))];
    mixed["key"] = "mixed";
    mixed["phases"][0]["style"] = "still";
    breaths.push_back(mixed);
    YogaScreen* screen = openScreen(doc);

    EXPECT_EQ(yogakit::patternTiming(breaths[size_t(indexOfKey(breaths, "natural"))]), u"At your own pace"_s);
    EXPECT_EQ(yogakit::patternTiming(mixed), u"4 · 6 s"_s);
    EXPECT_EQ(yogakit::patternTiming(breaths[size_t(indexOfKey(breaths, "kapalabhati"))]), u"30× / 30 · 15 s"_s);

    // In both patterns the first phase is still, and the sheet then has no pace chips at all:
    // `paceChips()` is null, so it must be checked before use.
    for (const char* key : {"natural", "mixed"}) {
        screen->breathe()->setUp(indexOfKey(breaths, key));
        EXPECT_EQ(openSheet(host)->paceChips(), nullptr) << key;
        host.back();
        settle();
    }

    screen->breathe()->setUp(indexOfKey(breaths, "box"));
    BreathSetupSheet* sheet = openSheet(host);
    // With no chip marked, the pattern's own 4 minutes stay in force and the sheet can still be
    // started.
    EXPECT_EQ(sheet->minuteChips()->selected(), -1) << "4 minutes is none of the chips";
    sheet->paceChips()->chip(3)->click(); // much slower
    sheet->startButton()->click();
    settle();
    ASSERT_TRUE(top<BreathPlayer>());
    // 4 minutes of 16 s rounds at pace 1.5: round(240 / 24) = 10 rounds of 6 s steps.
    EXPECT_EQ(top<BreathPlayer>()->session().runner().totalMs(), 240'000);
}

TEST_F(Shell, PatternWithoutPlayableStepsCannotBeStarted)
{
    Json doc = installedYogaJson();
    Json empty = doc["breaths"][0];
    empty["key"] = "empty";
    empty["phases"] = Json::array();
    doc["breaths"].push_back(empty);
    YogaScreen* screen = openScreen(doc);
    const int index = indexOfKey(doc["breaths"], "empty");
    // Each card comes with the index of its pattern, so the card is found by that index and not by
    // its place in the list.
    for (const auto& [i, card] : screen->breathe()->cards()) {
        if (i == index) {
            EXPECT_FALSE(card->isEnabled());
        }
    }
    // Opens the sheet without going through the disabled card. Pressing start must then lead to no
    // player, since the pattern has no phases to play.
    screen->breathe()->setUp(index);
    openSheet(host)->startButton()->click();
    settle();
    EXPECT_EQ(host.depth(), 0);
}
