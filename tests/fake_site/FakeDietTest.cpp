// The diet fixtures of tools/fake-site, served as the tool serves them and read with the application's own
// checks: the food table, a menu for every seed, and what a saved menu, a food of one's own or a recorded day
// changes in the next answers of the diet, plans and progress routes.

#include "support/FakeDiet.h"

#include "engine/diet/Intake.h"
#include "engine/diet/Menu.h"
#include "engine/diet/Plans.h"
#include "engine/diet/VexoFoods.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeAccounts.h"
#include "support/FakeCredentialStore.h"
#include "support/FakePlans.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh object of this class, so saved menus, own foods and recorded days held by
// the fakes do not pass from one test to the next. Tests talk to the fakes through the
// application's Session and RecordsStore, and the answers go through the engine's readers, so a
// fixture of the wrong shape fails as a read. The helpers below send one request each time they
// are called; an answer kept in a variable is a snapshot and does not follow later changes.
class FakeDietTest : public ::testing::Test
{
protected:
    // Both fakes keep a date of their own, so both are set to the same day; the dates in the tests
    // count from 1 March 2026. A failed login is fatal here, and gtest then skips the test body.
    void SetUp() override
    {
        diet.setToday(QDate(2026, 3, 1));
        plans.setToday(QDate(2026, 3, 1));
        ASSERT_TRUE(await(session.login(u"asha"_s, u"asha-demo-1"_s)).ok);
        await(records.refresh());
    }

    // Ravi's login has two steps: the password brings an MFA token, and the code sent with that
    // token completes the sign-in. The records are refreshed afterwards so that the store follows
    // the new user. A failed ASSERT leaves this helper, not the test that called it.
    void signInAsRavi()
    {
        await(session.logout());
        const LoginResult first = await(session.login(u"ravi"_s, u"ravi-demo-2"_s));
        ASSERT_TRUE(first.mfaToken);
        ASSERT_TRUE(await(session.verifyMfa(*first.mfaToken, u"123456"_s)).ok);
        await(records.refresh());
    }

    // Takes pairs and not a map, because a form may repeat a key and the order of its pairs can
    // carry meaning.
    Json menu(const FormPairs& pairs) { return await(session.api().getPairs(pairs)); }

    // Saves the first menu of the default choices under a name; answers its meals.
    std::vector<Meal> saveMenu(const QString& name)
    {
        // The checks here are EXPECT because ASSERT needs a function that returns void. An
        // unreadable menu therefore answers no meals, and a caller that depends on them has to
        // test for that.
        const Result<MenuAnswer> read = readMenuAnswer(menu(menuRequestPairs(u"self"_s, MenuChoices())));
        EXPECT_TRUE(read.ok());
        if (!read)
            return {};
        const ActResult saved = await(records.svc().actPairs(
            u"/lms/health/menu/save"_s, menuSavePairs(u"self"_s, name, MenuChoices(), read->meals)));
        // A refused save is reported with the site's message, yet the meals are still returned, so
        // a result with meals in it does not prove that the plan was stored.
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();
        return read->meals;
    }

    IntakeAnswer intake(const QString& day)
    {
        // An unreadable answer counts as a failure and then becomes a default IntakeAnswer, so a
        // test that expects no items or no plan cannot pass unnoticed on a broken page.
        Result<IntakeAnswer> read = readIntakeAnswer(await(records.page(u"intake"_s, Fields{{u"d"_s, day}})));
        EXPECT_TRUE(read.ok());
        return read ? std::move(read).value() : IntakeAnswer();
    }

    bool record(const FormPairs& pairs)
    {
        // A refusal by the site comes back as false, which lets a test expect it; the text of the
        // refusal is dropped.
        return await(records.svc().actPairs(u"/lms/health/intake/save"_s, pairs)).ok;
    }

    // The diet plan of that name on the plans page, if it is there.
    std::optional<Plan> dietPlan(const QString& name)
    {
        const Result<PlansAnswer> read = readPlansAnswer(await(records.page(u"plans"_s)));
        EXPECT_TRUE(read.ok());
        // The conditional makes a temporary vector, copied from the answer or empty, and the
        // range-for keeps it alive for the whole loop. The plan is copied out on return, so the
        // caller holds nothing that belongs to the answer.
        for (const Plan& plan : read ? read->diet : std::vector<Plan>{}) {
            if (plan.name == name)
                return plan;
        }
        return std::nullopt;
    }

    // The rows of the progress log of a day, over the last 30 days.
    QList<Json> logged(const QString& day)
    {
        // Collects every matching row instead of stopping at the first, so that a day entered
        // twice shows as a size of 2.
        QList<Json> out;
        const Json study = await(records.page(u"study"_s, Fields{{u"days"_s, u"30"_s}}));
        for (const Json& row : json::array(study, "rows")) {
            if (json::str(row, "log_date") == day)
                out << row;
        }
        return out;
    }

    int foodRequests() const
    {
        // Counts from the creation of the site, requests made during SetUp included.
        int n = 0;
        for (const RecordedRequest& r : site.requests())
            n += r.path == u"/api/v1/health/foods" ? 1 : 0;
        return n;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, and later ones are handed earlier ones. FakePlans takes the diet fake, and Session
    // needs the site's base URL, so the site has to come first.
    FakeSite site;
    FakeAccounts accounts{site, QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data")};
    FakeDiet diet{site, accounts};
    FakePlans plans{site, accounts, diet};
    TempPrefs prefs;
    FakeCredentialStore creds;
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore records{session};
};

} // namespace

// Reads the food table once, then holds the menu of each seed against it.
TEST_F(FakeDietTest, ServesAFoodTableAndMenusThePagesCanRead)
{
    const Result<VexoFoods> foods = VexoFoods::fromAnswer(await(records.svc().page(u"foods"_s)));
    ASSERT_TRUE(foods.ok());
    EXPECT_GE(foods->foods().size(), 150u);
    ASSERT_EQ(foods->keys().size(), 33);
    // The order of the keys counts, not just their presence: a food's values in "n" are matched to
    // the keys by position, so index 0 is energy and index 2 carbohydrates.
    EXPECT_EQ(foods->keys().mid(0, 5),
              (QStringList{u"kcal"_s, u"protein_g"_s, u"carbs_g"_s, u"fat_g"_s, u"fibre_g"_s}));
    // Each nutrient the application has a label for needs a column in the table.
    for (const MicroLabel& m : microLabels())
        EXPECT_TRUE(foods->keys().contains(QLatin1String(m.key))) << m.key;
    // A set drops duplicates, so two foods sharing an id would leave it smaller than the table.
    QSet<qint64> ids;
    for (const Json& f : foods->foods()) {
        ids.insert(VexoFoods::idOf(f));
        EXPECT_FALSE(VexoFoods::nameOf(f).isEmpty());
        EXPECT_GT(foods->kcalPer100(f), 0) << VexoFoods::nameOf(f).toStdString();
    }
    EXPECT_EQ(ids.size(), qsizetype(foods->foods().size())) << "ids are unique";

    for (int seed = 0; seed < 4; ++seed) {
        MenuChoices choices;
        choices.seed = seed;
        const Result<MenuAnswer> read = readMenuAnswer(menu(menuRequestPairs(u"self"_s, choices)));
        ASSERT_TRUE(read.ok()) << seed << ": " << read.error().toStdString();
        EXPECT_EQ(read->season, std::optional<QString>(u"summer"_s)) << "March is summer in the fixtures";
        EXPECT_GE(read->meals.size(), 4u);
        // A menu names foods by id, so each id has to be found in the table that was served
        // separately.
        for (const Meal& meal : read->meals)
            for (const MenuItem& item : meal.items)
                EXPECT_TRUE(foods->byId(item.foodId)) << item.name.toStdString();
        // Portions follow the day's energy need.
        const double need = json::num(read->target, "kcal", 0);
        EXPECT_NEAR(menuTotal(read->meals, "kcal"), need, need * 0.15) << seed;
        EXPECT_EQ(read->condKeys, QStringList{u"anaemia"_s}) << "her health profile's condition";
    }

    // Conditions that are chosen take the place of the profile's: anaemia is gone from the answer,
    // and the key the site does not know is dropped without an error. One accepted condition
    // leaves one piece of guidance.
    MenuChoices chosen;
    chosen.conditions = QStringList{u"diabetes"_s, u"no-such"_s};
    chosen.gender = u"m"_s;
    const Result<MenuAnswer> forHim = readMenuAnswer(menu(menuRequestPairs(u"self"_s, chosen)));
    ASSERT_TRUE(forHim.ok());
    EXPECT_EQ(forHim->condKeys, QStringList{u"diabetes"_s});
    EXPECT_TRUE(forHim->caution);
    ASSERT_EQ(forHim->guidance.size(), 1u);
    EXPECT_EQ(forHim->guidance[0].first, u"Diabetes"_s);
}

// Follows one day through its three states: nothing to show, the foods of a saved plan, and the
// foods recorded as eaten. The same request is sent each time, so a difference in the answers
// comes from what was saved in between.
TEST_F(FakeDietTest, ASavedMenuAndARecordedDayChangeTheNextAnswers)
{
    Fields day;
    day.set(u"d"_s, u"2026-03-01"_s);
    Result<IntakeAnswer> before = readIntakeAnswer(await(records.page(u"intake"_s, day)));
    ASSERT_TRUE(before.ok());
    EXPECT_TRUE(before->items.empty());
    EXPECT_EQ(before->planName, std::nullopt);
    EXPECT_GT(json::num(before->target, "kcal", 0), 1000) << "the need comes from her profile";

    const Result<MenuAnswer> menuAnswer = readMenuAnswer(menu(menuRequestPairs(u"self"_s, MenuChoices())));
    ASSERT_TRUE(menuAnswer.ok());
    const ActResult saved = await(records.svc().actPairs(
        u"/lms/health/menu/save"_s, menuSavePairs(u"self"_s, u"Winter plan"_s, MenuChoices(), menuAnswer->meals)));
    EXPECT_TRUE(saved.ok) << saved.message.toStdString();

    Result<IntakeAnswer> planned = readIntakeAnswer(await(records.page(u"intake"_s, day)));
    ASSERT_TRUE(planned.ok());
    EXPECT_EQ(planned->planName, u"Winter plan"_s);
    EXPECT_FALSE(planned->items.empty()) << "a day with nothing recorded offers the plan's foods";
    // Foods are offered in the order of the menu, each with its meal's label as section, so the
    // first one belongs to the first meal.
    EXPECT_EQ(planned->items[0].section, menuAnswer->meals[0].label);

    // Two ticked rows, 85 g of the plan's first food and 40 g of food 1004. The empty braces leave
    // the texts out, since the form carries food and grams.
    const std::vector<IntakeRow> eaten{{planned->items[0].foodId, {}, {}, 85, true}, {1004, {}, {}, 40, true}};
    EXPECT_TRUE(
        await(records.svc().actPairs(u"/lms/health/intake/save"_s, intakeSavePairs(u"self"_s, u"2026-03-01"_s, eaten)))
            .ok);
    Result<IntakeAnswer> after = readIntakeAnswer(await(records.page(u"intake"_s, day)));
    ASSERT_TRUE(after.ok());
    // Exactly the two recorded rows: once a day has a record, the plan's other foods are no longer
    // offered for it.
    ASSERT_EQ(after->items.size(), 2u) << "the day as recorded";
    EXPECT_EQ(after->items[1].foodId, 1004);
    EXPECT_EQ(after->items[1].grams, 40.0);
    // No title was sent, so the site has to find it from the food's id.
    EXPECT_FALSE(after->items[1].title.isEmpty());

    // The pairs are written out by hand to show the form as the route takes it. The date is one
    // that was accepted above, which leaves the food id as the reason for the refusal.
    const ActResult refused =
        await(records.svc().actPairs(u"/lms/health/intake/save"_s, {{u"subject"_s, u"self"_s},
                                                                    {u"log_date"_s, u"2026-03-01"_s},
                                                                    {u"food_id"_s, u"99999"_s},
                                                                    {u"grams"_s, u"10"_s}}));
    EXPECT_FALSE(refused.ok) << "an unknown food is refused";
    // A page that is refused throws, while a refused save comes back as a result with ok false;
    // callers need to handle both.
    EXPECT_THROW(await(records.page(u"intake"_s, Fields{{u"subject"_s, u"neighbour"_s}})), ApiException)
        << "another family's records are not served";
}

// Covers the table kept by VexoFoods::load: one request per user however often it is loaded, and a
// separate table after a change of user.
TEST_F(FakeDietTest, TheFoodTableIsFetchedOncePerSignedInUser)
{
    // The kept table belongs to VexoFoods and not to this fixture, so it can outlive a test.
    // Without dropping it first, a table left from before could bring the count to 0.
    VexoFoods::dropCache();
    // Holding the first table keeps its memory in use, so a later table cannot be given the same
    // address and the pointer comparisons below stay meaningful.
    std::shared_ptr<const VexoFoods> first;
    for (int i = 0; i < 5; ++i) {
        const std::shared_ptr<const VexoFoods> table = await(VexoFoods::load(records.svc(), session.username()));
        ASSERT_TRUE(table) << i;
        if (!first)
            first = table;
        EXPECT_EQ(table.get(), first.get()) << "load " << i << " answers the kept table";
    }
    EXPECT_EQ(foodRequests(), 1) << "five loads for one user, one request";

    signInAsRavi();
    const std::shared_ptr<const VexoFoods> his = await(VexoFoods::load(records.svc(), session.username()));
    EXPECT_EQ(foodRequests(), 2) << "another user's load makes one more";
    EXPECT_NE(his.get(), first.get());
    // Ravi's second load is answered from the kept table, so the count stays at 2.
    await(VexoFoods::load(records.svc(), session.username()));
    EXPECT_EQ(foodRequests(), 2);
    // Leaves no table behind for a test that runs later in the same process.
    VexoFoods::dropCache();
}

// Takes a food through its whole life: added, refused as a duplicate or for a bad value, listed in
// the table, eaten, planned, and absent for another person.
TEST_F(FakeDietTest, AFoodOfOnesOwnJoinsThatPersonsTableAndCanBeEatenAndPlanned)
{
    const QString path = u"/lms/health/food/add"_s;
    // Carbohydrates and fibre are sent as empty texts, meaning not given. That differs from 0, as
    // the null checked further down shows.
    Fields paneer{{u"name"_s, u"Home paneer"_s}, {u"kcal"_s, u"265"_s}, {u"protein"_s, u"18.5"_s},
                  {u"carbs"_s, QString()},       {u"fat"_s, u"20"_s},   {u"fibre"_s, QString()}};
    EXPECT_EQ(await(records.act(path, paneer, false)), u"Food added."_s);
    Fields again = paneer;
    // The name differs from the first in case and in the spaces around it, and still counts as the
    // same name.
    again.set(u"name"_s, u" home PANEER "_s);
    EXPECT_EQ(await(records.act(path, again, false)), u"You have a food of that name already."_s);
    Fields below = paneer;
    // A new name is needed here, or the duplicate check could answer before the negative fat is
    // looked at.
    below.set(u"name"_s, u"Odd paneer"_s);
    below.set(u"fat"_s, u"-2"_s);
    EXPECT_EQ(await(records.act(path, below, false)), u"The values per 100 g cannot be below 0."_s);
    ASSERT_EQ(diet.ownFoods(u"asha"_s).size(), 1u) << "refused foods are not kept";

    const Result<VexoFoods> table = VexoFoods::fromAnswer(await(records.svc().page(u"foods"_s)));
    ASSERT_TRUE(table.ok());
    // A person's own foods come after the common ones, so the newest is at the back. This is a
    // reference into the table, which has to outlive it.
    const Json& own = table->foods().back();
    EXPECT_EQ(VexoFoods::nameOf(own), u"Home paneer"_s);
    EXPECT_EQ(VexoFoods::categoryOf(own), u"My foods"_s);
    const qint64 id = VexoFoods::idOf(own);
    // Comparing addresses proves that the id leads to this very row; another food with the same id
    // would be found at a different address.
    EXPECT_EQ(table->byId(id), &own) << "its id is its own";
    EXPECT_EQ(json::array(own, "n").size(), size_t(table->keys().size())) << "one value per key";
    EXPECT_TRUE(json::array(own, "n")[2].is_null()) << "carbohydrates were not given";
    // Values are per 100 g, so 200 g doubles them: 265 kcal becomes 530 and 20 g of fat becomes
    // 40.
    const NutrientAmounts portion = table->of(id, 200);
    EXPECT_EQ(portion.value(u"kcal"_s), 530.0);
    EXPECT_EQ(portion.value(u"fat_g"_s), 40.0);

    // It can be eaten and planned like any food of the table.
    EXPECT_TRUE(record(intakeSavePairs(u"self"_s, u"2026-03-01"_s, {{id, {}, {}, 150, true}})));
    const IntakeAnswer day = intake(u"2026-03-01"_s);
    ASSERT_EQ(day.items.size(), 1u);
    EXPECT_EQ(day.items[0].title, u"Home paneer"_s);
    // This plan is already among the fixtures; the test needs its id to build the route for adding
    // an item.
    const std::optional<Plan> thali = dietPlan(u"Weekday thali"_s);
    ASSERT_TRUE(thali);
    EXPECT_EQ(await(records.act(
                  u"/lms/health/plan/"_s + QString::number(thali->id) + u"/item/add"_s,
                  {{u"section"_s, u"Dinner"_s}, {u"food_id"_s, QString::number(id)}, {u"grams"_s, u"80"_s}}, false)),
              u"Item added."_s);
    // The plan is fetched again because the copy in thali was made before the item was added. New
    // items go to the end, with the grams written into the title.
    EXPECT_EQ(dietPlan(u"Weekday thali"_s)->items.back().title, u"Home paneer — 80 g"_s);

    // Another person's table does not have it.
    signInAsRavi();
    const Result<VexoFoods> his = VexoFoods::fromAnswer(await(records.svc().page(u"foods"_s)));
    ASSERT_TRUE(his.ok());
    EXPECT_EQ(his->byId(id), nullptr);
    // The id alone is not enough: it is checked against the table of the person who is signed in,
    // so Ravi cannot record it.
    EXPECT_FALSE(record(intakeSavePairs(u"self"_s, u"2026-03-01"_s, {{id, {}, {}, 150, true}})));
}

// The plans page and the intake page have to show the same stored plan, so each change made
// through the first is looked up on the second.
TEST_F(FakeDietTest, ASavedMenuIsADietPlanOnThePlansPage)
{
    // The name must be free at the start, or the plan found later might be one of the fixtures.
    EXPECT_FALSE(dietPlan(u"Winter plan"_s));
    const std::vector<Meal> meals = saveMenu(u"Winter plan"_s);
    ASSERT_FALSE(meals.empty());
    const std::optional<Plan> plan = dietPlan(u"Winter plan"_s);
    ASSERT_TRUE(plan) << "the plans page lists the saved menu";
    EXPECT_TRUE(plan->active);
    // Each list holds one label per food: a meal of three foods adds its label three times.
    // Comparing them checks the number of foods, their order and their meals at once.
    QStringList sent, shown;
    for (const Meal& meal : meals)
        for (qsizetype i = 0; i < qsizetype(meal.items.size()); ++i)
            sent << meal.label;
    for (const PlanItem& item : plan->items)
        shown << item.section;
    EXPECT_EQ(shown, sent) << "each food under its meal";
    ASSERT_TRUE(plan->totals);
    EXPECT_NEAR(json::num(*plan->totals, "kcal", 0), menuTotal(meals, "kcal"), 2) << "whole grams were saved";
    // An earlier day without a record is offered the plan too, so a plan is not tied to the day it
    // was saved on.
    EXPECT_EQ(intake(u"2026-02-20"_s).planName, u"Winter plan"_s);

    // What the plans page does to it, the intake page sees.
    const QString at = u"/lms/health/plan/"_s + QString::number(plan->id);
    await(records.act(at + u"/toggle"_s, {}, false));
    EXPECT_EQ(intake(u"2026-02-20"_s).planName, std::nullopt) << "a plan turned off is no plan for the day";
    EXPECT_TRUE(intake(u"2026-02-20"_s).items.empty());
    // The same route turns the plan on again; the next step needs it active, because a plan that
    // is off offers no foods.
    await(records.act(at + u"/toggle"_s, {}, false));
    await(records.act(at + u"/item/"_s + QString::number(plan->items[0].id) + u"/delete"_s, {}, false));
    // The count comes from the snapshot taken before the deletion, so a plan of 14 foods now has
    // to offer 13.
    EXPECT_EQ(intake(u"2026-02-20"_s).items.size(), plan->items.size() - 1);
    await(records.act(at + u"/delete"_s, {}, false));
    EXPECT_FALSE(dietPlan(u"Winter plan"_s));
    EXPECT_EQ(intake(u"2026-02-20"_s).planName, std::nullopt);
}

// Checks that a day keeps a single row in the log whatever is written to it, and which source
// wins: a record replaces a planned menu, but a menu does not replace a record.
TEST_F(FakeDietTest, ARecordedDayShowsInTheProgressLogOfThatDay)
{
    // A day of the fixture's log, weighed: recording what was eaten replaces its figures and keeps the weight.
    const QList<Json> before = logged(u"2026-02-27"_s);
    ASSERT_EQ(before.size(), 1);
    // The weight has to exist beforehand; otherwise the comparison below would hold between two
    // absent values.
    ASSERT_TRUE(json::number(before[0], "weight_kg"));
    // The last row is unticked. The figures agree only if the saved form and intakeTotals treat it
    // alike.
    const std::vector<IntakeRow> eaten{{1009, {}, {}, 100, true}, {1033, {}, {}, 50, true}, {1004, {}, {}, 40, false}};
    ASSERT_TRUE(record(intakeSavePairs(u"self"_s, u"2026-02-27"_s, eaten)));
    const Result<VexoFoods> table = VexoFoods::fromAnswer(await(records.svc().page(u"foods"_s)));
    ASSERT_TRUE(table.ok());
    const NutrientAmounts total = intakeTotals(eaten, *table);
    QList<Json> after = logged(u"2026-02-27"_s);
    ASSERT_EQ(after.size(), 1) << "one row for the day";
    EXPECT_EQ(json::str(after[0], "source"), u"actual"_s);
    // Energy is logged in whole kcal, so the expected sum is rounded first; the 0.05 allowed for
    // protein covers rounding to one decimal.
    EXPECT_EQ(json::num(after[0], "kcal", 0), std::round(*total.value(u"kcal"_s)));
    EXPECT_NEAR(json::num(after[0], "protein_g", 0), *total.value(u"protein_g"_s), 0.05);
    EXPECT_EQ(json::number(after[0], "weight_kg"), json::number(before[0], "weight_kg"));

    // Recorded again, the day is replaced, not repeated.
    ASSERT_TRUE(record(intakeSavePairs(u"self"_s, u"2026-02-27"_s, {{1009, {}, {}, 200, true}})));
    after = logged(u"2026-02-27"_s);
    ASSERT_EQ(after.size(), 1);
    // The expected energy is that of 200 g of this one food. Had the site added the new record to
    // the old one, the figure would still hold the earlier foods.
    EXPECT_EQ(json::num(after[0], "kcal", 0), std::round(*table->of(1009, 200).value(u"kcal"_s)));

    // A day with nothing logged yet: a saved menu enters it as planned, and the record of it as eaten.
    signInAsRavi();
    // Ravi's log has to be empty for this day, so that the row found next can come from the saved
    // menu alone.
    ASSERT_TRUE(logged(u"2026-03-01"_s).isEmpty());
    const std::vector<Meal> meals = saveMenu(u"Ravi's day"_s);
    after = logged(u"2026-03-01"_s);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(json::str(after[0], "source"), u"menu"_s);
    EXPECT_NEAR(json::num(after[0], "kcal", 0), menuTotal(meals, "kcal"), 2);
    ASSERT_TRUE(record(intakeSavePairs(u"self"_s, u"2026-03-01"_s, {{1009, {}, {}, 100, true}})));
    after = logged(u"2026-03-01"_s);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(json::str(after[0], "source"), u"actual"_s);
    saveMenu(u"Ravi's second day"_s);
    // value(0) on an empty list gives a null Json instead of an index out of range, so a lost row
    // shows as a failed comparison.
    EXPECT_EQ(json::str(logged(u"2026-03-01"_s).value(0), "source"), u"actual"_s)
        << "a menu saved later does not overwrite what was eaten";
}

// The form carries no meals, so the site has to match each food to the meal it was shown at, even
// where one food appears at two meals.
TEST_F(FakeDietTest, RecordedFoodsKeepTheMealTheyWereEatenAt)
{
    saveMenu(u"Winter plan"_s);
    const IntakeAnswer offered = intake(u"2026-03-01"_s);
    ASSERT_GE(offered.items.size(), 3u);
    // The page sends food and grams only: each food keeps the meal the day showed it at; one added with the
    // picker has none.
    std::vector<IntakeRow> rows = seedRows(offered, nullptr);
    QSet<qint64> ids;
    for (const IntakeRow& row : rows)
        ids.insert(row.foodId);
    // Food 1000 plays the one added with the picker, so the menu must not contain it already.
    ASSERT_FALSE(ids.contains(1000));
    // Fewer distinct ids than rows means some food is repeated: 14 rows with 13 ids would have one
    // food twice. Without a repeat the harder case would go untested.
    ASSERT_LT(ids.size(), qsizetype(rows.size())) << "the menu has a food at two meals";
    // Unticked: a food of one meal only (which of two equal portions was left out, the site cannot know).
    const auto once = std::find_if(rows.begin(), rows.end(), [&](const IntakeRow& r) {
        return std::count_if(rows.begin(), rows.end(), [&](const IntakeRow& o) { return o.foodId == r.foodId; }) == 1;
    });
    // The iterator is dereferenced next, so a menu without any such food has to stop the test
    // here.
    ASSERT_NE(once, rows.end());
    once->on = false;
    // Adding to the vector may move its rows and leave the iterator above invalid, so the row is
    // unticked first and the iterator is not used again.
    rows.push_back({1000, u"Amaranth"_s, {}, 100, true});
    ASSERT_TRUE(record(intakeSavePairs(u"self"_s, u"2026-03-01"_s, rows)));
    // Built from the ticked rows in their order, so the comparison also fails if the site reorders
    // the foods or keeps the unticked one.
    QStringList expected;
    for (const IntakeRow& row : rows)
        if (row.on)
            expected << row.section;
    EXPECT_EQ(expected.back(), QString());
    QStringList kept;
    for (const IntakeItem& item : intake(u"2026-03-01"_s).items)
        kept << item.section;
    EXPECT_EQ(kept, expected);

    // A meal sent before a food is kept as sent; a food eaten at two meals keeps both, in order, when the day is
    // recorded again without them.
    ASSERT_TRUE(record({{u"subject"_s, u"self"_s},
                        {u"log_date"_s, u"2026-02-28"_s},
                        {u"section"_s, u"Dinner"_s},
                        {u"food_id"_s, u"1009"_s},
                        {u"grams"_s, u"50"_s},
                        {u"section"_s, u"Breakfast"_s},
                        {u"food_id"_s, u"1009"_s},
                        {u"grams"_s, u"60"_s}}));
    const IntakeAnswer sent = intake(u"2026-02-28"_s);
    ASSERT_EQ(sent.items.size(), 2u);
    EXPECT_EQ(sent.items[0].section, u"Dinner"_s);
    EXPECT_EQ(sent.items[1].section, u"Breakfast"_s);
    // Both rows name food 1009 and the form has no sections, so order alone tells them apart: the
    // first takes Dinner, the second Breakfast.
    ASSERT_TRUE(record(intakeSavePairs(u"self"_s, u"2026-02-28"_s, seedRows(sent, nullptr))));
    const IntakeAnswer again = intake(u"2026-02-28"_s);
    ASSERT_EQ(again.items.size(), 2u);
    EXPECT_EQ(again.items[0].section, u"Dinner"_s);
    EXPECT_EQ(again.items[1].section, u"Breakfast"_s);
    // The grams show that the two portions were not swapped along the way.
    EXPECT_EQ(again.items[1].grams, 60.0);
}
