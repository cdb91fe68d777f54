// The intake page against the fake site: logging foods with the picker, the day totals against the need,
// recording, the rows across reloads and days, and answers the page cannot use.

#include "screens/diet/IntakeScreen.h"

#include "DietFixture.h"
#include "engine/diet/DietAnswers.h"
#include "screens/diet/DietWidgets.h"
#include "screens/diet/NutrientTotals.h"
#include "widgets/FoodPicker.h"
#include "widgets/LoadStates.h"
#include "widgets/TextLabel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Tests the intake page in two ways. Most tests push it on the host and let it load the day and
// the food table from the fake site, then log foods through the real picker and compare rows,
// totals and the posted form. The last two hand an answer straight to bodyFor and put the result
// in a plain window, so that they can look at the rows before their controls are made. There the
// order matters: layout first, then the checks on unmade lines, and only then anything that lets
// the event loop run.
const QString kIntake = u"/api/v1/health/intake"_s;
const QString kIntakeSave = u"/lms/health/intake/save"_s;

class IntakePageTest : public DietFixture
{
protected:
    // Waits for the shown state itself, so a load that fails makes the wait fail. The test of
    // unusable answers therefore opens its pages on its own.
    IntakeScreen* openShown()
    {
        auto* page = new IntakeScreen(ctx);
        host->push(page);
        EXPECT_TRUE(waitUntil([&] { return page->state() == RemotePage::State::Shown && !page->loading(); }));
        settle();
        return page;
    }

    // Adds a food through the picker, as a person does.
    void pick(IntakeScreen* page, const QString& query, const QString& grams)
    {
        // Goes by way of the page's own button, so the picker gets whatever food table the page
        // has loaded.
        QTest::mouseClick(page->findChild<QToolButton*>(u"addFood"_s), Qt::LeftButton);
        FoodPickerDialog* picker = page->findChild<FoodPickerDialog*>();
        // The check for visibility matters from the second food on: a closed picker still among
        // the page's children must not be taken for the new one.
        ASSERT_TRUE(picker && picker->isVisible());
        QTest::keyClicks(picker->searchField(), query);
        ASSERT_FALSE(picker->listed().empty()) << query.toStdString();
        // Takes the first match, so the query has to put the wanted food at the top of the list.
        picker->selectRow(0);
        picker->portionField()->setText(grams);
        QTest::mouseClick(picker->addButton(), Qt::LeftButton);
        settle();
    }

    // value() gives an empty text for an index past the end, so a missing line fails a comparison
    // and does not crash.
    static QString line(IntakeScreen* page, int i) { return page->totalsCard()->lines().value(i); }
};

} // namespace

TEST_F(IntakePageTest, LogsFoodsAgainstTheNeedAndFindsThemAgain)
{
    signIn();
    IntakeScreen* page = openShown();
    EXPECT_EQ(page->day(), u"2026-03-01"_s);
    EXPECT_EQ(requestsTo(kIntake).back().rawQuery, "subject=self&d=2026-03-01");
    EXPECT_EQ(page->findChild<TextLabel*>(u"plan"_s)->text(), u"No diet plan yet — add what you ate below."_s);
    EXPECT_TRUE(page->rows().empty());
    EXPECT_FALSE(page->recordButton()->isEnabled());
    EXPECT_EQ(page->subtitle(), u"Asha Rao"_s);
    // The need is read off the page, after the slash, so the test does not depend on how it is
    // worked out. The later lines must end with the same text.
    const QString need = line(page, 0).section(u" / "_s, 1);
    EXPECT_EQ(line(page, 0), u"Energy (Calories) 0 / "_s + need);

    pick(page, u"ragi"_s, u"100"_s);
    pick(page, u"green gram, dal"_s, u"50"_s);
    ASSERT_EQ(page->rows().size(), 2u);
    EXPECT_EQ(page->rows()[1].name, u"Green gram, dal"_s);
    EXPECT_EQ(page->rows()[1].grams, 50.0);
    EXPECT_TRUE(page->recordButton()->isEnabled());
    const QString two = line(page, 0);
    EXPECT_NE(two, u"Energy (Calories) 0 / "_s + need);

    // A portion change shows in the totals at once, against the same need.
    auto* plus = page->findChildren<QToolButton*>(u"plus"_s).at(1);
    // Takes the second row's button. One step is 10 g, so 50 becomes 60 and the first row stays as
    // it was.
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(page->rows()[1].grams, 60.0);
    const QString more = line(page, 0);
    EXPECT_NE(more, two);
    EXPECT_TRUE(more.endsWith(u" / "_s + need));
    EXPECT_FALSE(page->totalsCard()->chips().isEmpty()) << "the micronutrients the table knows";
    // Sodium's need is a limit: a small share of it is on track, not the red of a shortfall.
    StatusChip* sodium = nullptr;
    for (StatusChip* chip : page->totalsCard()->findChildren<StatusChip*>())
        if (chip->text().startsWith(u"Sodium "_s))
            sodium = chip;
    ASSERT_TRUE(sodium);
    // Takes the number out of the chip's text: of "Sodium 5%" the part after the first space is
    // "5%", and without its sign it is 5.
    EXPECT_LT(sodium->text().section(u' ', 1).chopped(1).toInt(), 50) << sodium->text().toStdString();
    EXPECT_EQ(sodium->outline(), QColor::fromRgba(0xFF2BF0A0));

    // Made before the click, so that the reload that follows the recording cannot slip by unseen.
    QSignalSpy reloaded(page, &RemotePage::reloaded);
    QTest::mouseClick(page->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(reloaded.wait(20'000));
    EXPECT_EQ(host->currentMessage(), u"Saved"_s);
    const RecordedRequest posted = requestsTo(kIntakeSave).back();
    // Foods and portions are paired only by their order in the form: 1009 goes with 100 and 1033
    // with 60, the portion after the step.
    EXPECT_EQ(posted.body, "subject=self&log_date=2026-03-01&food_id=1009&grams=100&food_id=1033&grams=60");
    EXPECT_EQ(page->rows().size(), 2u) << "the same day keeps its rows after the reload";

    // Reopened, the page finds the day as recorded.
    host->back();
    settle();
    IntakeScreen* again = openShown();
    ASSERT_EQ(again->rows().size(), 2u);
    EXPECT_EQ(again->rows()[0].name, u"Ragi"_s);
    EXPECT_EQ(again->rows()[1].grams, 60.0);
    // The whole line is the same as before recording, so both the total and the need survive the
    // way through the site.
    EXPECT_EQ(line(again, 0), more);
}

TEST_F(IntakePageTest, RowsStayAcrossReloadsOfADayAndAreMadeAgainForAnother)
{
    signIn();
    IntakeScreen* page = openShown();
    pick(page, u"ragi"_s, u"15"_s);
    auto* minus = page->findChild<QToolButton*>(u"minus"_s);
    EXPECT_TRUE(minus->isEnabled());
    QTest::mouseClick(minus, Qt::LeftButton);
    EXPECT_EQ(page->rows()[0].grams, 5.0) << "15 g less 10 is 5 g: no floor";
    // Another step of 10 g from 5 g would go below zero, so the button is off. The row cannot be
    // stepped away; it is left out by its tick.
    EXPECT_FALSE(page->findChild<QToolButton*>(u"minus"_s)->isEnabled());

    // Unticking the only row leaves nothing to record.
    page->findChild<QCheckBox*>()->click();
    // An unticked row stays in the list and keeps its portion. It just no longer counts as
    // something to record.
    EXPECT_FALSE(page->rows()[0].on);
    EXPECT_FALSE(page->recordButton()->isEnabled());

    QSignalSpy reloaded(page, &RemotePage::reloaded);
    page->reload();
    ASSERT_TRUE(reloaded.wait(20'000));
    // Nothing was recorded here, so the answer cannot hold this row: it can only come from the
    // page itself.
    ASSERT_EQ(page->rows().size(), 1u) << "a reload of the same day keeps the edits";
    EXPECT_FALSE(page->rows()[0].on);

    page->setDay(u"2026-02-27"_s);
    ASSERT_TRUE(waitUntil([&] { return page->state() == RemotePage::State::Shown && !page->loading(); }));
    EXPECT_EQ(requestsTo(kIntake).back().queryValue(u"d"_s), u"2026-02-27"_s);
    EXPECT_TRUE(page->rows().empty()) << "another day makes its rows from its own answer";
}

TEST_F(IntakePageTest, AnswersThePageCannotUseShowTheErrorWithTryAgain)
{
    signIn();
    // The page needs two answers, the day and the food table. The path says which one is broken
    // while the other stays good, and either is enough to fail the page.
    struct Case
    {
        const char* what;
        QString path;
        FakeResponse answer;
        QString text;
    } cases[] = {
        {"an intake answer without its need", kIntake,
         FakeResponse::json(R"({"date":"2026-03-01","items":[],"plan":null})"), unreadableAnswerText()},
        {"items that are no list", kIntake, FakeResponse::json(R"({"date":"2026-03-01","items":{},"target":{}})"),
         unreadableAnswerText()},
        {"a server error page", kIntake, FakeResponse::html("<p>Oops</p>", 500), u"Something went wrong (500)."_s},
        {"foods that are no object", u"/api/v1/health/foods"_s, FakeResponse::json("[1]"), unreadableAnswerText()},
        {"foods whose keys are no list", u"/api/v1/health/foods"_s, FakeResponse::json(R"({"keys":{},"foods":[]})"),
         unreadableAnswerText()},
        {"no answer at all", kIntake, FakeResponse::hang(), RecordsStore::networkText()},
    };
    // Keeps every fake until the test ends, so none is destroyed while its routes may still be in
    // use.
    std::vector<std::unique_ptr<FakeDiet>> restored;
    for (const Case& c : cases) {
        // Without this, a food table read in an earlier round could be used again and the broken
        // one would never be asked for.
        VexoFoods::dropCache();
        // Every case starts from the fake site's own routes and breaks one.
        restored.push_back(std::make_unique<FakeDiet>(site, accounts));
        // Only the answer that never comes waits for the time-out.
        session.api().setLimits(c.answer.mode == FakeResponse::Mode::Hang ? shortLimits() : Api::Limits{});
        // Comes after the fake has set its own routes, which would otherwise replace the broken
        // one.
        site.route("GET", c.path, c.answer);
        auto* page = new IntakeScreen(ctx);
        host->push(page);
        ASSERT_TRUE(waitUntil([&] { return page->state() == RemotePage::State::Failed; })) << c.what;
        EXPECT_EQ(*page->error(), c.text) << c.what;
        EXPECT_FALSE(page->findChild<NutrientTotals*>()) << c.what << ": nothing half drawn";
        host->back();
        settle();
    }
}

TEST_F(IntakePageTest, ALongDayMakesItsFirstLineAtOnceAndTheRestInTheirPlaces)
{
    // Forty foods in a phone-sized window.
    Json items = Json::array();
    // Portions run from 40 g to 79 g. Every fourth name is long enough to wrap in the narrow
    // window, so the lines differ in height, and the section changes from row to row.
    for (int i = 0; i < 40; ++i)
        items.push_back({{"food_id", 1000 + i},
                         {"grams", 40 + i},
                         {"title", "Food " + std::to_string(i) + (i % 4 ? "" : " with a name long enough to wrap")},
                         {"section", i % 2 ? "Lunch" : "Dinner"}});
    const Json answer = {{"date", "2026-03-01"}, {"items", items}, {"target", Json::object()}, {"plan", nullptr}};
    // The page is not pushed and loads nothing. The layout hands its body to the window, which is
    // declared later and so is destroyed before the page.
    IntakeScreen page(ctx);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page.bodyFor(answer, nullptr));
    window.resize(360, 560);
    window.show();
    // Delivers only the waiting layout events. A full turn of the event loop could already make
    // the controls this test wants to find unmade.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    IntakeRows* rows = page.rowsBox();
    ASSERT_TRUE(rows && rows->lines().size() == 40);
    EXPECT_TRUE(rows->lines().front()->isMade()) << "the first line's controls are the others' model";
    IntakeLine* last = rows->lines().back();
    ASSERT_FALSE(last->isMade()) << "the end of a long day waits for its turn";

    // Edits reach a line whose controls are not made yet, as they reach a made one.
    page.setOn(39, false);
    page.stepUp(39);
    page.stepDown(38);
    // Taken while the line has no controls yet, to compare with its place once it has them.
    const QRect placed = last->geometry();
    // The wait lets the event loop run, and in it the remaining lines get their controls.
    ASSERT_TRUE(waitUntil([&] { return rows->allMade(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(last->geometry(), placed) << "making the controls moves nothing";
    EXPECT_FALSE(last->check()->isChecked());
    // The edits made beforehand must show in the new controls: row 39 had 40 + 39 = 79 g and a
    // step up makes 89, and row 38 had 78 g and a step down makes 68.
    EXPECT_EQ(last->gramsText(), u"89 g"_s);
    EXPECT_EQ(rows->lines()[38]->gramsText(), u"68 g"_s);
    EXPECT_EQ(page.rows()[39].grams, 89.0);
    EXPECT_FALSE(page.rows()[39].on);
    // Its controls stand where those of a line made at once stand, and act on their own row.
    IntakeLine* first = rows->lines().front();
    // Only x is compared: names that wrap may move the controls up or down, but the columns must
    // line up.
    EXPECT_EQ(last->plus()->geometry().x(), first->plus()->geometry().x());
    EXPECT_EQ(last->check()->geometry().x(), first->check()->geometry().x());
    EXPECT_EQ(last->plus()->accessibleName(), u"More Food 39"_s);
    QTest::mouseClick(last->plus(), Qt::LeftButton);
    // One more step, 89 + 10, shows that controls made late are tied to their own row.
    EXPECT_EQ(page.rows()[39].grams, 99.0);
    last->check()->click();
    EXPECT_TRUE(page.rows()[39].on);
    EXPECT_EQ(last->a11yText(), u"Food 39, Lunch, 99 g"_s) << "a reader hears the painted texts";
}

TEST_F(IntakePageTest, ALineNotMadeYetLooksAsItDoesMadeAndIsMadeUnderThePointer)
{
    // A ticked line, one unticked, one at the smallest portion (its step down disabled), the first of them focused.
    Json items = Json::array();
    // Row 2 gets 10 g, where a step down would leave nothing. The other rows start at 40 g plus
    // their index.
    for (int i = 0; i < 12; ++i)
        items.push_back(
            {{"food_id", 1000 + i}, {"grams", i == 2 ? 10 : 40 + i}, {"title", "Food " + std::to_string(i)}});
    const Json answer = {{"date", "2026-03-01"}, {"items", items}, {"target", Json::object()}, {"plan", nullptr}};
    IntakeScreen page(ctx);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page.bodyFor(answer, nullptr));
    page.setOn(3, false);
    window.resize(360, 560);
    window.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    IntakeRows* rows = page.rowsBox();
    ASSERT_TRUE(rows && rows->lines().size() == 12);
    // Focus is given before the first picture, so its mark is the same in both and cannot make
    // them differ.
    rows->lines().front()->check()->setFocus();
    for (int i = 1; i < 5; ++i)
        ASSERT_FALSE(rows->lines()[i]->isMade()) << i;
    // Lines that do not overlap show that the layout has run; a picture taken before that would
    // not show them in their places.
    ASSERT_FALSE(rows->lines()[1]->geometry().intersects(rows->lines()[0]->geometry()));

    const QImage painted = window.grab().toImage();
    // Makes all the controls at once without waiting for the event loop, so nothing else has a
    // chance to change the window between the two pictures.
    rows->makeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(rows->lines()[1]->check()->isChecked());
    EXPECT_FALSE(rows->lines()[3]->check()->isChecked());
    EXPECT_FALSE(rows->lines()[2]->minus()->isEnabled());
    EXPECT_TRUE(painted == window.grab().toImage()) << "the painted controls are the made ones' pixels";

    // On a page not stepped through yet, the pointer coming over a line makes its controls.
    IntakeScreen other(ctx);
    QWidget second;
    auto* secondColumn = new QVBoxLayout(&second);
    secondColumn->addWidget(other.bodyFor(answer, nullptr));
    second.resize(360, 560);
    second.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    IntakeLine* line = other.rowsBox()->lines()[4];
    ASSERT_FALSE(line->isMade());
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    // sendEvent delivers the event before it returns, so the controls must be there on the very
    // next line and not at some later turn.
    QCoreApplication::sendEvent(line, &enter);
    ASSERT_TRUE(line->isMade());
    EXPECT_EQ(line->plus()->accessibleName(), u"More Food 4"_s);
    QTest::mouseClick(line->plus(), Qt::LeftButton);
    // Row 4 started at 44 g and the click adds 10, so controls made under the pointer work at
    // once.
    EXPECT_EQ(other.rows()[4].grams, 54.0);
}
