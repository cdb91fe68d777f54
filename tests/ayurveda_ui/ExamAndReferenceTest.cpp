/*
 * Covers the examination records, from a new editor to deletion, and the reference tabs: search,
 * formulation and condition pages, the day clock and the layout of a filtered list. The
 * examination tests type and choose in the editor, drain the writes, and then read the store, the
 * list and the shared text. The reference tests set a search, a language or the clock and read
 * back what the tab shows. Fixture documents are used where exact texts or hours are compared, the
 * installed one where real content matters. A restart destroys the screen and its tabs, so
 * pointers to them have to be fetched again afterwards.
 */
#include "AyurUi.h"
#include "ayurveda/AyurFixture.h"
#include "screens/ayurveda/AshtavidhaTab.h"
#include "screens/ayurveda/ExamEditor.h"
#include "screens/ayurveda/ReferencePages.h"
#include "screens/ayurveda/ReferenceTabs.h"
#include "screens/ayurveda/RoutineTabs.h"
#include "widgets/Access.h"
#include "widgets/PaintedItems.h"
#include "widgets/TextLabel.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace ayurui;

namespace {

} // namespace

TEST(AyurvedaExam, ANewRecordEntersTheListWithItsFirstEditOnly)
{
    AyurUi ui(fixtureLoader());
    ui.screen->setCurrentTab(AyurvedaScreen::Exam);
    AshtavidhaTab* tab = ui.screen->ashtavidhaTab();
    ASSERT_TRUE(tab->emptyLine()->isVisible());
    // Opens the editor without storing anything; a record comes into being with the first edit, so
    // going back at once must leave the list empty.
    ExamEditor* editor = tab->newExamination();
    ASSERT_EQ(ui.top<ExamEditor>(), editor);
    EXPECT_FALSE(editor->deleteButton()->isVisible()) << "nothing stored yet";
    ui.host->back();
    ui.drain();
    EXPECT_TRUE(ui.store->exams().isEmpty());
    EXPECT_TRUE(tab->emptyLine()->isVisible());
}

TEST(AyurvedaExam, AddEditShareAndDeleteARecordThatSurvivesARestart)
{
    // Done before the window is built, ahead of the accessibility query on the record row further
    // down.
    a11y::install();
    AyurUi ui(fixtureLoader());
    ui.screen->setCurrentTab(AyurvedaScreen::Exam);
    ExamEditor* editor = ui.screen->ashtavidhaTab()->newExamination();
    QTest::keyClicks(editor->personField(), QStringLiteral("  Ravi ")); // typed, as a person does
    editor->choose(QStringLiteral("nadi"), QStringLiteral("Vata"));
    editor->choose(QStringLiteral("jihva"), QStringLiteral("balanced"));
    QTest::keyClicks(editor->remarkField(QStringLiteral("nadi")), QStringLiteral("fast"));
    editor->notesField()->setPlainText(QStringLiteral("  after lunch  "));
    ui.drain();
    ASSERT_EQ(ui.store->exams().size(), 1);
    // The name is stored trimmed, but the notes are stored just as typed; their outer blanks are
    // dropped only in the shared text.
    EXPECT_EQ(ui.store->exams()[0].person, QStringLiteral("Ravi"));
    EXPECT_EQ(ui.store->exams()[0].notes, QStringLiteral("  after lunch  "));
    EXPECT_TRUE(editor->summaryPanel());
    EXPECT_TRUE(editor->deleteButton()->isVisible());

    editor->shareButton()->click();
    ASSERT_EQ(ui.desktop.shared.size(), 1);
    EXPECT_EQ(ui.desktop.shared[0].second, QStringLiteral("Eight-fold examination"));
    // Only the two findings chosen are listed, by their labels, with a remark in brackets.
    // "Balanced" counts for no dosha, so the tally is Vata 1 and nothing else. The trimmed notes
    // follow, then a blank line and the document's own note.
    EXPECT_EQ(ui.desktop.shared[0].first, QStringLiteral("Eight-fold examination — Ravi · 5 Mar 2026\n"
                                                         "• Pulse: Snake (fast)\n"
                                                         "• Tongue: Balanced\n"
                                                         "Signs point to: Vata 1, Pitta 0, Kapha 0\n"
                                                         "after lunch\n"
                                                         "\n"
                                                         "Exam note"));
    // The desktop copies where it cannot share, and the screen says so.
    ui.desktop.shareOutcome = ShareSheet::Outcome::Copied;
    editor->share();
    EXPECT_EQ(ui.host->currentMessage(), QStringLiteral("Copied to the clipboard."));

    // Tapping the chosen finding again removes it.
    editor->choose(QStringLiteral("jihva"), QStringLiteral("balanced"));
    // The removal is written asynchronously as well, so the store is read after draining.
    ui.drain();
    EXPECT_FALSE(ui.store->exams()[0].findings.contains(QStringLiteral("jihva")));
    ui.host->back();
    ui.drain();

    ui.restart();
    ui.screen->setCurrentTab(AyurvedaScreen::Exam);
    // The restart built a new screen, so the tab is fetched from it; the old editor is gone and is
    // replaced below by the reopened one.
    AshtavidhaTab* tab = ui.screen->ashtavidhaTab();
    ASSERT_EQ(tab->recordRows().size(), 1);
    EXPECT_EQ(tab->recordRows()[0]->titleText()->text(), QStringLiteral("Ravi"));
    // One finding is left of three possible ones, as the tongue was cleared before the restart.
    EXPECT_EQ(tab->recordRows()[0]->subtitleText()->text(), QStringLiteral("5 Mar 2026 · 1 / 3 · Vata"));
    // The row paints its texts: a reader hears a button named by the title, the subtitle as its description.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(tab->recordRows()[0]);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::Button);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Ravi"));
    EXPECT_EQ(row->text(QAccessible::Description), QStringLiteral("5 Mar 2026 · 1 / 3 · Vata"));

    // Reopened and edited, then deleted: "Back" keeps it, "Delete" removes it.
    tab->recordRows()[0]->tapped();
    editor = ui.top<ExamEditor>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->remarkField(QStringLiteral("nadi"))->text(), QStringLiteral("fast"));
    // The typing continues after the stored "Ravi", which gives "Ravi K"; the blank in the middle
    // survives the trimming.
    QTest::keyClicks(editor->personField(), QStringLiteral(" K"));
    ui.drain();
    EXPECT_EQ(ui.store->exams()[0].person, QStringLiteral("Ravi K")) << "edited in place";
    editor->askToDelete();
    ASSERT_TRUE(editor->openDialog());
    editor->openDialog()->backButton()->click();
    ui.drain();
    // Cancelling closes only the question: the same editor is still on top and the record is kept.
    EXPECT_EQ(ui.top<ExamEditor>(), editor);
    EXPECT_EQ(ui.store->exams().size(), 1);
    editor->askToDelete();
    editor->openDialog()->deleteButton()->click();
    // Deleting also closes the page. top() casts the uppermost page, so null means that it is no
    // longer an examination editor.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.top<ExamEditor>() == nullptr; }, 20'000));
    EXPECT_TRUE(ui.store->exams().isEmpty());
    EXPECT_TRUE(tab->emptyLine()->isVisible());
    // A second restart shows that the record has gone from the file too, not just from memory.
    ui.restart();
    EXPECT_TRUE(ui.store->exams().isEmpty());
}

TEST(AyurvedaReference, SearchInEnglishAndHindiFindsConditionsAndHerbs)
{
    AyurUi ui;
    // The capitals in "VATA" check that case is ignored, and the query is no part of the slug it
    // must find, so more than the slug is searched. A null herbName asks only that something is
    // found.
    const struct
    {
        const char* lang;
        const char* condition; // a query and a slug it must find
        const char* conditionSlug;
        const char* herb;
        const char* herbName;
    } cases[] = {
        {"en", "VATA", "constipation", "basil", "Tulsi (holy basil)"},
        {"hi", "अपच", "indigestion", "तुलसी", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        AppLang::instance().set(QString::fromLatin1(c.lang));
        // The document of the new language arrives later than the switch; searching before that
        // would run over the old texts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui.doc().lang() == QString::fromLatin1(c.lang); }, 20'000));
        ui.settle();
        ui.screen->setCurrentTab(AyurvedaScreen::Conditions);
        ConditionsTab* conditions = ui.screen->conditionsTab();
        const int all = int(ui.doc().diseases().size());
        conditions->searchField()->setText(QString::fromUtf8(c.condition));
        const QStringList found = conditions->shownSlugs();
        EXPECT_TRUE(found.contains(QString::fromLatin1(c.conditionSlug))) << found.join(QLatin1Char(',')).toStdString();
        // Fewer than all shows that the query filters at all, as an unfiltered list would contain
        // the slug too.
        EXPECT_LT(found.size(), all);
        conditions->searchField()->setText(QStringLiteral(" "));
        EXPECT_EQ(conditions->shownSlugs().size(), all) << "a blank matches the joined texts";
        conditions->searchField()->setText(QStringLiteral("zzzz"));
        EXPECT_TRUE(conditions->shownSlugs().isEmpty());
        // The same window serves the next language, so the filter must not be carried over.
        conditions->searchField()->clear();

        ui.screen->setCurrentTab(AyurvedaScreen::Herbs);
        HerbsTab* herbs = ui.screen->herbsTab();
        herbs->searchField()->setText(QString::fromUtf8(c.herb));
        const QStringList names = herbs->shownHerbs();
        ASSERT_FALSE(names.isEmpty());
        if (c.herbName) {
            EXPECT_EQ(names.front(), QString::fromUtf8(c.herbName));
        }
        herbs->searchField()->clear();
    }
}

TEST(AyurvedaReference, AFormulationPageShowsItsCautionsAndAConditionPageItsFormulations)
{
    AyurUi ui;
    ui.screen->setCurrentTab(AyurvedaScreen::Medicines);
    MedicinesTab* medicines = ui.screen->medicinesTab();
    // Cards stand in the order of the document's formulations, so one index serves for both below.
    ASSERT_EQ(medicines->cards().size(), qsizetype(ui.doc().formulations().size()));
    int withCaution = 0;
    for (int i = 0; i < medicines->cards().size(); ++i) {
        medicines->cards()[i]->tapped();
        auto* page = ui.top<FormulationPage>();
        ASSERT_TRUE(page);
        const QString caution = json::text(ui.doc().formulations()[size_t(i)], "caution");
        if (!caution.isEmpty()) {
            ++withCaution;
            ASSERT_TRUE(page->cautionLabel());
            EXPECT_EQ(page->cautionLabel()->text(), QStringLiteral("⚠️ ") + caution);
        }
        EXPECT_TRUE(page->texts().join(QLatin1Char('\n')).contains(QStringLiteral("Dose: ")));
        // Closes the page so that the next card opens over the tab again, not over an older
        // formulation page.
        ui.host->back();
    }
    // The check inside the loop skips an empty caution; this count is what makes a missing one
    // fail the test.
    EXPECT_EQ(withCaution, medicines->cards().size()) << "every remedy of the guide carries its cautions";

    // A condition page opens the formulations it names, and a slug the document lacks opens nothing.
    AyurUi small(fixtureLoader());
    // The slug "a" exists only as the fixture names it, with causes, one herb and one formulation
    // but no list of do's, so the page must leave that heading out.
    DiseasePage* page = openDisease(small.ctx, small.screen->source(), QStringLiteral("a"));
    ASSERT_TRUE(page);
    const QString text = page->texts().join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Causes")));
    EXPECT_FALSE(text.contains(QStringLiteral("Do's"))) << "no empty heading";
    EXPECT_TRUE(text.contains(QStringLiteral("• Tulsi — Cough")));
    ASSERT_EQ(page->formulationChips().size(), 1);
    page->formulationChips()[0]->click();
    ASSERT_TRUE(small.top<FormulationPage>());
    EXPECT_TRUE(small.top<FormulationPage>()->texts().contains(QStringLiteral("• Pepper, 1 part")));
    // An unknown slug gives null, so callers have to check the result.
    EXPECT_EQ(openDisease(small.ctx, small.screen->source(), QStringLiteral("nope")), nullptr);
}

TEST(AyurvedaReference, TheDayClockMarksTheCurrentHourAcrossMidnight)
{
    AyurUi ui(fixtureLoader()); // one row from 22 to 2
    // The start hour counts and the end hour does not. Across midnight an hour is on from 22
    // upwards or below 2: 23 and 1 are inside, while 2 and 21 are outside.
    const struct
    {
        int hour;
        bool on;
    } cases[] = {{23, true}, {1, true}, {2, false}, {21, false}, {22, true}};
    ui.screen->setCurrentTab(AyurvedaScreen::Routine);
    RoutineTab* tab = ui.screen->routineTab();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        // Given without a zone, the time is local, so the hour on the clock is the one written
        // here wherever the test runs.
        ui.clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(c.hour, 0)));
        // Leaving the tab and coming back makes it read the clock again; moving the clock alone is
        // not relied on to redraw the highlight.
        ui.screen->setCurrentTab(AyurvedaScreen::Kids);
        ui.screen->setCurrentTab(AyurvedaScreen::Routine);
        ASSERT_EQ(tab->clockHighlights().size(), 1);
        EXPECT_EQ(tab->clockHighlights()[0], c.on);
    }
    // Seasons are counted from zero, so the second one is at index 1, and it carries the "now"
    // mark.
    EXPECT_EQ(tab->seasonTitles().at(1), QStringLiteral("Vasanta · now")) << "March is the second season";
}

TEST(AyurvedaReference, ASearchLaysTheListOutAnewInOneRoundOfEvents)
{
    // The whole list is taller than the view; a search leaves a few cards. Within the one round of events after
    // the keystroke, the cards keep their own height (not stretched to the list's old height) and the scroll
    // area's content shrinks to the cards that are left, and grows back when the search is cleared.
    AyurUi ui;
    ui.screen->setCurrentTab(AyurvedaScreen::Conditions);
    ui.settle();
    ConditionsTab* conditions = ui.screen->conditionsTab();
    QScrollArea* scroll = conditions->page()->scroll();
    const int tall = scroll->widget()->height();
    ASSERT_GT(tall, scroll->viewport()->height());
    // The order matters: a short list first, then the full one to check that the content grows
    // back, then a single card for the check after the loop.
    for (const char* query : {"vat", "", "constipation"}) {
        SCOPED_TRACE(query);
        conditions->searchField()->setText(QString::fromLatin1(query));
        // One round only. settle() runs three and would let a layout that arrives late pass.
        QCoreApplication::processEvents();
        QWidget* content = scroll->widget();
        // The content is as tall as its cards need at this width, but never shorter than the view,
        // which it fills when few cards are left.
        EXPECT_EQ(content->height(), std::max(scroll->viewport()->height(), content->heightForWidth(content->width())));
        for (const auto& [slug, card] : conditions->cards()) {
            // Cards filtered out are hidden and keep whatever height they had, so only the others
            // are measured.
            if (!card->isHidden()) {
                EXPECT_EQ(card->height(), card->heightForWidth(card->width())) << slug.toStdString();
            }
        }
    }
    EXPECT_EQ(scroll->widget()->height(), scroll->viewport()->height()) << "one card is shorter than the view";
}
