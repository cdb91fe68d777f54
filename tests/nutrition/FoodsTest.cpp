/*
 * Checks how foods are turned into text and found again: the rounding of an amount for a portion,
 * the lines of a food's sheet, and the search by name and category. Most tests parse three small
 * fixture documents into HealthData and pass its foods to the functions under test; the last one
 * uses the installed documents and the Hindi catalogue. The search answers positions in the list
 * of foods, which a helper turns back into the documents' names, so expectations stay readable
 * whatever language the index was built in.
 */
#include "NutritionData.h"
#include "engine/nutrition/Foods.h"

#include "i18n/I18n.h"

#include <QFile>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Parses anew for each caller, so no test sees another's data. The value is moved out of the local
// result, as the data is not needed there again.
HealthData fixtureData()
{
    Result<HealthData> r =
        HealthData::parse(fixture("foods.json"), fixture("nutrients.json"), fixture("conditions.json"));
    EXPECT_TRUE(r.ok());
    return std::move(r).value();
}

// Keeps the order of the positions, so a comparison checks the sorting as well as the selection.
// The positions must come from an index over the same data.
QStringList names(const HealthData& d, const std::vector<int>& listed)
{
    QStringList out;
    for (int i : listed)
        out << d.foods[static_cast<size_t>(i)].name;
    return out;
}

} // namespace

TEST(Foods, PortionAmounts)
{
    // The amount is per100g × grams / 100, and its size before rounding picks the decimals: 99.96
    // is below 100, so it keeps one and reads "100.0". Halves round away from zero, as -31.25 to
    // "-31.3" shows. An amount too large for a double becomes a dash.
    struct Case
    {
        double per100g, grams;
        const char* text;
    } cases[] = {
        {12.5, 250, "31.3"}, // 31.25, an exact half, rounds up
        {12.5, 100, "12.5"},
        {5, 100, "5.0"},    // one decimal from 1 up
        {0.5, 100, "0.50"}, // two below 1
        {0.05, 100, "0.05"},
        {99.96, 100, "100.0"}, // the decimals follow the unrounded amount
        {350, 500, "1750"},    // none from 100 up
        {999.5, 100, "1000"},  // an exact half at 0 decimals
        {0.125, 100, "0.13"},  // an exact half at 2 decimals (printf would give 0.12)
        {1.45, 100, "1.4"},    // 1.45 lies below the half in binary
        {0.995, 50, "0.50"},
        {0.994, 10, "0.10"},
        {0.0, 250, "0.00"},
        {-12.5, 250, "-31.3"},
        {std::numeric_limits<double>::max(), 500, "—"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portionAmount(c.per100g, c.grams), QString::fromUtf8(c.text)) << c.per100g << " × " << c.grams;
}

TEST(Foods, SheetEntriesFollowTheFoodsOwnOrder)
{
    const HealthData d = fixtureData();
    const Food& paneer = d.foods[1];
    // For 250 g each value is multiplied by 2.5: protein 12.5 gives 31.25, shown as 31.3, and iron
    // 0.05 gives 0.125, shown as 0.13.
    const std::vector<SheetEntry> sheet = foodSheet(paneer, d, 250);
    QStringList lines;
    for (const SheetEntry& e : sheet)
        lines << e.label + u'=' + e.amount + u' ' + e.unit + (e.macro ? u"*" : u"");
    // The text "n/a" is no number and is left out; labels come from the macro table, the document, else the key.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Protein=31.3 g*"), QStringLiteral("Energy=645 kcal*"),
                                  QStringLiteral("Fat=5.0 g*"), QStringLiteral("Iron=0.13 mg"),
                                  QStringLiteral("Vitamin B12=1.3 µg"), QStringLiteral("chromium_ug=7.5 µg")}));
    // A food without a value to show gives an empty sheet, not an error.
    EXPECT_TRUE(foodSheet(d.foods[3], d, 100).empty());

    // The list shows the amount per 100 g, and "0" for a nutrient the food does not give.
    EXPECT_EQ(listValue(paneer, "protein_g"), QStringLiteral("12.5"));
    EXPECT_EQ(listValue(paneer, "fat_g"), QStringLiteral("2.0"));
    EXPECT_EQ(listValue(paneer, "carbs_g"), QStringLiteral("0"));
    // The unit is the part of the key after the underscore; "kcal" has none and is its own unit.
    EXPECT_EQ(nutrientUnit(QStringLiteral("omega3_g")), QStringLiteral("g"));
    EXPECT_EQ(nutrientUnit(QStringLiteral("kcal")), QStringLiteral("kcal"));
}

TEST(Foods, SearchAndCategory)
{
    const HealthData d = fixtureData();
    // A translation in which "Paneer" sorts first and carries a name of its own.
    const FoodIndex index(d, [](const QString& s) { return s == u"Paneer" ? QStringLiteral("Cottage cheese") : s; });
    // Positions are sorted by the translated name: Paneer is listed as "Cottage cheese", after
    // "Amaranth seed" and before "Ghee".
    EXPECT_EQ(index.size(), 4);
    // An empty text or category does not restrict the list; otherwise both must match. "ee" is
    // also in "Amaranth seed", but that is a grain, so with "Dairy" only Paneer and Ghee remain.
    struct Case
    {
        const char* search;
        const char* category;
        QStringList listed;
    } cases[] = {
        {"",
         "",
         {QStringLiteral("Amaranth seed"), QStringLiteral("Paneer"), QStringLiteral("Ghee"),
          QStringLiteral("Wheat, whole")}},
        {"", "Grains", {QStringLiteral("Amaranth seed"), QStringLiteral("Wheat, whole")}},
        {"WHEAT", "", {QStringLiteral("Wheat, whole")}},
        {"cottage", "", {QStringLiteral("Paneer")}}, // the translated name
        {"paneer", "", {QStringLiteral("Paneer")}},  // the document's name
        {"seed", "", {QStringLiteral("Amaranth seed")}},
        {"seed ", "", {}}, // the blank is kept: no name has "seed "
        {"t, ", "", {QStringLiteral("Wheat, whole")}},
        {"ee", "Dairy", {QStringLiteral("Paneer"), QStringLiteral("Ghee")}},
        {"a", "Fruits", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(d, index.filter(QString::fromUtf8(c.search), QString::fromUtf8(c.category))), c.listed)
            << '"' << c.search << "\" in \"" << c.category << '"';
}

TEST(Foods, HindiSearchOverTheInstalledFoods)
{
    const Result<HealthData> r = HealthData::parse(resource(QStringLiteral(":/assets/data/foods.json")),
                                                   resource(QStringLiteral(":/assets/data/nutrients.json")),
                                                   resource(QStringLiteral(":/assets/data/conditions.json")));
    ASSERT_TRUE(r.ok());
    loadCatalogue(resource(QStringLiteral(":/assets/i18n.json")));
    // Set before the index is built, because its translation function answers in the language that
    // is current when it is called.
    AppLang::instance().set(QStringLiteral("hi"));
    const FoodIndex hindi(*r, [](const QString& s) { return t(s); });
    const QStringList milk = names(*r, hindi.filter(QStringLiteral("दूध"), QString()));
    const QStringList english = names(*r, hindi.filter(QStringLiteral("Milk"), QString()));
    // Put back before the expectations, so later tests start in English whatever these find.
    AppLang::instance().set(QStringLiteral("en"));

    EXPECT_TRUE(milk.contains(QStringLiteral("Milk, whole, Cow"))) << milk.join(u';').toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Milk, whole, Cow")));
    EXPECT_EQ(hindi.filter(QString(), QString()).size(), r->foods.size());
}
