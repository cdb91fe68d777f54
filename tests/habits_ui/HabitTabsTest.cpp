/*
 * Tests the tabs, sheets and pages of the Habits screen one behaviour at a time, each on a HabitUi
 * of its own. A test stores habits and marks, clicks the widgets or calls the tab, and then
 * compares what is shown with what the store holds. Time comes from the fake clock, so days pass
 * and countdowns run only when a test moves it. HabitUi::settle() stands between a change and the
 * checks that need the redrawn widgets, and widgets that a redraw may replace are looked up again
 * after it.
 */
#include "engine/habits/HabitViews.h"
#include "engine/habits/UrgeCountdown.h"
#include "habits/HabitFixtures.h"
#include "habits_ui/HabitUi.h"
#include "i18n/I18n.h"
#include "screens/habits/HabitEditor.h"
#include "screens/habits/HabitWidgets.h"
#include "screens/habits/LearnTab.h"
#include "screens/habits/MyHabitsTab.h"
#include "screens/habits/ProgressTab.h"
#include "screens/habits/TodayTab.h"
#include "screens/habits/UrgeSurfer.h"
#include "utils/DayKey.h"
#include "widgets/Access.h"
#include "widgets/Chip.h"
#include "widgets/LoadStates.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

Habit habitOf(const char* id, const char* name, const char* kind, const char* time, const QDate& start,
              const char* tiny = "Take a short walk", const char* note = "")
{
    return Habit(QString::fromLatin1(id), QString::fromLatin1(name), QStringLiteral("Health"),
                 QString::fromLatin1(kind), QString::fromLatin1(time), QString::fromLatin1(tiny),
                 QStringLiteral("I wake up"), QString(), QString::fromLatin1(note), dayKey(start), false);
}

// Waits for the store and then for the redraw, so that cardFor() finds the new card straight
// after.
void put(HabitUi& ui, const Habit& h)
{
    await(ui.store->upsert(h));
    HabitUi::settle();
}

// Null when Today draws no card for the id, as for an archived habit or one whose time is not
// among the document's times.
HabitCard* cardFor(HabitUi& ui, const QString& id)
{
    for (HabitCard* card : ui.screen->today()->cards())
        if (card->habit().id() == id)
            return card;
    return nullptr;
}

// The day of the fake clock, which is the day the screen goes by. The real date would put the
// marks on other days.
QDate today(HabitUi& ui)
{
    return ui.clock.now().date();
}

} // namespace

TEST(HabitTodayTab, TickingAndUntickingABuildHabitRestoresCountAndStreak)
{
    HabitUi ui;
    put(ui, habitOf("h1", "Walk every day", "build", "Evening", today(ui).addDays(-10)));
    for (int d = 1; d <= 2; ++d)
        await(ui.store->mark(QStringLiteral("h1"), today(ui).addDays(-d), QStringLiteral("done")));
    HabitUi::settle();
    HabitCard* card = cardFor(ui, QStringLiteral("h1"));
    ASSERT_TRUE(card);
    // Yesterday and the day before are kept. Today is still open and does not break the run, so
    // the flame shows 2.
    EXPECT_EQ(card->flameText(), QStringLiteral("\U0001F525 2"));
    EXPECT_TRUE(card->alertText().isEmpty());
    EXPECT_TRUE(card->noteText().isEmpty());

    // The count and the flame are read without settle(), on the same card pointer: a click must
    // update the card at once and in place.
    card->checkbox()->click();
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("1 of 1 done"));
    EXPECT_EQ(card->flameText(), QStringLiteral("\U0001F525 3"));
    EXPECT_EQ(ui.host->currentMessage(), QStringLiteral("Well done! Celebrate this small win."));

    card->checkbox()->click();
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("0 of 1 done"));
    EXPECT_EQ(card->flameText(), QStringLiteral("\U0001F525 2"));
    // Unticking removes the mark altogether; it does not leave some other status on the day.
    EXPECT_TRUE(ui.store->logOf(QStringLiteral("h1")).value(today(ui)).isEmpty());
}

// Every card's day box answers a layout with the size a plain box of its state has, also after the style sheet
// changes under it (the boxes share one answer).
TEST(HabitTodayTab, TheDayBoxIsSizedAsAPlainBoxAcrossStyleSheets)
{
    HabitUi ui;
    put(ui, habitOf("h1", "Walk every day", "build", "Evening", today(ui).addDays(-10)));
    put(ui, habitOf("h2", "Read a page", "build", "Evening", today(ui).addDays(-10)));
    // One box is ticked and the other is not, so both states are measured.
    await(ui.store->mark(QStringLiteral("h2"), today(ui), QStringLiteral("done")));
    HabitUi::settle();
    // The sizes must follow each change of sheet, so an answer kept from the sheet before would
    // fail here. The last entry takes the sheet off the application again, which later tests
    // share.
    const QString sheets[] = {
        QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; }"),
        QStringLiteral("QCheckBox::indicator { width: 30px; height: 34px; } QCheckBox { padding: 6px; }"),
        QString(),
    };
    for (const QString& sheet : sheets) {
        qApp->setStyleSheet(sheet);
        HabitUi::settle();
        for (const char* id : {"h1", "h2"}) {
            HabitCard* card = cardFor(ui, QString::fromLatin1(id));
            ASSERT_TRUE(card && card->checkbox());
            // As a child of the card, the plain box gets the same style as the real one. It goes
            // out of scope before the card does and so leaves its parent by itself.
            QCheckBox plain(card);
            plain.setChecked(card->checkbox()->isChecked());
            EXPECT_EQ(card->checkbox()->sizeHint(), plain.sizeHint()) << id << " under " << qPrintable(sheet);
            EXPECT_EQ(card->checkbox()->minimumSizeHint(), plain.minimumSizeHint()) << id;
        }
    }
}

// The card paints its texts itself: a reader hears them as the card's name, in reading order, and reaches the
// day's controls inside it.
TEST(HabitCardReader, HearsTheCardsTextsAroundItsControls)
{
    // Comes before the first query, as Qt keeps the accessible interface it once made for an
    // object.
    a11y::install();
    HabitUi ui;
    put(ui, habitOf("h1", "Walk every day", "build", "Evening", today(ui).addDays(-10), "Take a short walk",
                    "Keep it small"));
    await(ui.store->mark(QStringLiteral("h1"), today(ui).addDays(-1), QStringLiteral("done")));
    put(ui, habitOf("h2", "Quit smoking", "break", "Evening", today(ui).addDays(-10)));
    HabitUi::settle();

    HabitCard* walk = cardFor(ui, QStringLiteral("h1"));
    ASSERT_TRUE(walk);
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(walk);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->role(), QAccessible::Grouping);
    // The order is name, sentence, flame, note. Yesterday was kept, so there is no warning between
    // them, and the flame stands at 1.
    EXPECT_EQ(card->text(QAccessible::Name),
              QStringLiteral(
                  "Walk every day, After I wake up, I will take a short walk., \U0001F525 1, \u24D8 Keep it small"));
    const auto children = [](QAccessibleInterface* parent) {
        QStringList names;
        for (int i = 0; i < parent->childCount(); ++i)
            names << parent->child(i)->text(QAccessible::Name);
        return names;
    };
    // Only the day's box is a child. A text that also appeared here would be read twice.
    EXPECT_EQ(children(card), QStringList{QStringLiteral("Mark Walk every day done")});

    QAccessibleInterface* quit = QAccessible::queryAccessibleInterface(cardFor(ui, QStringLiteral("h2")));
    ASSERT_TRUE(quit);
    // Nothing held for days: the warning follows the sentence.
    EXPECT_EQ(
        quit->text(QAccessible::Name),
        QStringLiteral("Quit smoking, When I wake up: Take a short walk., \u26A0 Never miss twice: one missed day "
                       "is fine, two in a row starts a new habit. Do the 2-minute version today."));
    // A habit to break has three controls in place of the box, and each one names its habit, so it
    // makes sense when it is reached on its own.
    EXPECT_EQ(children(quit),
              (QStringList{QStringLiteral("Held today: Quit smoking"), QStringLiteral("Slipped: Quit smoking"),
                           QStringLiteral("Urge? Surf it: Quit smoking")}));
}

TEST(HabitTodayTab, HeldThenSlippedReplacesTheStatusAndOpensTheSlipHelp)
{
    HabitUi ui;
    put(ui, habitOf("h1", "Quit smoking", "break", "Any time", today(ui).addDays(-10)));
    HabitCard* card = cardFor(ui, QStringLiteral("h1"));
    // A habit to break has the two chips and no box; a habit to build has the box.
    ASSERT_TRUE(card && card->heldChip() && !card->checkbox());

    ui.cues.take();
    card->heldChip()->click();
    EXPECT_EQ(ui.store->logOf(QStringLiteral("h1")).value(today(ui)), QStringLiteral("held"));
    EXPECT_EQ(ui.cues.take(), QStringList{QStringLiteral("medium")});
    EXPECT_FALSE(ui.host->topSheet());

    card->slippedChip()->click();
    // A day holds one status, so "slip" takes the place of "held" and the first chip goes off.
    EXPECT_EQ(ui.store->logOf(QStringLiteral("h1")).value(today(ui)), QStringLiteral("slip"));
    EXPECT_FALSE(card->heldChip()->isChecked());
    EXPECT_TRUE(card->slippedChip()->isChecked());
    // A slip gives no cue, unlike the "medium" one for a held day.
    EXPECT_TRUE(ui.cues.take().isEmpty());
    ASSERT_TRUE(ui.host->topSheet());
    EXPECT_EQ(ui.host->topSheet()->content()->objectName(), QStringLiteral("slipHelp"));
    // A slipped day is marked but does not count as done.
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("0 of 1 done"));

    // A slip yesterday and nothing yet today: the never-miss-twice line.
    await(ui.store->mark(QStringLiteral("h1"), today(ui), std::nullopt));
    await(ui.store->mark(QStringLiteral("h1"), today(ui).addDays(-1), QStringLiteral("slip")));
    HabitUi::settle();
    EXPECT_TRUE(cardFor(ui, QStringLiteral("h1"))->alertText().startsWith(QStringLiteral("\u26A0 ")));
}

TEST(HabitTodayTab, ACardDrawnBeforeMidnightMarksItsOwnDayAndMidnightDrawsTheNextDay)
{
    HabitUi ui;
    // Set before the habit is stored, so that its card is drawn for 5 March.
    ui.clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 30)));
    put(ui, habitOf("h1", "Walk every day", "build", "Evening", QDate(2024, 3, 1)));
    const QTimer& midnight = ui.screen->today()->midnightTimer();
    EXPECT_TRUE(midnight.isActive());

    ui.clock.advanceMs(60 * 1000); // 00:00:30 on the 6th, the tab not yet redrawn
    // The card keeps the day it was drawn for, so the click goes to the 5th although the clock
    // already reads the 6th. Otherwise a person ticking just after midnight would mark a day they
    // do not see.
    cardFor(ui, QStringLiteral("h1"))->checkbox()->click();
    EXPECT_EQ(ui.store->logOf(QStringLiteral("h1")).value(QDate(2024, 3, 5)), QStringLiteral("done"));
    EXPECT_TRUE(ui.store->logOf(QStringLiteral("h1")).value(QDate(2024, 3, 6)).isEmpty());

    ui.screen->today()->dayTurned();
    HabitCard* card = cardFor(ui, QStringLiteral("h1"));
    EXPECT_EQ(card->day(), QDate(2024, 3, 6));
    EXPECT_FALSE(card->checkbox()->isChecked());
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("0 of 1 done"));
    // The tick of the 5th is now yesterday's and carries the streak.
    EXPECT_EQ(card->flameText(), QStringLiteral("\U0001F525 1"));
    // At 00:00:30 the next midnight is 24 hours less 30 seconds away, or 86,370,000 ms. The check
    // allows one second either way.
    EXPECT_NEAR(midnight.interval(), 24 * 3600 * 1000 - 30 * 1000, 1000);
}

TEST(HabitTodayTab, SectionsFollowTheDocumentTimesAndAnUnknownTimeStillCounts)
{
    HabitUi ui;
    put(ui, habitOf("h1", "Walk every day", "build", "Evening", today(ui)));
    put(ui, habitOf("h2", "Drink water after waking", "build", "Morning", today(ui)));
    put(ui, habitOf("h3", "Stretch", "build", "Teatime", today(ui)));
    // habitOf() cannot make an archived habit, so the flag is set in the JSON and read back.
    Json stored = habitOf("h4", "Old habit", "build", "Morning", today(ui)).toJson();
    stored["archived"] = true;
    put(ui, Habit::fromJson(stored));

    QStringList order;
    for (HabitCard* card : ui.screen->today()->cards())
        order << card->habit().id();
    // Morning comes before Evening although it was stored later: the order is that of the
    // document's times. "Teatime" is not one of them and gets no card.
    EXPECT_EQ(order, (QStringList{QStringLiteral("h2"), QStringLiteral("h1")}));
    // Three habits count: the two with cards and the one with the unknown time. The archived one
    // is left out.
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("0 of 3 done"));
    // Marked through the store, as there is no card to click.
    await(ui.store->mark(QStringLiteral("h3"), today(ui), QStringLiteral("done")));
    EXPECT_EQ(ui.screen->today()->countText(), QStringLiteral("1 of 3 done"));
}

TEST(HabitEditorSheet, ANewHabitTakesTheDefaultsAndABlankNameKeepsTheSheetOpen)
{
    HabitUi ui;
    const HabitData data = habitfixtures::installed();
    ui.screen->setCurrentTab(HabitsScreen::MyHabits);
    ui.find<QPushButton>(QStringLiteral("addOwn"))->click();
    auto* editor = ui.sheetContent<HabitEditor>();
    ASSERT_TRUE(editor);
    // There is nothing to delete or restart yet, so both are null for a new habit. Code that
    // reaches for them must check first.
    EXPECT_FALSE(editor->deleteButton());
    EXPECT_FALSE(editor->restartBox());
    EXPECT_EQ(editor->areaChoice()->value(), data.areas().first());
    // The default time is the last one in the document, while the default area is the first.
    // Reordering either list changes what a new habit gets.
    EXPECT_EQ(editor->timeChoice()->value(), data.times().last());
    EXPECT_EQ(editor->kindChoice()->value(), QStringLiteral("build"));

    editor->nameField()->setText(QStringLiteral("   "));
    editor->saveButton()->click();
    HabitUi::settle();
    // The very same editor must still be there. A sheet that closed and opened again would have
    // lost what was typed.
    EXPECT_EQ(ui.sheetContent<HabitEditor>(), editor);
    EXPECT_TRUE(ui.store->habits().isEmpty());

    // Switching to a habit to break relabels the fields and keeps what was typed.
    editor->cueField()->setText(QStringLiteral("I feel bored"));
    EXPECT_EQ(editor->cueLabel(), QStringLiteral("Something you already do, e.g. I wake up"));
    editor->kindChoice()->button(QStringLiteral("break"))->click();
    EXPECT_EQ(editor->cueLabel(), QStringLiteral("When does it happen? (the trigger)"));
    EXPECT_EQ(editor->tinyLabel(), QStringLiteral("What will you do instead?"));
    EXPECT_EQ(editor->cueField()->text(), QStringLiteral("I feel bored"));

    editor->nameField()->setText(QStringLiteral("  Late snacks "));
    editor->saveButton()->click();
    HabitUi::settle();
    EXPECT_FALSE(ui.host->topSheet());
    ASSERT_EQ(ui.store->habits().size(), 1);
    const Habit& h = ui.store->habits().first();
    // The outer blanks are gone from the name, and the cue typed before the switch of kind was
    // saved with the new kind.
    EXPECT_EQ(h.name(), QStringLiteral("Late snacks"));
    EXPECT_EQ(h.kind(), QStringLiteral("break"));
    EXPECT_EQ(h.cue(), QStringLiteral("I feel bored"));
    EXPECT_EQ(h.area(), data.areas().first());
    EXPECT_EQ(h.time(), data.times().last());
    EXPECT_EQ(h.start(), dayKey(today(ui)));
}

TEST(HabitLooks, InAPhoneWidthWindowTheFirstHabitButtonAndTheKindsKeepEveryWord)
{
    // A label too long for its button wraps between words, and a segment gives up its icon before its letters.
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    for (const char* code : {"ta", "ml"}) {
        SCOPED_TRACE(code);
        // Made before the HabitUi and so destroyed after it: the window is built, measured and
        // taken down in the one language.
        habitfixtures::LangScope lang(QString::fromLatin1(code));
        HabitUi ui;
        ui.host->resize(360, 560);
        HabitUi::settle();
        auto* first = ui.find<Chip>(QStringLiteral("chooseFirstHabit"));
        ASSERT_TRUE(first);
        // The line breaks put in by wrapping are turned back into blanks. What is left must equal
        // the full text, so a shortened word or a break inside a word fails.
        EXPECT_EQ(first->shownText().replace(QLatin1Char('\n'), QLatin1Char(' ')), first->text());
        EXPECT_LE(first->geometry().right(), ui.host->width());

        ui.screen->setCurrentTab(HabitsScreen::MyHabits);
        ui.find<QPushButton>(QStringLiteral("addOwn"))->click();
        HabitUi::settle();
        auto* editor = ui.sheetContent<HabitEditor>();
        ASSERT_TRUE(editor);
        for (const char* kind : {"build", "break"}) {
            auto* segment = qobject_cast<Chip*>(editor->kindChoice()->button(QString::fromLatin1(kind)));
            ASSERT_TRUE(segment);
            // Compared without touching line breaks: a segment must show its whole text on one
            // line.
            EXPECT_EQ(segment->shownText(), segment->text()) << kind;
        }
    }
}

TEST(HabitEditorSheet, AChangedNameIsStoredTrimmedAndDeleteDropsTheHabitAndItsMarks)
{
    HabitUi ui;
    ui.screen->setCurrentTab(HabitsScreen::MyHabits);
    ui.find<QPushButton>(QStringLiteral("add:Walk every day"))->click();
    HabitUi::settle();
    const QString id = ui.store->habits().first().id();
    // Gives the habit a mark, so that the delete at the end has something to drop.
    await(ui.store->mark(id, today(ui), QStringLiteral("done")));
    HabitUi::settle();

    // A trailing blank is a change even though it is trimmed away: the library offers the template again.
    ui.find<QToolButton>(QStringLiteral("edit:") + id)->click();
    auto* editor = ui.sheetContent<HabitEditor>();
    ASSERT_TRUE(editor);
    editor->nameField()->setText(QStringLiteral("Walk every day "));
    editor->saveButton()->click();
    HabitUi::settle();
    EXPECT_EQ(ui.store->habit(id)->name(), QStringLiteral("Walk every day"));
    // That editor belonged to the sheet that has just closed. The pointer is cleared and the next
    // editor is asked for anew.
    editor = nullptr;

    ui.find<QToolButton>(QStringLiteral("edit:") + id)->click();
    editor = ui.sheetContent<HabitEditor>();
    editor->nameField()->setText(QStringLiteral("Walk after dinner "));
    editor->saveButton()->click();
    HabitUi::settle();
    EXPECT_EQ(ui.store->habit(id)->name(), QStringLiteral("Walk after dinner"));
    // The stored name no longer matches the template, so its row shows the add button again.
    EXPECT_TRUE(ui.find<QPushButton>(QStringLiteral("add:Walk every day")));

    ui.find<QToolButton>(QStringLiteral("edit:") + id)->click();
    ui.sheetContent<HabitEditor>()->deleteButton()->click();
    HabitUi::settle();
    EXPECT_FALSE(ui.host->topSheet());
    EXPECT_TRUE(ui.store->habits().isEmpty());
    // The marks must go with the habit, not stay behind under an id that no habit has.
    EXPECT_FALSE(ui.store->logs().contains(id));
}

TEST(HabitLibrary, TheAreaFilterKeepsOnlyItsTemplates)
{
    HabitUi ui;
    MyHabitsTab* tab = ui.screen->myHabits();
    const auto count = [&] {
        // Counts the library rows by the prefix of their buttons. Nothing is added in this test,
        // so every template has such a button.
        return tab->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^add:"))).size();
    };
    const qsizetype all = count();
    EXPECT_EQ(all, qsizetype(habitfixtures::installed().templates().size()));
    tab->setAreaFilter(QStringLiteral("Sleep"));
    HabitUi::settle();
    EXPECT_EQ(count(), 3);
    // A filter that matches nothing shows an empty list; it does not fall back to all templates.
    tab->setAreaFilter(QStringLiteral("No such area"));
    HabitUi::settle();
    EXPECT_EQ(count(), 0);
    // No value means no filter, which is not the same as an area without templates.
    tab->setAreaFilter(std::nullopt);
    HabitUi::settle();
    EXPECT_EQ(count(), all);
}

TEST(HabitUrgeSurfer, CountsDownOnTheMonotonicClockAndMarksOnlyWhenThePersonSaysSo)
{
    HabitUi ui;
    const HabitData data = habitfixtures::installed();
    const Habit smoking = habitOf("h1", "Quit smoking", "break", "Any time", today(ui));
    put(ui, smoking);

    auto* surfer = new UrgeSurfer(ui.ctx, data, smoking);
    ui.host->push(surfer);
    HabitUi::settle();
    EXPECT_EQ(surfer->disc()->text(), QStringLiteral("10:00"));
    EXPECT_TRUE(surfer->countdown().isRunning());
    ui.clock.advanceMs(1000);
    // The page shows the new time after a tick. Calling it here saves waiting for the page's own
    // ticker, and an extra tick does no harm because the time left comes from the clock and not
    // from the number of ticks.
    surfer->countdown().tick();
    EXPECT_EQ(surfer->disc()->text(), QStringLiteral("9:59"));
    // Setting the wall clock back or forward changes nothing.
    ui.clock.jumpWallMs(-3600 * 1000);
    surfer->countdown().tick();
    EXPECT_EQ(surfer->disc()->text(), QStringLiteral("9:59"));
    ASSERT_TRUE(surfer->insteadLine());
    // This line is the tiny step of the habit, introduced as what to do in place of the old one.
    EXPECT_EQ(surfer->insteadLine()->text(), QStringLiteral("Instead: Take a short walk"));

    // Back marks nothing.
    ui.host->back();
    HabitUi::settle();
    EXPECT_TRUE(ui.store->logOf(QStringLiteral("h1")).isEmpty());

    // Reopened: a new full countdown; "The urge passed" before the end still marks the day held.
    surfer = new UrgeSurfer(ui.ctx, data, smoking);
    ui.host->push(surfer);
    HabitUi::settle();
    EXPECT_EQ(surfer->disc()->text(), QStringLiteral("10:00"));
    // No time has passed on this page. The button may be used at any moment, and it is the button
    // that marks the day, not the end of the countdown.
    surfer->passedButton()->click();
    HabitUi::settle();
    EXPECT_EQ(ui.host->depth(), 0);
    EXPECT_EQ(ui.store->logOf(QStringLiteral("h1")).value(today(ui)), QStringLiteral("held"));
    EXPECT_EQ(ui.host->currentMessage(), QStringLiteral("Well done! Celebrate this small win."));
}

TEST(HabitUrgeSurfer, AZeroLengthUrgeHasPassedAtOnceAndAnEmptyTinyShowsNoInsteadLine)
{
    HabitUi ui;
    // Changes one field of the installed document and leaves the rest as it is. The result can be
    // a failure, so it is checked before it is used.
    const auto data = habitfixtures::dataWith([](Json& doc) { doc["urge_minutes"] = 0; });
    ASSERT_TRUE(data.ok());
    // The empty text is the tiny step. The habit goes straight to the page and is not put in the
    // store, as nothing here marks a day.
    auto* surfer = new UrgeSurfer(ui.ctx, *data, habitOf("h1", "Quit smoking", "break", "Any time", today(ui), ""));
    ui.host->push(surfer);
    HabitUi::settle();
    EXPECT_EQ(surfer->disc()->text(), QStringLiteral("Passed"));
    EXPECT_FALSE(surfer->insteadLine());
    // The first tick (the page's own ticker may already have given it) ends the countdown, once.
    surfer->countdown().tick();
    surfer->countdown().tick();
    EXPECT_FALSE(surfer->countdown().isRunning());
    // One "heavy" in spite of two or more ticks: the end is announced once.
    EXPECT_EQ(ui.cues.take(), QStringList{QStringLiteral("heavy")});
}

TEST(HabitProgressTab, ShowsTheChallengeDayKeptDaysRateAndStrip)
{
    HabitUi ui;
    // Starting seven days back makes today day 8, as the start day is day 1.
    put(ui, habitOf("h1", "Quit smoking", "break", "Any time", today(ui).addDays(-7)));
    // Held on five days (1, 4, 5, 6 and 7 days ago), a slip two days ago, and three days ago a
    // "done" that does not belong to this kind of habit.
    for (int d = 1; d <= 7; ++d)
        await(ui.store->mark(QStringLiteral("h1"), today(ui).addDays(-d),
                             d == 2   ? QStringLiteral("slip")
                             : d == 3 ? QStringLiteral("done")
                                      : QStringLiteral("held")));
    ui.screen->setCurrentTab(HabitsScreen::Progress);
    HabitUi::settle();
    auto* card = ui.screen->progress()->findChild<QWidget*>(QStringLiteral("progress:h1"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<TextLabel*>(QStringLiteral("dayLine"))->text(),
              QStringLiteral("Day 8 of 66 · kept on 5 days"));
    // The seven days include today, so the mark from seven days ago falls outside. That leaves 4
    // held of 7, or 57%.
    EXPECT_EQ(card->findChild<TextLabel*>(QStringLiteral("rateLine"))->text(), QStringLiteral("Last 7 days: 57%"));
    EXPECT_EQ(card->findChild<TextLabel*>(QStringLiteral("milestone"))->text(),
              QStringLiteral("\u2605 One week! The habit is finding its place."));
    EXPECT_EQ(card->findChild<ProgressRing*>()->text(), QStringLiteral("8"));

    auto* strip = card->findChild<DayStrip*>(QStringLiteral("strip"));
    ASSERT_TRUE(strip);
    const std::vector<StripDay>& days = strip->days();
    ASSERT_EQ(days.size(), 14u);
    // The strip runs from the oldest day to today, so index 13 is today and 13 - d is the day d
    // days ago.
    EXPECT_EQ(days.back().shade, StripDay::Neutral); // today, unmarked
    EXPECT_EQ(days[12].shade, StripDay::Good);       // yesterday, held
    EXPECT_EQ(days[11].shade, StripDay::Slip);
    EXPECT_EQ(days[10].shade, StripDay::Neutral); // "done" is not good for a habit to break
    EXPECT_EQ(days.back().tooltip, QStringLiteral("5/3"));
}

TEST(HabitProgressTab, TheStripIsOneStopWhoseDaysSayTheirDateAndState)
{
    HabitUi ui;
    put(ui, habitOf("h1", "Quit smoking", "break", "Any time", today(ui).addDays(-7)));
    await(ui.store->mark(QStringLiteral("h1"), today(ui).addDays(-1), QStringLiteral("held")));
    await(ui.store->mark(QStringLiteral("h1"), today(ui).addDays(-2), QStringLiteral("slip")));
    // The tab makes its cards once it is shown.
    ui.screen->setCurrentTab(HabitsScreen::Progress);
    HabitUi::settle();
    auto* strip = ui.screen->progress()->findChild<DayStrip*>(QStringLiteral("strip"));
    ASSERT_TRUE(strip);
    // What the kit's list interface reads as the strip's items. Today is 5 March; the state is said in words,
    // as it is shown by a mark besides the colour.
    EXPECT_EQ(strip->accessibleName(), QStringLiteral("Last 14 days"));
    const QStringList items = strip->a11yItems();
    ASSERT_EQ(items.size(), 14);
    // An unmarked day is "missed" once it is over, but today is only "not marked yet". 21 February
    // lies before the start on 27 February and is read as missed too.
    const std::pair<int, const char*> said[] = {{13, "5 March, not marked yet"},
                                                {12, "4 March, kept"},
                                                {11, "3 March, slipped"},
                                                {10, "2 March, missed"},
                                                {0, "21 February, missed"}};
    for (const auto& [n, text] : said)
        EXPECT_EQ(items[n], QString::fromUtf8(text)) << n;

    // One tab stop, the squares none of their own; the arrows, Home and End move from day to day.
    EXPECT_TRUE(strip->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(strip->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(strip->current(), 13) << "the keys start on today";
    // Each move starts where the last one ended. Left on the first day and Right on the last stay
    // put; the strip does not wrap round.
    const std::pair<Qt::Key, int> moves[] = {{Qt::Key_Left, 12}, {Qt::Key_Left, 11}, {Qt::Key_Right, 12},
                                             {Qt::Key_Home, 0},  {Qt::Key_Left, 0},  {Qt::Key_End, 13},
                                             {Qt::Key_Right, 13}};
    for (const auto& [key, at] : moves) {
        QTest::keyClick(strip, key);
        EXPECT_EQ(strip->current(), at) << QKeySequence(key).toString().toStdString();
    }
    // The last move left the strip on today, index 13, so Right must now go one day back, to 12.
    strip->setLayoutDirection(Qt::RightToLeft);
    QTest::keyClick(strip, Qt::Key_Right);
    EXPECT_EQ(strip->current(), 12) << "right to left, the earlier day is to the right";

    // In another language the date and the state are said in it.
    useInstalledCatalogue();
    AppLang::instance().set(QStringLiteral("hi"));
    HabitUi::settle();
    // The strip is looked up again after the change of language, as the old pointer may no longer
    // be the one shown.
    strip = ui.screen->progress()->findChild<DayStrip*>(QStringLiteral("strip"));
    const QString hindi = strip ? strip->a11yItems().value(12) : QString();
    // English is put back before the check, so that later tests find it whatever the outcome. A
    // missing strip gives an empty text above and fails the check without a crash.
    AppLang::instance().set(QStringLiteral("en"));
    EXPECT_EQ(hindi, QString::fromUtf8("4 मार्च, निभाया"));
}

// The tabs behind Today are made at their first visit, from the tab bar as from code, and then stay as they were
// left across visits and a narrow window.
TEST(HabitsShell, TabsMadeAtTheirFirstVisitKeepTheirStateAcrossVisitsAndWidths)
{
    HabitUi ui;
    EXPECT_EQ(ui.screen->currentTab(), HabitsScreen::Today);
    // Goes through the tab bar, as a person would. The My habits tab below is first made by a call
    // from code instead.
    ui.screen->tabBar()->setCurrentIndex(HabitsScreen::Learn);
    HabitUi::settle();
    LearnTab* learn = ui.screen->learn();
    ASSERT_TRUE(learn);
    EXPECT_TRUE(learn->isVisible());
    learn->entryField()->setText(QStringLiteral("Check the phone"));
    MyHabitsTab* mine = ui.screen->myHabits();
    mine->setAreaFilter(QStringLiteral("Sleep"));

    // Wide, narrow and wide again, with a visit to each of the three tabs every time. Learn comes
    // last in the inner list, so it is the tab on show afterwards.
    for (const int width : {1000, 360, 1000}) {
        ui.host->resize(width, 800);
        for (const HabitsScreen::Tab tab : {HabitsScreen::Today, HabitsScreen::MyHabits, HabitsScreen::Learn}) {
            ui.screen->setCurrentTab(tab);
            HabitUi::settle();
            EXPECT_EQ(ui.screen->currentTab(), tab);
        }
    }
    // The same objects, not new ones filled with the same values.
    EXPECT_EQ(ui.screen->learn(), learn);
    EXPECT_EQ(ui.screen->myHabits(), mine);
    EXPECT_EQ(learn->entryField()->text(), QStringLiteral("Check the phone"));
    EXPECT_EQ(mine->areaFilter(), std::optional<QString>(QStringLiteral("Sleep")));
    EXPECT_TRUE(learn->isVisible());
}

TEST(HabitLearnTab, TheScorecardAddsTrimmedEntriesMarksAndDeletesInPlace)
{
    HabitUi ui;
    LearnTab* learn = ui.screen->learn();
    // Blanks only are trimmed to nothing, and nothing is added.
    learn->entryField()->setText(QStringLiteral("   "));
    learn->addButton()->click();
    EXPECT_TRUE(ui.store->scorecard().empty());
    for (const char* text : {"  Check phone on waking ", "Morning walk", "Tea at four"}) {
        learn->entryField()->setText(QString::fromUtf8(text));
        learn->addButton()->click();
        EXPECT_TRUE(learn->entryField()->text().isEmpty());
    }
    HabitUi::settle();
    ASSERT_EQ(ui.store->scorecard().size(), 3u);
    // The stored entry is trimmed and starts with the mark "=", before the person has judged it.
    EXPECT_EQ(json::dump(ui.store->scorecard()[0]), QStringLiteral(R"({"text":"Check phone on waking","mark":"="})"));

    // Finds the row anew at each call, since a change to the scorecard may replace the rows.
    auto marksOf = [&](int row) { return learn->scoreRows().at(row)->findChild<habitui::Segmented*>(); };
    marksOf(0)->button(QStringLiteral("-"))->click();
    HabitUi::settle();
    EXPECT_EQ(json::text(ui.store->scorecard()[0], "mark"), QStringLiteral("-"));
    EXPECT_EQ(marksOf(0)->value(), QStringLiteral("-"));
    EXPECT_TRUE(marksOf(0)->button(QStringLiteral("-"))->isChecked());
    // The value stored is a plain hyphen, while the button shows a true minus sign. Code that
    // compares marks must use the value and not the text.
    EXPECT_EQ(marksOf(0)->button(QStringLiteral("-"))->text(), QStringLiteral("\u2212"));

    // The first tool button in a row is its delete button; another one placed before it would be
    // clicked here instead. The middle entry goes, and its neighbours keep their order.
    learn->scoreRows().at(1)->findChild<QToolButton*>()->click();
    HabitUi::settle();
    ASSERT_EQ(ui.store->scorecard().size(), 2u);
    EXPECT_EQ(json::text(ui.store->scorecard()[0], "text"), QStringLiteral("Check phone on waking"));
    EXPECT_EQ(json::text(ui.store->scorecard()[1], "text"), QStringLiteral("Tea at four"));
    EXPECT_EQ(learn->scoreRows().size(), 2);
}

TEST(HabitLearnTab, ALoopOfOneEntryHasNoArrow)
{
    HabitUi ui;
    const auto one = habitfixtures::dataWith([](Json& doc) { doc["loop"] = Json::array({"Cue"}); });
    ASSERT_TRUE(one.ok());
    // The tab is built directly from the changed document, without a screen around it.
    LearnTab tab(ui.ctx, *one);
    EXPECT_EQ(tab.findChildren<QPushButton*>(QStringLiteral("loopChip")).size(), 1);
    EXPECT_TRUE(tab.findChildren<QLabel*>(QStringLiteral("loopArrow")).isEmpty());
    LearnTab four(ui.ctx, habitfixtures::installed());
    // Arrows stand only between entries, one fewer than the entries: three for a loop of four,
    // none for a loop of one.
    EXPECT_EQ(four.findChildren<QLabel*>(QStringLiteral("loopArrow")).size(), 3);
}

namespace {

// Stands in for a load that fails. It finishes without waiting for anything and carries the reason
// that the screen has to show.
QCoro::Task<Result<HabitData>> unreadable()
{
    co_return Result<HabitData>::failure(QStringLiteral("habits.json: times is not an array"));
}

} // namespace

TEST(HabitsShell, AnUnreadableDocumentShowsTheReasonAndTryAgainLoadsIt)
{
    HabitUi ui;
    int calls = 0;
    ContentFiles* content = ui.content.get();
    auto* screen = new HabitsScreen(
        ui.ctx, nullptr, [&calls, content] { return ++calls == 1 ? unreadable() : HabitData::load(*content); });
    ui.host->setHome(screen);
    QElapsedTimer waited;
    waited.start();
    // Loading goes on in the event loop, so events are handled here until the state changes. The
    // limit of 20 seconds turns a hang into a failed test.
    while (!screen->isFailed() && waited.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(screen->isFailed()) << "like the other tabs, not a spinner for ever";
    // While the document is missing there are no tabs to offer, so the bar is null and not just
    // hidden.
    EXPECT_EQ(screen->tabBar(), nullptr);
    QStringList shown;
    // Gathers every label of the view, so the check below also fails if any other text stands
    // beside the reason.
    for (TextLabel* l : screen->failedView()->findChildren<TextLabel*>())
        shown << l->text();
    EXPECT_EQ(shown, QStringList{QStringLiteral("The habits guide could not be loaded.\nhabits.json: times is not an "
                                                "array")});

    screen->failedView()->button()->click();
    // The second wait gets its own 20 seconds.
    waited.restart();
    while (!screen->isLoaded() && waited.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(screen->isLoaded());
    // One load at the start and one for the click: the screen does not try again by itself.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(screen->currentTab(), HabitsScreen::Today);
}
