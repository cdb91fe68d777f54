// The plans page against the fake site: creating a plan, adding a food and an exercise, switching a plan off and
// on, adding it to the day, deleting it, and answers the page cannot use.

#include "screens/diet/PlansScreen.h"

#include "DietFixture.h"
#include "engine/diet/DietAnswers.h"
#include "screens/clients/ClientDialogs.h"
#include "screens/diet/IntakeScreen.h"
#include "screens/diet/PlanCard.h"
#include "widgets/FoodPicker.h"
#include "widgets/FormDialog.h"
#include "widgets/ProgressRow.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QComboBox>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Works the plans page through its cards, menus and dialogs against a fake site that keeps the
// plans, and checks the posted forms as well as what the page shows afterwards. An action on a
// plan posts a form and the page then loads the plans again, so a test runs it through acting()
// and looks its card up by name once more, because pointers from before the reload may be stale.
// Steps that only open a dialog or choose a meal post nothing and are waited for by looking for
// the next visible dialog. Where a test needs a failure it replaces one route and leaves the
// others working.
const QString kPlans = u"/api/v1/health/plans"_s;

class PlansPageTest : public DietFixture
{
protected:
    // Callers read Shown or Failed straight afterwards, so this comes back only when the first
    // load has ended.
    PlansScreen* openPage() { return openRemote<PlansScreen>(); }

    // Runs an action and waits for the reload that follows it.
    void acting(PlansScreen* page, const std::function<void()>& act) { actingOn(page, kPlans, act); }

    // Titles are held in capitals, so "Weekday thali" is looked for as "WEEKDAY THALI". A part of
    // the title is enough and the first match wins, so the names in a test must be distinct. Null
    // means that there is no such card, which is how a deleted plan is checked.
    static PlanCard* card(PlansScreen* page, const QString& name)
    {
        for (PlanCard* c : page->findChildren<PlanCard*>()) {
            if (c->findChild<SectionCard*>()->title().contains(name.toUpper()))
                return c;
        }
        return nullptr;
    }

    // Goes by the object name and not by the text, because the text of the toggle entry changes
    // between "Turn off" and "Turn on". Pass only names that the card's menu has; for others the
    // result is null.
    static QAction* entry(PlanCard* c, const char* name)
    {
        return c->menu()->findChild<QAction*>(QString::fromLatin1(name));
    }

    // Several labels share one object name, so this gives all their texts in the order in which
    // findChildren meets them. A card without such labels gives an empty list, not an error.
    static QStringList linesOf(PlanCard* c, const char* name)
    {
        QStringList out;
        for (TextLabel* l : c->findChildren<TextLabel*>(QString::fromLatin1(name)))
            out << l->text();
        return out;
    }

    // A closed form can stay among the host's children for a while, so hidden ones and those that
    // already have an answer are passed over. Null when none is open, which lets it serve as a
    // condition to wait for.
    FormDialog* openForm() const
    {
        for (FormDialog* d : host->findChildren<FormDialog*>())
            if (d->isVisible() && !d->answer())
                return d;
        return nullptr;
    }

    // A fatal assertion in here leaves only this function: the test is marked as failed but goes
    // on with the field unfilled.
    static void fill(FormDialog* form, const QString& key, const QString& value)
    {
        QWidget* editor = form->editorFor(key);
        ASSERT_TRUE(editor) << key.toStdString();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(value);
        } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A choice is made by the data of the entry, not by its text, as with the weekday "2"
            // whose entry shows a day's name. findData gives -1 for an unknown value, and setting
            // that index would clear the choice.
            const int i = box->findData(value);
            ASSERT_GE(i, 0) << key.toStdString() << ": " << value.toStdString();
            box->setCurrentIndex(i);
        }
    }

    static QList<QPair<QString, QString>> formOf(const RecordedRequest& r) { return r.form; }

    // "Add an item" of a diet plan up to its food picker, with the meal chosen.
    FoodPickerDialog* openPicker(PlanCard* plan, const QString& meal)
    {
        // Lets a caller pass the result of card() directly and check just the returned picker.
        if (!plan)
            return nullptr;
        entry(plan, "addItem")->trigger();
        if (!waitUntil([&] { return openForm() != nullptr; }))
            return nullptr;
        FormDialog* form = openForm();
        fill(form, u"section"_s, meal);
        // The meal is not posted by itself. It is kept for the picker and goes out together with
        // the food and the grams.
        form->save();
        settle();
        FoodPickerDialog* picker = nullptr;
        waitUntil([&] {
            // A picker closed earlier may still be a child of the host, so the visible one is
            // looked for; findChild could return the old one.
            for (FoodPickerDialog* d : host->findChildren<FoodPickerDialog*>())
                if (d->isVisible())
                    picker = d;
            return picker != nullptr;
        });
        return picker;
    }
};

} // namespace

TEST_F(PlansPageTest, ShowsEachPlanWithItsTotalsItemsAndState)
{
    signIn();
    PlansScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown) << page->error().value_or(QString()).toStdString();
    EXPECT_EQ(requestsTo(kPlans).back().rawQuery, "subject=self");
    const QList<PlanCard*> cards = page->findChildren<PlanCard*>();
    // The fixture's three plans cover the kinds of card checked here: a diet plan that is on, one
    // that is off, and a workout plan.
    ASSERT_EQ(cards.size(), 3);

    PlanCard* thali = card(page, u"Weekday thali"_s);
    ASSERT_TRUE(thali);
    EXPECT_FALSE(thali->graphicsEffect());
    EXPECT_EQ(entry(thali, "toggle")->text(), u"Turn off"_s);
    ASSERT_EQ(linesOf(thali, "totals").size(), 1);
    // The sum before "kcal" is left open; the 1850 it is measured against is fixed.
    EXPECT_TRUE(linesOf(thali, "totals")[0].contains(u" kcal / 1850 · "_s));
    EXPECT_TRUE(thali->findChild<ProgressRow*>(u"totalsBar"_s));
    EXPECT_EQ(linesOf(thali, "sectionHeading"),
              (QStringList{u"Breakfast"_s, u"Mid-morning"_s, u"Lunch"_s, u"Evening snack"_s, u"Dinner"_s}));
    EXPECT_EQ(linesOf(thali, "itemLine").at(0), u"Ragi — 60 g"_s);

    PlanCard* sunday = card(page, u"Sunday lighter day"_s);
    ASSERT_TRUE(sunday);
    // A plan that is off is dimmed by an opacity effect on its whole card, while one that is on
    // has no effect at all. That is why it is enough elsewhere to ask whether graphicsEffect() is
    // null.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(sunday->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.55);
    EXPECT_EQ(entry(sunday, "toggle")->text(), u"Turn on"_s);

    PlanCard* walks = card(page, u"A week of walking and yoga"_s);
    ASSERT_TRUE(walks);
    // A workout plan has no foods to add up and so no totals line. Its item lines put the day
    // before the title and the metric after it, and the detail has a line of its own.
    EXPECT_TRUE(linesOf(walks, "totals").isEmpty());
    EXPECT_TRUE(linesOf(walks, "itemLine").contains(u"Thursday · Squats — 3 × 12"_s));
    EXPECT_TRUE(linesOf(walks, "itemDetail").contains(u"Talk, but not sing · 30 minutes"_s));
}

TEST_F(PlansPageTest, ANewPlanTakesAnExerciseAndAFoodAndGoesOffAndOnAgain)
{
    signIn();
    PlansScreen* page = openPage();
    auto* fab = qobject_cast<QPushButton*>(page->floatingButton());
    ASSERT_TRUE(fab);
    QTest::mouseClick(fab, Qt::LeftButton);
    FormDialog* form = openForm();
    ASSERT_TRUE(form);
    fill(form, u"kind"_s, u"workout"_s);
    fill(form, u"name"_s, u"Evening stretch"_s);
    // Without the wait for the reload, card() below would still search the cards from before the
    // new plan.
    acting(page, [&] { form->save(); });
    // The complete list is compared, so the order counts, and the untouched notes must be sent as
    // an empty field and not left out.
    EXPECT_EQ(formOf(requestsTo(u"/lms/health/plan/add"_s).back()),
              (QList<QPair<QString, QString>>{{u"subject"_s, u"self"_s},
                                              {u"name"_s, u"Evening stretch"_s},
                                              {u"notes"_s, QString()},
                                              {u"kind"_s, u"workout"_s}}));
    PlanCard* stretch = card(page, u"Evening stretch"_s);
    ASSERT_TRUE(stretch);
    EXPECT_EQ(linesOf(stretch, "noItems").size(), 1);

    // An exercise: the day choice starts on every day; the third name of the week is sent as 2.
    entry(stretch, "addItem")->trigger();
    form = openForm();
    ASSERT_TRUE(form);
    auto* day = qobject_cast<QComboBox*>(form->editorFor(u"weekday"_s));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->currentText(), u"Every day"_s);
    // "Every day" and the seven weekdays.
    EXPECT_EQ(day->count(), 8);
    fill(form, u"title"_s, u"Cat-cow"_s);
    fill(form, u"metric"_s, u"10 rounds"_s);
    // The days are counted from Monday as 0, so 2 is Wednesday, which the item line shows after
    // the reload.
    fill(form, u"weekday"_s, u"2"_s);
    // Read while the card is certainly alive; the reload that follows may replace it, but the
    // plan's id stays the same for the paths below.
    const qint64 id = stretch->planId();
    acting(page, [&] { form->save(); });
    const QString addPath = u"/lms/health/plan/"_s + QString::number(id) + u"/item/add"_s;
    // The test never fills in the section: "Warm-up" is what the form has selected by itself.
    EXPECT_EQ(formOf(requestsTo(addPath).back()), (QList<QPair<QString, QString>>{{u"subject"_s, u"self"_s},
                                                                                  {u"title"_s, u"Cat-cow"_s},
                                                                                  {u"metric"_s, u"10 rounds"_s},
                                                                                  {u"detail"_s, QString()},
                                                                                  {u"section"_s, u"Warm-up"_s},
                                                                                  {u"weekday"_s, u"2"_s}}));
    stretch = card(page, u"Evening stretch"_s);
    EXPECT_EQ(linesOf(stretch, "itemLine"), QStringList{u"Wednesday · Cat-cow"_s});

    // Off, then on again.
    acting(page, [&] { entry(stretch, "toggle")->trigger(); });
    stretch = card(page, u"Evening stretch"_s);
    EXPECT_TRUE(stretch->graphicsEffect());
    EXPECT_EQ(entry(stretch, "toggle")->text(), u"Turn on"_s);
    acting(page, [&] { entry(stretch, "toggle")->trigger(); });
    stretch = card(page, u"Evening stretch"_s);
    EXPECT_FALSE(stretch->graphicsEffect());
    // Turning off and turning on post to the same path, hence two.
    EXPECT_EQ(site.count("POST", u"/lms/health/plan/"_s + QString::number(id) + u"/toggle"_s), 2);

    // A food for a meal of a diet plan: the meal, then the picker; a half gram is rounded away from zero.
    PlanCard* thali = card(page, u"Weekday thali"_s);
    entry(thali, "addItem")->trigger();
    ASSERT_TRUE(waitUntil([&] { return openForm() != nullptr; }));
    form = openForm();
    fill(form, u"section"_s, u"Dinner"_s);
    // Not run through acting(): choosing the meal posts nothing, so there would be no reload to
    // wait for.
    form->save();
    settle();
    FoodPickerDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (FoodPickerDialog* d : host->findChildren<FoodPickerDialog*>())
            if (d->isVisible())
                picker = d;
        return picker != nullptr;
    }));
    QTest::keyClicks(picker->searchField(), u"paneer"_s);
    ASSERT_FALSE(picker->listed().empty());
    picker->selectRow(0);
    // 152.5 tells the rounding rules apart: halves rounded to the even number would give 152,
    // while 153 is posted and shown on the card.
    picker->portionField()->setText(u"152.5"_s);
    const qint64 thaliId = thali->planId();
    // A failed ASSERT returns from the lambda only, so the comparison of the posted form still
    // runs after it.
    acting(page, [&] { ASSERT_TRUE(picker->add()); });
    EXPECT_EQ(formOf(requestsTo(u"/lms/health/plan/"_s + QString::number(thaliId) + u"/item/add"_s).back()),
              (QList<QPair<QString, QString>>{{u"subject"_s, u"self"_s},
                                              {u"section"_s, u"Dinner"_s},
                                              {u"food_id"_s, u"1312"_s},
                                              {u"grams"_s, u"153"_s}}));
    EXPECT_TRUE(linesOf(card(page, u"Weekday thali"_s), "itemLine").contains(u"Paneer — 153 g"_s));
}

TEST_F(PlansPageTest, ADietPlanAddedToTheDayFillsTheIntakePage)
{
    signIn();
    PlansScreen* page = openPage();
    PlanCard* thali = card(page, u"Weekday thali"_s);
    ASSERT_TRUE(thali);
    const QString path = u"/lms/health/plan/"_s + QString::number(thali->planId()) + u"/to-day"_s;
    acting(page, [&] { entry(thali, "addToDay")->trigger(); });
    EXPECT_EQ(site.count("POST", path), 1);

    // Opened only after the post has gone through, so its first load already holds the foods of
    // the plan.
    auto* intake = new IntakeScreen(ctx);
    host->push(intake);
    // Both conditions are needed for final rows: the page is shown and no load is still running.
    ASSERT_TRUE(waitUntil([&] { return intake->state() == RemotePage::State::Shown && !intake->loading(); }));
    settle();
    ASSERT_EQ(intake->rows().size(), 10u);
    // The first row is the plan's first line, Ragi with 60 g at breakfast, here known by its food
    // id.
    EXPECT_EQ(intake->rows()[0].foodId, 1009);
    EXPECT_EQ(intake->rows()[0].grams, 60);
    EXPECT_EQ(intake->rows()[0].section, u"Breakfast"_s);
}

TEST_F(PlansPageTest, DeletingAsksFirstAndRemovingAnItemDoesNot)
{
    signIn();
    PlansScreen* page = openPage();
    PlanCard* walks = card(page, u"A week of walking and yoga"_s);
    ASSERT_TRUE(walks);
    const QString deletePath = u"/lms/health/plan/"_s + QString::number(walks->planId()) + u"/delete"_s;

    // Opening the question posts nothing, so it is not run through acting(); only the click on yes
    // further down is.
    entry(walks, "delete")->trigger();
    ConfirmDialog* ask = host->findChild<ConfirmDialog*>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->heading()->text(), u"Delete this plan?"_s);
    EXPECT_EQ(ask->noButton()->text(), u"Cancel"_s);
    QTest::mouseClick(ask->noButton(), Qt::LeftButton);
    // Gives a post sent by mistake the time to arrive before the count is read.
    settle();
    EXPECT_EQ(site.count("POST", deletePath), 0);

    entry(walks, "delete")->trigger();
    ask = nullptr;
    // The cancelled question may still be a child of the host, so the visible one is taken and not
    // the first one found.
    for (ConfirmDialog* d : host->findChildren<ConfirmDialog*>())
        if (d->isVisible())
            ask = d;
    ASSERT_TRUE(ask);
    acting(page, [&] { QTest::mouseClick(ask->yesButton(), Qt::LeftButton); });
    EXPECT_EQ(site.count("POST", deletePath), 1);
    EXPECT_FALSE(card(page, u"A week of walking and yoga"_s));
    EXPECT_EQ(page->findChildren<PlanCard*>().size(), 2);

    PlanCard* thali = card(page, u"Weekday thali"_s);
    const int before = int(linesOf(thali, "itemLine").size());
    // Takes the first remove button on the card. The click itself starts the post, with no
    // question between, so acting() can wait for the reload straight away.
    acting(page, [&] { QTest::mouseClick(thali->findChild<QToolButton*>(u"removeItem"_s), Qt::LeftButton); });
    EXPECT_EQ(int(linesOf(card(page, u"Weekday thali"_s), "itemLine").size()), before - 1);
}

TEST_F(PlansPageTest, AFailedSaveIsSaidAndTheDialogsRefuseWhatTheSiteCannotTake)
{
    signIn();
    PlansScreen* page = openPage();
    QString said;
    // Records the messages as they appear, so one that has left the screen again by the time of
    // the check still counts.
    QObject::connect(host.get(), &PageHost::messageShown, host.get(), [&](const QString& text) { said = text; });
    // Only the route for adding a plan fails; adding a food further down still reaches the fake
    // site.
    site.route("POST", u"/lms/health/plan/add"_s, FakeResponse::html("<p>Maintenance</p>", 503));
    QTest::mouseClick(qobject_cast<QPushButton*>(page->floatingButton()), Qt::LeftButton);
    FormDialog* form = openForm();
    ASSERT_TRUE(form);
    // false means that the form itself refused: nothing was posted and it stays open, so the name
    // can be filled in and the same form saved again.
    EXPECT_FALSE(form->save()) << "a plan needs a name";
    fill(form, u"name"_s, u"Plan B"_s);
    // The plans are loaded again after this failed post too, and acting() waits for that. A food
    // that the site refuses reloads nothing.
    acting(page, [&] { form->save(); });
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }));
    EXPECT_NE(said, u"Saved"_s);

    // Calories per 100 g must be a number.
    QTest::mouseClick(page->findChild<QToolButton*>(u"addFood"_s), Qt::LeftButton);
    form = openForm();
    ASSERT_TRUE(form);
    fill(form, u"name"_s, u"Home paneer"_s);
    fill(form, u"kcal"_s, u"lots"_s);
    EXPECT_FALSE(form->save());
    fill(form, u"kcal"_s, u"265"_s);
    fill(form, u"protein"_s, u"18.5"_s);
    acting(page, [&] { form->save(); });
    // Nutrients left blank are posted as empty fields and not as 0, and the numbers go out as they
    // were typed.
    EXPECT_EQ(formOf(requestsTo(u"/lms/health/food/add"_s).back()),
              (QList<QPair<QString, QString>>{{u"subject"_s, u"self"_s},
                                              {u"name"_s, u"Home paneer"_s},
                                              {u"kcal"_s, u"265"_s},
                                              {u"protein"_s, u"18.5"_s},
                                              {u"carbs"_s, QString()},
                                              {u"fat"_s, QString()},
                                              {u"fibre"_s, QString()}}));
    // Asks the fake site's own store and not the page, so it shows that the food was really kept.
    EXPECT_EQ(diet.ownFoods(u"asha"_s).size(), 1u);
}

TEST_F(PlansPageTest, AFoodOfOnesOwnIsInThePickerRightAfterItIsAdded)
{
    signIn();
    PlansScreen* page = openPage();
    // The picker once before, so that the table is kept without the food.
    FoodPickerDialog* picker = openPicker(card(page, u"Weekday thali"_s), u"Lunch"_s);
    ASSERT_TRUE(picker);
    QTest::keyClicks(picker->searchField(), u"laddu"_s);
    // Nothing matches before the food is added, so the match later on can only be the new one.
    EXPECT_TRUE(picker->listed().empty());
    picker->reject();
    settle();
    // Counted after the first picker has fetched its table, so that one more below means exactly
    // one new fetch.
    const int fetched = site.count("GET", u"/api/v1/health/foods"_s);

    QTest::mouseClick(page->findChild<QToolButton*>(u"addFood"_s), Qt::LeftButton);
    // The form may be deleted while events are worked off after a successful save. A QPointer then
    // turns null, and the check below accepts a deleted form as well as a hidden one.
    QPointer<FormDialog> form = openForm();
    ASSERT_TRUE(form);
    fill(form, u"name"_s, u"Grandma's ragi laddu"_s);
    fill(form, u"kcal"_s, u"410"_s);
    fill(form, u"protein"_s, u"9"_s);
    acting(page, [&] { EXPECT_TRUE(form->save()); });
    EXPECT_EQ(host->currentMessage(), u"Food added."_s);
    settle();
    EXPECT_TRUE(!form || !form->isVisible()) << "a food the site took closes the form";

    picker = openPicker(card(page, u"Weekday thali"_s), u"Lunch"_s);
    ASSERT_TRUE(picker);
    EXPECT_EQ(site.count("GET", u"/api/v1/health/foods"_s), fetched + 1) << "the kept table was dropped";
    // The text runs across a word break and differs in case, yet finds "Grandma's ragi laddu": it
    // is matched as one piece anywhere in the name.
    QTest::keyClicks(picker->searchField(), u"RAGI LAD"_s);
    ASSERT_EQ(picker->listed().size(), 1u) << "found by part of its name";
    picker->selectRow(0);
    picker->portionField()->setText(u"45"_s);
    const qint64 thaliId = card(page, u"Weekday thali"_s)->planId();
    acting(page, [&] { ASSERT_TRUE(picker->add()); });
    // The site gives out the id, so the expected value is read from its store. The fallback of -1
    // stands for a missing id.
    const qint64 id = json::integer(diet.ownFoods(u"asha"_s).at(0), "id", -1);
    EXPECT_EQ(formOf(requestsTo(u"/lms/health/plan/"_s + QString::number(thaliId) + u"/item/add"_s).back()),
              (QList<QPair<QString, QString>>{{u"subject"_s, u"self"_s},
                                              {u"section"_s, u"Lunch"_s},
                                              {u"food_id"_s, QString::number(id)},
                                              {u"grams"_s, u"45"_s}}));
    EXPECT_TRUE(linesOf(card(page, u"Weekday thali"_s), "itemLine").contains(u"Grandma's ragi laddu — 45 g"_s));
}

TEST_F(PlansPageTest, AnOwnFoodTheSiteRefusesKeepsTheFormAndItsValuesAndSaysWhy)
{
    signIn();
    PlansScreen* page = openPage();
    QStringList said;
    QObject::connect(host.get(), &PageHost::messageShown, host.get(), [&](const QString& text) { said << text; });
    // Opens and fills the form but does not save it, so that a case can look at it both before and
    // after. Null when no form came up, which the caller checks.
    const auto addFood = [&](const QString& name) {
        QTest::mouseClick(page->findChild<QToolButton*>(u"addFood"_s), Qt::LeftButton);
        FormDialog* form = openForm();
        if (form) {
            fill(form, u"name"_s, name);
            fill(form, u"kcal"_s, u"265"_s);
            fill(form, u"fat"_s, u"20"_s);
        }
        return form;
    };
    // This one is really added, so that its name is taken when the first case tries it again.
    FormDialog* first = addFood(u"Home paneer"_s);
    ASSERT_TRUE(first);
    acting(page, [&] { first->save(); });
    const qsizetype loads = requestsTo(kPlans).size();
    // The successful add above has a message of its own, which must not count against the cases.
    said.clear();

    struct Case
    {
        const char* what;
        // The case without an answer has to come first. A replaced route stays for the rounds
        // after it, and the site's own check for a name already taken would no longer be reached.
        std::optional<FakeResponse> answer; // none: the fake site's own route
        QString text;
    } cases[] = {
        {"a name the person has already", std::nullopt, u"You have a food of that name already."_s},
        {"an answer that is not ok", FakeResponse::json(R"({"ok":false,"error":"Foods are read-only today."})"),
         u"Foods are read-only today."_s},
        {"a maintenance page", FakeResponse::html("<p>Maintenance</p>", 503), u"Something went wrong (503)."_s},
    };
    for (const Case& c : cases) {
        if (c.answer)
            site.route("POST", u"/lms/health/food/add"_s, *c.answer);
        // Written in small letters, it still counts as the same name as "Home paneer".
        FormDialog* form = addFood(u"home paneer"_s);
        ASSERT_TRUE(form) << c.what;
        QPushButton* save = nullptr;
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == u"Save"_s)
                save = b;
        ASSERT_TRUE(save);
        // Taken in screen coordinates before the reason appears, so that any shift of the button,
        // within the form or together with it, shows in the comparison below.
        const QPoint at = save->mapToGlobal(QPoint());
        // true says that the values passed the form's own checks and the post has started, not
        // that the site took the food. That is known only once submitting() turns false.
        EXPECT_TRUE(form->save()) << c.what;
        EXPECT_TRUE(form->submitting());
        EXPECT_FALSE(save->isEnabled()) << c.what << ": one post at a time";
        // acting() would not do here, since a refused food is not followed by a reload.
        ASSERT_TRUE(waitUntil([&] { return !form->submitting(); })) << c.what;
        settle();
        EXPECT_TRUE(form->isVisible()) << c.what << ": the form stays";
        EXPECT_EQ(form->failure(), c.text) << c.what;
        EXPECT_EQ(form->findChild<TextLabel*>(u"formFailure"_s)->text(), c.text) << c.what;
        EXPECT_EQ(qobject_cast<QLineEdit*>(form->editorFor(u"name"_s))->text(), u"home paneer"_s) << c.what;
        EXPECT_EQ(qobject_cast<QLineEdit*>(form->editorFor(u"fat"_s))->text(), u"20"_s) << c.what;
        EXPECT_TRUE(save->isEnabled()) << c.what;
        EXPECT_EQ(save->mapToGlobal(QPoint()), at) << c.what << ": the reason moves nothing under the pointer";
        EXPECT_TRUE(said.isEmpty()) << c.what << ": said in the form, not as a message";
        // Closes the form so that openForm() finds the new one in the next round and not this one,
        // which would still be visible.
        form->reject();
        settle();
    }
    EXPECT_EQ(requestsTo(kPlans).size(), loads) << "nothing was added, nothing to reload";
    EXPECT_EQ(diet.ownFoods(u"asha"_s).size(), 1u);
}

TEST_F(PlansPageTest, AnswersThePageCannotUseShowTheErrorWithTryAgain)
{
    signIn();
    // Leaving out the plans is no fault in itself, as the last answer of this test shows, so each
    // case fails by the one thing it names. An empty list of weekdays is accepted, a missing one
    // is not, and neither list of sections may be empty or missing for the page to be shown.
    struct Case
    {
        const char* what;
        FakeResponse answer;
        QString text;
    } cases[] = {
        {"no meals to add a food to",
         FakeResponse::json(R"({"weekdays":[],"diet_sections":[],"workout_sections":["Main"]})"),
         unreadableAnswerText()},
        {"no weekdays", FakeResponse::json(R"({"diet_sections":["L"],"workout_sections":["M"]})"),
         unreadableAnswerText()},
        {"a plan id that is no whole number",
         FakeResponse::json(R"({"diet":[{"id":"1 OR 1=1","kind":"diet","name":"A"}],"weekdays":[],
                               "diet_sections":["L"],"workout_sections":["M"]})"),
         unreadableAnswerText()},
        {"an item id with a path in it",
         FakeResponse::json(R"({"diet":[{"id":1,"kind":"diet","name":"A","items":[{"id":"2/../../x","title":"T"}]}],
                               "weekdays":[],"diet_sections":["L"],"workout_sections":["M"]})"),
         unreadableAnswerText()},
        {"plans that are a text", FakeResponse::json(R"({"diet":"none","weekdays":[],"diet_sections":["L"],
                                                         "workout_sections":["M"]})"),
         unreadableAnswerText()},
        {"a list", FakeResponse::json(R"([])"), unreadableAnswerText()},
        {"a server error page", FakeResponse::html("<p>Oops</p>", 500), u"Something went wrong (500)."_s},
    };
    for (const Case& c : cases) {
        site.route("GET", kPlans, c.answer);
        PlansScreen* page = openPage();
        ASSERT_EQ(page->state(), RemotePage::State::Failed) << c.what;
        EXPECT_EQ(*page->error(), c.text) << c.what;
        EXPECT_FALSE(page->findChild<PlanCard*>()) << c.what << ": nothing half drawn";
        // Both ways to add stay there after an error.
        EXPECT_TRUE(page->floatingButton()) << c.what;
        EXPECT_TRUE(page->findChild<QToolButton*>(u"addFood"_s)) << c.what;
        host->back();
        settle();
    }
    // The plan's id becomes part of the path of later posts, which is why only whole numbers are
    // accepted. After all the cases no request may have gone out under that path.
    for (const RecordedRequest& r : site.requests())
        EXPECT_FALSE(r.path.startsWith(u"/lms/health/plan/"_s)) << r.path.toStdString();

    // An answer with neither diet nor workout plans is a valid one: the page is shown with a hint
    // in place of the cards, not with an error.
    site.route("GET", kPlans, FakeResponse::json(R"({"weekdays":[],"diet_sections":["L"],"workout_sections":["M"]})"));
    PlansScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown) << page->error().value_or(QString()).toStdString();
    ASSERT_TRUE(page->findChild<TextLabel*>(u"noPlans"_s));
    EXPECT_EQ(page->findChild<TextLabel*>(u"noPlans"_s)->text(),
              u"No plans yet — save an Auto Menu, or tap \"New plan\"."_s);
}
