/*
 * Drives the imbalance check and the daily routine through their own controls, and compares the
 * screen with the store and the fake scheduler. A test opens a tab in an AyurUi and clicks, then
 * waits for a condition or drains the pending writes, because the effect of a click may land after
 * it returns. The small fixture document gives fixed counts to compare with; the installed one
 * serves the tests of real slots and of layout. Some tests finish with a restart over the same
 * preferences file, which shows what was really stored.
 */
#include "AyurUi.h"
#include "ayurveda/AyurFixture.h"
#include "screens/ayurveda/AyurKit.h"
#include "screens/ayurveda/DinacharyaTab.h"
#include "screens/ayurveda/ReferencePages.h"
#include "screens/ayurveda/VikritiTab.h"
#include "store/PrakritiAnswers.h"
#include "widgets/TextLabel.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>

using namespace ayurui;

namespace {

using Call = FakeReminderScheduler::Call;

// The Indian day begins at 18:30 UTC, so 18:40 on the 5th is already 00:10 on the 6th there.
QDateTime utc(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

} // namespace

TEST(AyurvedaCheck, SignsAreAskedInTurnAndTheResultComesWithTheFirstAnswer)
{
    AyurUi ui(fixtureLoader());
    ui.screen->setCurrentTab(AyurvedaScreen::Vikriti);
    VikritiTab* tab = ui.screen->vikritiTab();
    // The two groups alternate until the p signs run out, and the remaining v signs follow.
    EXPECT_EQ(tab->shownSigns(), QStringLiteral("v1 p1 v2 p2 v3 v4").split(QLatin1Char(' ')));
    EXPECT_FALSE(tab->resultView());
    tab->segments(0).at(2)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab->resultView() != nullptr; }, 20'000));
    // The stored answer is the index of the segment clicked.
    EXPECT_EQ(ui.store->signs().value(QStringLiteral("v1")), 2);
    // The selected segment again clears the answer.
    tab->segments(0).at(2)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.store->signs().isEmpty(); }, 20'000));
    EXPECT_FALSE(tab->resultView());
}

TEST(AyurvedaCheck, TheSavedConstitutionShowsOnlyWithHalfTheQuizAnswered)
{
    for (const auto& [saved, shown] : {std::pair{R"({"q1":"Vata"})", true}, std::pair{R"({})", false}}) {
        SCOPED_TRACE(saved);
        // Started by hand, so that the saved answers are in the file before the store first reads
        // it.
        AyurUi ui(fixtureLoader(), false);
        ASSERT_TRUE(ui.prefs->commit(PrefBatch().setString(prakritiAnswers::key, QString::fromLatin1(saved))));
        ui.start();
        ui.screen->setCurrentTab(AyurvedaScreen::Vikriti);
        const QString text = labelTexts(ui.screen->vikritiTab()).join(QLatin1Char('\n'));
        EXPECT_EQ(text.contains(QStringLiteral("Your Prakriti: Vata")), shown) << text.toStdString();
    }
}

TEST(AyurvedaCheck, SavingKeepsOneEntryPerIndianDayAndTheNextDayStartsANewOne)
{
    AyurUi ui(fixtureLoader());
    ui.clock.setNow(utc(2026, 3, 5, 18, 0)); // 23:30 in India
    ui.screen->setCurrentTab(AyurvedaScreen::Vikriti);
    VikritiTab* tab = ui.screen->vikritiTab();
    const auto save = [&] {
        // Looked up again for each save, since an answer given in between may have rebuilt the
        // result view that holds the button.
        auto* button = tab->resultView()->findChild<QPushButton*>(QStringLiteral("saveVikriti"));
        ASSERT_TRUE(button);
        button->click();
        ui.drain();
    };
    tab->segments(0).at(2)->click();
    ui.drain();
    save();
    EXPECT_EQ(ui.host->currentMessage(), QStringLiteral("Today's result saved."));
    tab->segments(1).at(2)->click(); // Pitta now too
    ui.drain();
    save();
    ASSERT_EQ(ui.store->history().size(), 1u) << "the later result replaces the day's earlier one";
    EXPECT_EQ(json::str(ui.store->history()[0], "date"), QStringLiteral("2026-03-05"));
    // The first save had no Pitta answer, so a figure above zero shows that the entry holds the
    // later result.
    EXPECT_GT(json::integer(ui.store->history()[0].at("pct"), "Pitta", 0), 0);

    // Still 5 March in UTC: an entry dated by the UTC day would replace the earlier one instead of
    // joining it.
    ui.clock.setNow(utc(2026, 3, 5, 18, 40)); // 00:10 on the 6th in India
    save();
    ASSERT_EQ(ui.store->history().size(), 2u);
    // The newest entry stands first.
    EXPECT_EQ(json::str(ui.store->history()[0], "date"), QStringLiteral("2026-03-06"));
    ASSERT_TRUE(tab->historyView());
    EXPECT_TRUE(labelTexts(tab->historyView()).join(QLatin1Char('\n')).contains(QStringLiteral("6 Mar 2026")));

    ui.restart();
    EXPECT_EQ(ui.store->history().size(), 2u);
}

TEST(AyurvedaRoutine, TicksFillTheRingTheDotsAndTheStreak)
{
    AyurUi ui(fixtureLoader()); // four steps
    ui.screen->setCurrentTab(AyurvedaScreen::MyDay);
    DinacharyaTab* tab = ui.screen->dinacharyaTab();
    EXPECT_EQ(tab->ring()->centreText(), QStringLiteral("0/4"));
    // Dot 6 is today, the last of seven, and 0.12 is the strength of a day without ticks.
    EXPECT_DOUBLE_EQ(tab->dots()->alphaOf(6), 0.12);
    // The fourth step belongs to no slot and has no row, so ticking all the rows stops at 3/4.
    ASSERT_EQ(tab->stepRows().size(), 3u) << "the slots hold steps 0, 1 and 2";
    for (const auto& [step, row] : tab->stepRows())
        row->click();
    ui.drain();
    EXPECT_EQ(tab->ring()->centreText(), QStringLiteral("3/4"));
    // The strength is the empty day's 0.12 plus 0.8 times the share done: 3 of 4 gives 0.6 + 0.12
    // = 0.72.
    EXPECT_NEAR(tab->dots()->alphaOf(6), 3 * 0.8 / 4 + 0.12, 1e-9);
    EXPECT_EQ(tab->dots()->count(), 7);
    EXPECT_TRUE(tab->dots()->tipOf(6).startsWith(QStringLiteral("5 Mar 2026: 3/4")));
    // The streak counts days with at least six steps, which three ticks do not reach.
    EXPECT_TRUE(tab->streakLabel()->text().startsWith(QStringLiteral("🔥 0 "))) << "fewer than 6 steps";

    tab->stepRows().front().second->click(); // unticked again
    ui.drain();
    EXPECT_EQ(tab->ring()->centreText(), QStringLiteral("2/4"));
    ui.restart();
    // Three ticks less the one taken back, read from the file by a new store.
    EXPECT_EQ(ui.store->ticksOn(QDate(2026, 3, 5)).size(), 2);
}

TEST(AyurvedaRoutine, TheSwitchSchedulesFourteenDaysOfEachReminderAndOffCancelsThem)
{
    AyurUi ui;
    ui.screen->setCurrentTab(AyurvedaScreen::MyDay);
    DinacharyaTab* tab = ui.screen->dinacharyaTab();
    const int slots = int(ui.doc().dinaSlots().size());
    tab->reminderSwitch()->click();
    // The switch works asynchronously; the tab stays busy until the scheduling has ended, and the
    // counts are final only then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isBusy(); }, 20'000));
    EXPECT_TRUE(ui.store->remindersOn());
    EXPECT_TRUE(tab->reminderSwitch()->isChecked());
    EXPECT_EQ(ui.scheduler.count(Call::Schedule), slots * DinaReminders::kDays);
    // Pending reminders are looked up by id, so a total equal to the number of calls also shows
    // that no two of them share an id.
    EXPECT_EQ(ui.scheduler.pending().size(), slots * DinaReminders::kDays);
    const auto first = ui.scheduler.pending().value(DinaReminders::notificationId(0, 0));
    EXPECT_TRUE(first.title.startsWith(QStringLiteral("Dinacharya — ")));

    // A time picked while on schedules them all anew at the new time.
    tab->setTime(0, QTime(7, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isBusy(); }, 20'000));
    EXPECT_EQ(tab->cardTimes().at(0), QStringLiteral("07:30"));
    EXPECT_EQ(tab->reminderTimes().at(0), QStringLiteral("07:30"));
    // Times are stored under the slot's key, not its position.
    EXPECT_EQ(ui.store->times().value(json::str(ui.doc().dinaSlots()[0], "key")), QStringLiteral("07:30"));
    const QDateTime at = ui.scheduler.pending().value(DinaReminders::notificationId(0, 0)).at;
    // 19800 seconds is India's offset of 5 h 30 min, so 07:30 there is 02:00 UTC. Only the time of
    // day is compared: the clock stands at 08:30, when today's 07:30 has already passed.
    EXPECT_EQ(at.toOffsetFromUtc(19800).time(), QTime(7, 30));

    tab->reminderSwitch()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isBusy(); }, 20'000));
    EXPECT_FALSE(ui.store->remindersOn());
    EXPECT_TRUE(ui.scheduler.pending().isEmpty());
    ui.restart();
    EXPECT_FALSE(ui.store->remindersOn());
}

TEST(AyurvedaRoutine, ATimePickedWhileOffIsSavedWithoutScheduling)
{
    AyurUi ui;
    ui.screen->setCurrentTab(AyurvedaScreen::MyDay);
    DinacharyaTab* tab = ui.screen->dinacharyaTab();
    // A single-digit hour and minute also check the padding to "06:05".
    tab->setTime(1, QTime(6, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isBusy(); }, 20'000));
    EXPECT_EQ(tab->cardTimes().at(1), QStringLiteral("06:05"));
    EXPECT_EQ(ui.scheduler.count(Call::Schedule), 0);
}

TEST(AyurvedaRoutine, ARefusedPermissionOrAFailedScheduleLeavesTheSwitchOff)
{
    // The two ways to fail differ in what they leave behind: a refusal comes before anything is
    // set, while a failure part of the way comes after some reminders are pending, and those must
    // be withdrawn.
    const struct
    {
        const char* what;
        bool initOk;
        int failAt;
        const char* message;
    } cases[] = {
        {"refused", false, 0, "Allow notifications for Health in the phone settings."},
        {"scheduling fails half-way", true, 5, "The reminders could not be set."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AyurUi ui;
        ui.scheduler.initOk = c.initOk;
        ui.scheduler.failScheduleAt = c.failAt;
        ui.screen->setCurrentTab(AyurvedaScreen::MyDay);
        DinacharyaTab* tab = ui.screen->dinacharyaTab();
        tab->reminderSwitch()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isBusy(); }, 20'000));
        // The message and the stored switch are read only after the remaining writes and updates
        // have run.
        ui.drain();
        EXPECT_EQ(ui.host->currentMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(tab->reminderSwitch()->isChecked());
        EXPECT_FALSE(ui.store->remindersOn());
        EXPECT_TRUE(ui.scheduler.pending().isEmpty()) << "nothing left half-scheduled";
    }
}

TEST(AyurvedaRoutine, ARoutineWithoutStepsOrSlotsDrawsAndCannotBeSwitchedOn)
{
    AyurUi ui(fixtureLoader([](Json& doc) {
        doc["dinacharya"] = Json::array();
        doc["dina_slots"] = Json::array();
    }));
    ui.screen->setCurrentTab(AyurvedaScreen::MyDay);
    DinacharyaTab* tab = ui.screen->dinacharyaTab();
    // With no steps the share done would be 0 / 0; the ring must show 0 and the dots their empty
    // strength.
    EXPECT_EQ(tab->ring()->centreText(), QStringLiteral("0/0"));
    EXPECT_DOUBLE_EQ(tab->ring()->share(), 0);
    EXPECT_DOUBLE_EQ(tab->dots()->alphaOf(0), 0.12);
    EXPECT_FALSE(tab->reminderSwitch()->isEnabled());
    // Called directly, past the disabled switch, to check that the method itself refuses when
    // there is nothing to schedule.
    tab->toggleReminders(true);
    ui.drain();
    EXPECT_FALSE(ui.store->remindersOn());
    EXPECT_EQ(ui.scheduler.count(Call::Schedule), 0);
}

// A sub-tab built and shown by the switch itself is laid out whole before the switch returns: a scroll or a
// measurement made right after it must not see the column squeezed into the viewport.
TEST(AyurvedaRoutine, ATabFirstOpenedOnScreenIsLaidOutWholeAtOnce)
{
    AyurUi ui;
    for (const int tab : {int(AyurvedaScreen::MyDay), int(AyurvedaScreen::Vikriti)}) {
        ui.screen->setCurrentTab(tab);
        auto* view = qobject_cast<ayurui::AyurTab*>(ui.screen->tabView(tab));
        ASSERT_TRUE(view);
        QWidget* area = view->page()->scroll()->widget();
        // Checked before any events are processed, because a later round could finish the layout
        // and hide a squeezed column. That is why settle comes only at the end of the loop.
        EXPECT_GE(area->height(), area->minimumSizeHint().height()) << tab;
        for (auto* row : view->findChildren<QAbstractButton*>()) {
            if (row->isVisible()) {
                ASSERT_GE(row->height(), row->minimumSizeHint().height()) << tab;
            }
        }
        AyurUi::settle();
    }
}

TEST(AyurvedaRoutine, ATabFirstOpenedOnScreenGivesEveryRowItsHeight)
{
    AyurUi ui;
    // Ticks from the week before, so the day card, the dots and the rows all have something to show.
    const QDate today(2026, 3, 5);
    for (int back = 0; back < 7; ++back)
        for (int s = 0; s < 6; ++s)
            await(ui.store->tick(today.addDays(-back), (s * 5 + back) % 16, true));
    // The tab is opened only after the ticks are stored, so its first layout already has them to
    // show.
    ui.screen->setCurrentTab(AyurvedaScreen::MyDay);
    ui.drain();
    DinacharyaTab* tab = ui.screen->dinacharyaTab();
    ASSERT_FALSE(tab->stepRows().empty());
    for (const auto& [step, row] : tab->stepRows())
        EXPECT_GE(row->height(), row->minimumSizeHint().height()) << step;
}
