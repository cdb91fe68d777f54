// The dish and grocery fixtures of tools/fake-site, served as the tool serves them and read with the pages' own
// checks: a catalogue of many regions whose figures come from the food table, and a family list that adds up.

#include "support/FakeDishes.h"

#include "engine/diet/Dishes.h"
#include "engine/diet/Groceries.h"
#include "engine/diet/VexoFoods.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeAccounts.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeDiet.h"
#include "support/FakeSite.h"
#include "support/TempPrefs.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sets up a signed-in user on a fake site that serves dishes, groceries and the food table. The
// tests do not change anything on the site; they read its pages and work the figures out again
// from their parts.
class FakeDishesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dishes.setToday(QDate(2026, 3, 1));
        ASSERT_TRUE(await(session.login(u"asha"_s, u"asha-demo-1"_s)).ok);
        await(records.refresh());
    }

    // Built from top to bottom, with the site first because the fakes and the session's URL depend
    // on it. The diet fake is not named by the tests, but it belongs here for the food table that
    // the dish figures are checked against.
    FakeSite site;
    FakeAccounts accounts{site, QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data")};
    FakeDiet diet{site, accounts};
    FakeDishes dishes{site, accounts};
    TempPrefs prefs;
    FakeCredentialStore creds;
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore records{session};
};

} // namespace

// Works out each dish from its ingredients, so a change to the food table that leaves the dish
// figures behind is caught.
TEST_F(FakeDishesTest, ACatalogueOfManyRegionsWhoseFiguresComeFromTheFoodTable)
{
    const Result<DishList> list = readDishList(await(records.svc().page(u"dishes"_s)));
    ASSERT_TRUE(list) << list.error().toStdString();
    EXPECT_GE(list->dishes.size(), 40u);
    QSet<QString> regions, meals;
    for (const DishRow& d : list->dishes) {
        regions.insert(d.region);
        meals.insert(d.meal);
    }
    EXPECT_GE(regions.size(), 6);
    EXPECT_EQ(meals.size(), 4);

    // Every dish's detail reads, and its serving's energy is that of its ingredients in the food table.
    const Result<VexoFoods> foods = VexoFoods::fromAnswer(await(records.svc().page(u"foods"_s)));
    ASSERT_TRUE(foods.ok());
    // The pointers lead into the table held by foods, which has to stay alive and unchanged while
    // the map is in use. Names are the key because the ingredients are looked up by name.
    QHash<QString, const Json*> byName;
    for (const Json& f : foods->foods())
        byName.insert(VexoFoods::nameOf(f), &f);
    for (const DishRow& row : list->dishes) {
        const Json answer = await(records.page(u"dishes/"_s + QString::number(row.id)));
        const Result<DishDetail> d = readDishDetail(answer);
        ASSERT_TRUE(d) << row.name.toStdString() << ": " << d.error().toStdString();
        double kcal = 0, grams = 0;
        for (const DishDetail::Ingredient& i : d->ingredients) {
            const Json* food = byName.value(i.name);
            ASSERT_TRUE(food) << i.name.toStdString();
            // The first value in "n" is energy per 100 g: an ingredient of 250 kcal per 100 g adds
            // 100 kcal for 40 g.
            kcal += json::asNumber(json::array(*food, "n")[0]).value_or(0) * i.grams / 100;
            grams += i.grams;
        }
        // A figure rounded to one decimal can be off by 0.05; the extra 0.001 leaves room for
        // floating-point error. The list and the detail are held to the same sum, so they cannot
        // drift apart.
        EXPECT_NEAR(d->kcal, kcal, 0.051) << row.name.toStdString();
        EXPECT_NEAR(row.kcal, kcal, 0.051) << row.name.toStdString();
        // The serving weighs what its ingredients weigh together, with no allowance for rounding.
        EXPECT_DOUBLE_EQ(d->servingG, grams) << row.name.toStdString();
        EXPECT_FALSE(d->shares.empty()) << row.name.toStdString();
    }

    // The filters narrow the list on the site; a season asked for keeps the dishes of every season.
    Fields winter{{u"season"_s, u"winter"_s}, {u"region"_s, u"north"_s}};
    const Result<DishList> some = readDishList(await(records.svc().page(u"dishes"_s, winter)));
    ASSERT_TRUE(some);
    // Fewer dishes than the full list shows that the filter took effect; more than none keeps the
    // loop below from passing without a check.
    EXPECT_LT(some->dishes.size(), list->dishes.size());
    EXPECT_GT(some->dishes.size(), 0u);
    for (const DishRow& d : some->dishes)
        EXPECT_EQ(d.region, u"North India"_s);
}

// For each item of the family list, adds up the members' amounts and compares the week and the
// month.
TEST_F(FakeDishesTest, TheFamilyListAddsUpTheMembersLists)
{
    const Result<GroceriesAnswer> read = readGroceriesAnswer(await(records.svc().page(u"groceries"_s)));
    ASSERT_TRUE(read) << read.error().toStdString();
    const GroceriesAnswer& a = read.value();
    EXPECT_EQ(a.members.size(), 4);
    ASSERT_EQ(a.perMember.size(), 4u);
    for (const GroceryCategory& c : a.family) {
        for (const GroceryItem& item : c.items) {
            // Items are matched by category and name together, so the same name under another
            // category is not added in. A member's item without a weekly amount counts as 0.
            double weekly = 0;
            for (const auto& [member, list] : a.perMember)
                for (const GroceryCategory& mc : list)
                    for (const GroceryItem& mi : mc.items)
                        if (mc.name == c.name && mi.name == item.name)
                            weekly += mi.weekly.value_or(0);
            // The -1 stands in for an absent family amount, so that it cannot pass as 0 when the
            // members' sum is 0.
            EXPECT_NEAR(item.weekly.value_or(-1), weekly, 0.005) << item.name.toStdString();
            ASSERT_TRUE(item.monthly) << item.name.toStdString();
            // A month is 30 days: 700 a week gives 700 * 30 / 7 = 3000.
            EXPECT_NEAR(*item.monthly, weekly * 30 / 7, 0.05) << item.name.toStdString();
        }
    }
}
