// The progress page against the fake site: periods, figures, the trend charts, the analysis, the weekly table,
// logging and deleting a day, and answers the page cannot use.

#include "screens/diet/StudyScreen.h"

#include "DietFixture.h"
#include "engine/diet/DietAnswers.h"
#include "screens/diet/WeekTable.h"
#include "widgets/FormDialog.h"
#include "widgets/SectionCard.h"
#include "widgets/Sparkline.h"
#include "widgets/StatCard.h"
#include "widgets/TextLabel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Runs the progress page against the fake site and checks both ends: the requests that reach the
// site and the widgets the page builds from the answers. A test signs in, opens the page through
// the fixture and finds cards, charts and rows by object name, so those names are part of what is
// tested. Where a test needs another answer or language, it leaves the page, lets that settle,
// makes the change and opens the page anew. The path below serves both to look up recorded loads
// and to replace the answer to them.
const QString kStudy = u"/api/v1/health/study"_s;

class StudyPageTest : public DietFixture
{
protected:
    StudyScreen* openPage() { return openRemote<StudyScreen>(); }

    // For acts that change the log. The tests read the rows straight after this returns, so they
    // rely on the reloaded page being ready by then, and they look the rows up anew.
    void acting(StudyScreen* page, const std::function<void()>& act) { actingOn(page, kStudy, act); }

    static QList<DayRow*> logRows(StudyScreen* page) { return page->findChildren<DayRow*>(u"logRow"_s); }

    // A missing card gives an empty string, which matches none of the expected values, so the
    // check fails with a message instead of following a null pointer.
    static QString statValue(StudyScreen* page, const char* name)
    {
        auto* card = page->findChild<StatCard*>(QString::fromLatin1(name));
        return card ? card->value() : QString();
    }

    // Searches the whole host, so the dialog need not be a child of the page. One that is hidden
    // or already has its answer is passed over, so a finished dialog still in the tree is not
    // taken for the open one. With none open the result is null.
    FormDialog* openForm() const
    {
        for (FormDialog* d : host->findChildren<FormDialog*>())
            if (d->isVisible() && !d->answer())
                return d;
        return nullptr;
    }
};

} // namespace

TEST_F(StudyPageTest, PeriodsReloadAndTheServersAnalysisShows)
{
    signIn();
    StudyScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown) << page->error().value_or(QString()).toStdString();
    // The last recorded load is the one for this page, and 90 days is the period it starts with.
    EXPECT_EQ(requestsTo(kStudy).back().rawQuery, "subject=self&days=90");
    EXPECT_EQ(statValue(page, "daysLogged"), u"60"_s);
    EXPECT_TRUE(statValue(page, "weight").endsWith(u" kg"_s));

    // Sixty days of weighing every third day draw both trends.
    auto* weights = page->findChild<Sparkline*>(u"weightChart"_s);
    auto* kcals = page->findChild<Sparkline*>(u"kcalChart"_s);
    ASSERT_TRUE(weights && kcals);
    // A weight on every third of 60 days gives 60 / 3 = 20 points, while the calories have one
    // point for each day.
    EXPECT_EQ(weights->values().size(), 20);
    EXPECT_EQ(kcals->values().size(), 60);
    // At 700 wide the charts keep nearly the whole width of the page.
    host->resize(700, 900);
    settle();
    // 560 of 700 is four fifths, which leaves at most 140 pixels for whatever surrounds the chart.
    EXPECT_GE(kcals->width(), 560);
    EXPECT_EQ(kcals->height(), 56);

    // The lines are compared by position, in the order findChildren returns them; the size check
    // keeps the indexes below in range.
    QStringList analysis;
    for (TextLabel* l : page->findChildren<TextLabel*>(u"analysisLine"_s))
        analysis << l->text();
    ASSERT_EQ(analysis.size(), 3) << analysis.join(u'|').toStdString();
    // Stopping at "-0." pins a loss of less than one kilogram a week without fixing its decimals.
    EXPECT_TRUE(analysis[0].startsWith(u"⚖️ Weight change per week: -0."_s)) << analysis[0].toStdString();
    EXPECT_TRUE(analysis[2].startsWith(u"🎯 Weight goal 64 kg: about "_s)) << analysis[2].toStdString();
    EXPECT_TRUE(page->findChild<TextLabel*>(u"lowHeading"_s));
    EXPECT_FALSE(page->findChild<TextLabel*>(u"moreDays"_s));
    EXPECT_TRUE(page->findChild<SectionCard*>(u"weekly"_s));
    ASSERT_EQ(logRows(page).size(), 60);
    // The latest day comes first.
    EXPECT_TRUE(logRows(page).front()->title().startsWith(u"1 Mar 2026 · "_s))
        << logRows(page).front()->title().toStdString();

    // Chips are told apart by their days property, not their label. The loop also expects the 90
    // chip to be down and the others up before the click.
    QPushButton* thirty = nullptr;
    for (QPushButton* chip : page->findChildren<QPushButton*>(u"period"_s)) {
        EXPECT_EQ(chip->isChecked(), chip->property("days").toString() == u"90") << chip->text().toStdString();
        if (chip->property("days").toString() == u"30")
            thirty = chip;
    }
    ASSERT_TRUE(thirty);
    EXPECT_EQ(thirty->text(), u"30 days"_s);
    QTest::mouseClick(thirty, Qt::LeftButton);
    // The chip's click is handled first; the page takes the new period right after it.
    QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    ASSERT_EQ(page->days(), u"30"_s);
    // Just the page's queued calls have been delivered since the click. Running the event loop
    // before this check could let the answer in and hide the spinner state.
    EXPECT_EQ(page->state(), RemotePage::State::Loading) << "a new period starts from the spinner";
    waitShown(page);
    EXPECT_EQ(requestsTo(kStudy).back().rawQuery, "subject=self&days=30");
    EXPECT_EQ(statValue(page, "daysLogged"), u"30"_s);
    EXPECT_EQ(logRows(page).size(), 30);
}

// The week table's column is the amount of change: its own key, so Hindi does not show the verb of the Auto
// Menu's "Change" button there.
TEST_F(StudyPageTest, TheWeekTableNamesTheAmountOfChange)
{
    signIn();
    StudyScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    auto* table = page->findChild<WeekTable*>(u"weekTable"_s);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->headings().value(3), u"Change"_s);

    // The page is left before the language changes, so the headings read next come from a page
    // built in Hindi.
    host->back();
    settle();
    useHindi();
    page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    table = page->findChild<WeekTable*>(u"weekTable"_s);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->headings().value(3), u"बदलाव"_s);
    // In English both keys read "Change", so only a translation can show that the heading does not
    // use the general one.
    EXPECT_NE(table->headings().value(3), t("Change"));
}

TEST_F(StudyPageTest, ADayLoggedByHandAppearsAndADeletedOneGoes)
{
    signIn();
    StudyScreen* page = openPage();
    QTest::mouseClick(qobject_cast<QPushButton*>(page->floatingButton()), Qt::LeftButton);
    FormDialog* form = openForm();
    ASSERT_TRUE(form);
    auto* date = qobject_cast<QLineEdit*>(form->editorFor(u"log_date"_s));
    ASSERT_TRUE(date);
    // The expected date is fixed, so this relies on the fixture's today being 1 March 2026.
    EXPECT_EQ(date->text(), u"2026-03-01"_s) << "the dialog starts on today";
    // Two weeks before today, inside the 90 days the page shows, so the new row is there after the
    // reload.
    date->setText(u"2026-02-15"_s);
    qobject_cast<QLineEdit*>(form->editorFor(u"weight"_s))->setText(u"66.5"_s);
    qobject_cast<QLineEdit*>(form->editorFor(u"kcal"_s))->setText(u"abc"_s);
    // A refused save leaves the form open with its other entries, so correcting the calories is
    // enough for the next try.
    EXPECT_FALSE(form->save()) << "calories that are no number";
    qobject_cast<QLineEdit*>(form->editorFor(u"kcal"_s))->setText(u"1600"_s);
    // ASSERT_TRUE inside a lambda leaves just the lambda; after a failed save the test still goes
    // on to the checks below.
    acting(page, [&] { ASSERT_TRUE(form->save()); });
    // The list comparison covers order as well as content, and shows that fields left blank are
    // sent as empty values, not dropped.
    EXPECT_EQ(requestsTo(u"/lms/health/study/add"_s).back().form,
              (QList<QPair<QString, QString>>{{u"subject"_s, u"self"_s},
                                              {u"log_date"_s, u"2026-02-15"_s},
                                              {u"weight"_s, u"66.5"_s},
                                              {u"kcal"_s, u"1600"_s},
                                              {u"protein"_s, QString()},
                                              {u"notes"_s, QString()}}));
    DayRow* logged = nullptr;
    for (DayRow* row : logRows(page)) {
        if (row->title().startsWith(u"15 Feb 2026 · 1600 kcal"_s))
            logged = row;
    }
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->sub(), u"Entered by hand · 66.5 kg"_s);

    // Counted after the day was logged, so the drop by one belongs to the deletion alone.
    const int before = int(logRows(page).size());
    // The title is kept as a string because the row itself may be gone once the page has reloaded.
    const QString first = logRows(page).front()->title();
    acting(page,
           [&] { QTest::mouseClick(logRows(page).front()->findChild<QToolButton*>(u"deleteDay"_s), Qt::LeftButton); });
    EXPECT_EQ(int(logRows(page).size()), before - 1);
    EXPECT_NE(logRows(page).front()->title(), first);
    // The add request shares this path's beginning, so the ending is what tells a deletion apart.
    // The id between them is left open.
    bool deleted = false;
    for (const RecordedRequest& r : site.requests())
        deleted = deleted || (r.path.startsWith(u"/lms/health/study/"_s) && r.path.endsWith(u"/delete"_s));
    EXPECT_TRUE(deleted);
}

// Feeds the page small hand-written answers and checks which parts appear. The table covers
// figures that are absent, series too short to draw and values of the wrong kind inside a series.
TEST_F(StudyPageTest, HowTheAnswersFiguresReachTheScreen)
{
    signIn();
    struct Case
    {
        const char* what;
        const char* answer;
        // Follows avg_adherence: 120 shows as "120%", not capped at 100, and an absent value shows
        // as a dash.
        QString onTarget;
        // Follows w_end, not the weights series: the last case has weights 70 and 69.5 but no
        // w_end, so the card shows a dash.
        QString weight;
        // A chart needs two usable numbers. In the last case [1,"x"] leaves one, so there is no
        // calorie chart, while [70,69.5] draws the weight chart, and that one chart is enough for
        // the trends card. With neither chart, moreDays is shown instead.
        bool trends, weightChart, kcalChart, moreDays, weekly;
        // Follows the rows list, not n_days: the last case claims two days but sends no rows, so
        // the page says nothing is logged.
        int rows;
    } cases[] = {
        {"the bare minimum", R"({"summary":{"n_days":0,"avg_kcal":0,"avg_protein":0},"analysis":{}})", u"—"_s, u"—"_s,
         false, false, false, true, false, 0},
        {"one weight and one calorie value",
         R"({"summary":{"n_days":1,"avg_kcal":1800,"avg_protein":50,"avg_adherence":120,"w_end":70},
             "analysis":{"prot_adeq":90},"kcals":[1800],"weights":[70],
             "rows":[{"id":4,"log_date":"2026-03-01","kcal":1800,"source":"actual"}]})",
         u"120%"_s, u"70 kg"_s, false, false, false, true, false, 1},
        {"two weights and a calorie series with a text in it",
         R"({"summary":{"n_days":2,"avg_kcal":1,"avg_protein":1,"avg_adherence":40},
             "analysis":{"slope_kg_week":0.134,"weekly":[{"start":"2026-02-23","days":2}]},
             "kcals":[1,"x"],"weights":[70,69.5]})",
         u"40%"_s, u"—"_s, true, true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        // The answer must be in place before the page opens, because opening it starts the load.
        site.route("GET", kStudy, FakeResponse::json(c.answer));
        StudyScreen* page = openPage();
        ASSERT_EQ(page->state(), RemotePage::State::Shown) << c.what;
        EXPECT_EQ(statValue(page, "onTarget"), c.onTarget) << c.what;
        EXPECT_EQ(statValue(page, "weight"), c.weight) << c.what;
        EXPECT_EQ(bool(page->findChild<SectionCard*>(u"trends"_s)), c.trends) << c.what;
        EXPECT_EQ(bool(page->findChild<Sparkline*>(u"weightChart"_s)), c.weightChart) << c.what;
        EXPECT_EQ(bool(page->findChild<Sparkline*>(u"kcalChart"_s)), c.kcalChart) << c.what;
        EXPECT_EQ(bool(page->findChild<TextLabel*>(u"moreDays"_s)), c.moreDays) << c.what;
        EXPECT_EQ(bool(page->findChild<SectionCard*>(u"weekly"_s)), c.weekly) << c.what;
        EXPECT_EQ(int(logRows(page).size()), c.rows) << c.what;
        EXPECT_EQ(bool(page->findChild<TextLabel*>(u"nothingLogged"_s)), c.rows == 0) << c.what;
        host->back();
        settle();
    }
}

// One unusable part makes the page refuse the whole answer: it shows the error and draws no cards,
// even where the rest could be read.
TEST_F(StudyPageTest, AnswersThePageCannotUseShowTheErrorWithTryAgain)
{
    signIn();
    struct Case
    {
        const char* what;
        FakeResponse answer;
        // An answer of the wrong shape gives the general unreadable text, while a failed request
        // gives a text with its status code.
        QString text;
    } cases[] = {
        {"no analysis", FakeResponse::json(R"({"summary":{"n_days":0,"avg_kcal":0,"avg_protein":0}})"),
         unreadableAnswerText()},
        {"a summary that is a list", FakeResponse::json(R"({"summary":[],"analysis":{}})"), unreadableAnswerText()},
        {"days logged as a text",
         FakeResponse::json(R"({"summary":{"n_days":"3","avg_kcal":0,"avg_protein":0},"analysis":{}})"),
         unreadableAnswerText()},
        {"a row id that is no whole number",
         FakeResponse::json(R"({"summary":{"n_days":1,"avg_kcal":0,"avg_protein":0},"analysis":{},
                               "rows":[{"id":"5/../../x","log_date":"2026-03-01","kcal":1}]})"),
         unreadableAnswerText()},
        {"a server error page", FakeResponse::html("<p>Oops</p>", 500), u"Something went wrong (500)."_s},
    };
    for (const Case& c : cases) {
        site.route("GET", kStudy, c.answer);
        StudyScreen* page = openPage();
        // An ASSERT, because the next line reads the optional error, which is expected to hold a
        // value in the Failed state.
        ASSERT_EQ(page->state(), RemotePage::State::Failed) << c.what;
        EXPECT_EQ(*page->error(), c.text) << c.what;
        // Searched by type without a name, so a card of whatever kind would be found.
        EXPECT_FALSE(page->findChild<SectionCard*>()) << c.what << ": nothing half drawn";
        EXPECT_TRUE(page->floatingButton()) << c.what;
        host->back();
        settle();
    }
    // Looks back over the requests of the whole loop: loading these answers, the one with the odd
    // row id included, must send nothing to the paths for adding or deleting a day.
    for (const RecordedRequest& r : site.requests())
        EXPECT_FALSE(r.path.startsWith(u"/lms/health/study/"_s)) << r.path.toStdString();
}
