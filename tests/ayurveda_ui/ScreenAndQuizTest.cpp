/*
 * Clicks through the Ayurveda screen's real widgets and reads back its labels, results and stored
 * preferences. A test that needs a fixed document or a failing load hands AyurUi a loader
 * coroutine; the rest use the loading AyurUi does by itself. When stored answers must exist
 * beforehand, the fixture is built with false as its second argument, the preference is committed,
 * and start() comes last. Saves finish later than the click that causes them, so tests drain
 * before a restart or before reading preferences. Loading is asynchronous too, which is why state
 * changes are awaited with a timeout. The language and the document cache are shared by the whole
 * process.
 */
#include "AyurUi.h"
#include "ayurveda/AyurFixture.h"
#include "screens/ayurveda/PrakritiTab.h"
#include "screens/ayurveda/ReferencePages.h"
#include "screens/ayurveda/ReferenceTabs.h"
#include "store/PrakritiAnswers.h"
#include "widgets/SubTabBar.h"
#include "widgets/TextLabel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace ayurui;

namespace {

// The option of a question that names a dosha, or -1.
int optionOf(const Json& question, const QString& dosha)
{
    // An option is an array whose element 0 is the dosha's name. The index found here is also used
    // as the index of the chip.
    const Json& opts = question.at("opts");
    for (size_t i = 0; i < opts.size(); ++i)
        if (json::toQString(opts[i].at(0)) == dosha)
            return int(i);
    return -1;
}

// Taps, question by question, the option of the dosha the pattern gives for it.
void answerAll(PrakritiTab& tab, const Ayurveda& ay, const std::function<QString(int)>& pattern)
{
    const auto& questions = ay.questions();
    for (int q = 0; q < int(questions.size()); ++q) {
        const int opt = optionOf(questions[size_t(q)], pattern(q));
        // ASSERT_GE leaves only this helper, not the test that called it. A dosha missing from a
        // question therefore shows as this failure, naming the question, followed by checks on a
        // quiz that is only partly answered.
        ASSERT_GE(opt, 0) << "question " << q;
        tab.optionChips(q).at(opt)->click();
    }
}

Ayurveda::Loaded failed(QString why)
{
    // A null document with a reason beside it is how a loader reports failure; success is a
    // document with an empty reason.
    return {nullptr, std::move(why)};
}

} // namespace

TEST(AyurvedaScreen, OpensOnTheFirstOfNineSubTabsOnceDocumentAndStoreHaveLoaded)
{
    AyurUi ui;
    ASSERT_EQ(ui.screen->state(), AyurvedaScreen::State::Ready);
    // Asserted rather than expected, because the loop below reads nine titles and would add
    // nothing useful if the count were wrong.
    ASSERT_EQ(ui.screen->tabBar()->count(), 9);
    EXPECT_EQ(ui.screen->currentTab(), 0);
    const char* labels[] = {"Prakriti", "Vikriti", "My day", "Conditions", "Medicines",
                            "Herbs",    "Routine", "Kids",   "8-fold exam"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ui.screen->tabBar()->titles().value(i), QString::fromLatin1(labels[i]));
    EXPECT_EQ(ui.doc().lang(), QStringLiteral("en"));
}

TEST(AyurvedaScreen, WaitsForTheStoreBeforeShowingTheSubTabs)
{
    // A tab that took answers before the store had read its keys could lose them under what it reads.
    TempPrefs prefs;
    // The parts are put together by hand here so that store.init() can be held back. The context
    // keeps plain pointers to these locals; those declared before the host are destroyed after it.
    FakeClock clock;
    auto content = std::make_unique<ContentFiles>(*prefs, prefs.dir() + QStringLiteral("/content"),
                                                  QStringLiteral("http://127.0.0.1:9"));
    AyurStore store(*prefs);
    PageHost host;
    AppContext ctx;
    ctx.prefs = &*prefs;
    ctx.content = content.get();
    ctx.clock = &clock;
    ctx.ayur = &store;
    ctx.pages = &host;
    auto* screen = new AyurvedaScreen(ctx);
    host.setHome(screen);
    host.show();
    // Lets the event loop run for a while. Without it, Loading might be seen merely because
    // nothing had been given a turn yet, which would say nothing about waiting for the store.
    QTest::qWait(100);
    EXPECT_EQ(screen->state(), AyurvedaScreen::State::Loading);
    EXPECT_EQ(screen->tabBar(), nullptr);
    // This is the one step taken between the two state checks, so reaching Ready can be put down
    // to the store having read its keys.
    await(store.init());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->state() == AyurvedaScreen::State::Ready; }, 20'000));
    // The cache is static, so the document loaded here would otherwise still be held when later
    // tests run.
    Ayurveda::forgetCached();
}

TEST(AyurvedaScreen, ADocumentThatFailsShowsWhyWithTryAgainAndLoadsOnRetry)
{
    // Declared before ui because the loader holds it by reference and may be called for as long as
    // ui lives.
    int calls = 0;
    AyurUi ui([&calls](QString lang) -> QCoro::Task<Ayurveda::Loaded> {
        // The count goes up before the comparison, so the first call fails and the second, made by
        // the retry, yields the fixture document.
        if (++calls == 1)
            co_return failed(QStringLiteral("\"doshas\" is missing"));
        co_return Ayurveda::Loaded{ayurFrom(fixtureJson(), lang), {}};
    });
    ASSERT_EQ(ui.screen->state(), AyurvedaScreen::State::Error);
    // The reader is told what it means for them; the check's own words are for the log.
    const QString shown = labelTexts(ui.screen).join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("The Ayurveda guide could not be loaded."))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("missing"))) << shown.toStdString();
    ASSERT_TRUE(ui.screen->retryButton());
    EXPECT_EQ(ui.screen->retryButton()->text(), QStringLiteral("Try again"));
    ui.screen->retryButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui.screen->state() == AyurvedaScreen::State::Ready; }, 20'000));
    // Exactly two calls: one at the start and one for the click. A screen that retried by itself
    // would push this higher.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ui.screen->tabBar()->count(), 9);
}

TEST(AyurvedaScreen, QuizOfTheInstalledDocumentGivesTheReferenceConstitutions)
{
    AyurUi ui;
    const Ayurveda& ay = ui.doc();
    const int n = int(ay.questions().size());
    // The expected types and the label with 20 / 20 depend on this number, so another count stops
    // the test here.
    ASSERT_EQ(n, 20);
    // With questions 0 to 19, q % 2 gives ten Pitta and ten Kapha. With q % 3, remainders 0 and 1
    // occur seven times each and remainder 2 six times, so no dosha leads and the type is the
    // balanced one.
    const struct
    {
        const char* what;
        std::function<QString(int)> pattern;
        const char* type;
    } cases[] = {
        {"all Vata", [](int) { return QStringLiteral("Vata"); }, "Vata dominant"},
        {"Pitta and Kapha by turns", [](int q) { return QString::fromLatin1(q % 2 ? "Kapha" : "Pitta"); },
         "Pitta-Kapha (dual)"},
        {"7 Vata, 7 Pitta, 6 Kapha", [](int q) { return doshaNames().at(q % 3); }, "Tridoshic (balanced)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrakritiTab* tab = ui.screen->prakritiTab();
        // The same tab serves all three cases without a reset: each pass answers every question
        // again, so nothing of the pattern before it remains.
        answerAll(*tab, ay, c.pattern);
        ASSERT_TRUE(tab->result());
        EXPECT_EQ(tab->result()->title(), QStringLiteral("Your constitution: ") + QString::fromLatin1(c.type));
        EXPECT_FALSE(tab->result()->showsNote()) << "every question is answered";
        EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("20 / 20 answered"));
        EXPECT_LE(tab->result()->proneChips().size(), PrakritiResult::maxProne);
    }
}

TEST(AyurvedaScreen, QuizAnswersSurviveARestartAndAHalfQuizResumes)
{
    AyurUi ui;
    PrakritiTab* tab = ui.screen->prakritiTab();
    EXPECT_FALSE(tab->result()) << "no answer, no result";
    const Ayurveda& ay = ui.doc();
    for (int q = 0; q < 5; ++q)
        tab->optionChips(q).at(0)->click();
    tab->optionChips(0).at(0)->click(); // the chosen chip again keeps it
    ASSERT_TRUE(tab->result());
    // With 5 of 20 answered there is already a result, but it carries the note; the note goes once
    // the last question is answered.
    EXPECT_TRUE(tab->result()->showsNote());
    EXPECT_TRUE(tab->optionChips(0).at(0)->isChecked());
    tab->symptomChips().at(0)->click();
    EXPECT_TRUE(tab->symptomResult());
    // The saves must have finished before the restart, or the new screen could read fewer than
    // five answers.
    ui.drain();

    ui.restart();
    // Fetched anew, since the pointer held so far belongs to the screen before the restart.
    tab = ui.screen->prakritiTab();
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("5 / 20 answered"));
    for (int q = 0; q < 5; ++q)
        EXPECT_TRUE(tab->optionChips(q).at(0)->isChecked()) << q;
    // Questions are counted from 0, so index 5 is the first one left unanswered.
    EXPECT_FALSE(tab->optionChips(5).at(0)->isChecked());
    EXPECT_FALSE(tab->symptomResult()) << "ticked symptoms are not kept";
    for (WrapChip* chip : tab->symptomChips())
        EXPECT_FALSE(chip->isChecked());
    ASSERT_TRUE(tab->result());
    EXPECT_TRUE(tab->result()->showsNote());

    // Finishing it takes the rest of the questions only.
    for (int q = 5; q < int(ay.questions().size()); ++q)
        tab->optionChips(q).at(0)->click();
    EXPECT_FALSE(tab->result()->showsNote());
}

TEST(AyurvedaScreen, AChipTappedWhileThePageStillBuildsDoesWhatItDoesOnABuiltPage)
{
    // The questions below the first frame and the symptom checker are made in the turns after it (here after a
    // language switch draws the tab again): an answer given before then counts, is saved and shows its result, and
    // the rows made later show what was chosen before.
    AyurUi ui;
    PrakritiTab* tab = ui.screen->prakritiTab();
    // The last question lies furthest below the first frame, so its row is among those made late
    // when the tab is drawn again.
    const int last = int(ui.doc().questions().size()) - 1;
    tab->optionChips(last).at(2)->click();
    tab->symptomChips().at(1)->click();
    AppLang::instance().set(QStringLiteral("mr")); // the English document again, drawn anew
    ASSERT_TRUE(tab->isBuilding());
    // Delivers only the deferred deletions. Running the whole event loop would let the building go
    // on, while leaving the old page in place could make the search below find its chips.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the page drawn before goes
    ASSERT_TRUE(tab->isBuilding());
    const QList<WrapChip*> made = tab->page()->findChildren<WrapChip*>();
    ASSERT_FALSE(made.isEmpty());
    WrapChip* first = made.front(); // the first answer of the first question
    first->click();
    // No event loop turn lies between the click and this check, so the click itself completes the
    // page.
    EXPECT_FALSE(tab->isBuilding());
    EXPECT_TRUE(first->isChecked());
    // The chip that was clicked is still the one in the row: completing the page adds what is
    // lacking and does not replace what is there.
    EXPECT_EQ(tab->optionChips(0).at(0), first);
    // Two answers: the last question's from before the switch and the one just given. The ticked
    // symptom is not an answer.
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("2 / 20 answered"));
    ASSERT_TRUE(tab->result());
    EXPECT_TRUE(tab->result()->showsNote());
    EXPECT_TRUE(tab->optionChips(last).at(2)->isChecked()) << "a row made later shows the answer given before";
    EXPECT_TRUE(tab->symptomChips().at(1)->isChecked());
    EXPECT_TRUE(tab->symptomResult());
    ui.drain();
    EXPECT_EQ(prakritiAnswers::read(*ui.prefs).answers.size(), 2);
}

TEST(AyurvedaScreen, StoredAnswersForQuestionsTheDocumentNoLongerHasNeitherCountNorAreLost)
{
    AyurUi ui({}, false);
    // Of these three entries only "frame" with "Vata" counts, and it checks option 0 of question
    // 0. Neither "gone" nor "skin" with the value "balanced" adds to the count.
    ASSERT_TRUE(ui.prefs->commit(PrefBatch().setString(
        prakritiAnswers::key, QStringLiteral(R"({"gone":"Kapha","frame":"Vata","skin":"balanced"})"))));
    ui.start();
    PrakritiTab* tab = ui.screen->prakritiTab();
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("1 / 20 answered"));
    EXPECT_TRUE(tab->optionChips(0).at(0)->isChecked());
    // A new answer forces a save, the moment at which an entry unknown to the document could be
    // dropped from the stored text.
    tab->optionChips(1).at(0)->click();
    ui.drain();
    const auto saved = prakritiAnswers::read(*ui.prefs);
    EXPECT_EQ(saved.answers.value(QStringLiteral("gone")), QStringLiteral("Kapha")) << "kept for an older document";
}

TEST(AyurvedaScreen, AnUnreadableStoredAnswerIsKeptAsideBeforeTheFirstSave)
{
    AyurUi ui({}, false);
    // An array cut off before its closing bracket, so it does not parse. The text must later turn
    // up unchanged under the key ending in ".unreadable".
    ASSERT_TRUE(ui.prefs->commit(PrefBatch().setString(prakritiAnswers::key, QStringLiteral("[1,2"))));
    ui.start();
    PrakritiTab* tab = ui.screen->prakritiTab();
    EXPECT_FALSE(tab->result());
    tab->optionChips(0).at(0)->click();
    ui.drain();
    EXPECT_EQ(ui.prefs->string(prakritiAnswers::key + QStringLiteral(".unreadable")), QStringLiteral("[1,2"));
    // The main key now holds just the answer clicked above; nothing is recovered from the broken
    // text.
    EXPECT_EQ(prakritiAnswers::read(*ui.prefs).answers.size(), 1);
}

TEST(AyurvedaScreen, SymptomCheckerNamesTheDoshaAndItsConditionsUntilTheLastTickGoes)
{
    AyurUi ui([](QString lang) -> QCoro::Task<Ayurveda::Loaded> {
        co_return Ayurveda::Loaded{ayurFrom(fixtureJson(), lang), {}};
    });
    PrakritiTab* tab = ui.screen->prakritiTab();
    const auto chips = tab->symptomChips(); // Gas (Vata), Heartburn (Pitta), Mucus (Kapha), Ache (Vata)
    // Both ticks are Vata symptoms, so Vata has two of two and the share shown is 100%.
    chips.at(0)->click();
    chips.at(3)->click();
    ASSERT_TRUE(tab->symptomResult());
    const QString text = labelTexts(tab->symptomResult()).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Likely out of balance: Vata (100%)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pacify with: Warmth")));
    QStringList names;
    for (WrapChip* c : tab->symptomConditionChips())
        names << c->labelWidget()->text();
    EXPECT_FALSE(names.isEmpty());
    // A condition chip opens the condition's page.
    tab->symptomConditionChips().front()->click();
    ASSERT_TRUE(ui.top<DiseasePage>());
    ui.host->back();
    chips.at(0)->click();
    chips.at(3)->click();
    // With both ticks gone there is nothing left to score, and the result is removed rather than
    // shown empty.
    EXPECT_FALSE(tab->symptomResult());
}

TEST(AyurvedaScreen, HindiLoadsTheHindiDocumentAndEveryOtherLanguageTheEnglish)
{
    AyurUi ui;
    // Starting with Hindi forces a real change of document, and Marathi then has to bring English
    // back. For the last two codes the English document is already held, so the wait ends at once.
    for (const char* code : {"hi", "mr", "bn", "en"}) {
        SCOPED_TRACE(code);
        AppLang::instance().set(QString::fromLatin1(code));
        const QString want = QString::fromLatin1(qstrcmp(code, "hi") == 0 ? "hi" : "en");
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.doc().lang() == want; }, 20'000));
    }
}

TEST(AyurvedaScreen, ASwitchBackBeforeTheOtherDocumentIsDecodedKeepsTheLanguageNowChosen)
{
    // The Hindi document is decoded on a worker while English, already held, answers at once: the late Hindi
    // answer must not replace it.
    AyurUi ui;
    AppLang::instance().set(QStringLiteral("hi"));
    AppLang::instance().set(QStringLiteral("en"));
    // The Hindi document being in the cache proves that its decoding has ended. Checking earlier
    // could pass simply because the late answer had not arrived; settle() then gives it the chance
    // to do harm.
    ASSERT_TRUE(QTest::qWaitFor([] { return Ayurveda::cached(QStringLiteral("hi")) != nullptr; }, 20'000));
    ui.settle();
    EXPECT_EQ(ui.doc().lang(), QStringLiteral("en"));
    EXPECT_EQ(ui.screen->state(), AyurvedaScreen::State::Ready);
}

TEST(AyurvedaScreen, ALanguageSwitchKeepsTheOpenSubTabTheAnswersAndTheOpenPage)
{
    AyurUi ui;
    PrakritiTab* quiz = ui.screen->prakritiTab();
    quiz->optionChips(0).at(1)->click();
    quiz->optionChips(1).at(2)->click();
    quiz->symptomChips().at(0)->click();
    ui.screen->setCurrentTab(AyurvedaScreen::Conditions);
    ConditionsTab* conditions = ui.screen->conditionsTab();
    conditions->searchField()->setText(QStringLiteral("vata"));
    // Taken before the switch, because the slug stays the same across languages and can find the
    // same condition in the Hindi document.
    const QString slug = conditions->shownSlugs().front();
    conditions->cards().front().second->tapped();
    ASSERT_TRUE(ui.top<DiseasePage>());

    AppLang::instance().set(QStringLiteral("hi"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.doc().lang() == QStringLiteral("hi"); }, 20'000));
    ui.settle();
    EXPECT_EQ(ui.screen->currentTab(), int(AyurvedaScreen::Conditions));
    EXPECT_EQ(ui.screen->tabBar()->titles().value(0), t("Prakriti"));
    DiseasePage* page = ui.top<DiseasePage>();
    ASSERT_TRUE(page) << "the condition page stays open";
    EXPECT_EQ(page->slug(), slug);
    EXPECT_EQ(page->title(), json::text(*ui.doc().disease(slug), "name")) << "drawn again from the Hindi document";
    // The tab object itself survives a switch and only its page is drawn again. That is why ticked
    // symptoms last here, though a restart loses them.
    EXPECT_EQ(quiz, ui.screen->prakritiTab());
    EXPECT_TRUE(quiz->optionChips(0).at(1)->isChecked());
    EXPECT_TRUE(quiz->optionChips(1).at(2)->isChecked());
    EXPECT_TRUE(quiz->symptomChips().at(0)->isChecked()) << "kept while the tab lives";
}

TEST(AyurvedaScreen, AFailedLoadAfterALanguageSwitchKeepsTheEarlierDocument)
{
    AyurUi ui([](QString lang) -> QCoro::Task<Ayurveda::Loaded> {
        // Only Hindi fails, so the screen first becomes ready with the English document and has
        // something to fall back on.
        if (lang == QStringLiteral("hi"))
            co_return failed(QStringLiteral("unreadable"));
        co_return Ayurveda::Loaded{ayurFrom(fixtureJson(), lang), {}};
    });
    AppLang::instance().set(QStringLiteral("hi"));
    ui.drain();
    // Ready and not Error: the error state with its retry button belongs to a load that leaves the
    // screen without any document.
    EXPECT_EQ(ui.screen->state(), AyurvedaScreen::State::Ready);
    EXPECT_EQ(ui.doc().lang(), QStringLiteral("en"));
}
