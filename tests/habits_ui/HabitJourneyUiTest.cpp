/*
 * Plays one long scenario through the real widgets: a habit is added, ticked, edited in Hindi,
 * kept for more days and restarted, then an urge is surfed and the program is started again over
 * the same file. Each step builds on the stored state that the step before left, so the order of
 * the blocks cannot be changed freely. Checks go both to the screen and to the store, as a text
 * can be right while the wrong value is saved. Habits are followed by id, since the name shown
 * changes with the language.
 */
#include "engine/habits/UrgeCountdown.h"
#include "habits/HabitLang.h"
#include "habits_ui/HabitUi.h"
#include "screens/habits/HabitEditor.h"
#include "screens/habits/HabitWidgets.h"
#include "screens/habits/MyHabitsTab.h"
#include "screens/habits/ProgressTab.h"
#include "screens/habits/TodayTab.h"
#include "screens/habits/UrgeSurfer.h"
#include "utils/DayKey.h"
#include "widgets/TextLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Matches the stored name, which stays English in every language. Gives null when Today has no
// such card. The test asks for the card again after a redraw and does not keep the old pointer.
HabitCard* cardOf(HabitUi& ui, const QString& name)
{
    for (HabitCard* card : ui.screen->today()->cards())
        if (card->habit().name() == name)
            return card;
    return nullptr;
}

// The id of the first habit stored under this name, or an empty string when there is none.
QString idOf(HabitUi& ui, const QString& name)
{
    for (const Habit& h : ui.store->habits())
        if (h.name() == name)
            return h.id();
    return {};
}

// A line of the habit's card on the Progress tab, as a look at that tab shows it.
QString progressLine(HabitUi& ui, const QString& id, const char* line)
{
    // The tab that was open is remembered and put back, so that a caller can go on with the
    // buttons of that tab.
    const HabitsScreen::Tab was = ui.screen->currentTab();
    ui.screen->setCurrentTab(HabitsScreen::Progress);
    HabitUi::settle();
    auto* card = ui.screen->progress()->findChild<QWidget*>(QStringLiteral("progress:") + id);
    auto* label = card ? card->findChild<TextLabel*>(QLatin1String(line)) : nullptr;
    // A missing card or label gives a text that matches no expected line, so the check fails with
    // a message instead of a crash on null.
    const QString text = label ? label->text() : QStringLiteral("<none>");
    ui.screen->setCurrentTab(was);
    HabitUi::settle();
    return text;
}

} // namespace

// One person's days with the Habits tab, through its widgets, ending with a new run over the same file.
TEST(HabitScreens, AddTickEditRestartSurfAndFindItAllAfterARestart)
{
    HabitUi ui;
    ASSERT_TRUE(ui.screen->isLoaded());
    EXPECT_EQ(ui.screen->currentTab(), HabitsScreen::Today);

    // No habits yet: the Today tab sends the person to the library.
    auto* first = ui.find<QPushButton>(QStringLiteral("chooseFirstHabit"));
    ASSERT_TRUE(first);
    first->click();
    EXPECT_EQ(ui.screen->currentTab(), HabitsScreen::MyHabits);

    // Add "Walk every day" from the library: its row shows the check icon and the challenge message.
    const QString walkName = QStringLiteral("Walk every day");
    auto* add = ui.find<QPushButton>(QStringLiteral("add:") + walkName);
    ASSERT_TRUE(add);
    add->click();
    HabitUi::settle();
    EXPECT_EQ(ui.host->currentMessage(), QStringLiteral("Added. Your 66-day challenge starts today."));
    EXPECT_TRUE(ui.find<QLabel>(QStringLiteral("added:") + walkName));
    EXPECT_FALSE(ui.find<QPushButton>(QStringLiteral("add:") + walkName));
    const QString walk = idOf(ui, walkName);
    ASSERT_FALSE(walk.isEmpty());

    // Tick it on Today: one of one done, the flame at 1, a celebration.
    ui.screen->setCurrentTab(HabitsScreen::Today);
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("0 of 1 done"));
    HabitCard* card = cardOf(ui, walkName);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->flameShown());
    // Throws away the cues given so far, so that the take() after the tick holds only the cue of
    // the tick.
    ui.cues.take();
    card->checkbox()->click();
    HabitUi::settle();
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("1 of 1 done"));
    card = cardOf(ui, walkName);
    EXPECT_TRUE(card->flameShown());
    EXPECT_EQ(card->flameText(), QStringLiteral("\U0001F525 1"));
    EXPECT_EQ(ui.store->logOf(walk).value(ui.clock.now().date()), QStringLiteral("done"));
    EXPECT_EQ(ui.cues.take(), QStringList{QStringLiteral("medium")});

    // Edit it in Hindi, moving it to the morning, without touching its texts: the stored name stays English.
    {
        // The language lasts as long as this block. The texts checked after it are English again,
        // so the closing brace matters.
        habitfixtures::LangScope hindi(QStringLiteral("hi"));
        HabitUi::settle();
        EXPECT_EQ(ui.screen->tabBar()->tabText(HabitsScreen::MyHabits), QStringLiteral("मेरी आदतें"));
        ui.screen->setCurrentTab(HabitsScreen::MyHabits);
        auto* edit = ui.find<QToolButton>(QStringLiteral("edit:") + walk);
        ASSERT_TRUE(edit);
        edit->click();
        auto* editor = ui.sheetContent<HabitEditor>();
        ASSERT_TRUE(editor);
        // The field shows the translated name. Saving it untouched must not write the Hindi text
        // into the store, which is checked after the block.
        EXPECT_EQ(editor->nameField()->text(), QStringLiteral("रोज़ टहलना"));
        editor->timeChoice()->chip(QStringLiteral("Morning"))->click();
        editor->saveButton()->click();
        HabitUi::settle();
        EXPECT_FALSE(ui.host->topSheet());
        EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("1 में से 1 पूरे"));
    }
    HabitUi::settle();
    EXPECT_EQ(ui.store->habit(walk)->name(), walkName);
    EXPECT_EQ(ui.store->habit(walk)->time(), QStringLiteral("Morning"));
    // The library row still counts as added, which it would not if the edit had changed the stored
    // name.
    EXPECT_TRUE(ui.find<QLabel>(QStringLiteral("added:") + walkName));

    // Three more good days, then restart the challenge: day 1 again, kept on today only.
    for (int i = 0; i < 3; ++i) {
        ui.clock.advanceMs(24LL * 3600 * 1000);
        // The turn of the day is called by hand instead of waiting for the midnight timer. Without
        // it the card would still mark the day it was drawn for.
        ui.screen->today()->dayTurned();
        cardOf(ui, walkName)->checkbox()->click();
    }
    HabitUi::settle();
    // The first tick and three more, each on the next day, make day 4 with 4 days kept and a flame
    // of 4.
    EXPECT_EQ(progressLine(ui, walk, "dayLine"), QStringLiteral("Day 4 of 66 · kept on 4 days"));
    EXPECT_EQ(cardOf(ui, walkName)->flameText(), QStringLiteral("\U0001F525 4"));
    // My habits is still the open tab, because progressLine() went back to it.
    ui.find<QToolButton>(QStringLiteral("edit:") + walk)->click();
    auto* editor = ui.sheetContent<HabitEditor>();
    ASSERT_TRUE(editor && editor->restartBox());
    editor->restartBox()->click();
    editor->saveButton()->click();
    HabitUi::settle();
    // The challenge now starts today, so the three earlier days no longer count; the mark of today
    // does, which gives 1 and not 0.
    EXPECT_EQ(progressLine(ui, walk, "dayLine"), QStringLiteral("Day 1 of 66 · kept on 1 days"));
    EXPECT_EQ(cardOf(ui, walkName)->flameText(), QStringLiteral("\U0001F525 1"));

    // A habit to break, and an urge surfed to its end.
    ui.find<QPushButton>(QStringLiteral("add:Quit smoking"))->click();
    HabitUi::settle();
    const QString smoking = idOf(ui, QStringLiteral("Quit smoking"));
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("1 of 2 done"));
    cardOf(ui, QStringLiteral("Quit smoking"))->urgeChip()->click();
    HabitUi::settle();
    auto* surfer = qobject_cast<UrgeSurfer*>(ui.host->top());
    ASSERT_TRUE(surfer);
    EXPECT_EQ(surfer->disc()->text(), QStringLiteral("10:00"));
    ui.cues.take();
    // Steps as the page's own ticker would, on the fake clock. The bound on ms covers the full ten
    // minutes and keeps the loop from running for ever if the countdown does not end.
    for (int ms = 0; ms < 10 * 60 * 1000 && !surfer->countdown().hasEnded(); ms += UrgeCountdown::tickMs) {
        ui.clock.advanceMs(UrgeCountdown::tickMs);
        surfer->countdown().tick();
    }
    EXPECT_EQ(surfer->disc()->text(), QStringLiteral("Passed"));
    EXPECT_EQ(ui.cues.take(), QStringList{QStringLiteral("heavy")});
    // The end of the countdown does not close the page; this button does, and it marks the day as
    // held.
    surfer->passedButton()->click();
    HabitUi::settle();
    EXPECT_EQ(ui.host->depth(), 0);
    EXPECT_EQ(ui.store->logOf(smoking).value(ui.clock.now().date()), QStringLiteral("held"));
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("2 of 2 done"));
    EXPECT_TRUE(cardOf(ui, QStringLiteral("Quit smoking"))->heldChip()->isChecked());

    // A new run over the same file shows all of it.
    ui.restart();
    ASSERT_TRUE(ui.screen->isLoaded());
    EXPECT_EQ(ui.screen->currentTab(), HabitsScreen::Today);
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("2 of 2 done"));
    // The card is looked up again, as the earlier pointer belongs to the screen from before the
    // restart. The ids stay usable because they are read from the file.
    card = cardOf(ui, walkName);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->checkbox()->isChecked());
    EXPECT_EQ(card->flameText(), QStringLiteral("\U0001F525 1"));
    EXPECT_EQ(ui.store->habit(walk)->time(), QStringLiteral("Morning"));
    EXPECT_EQ(ui.store->habit(walk)->start(), dayKey(ui.clock.now().date()));
    EXPECT_TRUE(cardOf(ui, QStringLiteral("Quit smoking"))->heldChip()->isChecked());
    EXPECT_EQ(progressLine(ui, walk, "dayLine"), QStringLiteral("Day 1 of 66 · kept on 1 days"));
    ui.screen->setCurrentTab(HabitsScreen::MyHabits);
    HabitUi::settle();
    EXPECT_TRUE(ui.find<QLabel>(QStringLiteral("added:") + walkName));
}
