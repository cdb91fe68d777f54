// The groceries answer's check, the list chosen for a member, the quantities and the copied text.

#include "engine/diet/Groceries.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An identity in place of the translator, so the expected texts hold the names just as the answer
// gives them.
QString same(const QString& s)
{
    return s;
}

} // namespace

// Each top-level member may be missing or null, but a null inside per_member refuses the answer:
// once a member has an entry there, it must be a map of categories. In an item, the unit and the
// quantities may be absent but not of another type.
TEST(GroceriesRules, AnswersReachThePageOnlyWhenEveryPartReads)
{
    struct Case
    {
        const char* what;
        const char* answer;
        bool reads;
    } cases[] = {
        {"an empty object", "{}", true},
        {"members and lists", R"({"members":["A","B"],"family":{"Veg":[{"name":"Onion","weekly":1,"monthly":4.3,
            "unit":"kg"}]},"per_member":{"A":{"Veg":[]}}})",
         true},
        {"an item without unit or quantities", R"({"family":{"Fruit":[{"name":"Banana"}]}})", true},
        {"null members count as absent", R"({"members":null,"family":null,"per_member":null})", true},
        {"a list", "[]", false},
        {"members as a text", R"({"members":"A"})", false},
        {"a member that is a number", R"({"members":[1]})", false},
        {"a family that is a list", R"({"family":[]})", false},
        {"a category that is an object", R"({"family":{"Veg":{}}})", false},
        {"an item without a name", R"({"family":{"Veg":[{"weekly":1}]}})", false},
        {"a quantity that is a text", R"({"family":{"Veg":[{"name":"Onion","weekly":"1"}]}})", false},
        {"a unit that is a list", R"({"family":{"Veg":[{"name":"Onion","weekly":1,"unit":["kg"]}]}})", false},
        {"a member's list that is a list", R"({"per_member":{"A":[]}})", false},
        {"a member's list that is null", R"({"per_member":{"A":null}})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(readGroceriesAnswer(Json::parse(c.answer))), c.reads) << c.what;
}

TEST(GroceriesRules, TheMemberChoosesTheListAndQuantitiesReadAtTwoPlaces)
{
    // The sample leaves out what the checks below need absent: Banana has no unit, Guava no
    // monthly value, and Kamala is a member without an entry in per_member.
    Result<GroceriesAnswer> read = readGroceriesAnswer(Json::parse(R"({"members":["Asha","Kamala"],
        "family":{"Vegetables":[{"name":"Spinach","weekly":0.5,"monthly":2.1429,"unit":"kg"},
                                {"name":"Onion","weekly":2.0,"monthly":8.57,"unit":"kg"}],
                  "Fruits":[{"name":"Banana","weekly":14,"monthly":60},{"name":"Guava","weekly":0.3333,
                             "unit":"kg"}]},
        "per_member":{"Asha":{"Fruits":[{"name":"Banana","weekly":7,"monthly":30}]}}})"));
    ASSERT_TRUE(read) << read.error().toStdString();
    const GroceriesAnswer& a = read.value();
    ASSERT_EQ(groceryListFor(a, {}).size(), 2u);
    // Vegetables sorts after Fruits by name, so a reader that put the keys in alphabetical order
    // would fail here.
    EXPECT_EQ(groceryListFor(a, {})[0].name, u"Vegetables"_s) << "categories keep the site's order";
    EXPECT_EQ(groceryListFor(a, u"Asha"_s).size(), 1u);
    // The result is empty; the family list does not step in.
    EXPECT_TRUE(groceryListFor(a, u"Kamala"_s).empty()) << "a member the site has no list for";

    // These references need groceryListFor to return a reference into the answer; the items of a
    // temporary list would be gone by the next statement.
    const auto& veg = groceryListFor(a, {})[0].items;
    const auto& fruit = groceryListFor(a, {})[1].items;
    EXPECT_EQ(groceryQuantity(veg[0], false), u"0.5 kg"_s);
    // True picks the monthly value. 2.1429 shows as 2.14, and the weekly 2.0 below as 2, without
    // trailing zeros.
    EXPECT_EQ(groceryQuantity(veg[0], true), u"2.14 kg"_s);
    EXPECT_EQ(groceryQuantity(veg[1], false), u"2 kg"_s);
    EXPECT_EQ(groceryQuantity(fruit[0], false), u"14"_s) << "no unit: the quantity alone";
    EXPECT_EQ(groceryQuantity(fruit[1], false), u"0.33 kg"_s);
    // Guava has the unit kg, yet the dash stands alone.
    EXPECT_EQ(groceryQuantity(fruit[1], true), u"—"_s) << "an absent quantity";
}

TEST(GroceriesRules, TheCopiedTextListsEveryItemOfTheShownPeriod)
{
    Result<GroceriesAnswer> read = readGroceriesAnswer(Json::parse(R"({"family":{
        "Vegetables":[{"name":"Spinach","weekly":0.5,"monthly":2.14,"unit":"kg"},
                      {"name":"Onion","weekly":2,"monthly":8.57,"unit":"kg"}],
        "Fruits":[{"name":"Banana","weekly":1.5,"monthly":6}]}})"));
    ASSERT_TRUE(read);
    const GroceryList& list = groceryListFor(read.value(), {});
    // A blank line comes before each category and no line break after the last item, which the
    // exact comparison pins down.
    EXPECT_EQ(groceriesText(list, false, same),
              u"Groceries — Weekly\n\nVegetables\n• Spinach — 0.5 kg\n• Onion — 2 kg\n"
              u"\nFruits\n• Banana — 1.5"_s);
    EXPECT_EQ(groceriesText(list, true, same), u"Groceries — Monthly\n\nVegetables\n• Spinach — 2.14 kg\n"
                                               u"• Onion — 8.57 kg\n\nFruits\n• Banana — 6"_s);
    EXPECT_EQ(groceriesText({}, false, same), u"Groceries — Weekly"_s) << "no categories: the heading alone";
    const auto upper = [](const QString& s) { return s.toUpper(); };
    // Sections 0 to 3 are the heading, the blank line, the first category and its first item.
    // Upper case marks whatever went through the translator, so "kg" must stay small.
    EXPECT_EQ(groceriesText(list, false, upper).section(u'\n', 0, 3),
              u"GROCERIES — WEEKLY\n\nVEGETABLES\n• SPINACH — 0.5 kg"_s)
        << "names are translated, units are not";
}
