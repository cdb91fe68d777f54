// The diet fixtures of tools/fake-site, served as the tool serves them and read with the application's own
// checks: the food table, a menu for every seed, and what a saved menu or day changes in the next answers.

#include "support/FakeDiet.h"

#include "engine/diet/Intake.h"
#include "engine/diet/Menu.h"
#include "engine/diet/VexoFoods.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeAccounts.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FakeDietTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        diet.setToday(QDate(2026, 3, 1));
        ASSERT_TRUE(await(session.login(u"asha"_s, u"asha-demo-1"_s)).ok);
        await(records.refresh());
    }

    Json menu(const FormPairs& pairs) { return await(session.api().getPairs(pairs)); }

    FakeSite site;
    FakeAccounts accounts{site, QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data")};
    FakeDiet diet{site, accounts};
    TempPrefs prefs;
    FakeCredentialStore creds;
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore records{session};
};

} // namespace

TEST_F(FakeDietTest, ServesAFoodTableAndMenusThePagesCanRead)
{
    const Result<VexoFoods> foods = VexoFoods::fromAnswer(await(records.svc().page(u"foods"_s)));
    ASSERT_TRUE(foods.ok());
    EXPECT_GE(foods->foods().size(), 150u);
    ASSERT_EQ(foods->keys().size(), 33);
    EXPECT_EQ(foods->keys().mid(0, 5),
              (QStringList{u"kcal"_s, u"protein_g"_s, u"carbs_g"_s, u"fat_g"_s, u"fibre_g"_s}));
    for (const MicroLabel& m : microLabels())
        EXPECT_TRUE(foods->keys().contains(QLatin1String(m.key))) << m.key;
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
        for (const Meal& meal : read->meals)
            for (const MenuItem& item : meal.items)
                EXPECT_TRUE(foods->byId(item.foodId)) << item.name.toStdString();
        // Portions follow the day's energy need.
        const double need = json::num(read->target, "kcal", 0);
        EXPECT_NEAR(menuTotal(read->meals, "kcal"), need, need * 0.15) << seed;
        EXPECT_EQ(read->condKeys, QStringList{u"anaemia"_s}) << "her health profile's condition";
    }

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
    EXPECT_EQ(planned->items[0].section, menuAnswer->meals[0].label);

    const std::vector<IntakeRow> eaten{{planned->items[0].foodId, {}, {}, 85, true}, {1004, {}, {}, 40, true}};
    EXPECT_TRUE(
        await(records.svc().actPairs(u"/lms/health/intake/save"_s, intakeSavePairs(u"self"_s, u"2026-03-01"_s, eaten)))
            .ok);
    Result<IntakeAnswer> after = readIntakeAnswer(await(records.page(u"intake"_s, day)));
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after->items.size(), 2u) << "the day as recorded";
    EXPECT_EQ(after->items[1].foodId, 1004);
    EXPECT_EQ(after->items[1].grams, 40.0);
    EXPECT_FALSE(after->items[1].title.isEmpty());

    const ActResult refused =
        await(records.svc().actPairs(u"/lms/health/intake/save"_s, {{u"subject"_s, u"self"_s},
                                                                    {u"log_date"_s, u"2026-03-01"_s},
                                                                    {u"food_id"_s, u"99999"_s},
                                                                    {u"grams"_s, u"10"_s}}));
    EXPECT_FALSE(refused.ok) << "an unknown food is refused";
    EXPECT_THROW(await(records.page(u"intake"_s, Fields{{u"subject"_s, u"neighbour"_s}})), ApiException)
        << "another family's records are not served";
}
