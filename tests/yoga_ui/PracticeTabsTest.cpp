/*
 * Checks the Yoga, Meditate and Sadhana tabs inside a whole screen, opened on the installed
 * practice data or on an altered copy of it. A tab starts a player or counts beads, the outcome
 * goes to the shared `store`, and the Sadhana tab reads its ticks, streak and minutes back from
 * there. Changes to the JSON have to be made before `openScreen()`. The fixture's clock decides
 * the current day and the length of a mala, so tests move it by hand, starting from 12 March 2026.
 */
#include "YogaUiFixture.h"
#include "engine/yoga/JapaCounter.h"
#include "screens/yoga/MeditateTab.h"
#include "screens/yoga/PlayerWidgets.h"
#include "screens/yoga/SadhanaTab.h"
#include "screens/yoga/YogaKit.h"
#include "screens/yoga/YogaTab.h"
#include "widgets/Access.h"
#include "widgets/ClickArea.h"
#include "widgets/StatCard.h"
#include "widgets/TextLabel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class Tabs : public YogaUi
{};

} // namespace

TEST_F(Tabs, RoutinePlaysInTheYogaPlayerAndIsRecorded)
{
    YogaScreen* screen = openScreen();
    const Json doc = installedYogaJson();
    const Json& routines = doc["routines"];
    const int back = indexOfKey(routines, "back_care");
    screen->yoga()->start(back);
    auto* player = top<YogaPlayer>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->yoga().note(), QString::fromStdString(routines[size_t(back)]["note"].get<std::string>()));
    // The length is taken from the runner, so the expected seconds follow the installed routine if
    // its poses are changed.
    const qint64 total = player->session().runner().totalMs();
    play(player, total);
    EXPECT_TRUE(player->showsDoneView());
    EXPECT_EQ(logLines(), QStringList{u"yoga back_care "_s + QString::number(total / 1000)});
}

TEST_F(Tabs, RoutineLineCountsItemsAndRoundsMinutes)
{
    Json doc = installedYogaJson();
    // Fixes the rest between poses, so the sums below do not depend on the installed value.
    doc["rest_between"] = 10;
    const auto routine = [](Json items) { return Json{{"key", "r"}, {"name", "R"}, {"items", std::move(items)}}; };
    // mountain is one-sided; "nowhere" is no pose: it counts as a pose but adds no step.
    const Json three =
        routine(Json::array({Json{{"pose", "mountain"}, {"secs", 70}}, Json{{"pose", "nowhere"}, {"secs", 30}},
                             Json{{"pose", "mountain"}, {"secs", 70}}}));
    const Json short149 =
        routine(Json::array({Json{{"pose", "mountain"}, {"secs", 69}}, Json{{"pose", "mountain"}, {"secs", 70}}}));
    const YogaData::Ptr data = yogaFrom(doc);
    // 150 s is exactly two and a half minutes and rounds up to 3. The unknown pose adds neither
    // its 30 s nor a second rest, yet it is counted among the 3 poses.
    EXPECT_EQ(YogaTab::routineLine(*data, three), u"3 poses · ~3 min"_s) << "70 + 10 + 70 = 150 s";
    // 69 + 10 + 70 = 149 s lies one second under the half minute and so rounds down to 2.
    EXPECT_EQ(YogaTab::routineLine(*data, short149), u"2 poses · ~2 min"_s) << "149 s";
}

TEST_F(Tabs, RoutineWithoutKnownPosesCannotStart)
{
    Json doc = installedYogaJson();
    doc["routines"].push_back(Json{
        {"key", "ghost"}, {"name", "Ghost"}, {"about", ""}, {"items", Json::array({{{"pose", "x"}, {"secs", 30}}})}});
    YogaScreen* screen = openScreen(doc);
    const int ghost = int(doc["routines"].size()) - 1;
    EXPECT_FALSE(screen->yoga()->routineRows()[ghost]->isEnabled());
    // Calling `start()` directly goes round the disabled row, so the tab itself has to refuse a
    // routine with no steps.
    screen->yoga()->start(ghost);
    EXPECT_EQ(host.depth(), 0);
}

TEST_F(Tabs, FamilyChipsNarrowThePoseLibrary)
{
    Json doc = installedYogaJson();
    doc["pose_families"].push_back("Inversions"); // no pose has it: no chip
    Json stray = doc["poses"][0];
    stray["key"] = "stray";
    stray["family"] = "Unlisted"; // listed under All only
    doc["poses"].push_back(stray);
    YogaScreen* screen = openScreen(doc);
    YogaTab* tab = screen->yoga();
    const QStringList families = YogaTab::shownFamilies(*yogaFrom(doc));
    EXPECT_FALSE(families.contains(u"Inversions"_s));
    // The extra chip is All, which stands first; chip 1 therefore belongs to `families[0]`.
    EXPECT_EQ(tab->familyChips().size(), families.size() + 1);
    // All is chosen at the start and lists every pose, the one with an unlisted family included.
    EXPECT_EQ(tab->listedPoses().size(), int(doc["poses"].size()));

    tab->familyChips()[1]->click();
    const QStringList narrowed = tab->listedPoses();
    EXPECT_FALSE(narrowed.isEmpty());
    for (const QString& key : narrowed)
        EXPECT_EQ(json::text(*yogaFrom(doc)->pose(key), "family"), families[0]);
    tab->familyChips()[1]->click();
    EXPECT_TRUE(tab->familyChips()[1]->isChecked()) << "tapping the chosen chip keeps it";
    EXPECT_EQ(tab->listedPoses(), narrowed);
    // Going back to All clears the family altogether, so `family()` is empty rather than holding a
    // name.
    tab->familyChips()[0]->click();
    EXPECT_TRUE(tab->listedPoses().contains(u"stray"_s));
    EXPECT_FALSE(tab->family().has_value());
}

// The rows paint their texts: a reader hears what they show, as it heard the labels.
TEST_F(Tabs, PoseAndRoutineRowsAreReadAsTheyShow)
{
    // Qt keeps the accessible interface it first makes for a widget, so `install()` has to run
    // before the first query for a row.
    a11y::install();
    Json doc = installedYogaJson();
    // A reference into `doc`, so both changes reach the screen opened below. They bring out the
    // optional parts of a row: "× 2 sides" in its description and the warning line in its details.
    Json& pose = doc["poses"][0];
    pose["sides"] = true;
    pose["caution"] = "Keep a chair near.";
    YogaScreen* screen = openScreen(doc);
    // `isVisible()` is true only when every parent is shown as well, so the Yoga tab is made
    // current and the host is shown before the details are checked.
    screen->setCurrentTab(1);
    host.show();
    settle();
    YogaTab* tab = screen->yoga();

    // `findChild()` gives the first click area it meets; the name check below confirms that it is
    // the head of the first pose.
    auto* head = tab->findChild<ClickArea*>();
    ASSERT_TRUE(head);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(head);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), json::text(pose, "name"));
    EXPECT_EQ(button->text(QAccessible::Description),
              json::text(pose, "sanskrit") + u" · "_s + json::text(pose, "family") + u" · "_s +
                  QString::number(json::integer(pose, "hold", 0)) + u"s × 2 sides"_s);
    EXPECT_TRUE(button->state().collapsed);

    // Searched from the head's own parent, so the details belong to the same pose.
    auto* details = head->parentWidget()->findChild<yogakit::TextRows*>();
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->isVisible());
    // The order matters: the steps, then the benefit, then the caution. The accessible name joins
    // the same lines with line breaks.
    QStringList lines = json::stringList(pose, "steps");
    lines << u"✓ "_s + json::text(pose, "benefit") << u"⚠ Keep a chair near."_s;
    EXPECT_EQ(details->lines(), lines);
    // Opens the details from the keyboard. The height is checked as well, because a visible widget
    // can still have been given no room.
    QTest::keyClick(head, Qt::Key_Space);
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(button->state().expanded);
    EXPECT_GT(details->height(), 0);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(details);
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    EXPECT_EQ(text->text(QAccessible::Name), lines.join(u'\n'));

    const Json& routine = doc["routines"][0];
    // The row is read as one group whose name carries its painted texts. Its only child is the
    // Start button, which names the routine so that the buttons of different rows can be told
    // apart by ear.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(tab->routineRows()[0]);
    EXPECT_EQ(row->role(), QAccessible::Grouping);
    EXPECT_EQ(row->text(QAccessible::Name), json::text(routine, "name") + u", "_s + json::text(routine, "about") +
                                                u", "_s + YogaTab::routineLine(*yogaFrom(doc), routine));
    ASSERT_EQ(row->childCount(), 1);
    EXPECT_EQ(row->child(0)->text(QAccessible::Name), u"Start "_s + json::text(routine, "name"));
}

TEST_F(Tabs, MeditationTimerStartsTheChosenMeditation)
{
    YogaScreen* screen = openScreen();
    MeditateTab* tab = screen->meditate();
    EXPECT_EQ(tab->meditationChips()->selected(), 0) << "\"breath\" is the first meditation";
    tab->meditationChips()->chip(1)->click();
    tab->minuteChips()->chip(0)->click(); // 5 min
    tab->bellChips()->chip(1)->click();   // every 2 min
    tab->startButton()->click();
    auto* player = top<MeditationPlayer>();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->session().logKey(), u"body_scan"_s);
    EXPECT_EQ(player->meditation().minutes(), 5);
    EXPECT_EQ(player->meditation().bell(), 2);
    // Bells every 2 minutes split 5 minutes into steps of 2, 2 and 1.
    EXPECT_EQ(player->session().runner().steps().size(), 3);
}

TEST_F(Tabs, AMissingBreathMeditationFallsBackToTheFirst)
{
    Json doc = installedYogaJson();
    // "breath" stands first in the installed list, so this removes the meditation that is chosen
    // by default.
    doc["meditations"].erase(doc["meditations"].begin());
    YogaScreen* screen = openScreen(doc);
    MeditateTab* tab = screen->meditate();
    // No chip is marked, since the chosen key is not in the list, yet `chosen()` still gives a
    // meditation to start.
    EXPECT_EQ(tab->meditationChips()->selected(), -1);
    EXPECT_EQ(json::text(*tab->chosen(), "key"), json::text(doc["meditations"][0], "key"));
    EXPECT_EQ(tab->japa().sessionKey(), u"breath"_s) << "japa keeps the chosen key";
}

TEST_F(Tabs, CountingAMalaAddsTheTotalAndASession)
{
    YogaScreen* screen = openScreen();
    MeditateTab* tab = screen->meditate();
    EXPECT_FALSE(tab->resetButton()->isEnabled());
    cues.take();
    for (int i = 1; i <= 107; ++i) {
        // The clock moves before each bead, so the first falls at 1 s and the 108th at 108 s. That
        // makes the session 107 s long, one less than the number of beads.
        clock.advanceMs(1000);
        Q_EMIT tab->bead()->clicked();
    }
    EXPECT_EQ(tab->japa().count(), 107);
    EXPECT_TRUE(tab->resetButton()->isEnabled());
    EXPECT_EQ(cues.take().count(u"selection"_s), 107);
    clock.advanceMs(1000);
    Q_EMIT tab->bead()->clicked();
    // The bead that completes the mala sounds its own pair of cues in place of the usual
    // "selection", and the count starts again from 0.
    EXPECT_EQ(cues.take(), (QStringList{u"heavy"_s, u"alert"_s}));
    EXPECT_EQ(tab->japa().count(), 0);
    EXPECT_EQ(tab->japa().malas(), 1);
    EXPECT_EQ(store.japaTotal(), 108);
    EXPECT_EQ(logLines(), QStringList{u"japa breath 107"_s}) << "the seconds since the first bead";
    EXPECT_TRUE(tab->tallyLine()->text().endsWith(u"All time: 108"_s)) << tab->tallyLine()->text().toStdString();

    // A quick mala raises the total but is too short to log.
    for (int i = 0; i < 108; ++i)
        Q_EMIT tab->bead()->clicked();
    // The clock stood still for all 108 beads, so this mala lasted 0 s: the total grows by 108
    // while the log keeps its single entry.
    EXPECT_EQ(store.japaTotal(), 216);
    EXPECT_EQ(store.log().size(), 1u);

    for (int i = 0; i < 20; ++i)
        Q_EMIT tab->bead()->clicked();
    // Reset drops the 20 loose beads and keeps both finished malas. With the count at 0 there is
    // nothing left to clear, so the button is disabled again.
    tab->resetButton()->click();
    EXPECT_EQ(tab->japa().count(), 0);
    EXPECT_EQ(tab->japa().malas(), 2);
    EXPECT_FALSE(tab->resetButton()->isEnabled());
}

TEST_F(Tabs, SadhanaTicksThePracticeAndTheStreak)
{
    YogaScreen* screen = openScreen();
    SadhanaTab* tab = screen->sadhana();
    const QStringList practices = installedYoga()->dailyPractices();
    const int asana = int(practices.indexOf(u"Asana"_s));
    const int pranayama = int(practices.indexOf(u"Pranayama"_s));
    // `indexOf()` gives -1 for a name that is missing; stopping here keeps that from being used as
    // an index into the boxes.
    ASSERT_GE(asana, 0);
    ASSERT_GE(pranayama, 0);
    EXPECT_EQ(tab->stats()[0]->value(), u"0"_s);

    // Yesterday and the day before, then today.
    for (int daysAgo : {2, 1}) {
        // Counts down from two days ago, so the sessions are added in time order, on 10 and then
        // 11 March.
        clock.setNow(QDateTime(QDate(2026, 3, 12).addDays(-daysAgo), QTime(8, 0)));
        store.addSession(u"breath"_s, u"box"_s, 45);
    }
    clock.setNow(QDateTime(QDate(2026, 3, 12), QTime(8, 0)));
    // The clock has moved and sessions were added, so the tab is read again before its figures are
    // checked. An unpractised today does not break the streak: 10 and 11 March still give 2.
    tab->refresh();
    EXPECT_EQ(tab->stats()[0]->value(), u"2"_s) << "today is not counted yet";
    EXPECT_FALSE(tab->practiceBoxes()[pranayama]->isChecked());

    store.addSession(u"yoga"_s, u"morning"_s, 29); // too short: ticks nothing
    EXPECT_FALSE(tab->practiceBoxes()[asana]->isChecked());

    // The real journey: a routine played today.
    screen->yoga()->start(0);
    // Leaves the routine after 40 s, which is long enough to be recorded, tick Asana and bring the
    // streak to 3.
    play(top<YogaPlayer>(), 40'000);
    host.back();
    settle();
    EXPECT_TRUE(tab->practiceBoxes()[asana]->isChecked());
    // An automatic tick reads as done, not as unavailable, and a click does not undo it.
    EXPECT_TRUE(tab->practiceBoxes()[asana]->isEnabled());
    EXPECT_TRUE(tab->practiceBoxes()[asana]->isAutomatic());
    tab->practiceBoxes()[asana]->click();
    EXPECT_TRUE(tab->practiceBoxes()[asana]->isChecked()) << "an automatic tick cannot be undone";
    EXPECT_EQ(tab->stats()[0]->value(), u"3"_s);
    EXPECT_EQ(tab->stats()[2]->value(), u"1 min"_s);
    // The two sessions total 90 s and show as 2 min, so part minutes are not simply cut off. Both
    // fell on earlier days, so this figure reaches back beyond today.
    EXPECT_EQ(tab->stats()[1]->value(), u"2 min"_s) << "two breath sessions of 45 s";
    EXPECT_TRUE(tab->tiles().last().counted);
    EXPECT_TRUE(tab->tiles().last().today);
    // The grid paints its squares: a reader hears the days as a list, today's last with its minutes.
    a11y::install();
    QAccessibleInterface* days = QAccessible::queryAccessibleInterface(tab->findChild<DayGrid*>());
    ASSERT_TRUE(days);
    EXPECT_EQ(days->role(), QAccessible::List);
    // Four weeks ending today: child 27 is 12 March and child 0 is 27 days earlier, 13 February.
    ASSERT_EQ(days->childCount(), 28);
    EXPECT_EQ(days->child(27)->text(QAccessible::Name), u"12 Mar: 1 min"_s);
    EXPECT_EQ(days->child(0)->text(QAccessible::Name), u"13 Feb: Not practised"_s);
    // `contains()` is asked first, so "done" is looked up only when it exists; a missing list and
    // an empty one both pass.
    EXPECT_FALSE(store.today().contains("done") && !store.today()["done"].empty())
        << "automatic ticks are never written";
}

TEST_F(Tabs, SadhanaManualTicksAndFocusAreStored)
{
    YogaScreen* screen = openScreen();
    SadhanaTab* tab = screen->sadhana();
    const QStringList practices = installedYoga()->dailyPractices();
    const int study = int(practices.indexOf(u"Study"_s));
    tab->practiceBoxes()[study]->click();
    EXPECT_EQ(store.today()["done"], Json::array({"Study"}));
    EXPECT_EQ(tab->stats()[0]->value(), u"1"_s) << "a ticked practice counts the day";

    // The Sadhana tab is not the current one here, so `isVisible()` would be false in any case.
    // `isVisibleTo()` tells whether the box would show if the tab did.
    EXPECT_FALSE(tab->keptBox()->isVisibleTo(tab));
    tab->focusChips()[1]->click();
    EXPECT_TRUE(tab->focusChips()[1]->isChecked());
    EXPECT_TRUE(tab->keptBox()->isVisibleTo(tab));
    tab->keptBox()->click();
    EXPECT_EQ(store.today()["focus_done"], true);
    tab->focusChips()[1]->click(); // choosing again clears the kept tick
    EXPECT_EQ(store.today()["focus_done"], false);
    EXPECT_FALSE(tab->keptBox()->isChecked());
    EXPECT_EQ(store.today()["done"], Json::array({"Study"})) << "the ticks stay";

    // Reads the saved text rather than the store, which shows that the choice was written out,
    // under its date and by the key of the focus.
    Json saved = *json::parse(*storedText(u"yb.sadhana"_s));
    EXPECT_EQ(saved["2026-03-12"]["focus"], installedYogaJson()["yama_niyama"][1]["key"]);
}

TEST_F(Tabs, SadhanaReadsTheNewDayAfterMidnight)
{
    YogaScreen* screen = openScreen();
    SadhanaTab* tab = screen->sadhana();
    const int study = int(installedYoga()->dailyPractices().indexOf(u"Study"_s));
    tab->practiceBoxes()[study]->click();
    EXPECT_TRUE(tab->practiceBoxes()[study]->isChecked());

    // Five past midnight, with no `refresh()`: the tab still shows the boxes of 12 March when the
    // next click comes.
    clock.setNow(QDateTime(QDate(2026, 3, 13), QTime(0, 5)));
    // Drawn before midnight; the next tick must start from the new day, not carry yesterday's.
    const int asana = int(installedYoga()->dailyPractices().indexOf(u"Asana"_s));
    tab->practiceBoxes()[asana]->click();
    EXPECT_EQ(store.today()["done"], Json::array({"Asana"}));
    EXPECT_FALSE(tab->practiceBoxes()[study]->isChecked()) << "the view was read again for the new day";
    EXPECT_EQ(tab->view().day(), QDate(2026, 3, 13));
    // Yesterday's entry keeps its own tick; the click after midnight neither moved nor erased it.
    EXPECT_EQ(store.sadhana()["2026-03-12"]["done"], Json::array({"Study"}));
}
