// The intake page's rules: the answer's check, rows made from it, the recorded body and the day totals.

#include "engine/diet/Intake.h"
#include "i18n/Fmt.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the tests one shared food table that knows ids 1 and 2 and no others. Id 77 below and id 3
// in the recording test therefore stand for foods the table lacks, so adding either here would
// change what those tests prove.
const VexoFoods& foods()
{
    // The lambda runs on the first call and the static keeps its result, so the returned reference
    // stays valid for every test.
    static const VexoFoods table = [] {
        // The numbers in "n" follow the positions of "keys": for Ragi 320 is kcal and 4.6 is
        // iron_mg, per 100 g. A key added or moved needs the same change in both food lists.
        Result<VexoFoods> read = VexoFoods::fromAnswer(Json::parse(R"({
            "keys": ["kcal", "protein_g", "carbs_g", "fat_g", "fibre_g", "iron_mg", "sodium_mg"],
            "foods": [{"id": 1, "name": "Ragi", "n": [320, 7, 66, 1.9, 11, 4.6, 11]},
                      {"id": 2, "name": "Green gram, dal", "n": [330, 24, 56, 1.3, 9.4, 3.9, 15]}]})"));
        return std::move(read).value();
    }();
    return table;
}

} // namespace

TEST(IntakeRules, AnswersAreCheckedAndRowsMadeFromTheirItems)
{
    // The four items are one complete item, one with a null food, one without grams and one whose
    // food is not in the table. A null food or absent grams is valid in an answer; it is seedRows
    // that drops such items.
    const Result<IntakeAnswer> read = readIntakeAnswer(Json::parse(R"({
        "date": "2026-03-01",
        "items": [{"food_id": 1, "grams": 80, "title": "ragi", "section": "Breakfast"},
                  {"food_id": null, "grams": 50, "title": "no food"},
                  {"food_id": 2, "title": "no grams"},
                  {"food_id": 77, "grams": 120.5, "title": "Curd", "section": null}],
        "target": {"kcal": 1900},
        "plan": {"name": "Winter plan"}})"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read->date, u"2026-03-01"_s);
    EXPECT_EQ(read->planName, u"Winter plan"_s);
    // Rows keep the order of the items, so rows[0] comes from the first item and rows[1] from the
    // fourth.
    const std::vector<IntakeRow> rows = seedRows(*read, &foods());
    ASSERT_EQ(rows.size(), 2u) << "items without a food or grams give no row";
    EXPECT_EQ(rows[0].name, u"Ragi"_s) << "the food table's name";
    EXPECT_EQ(rows[0].section, u"Breakfast"_s);
    EXPECT_EQ(rows[1].name, u"Curd"_s) << "a food the table lacks keeps the item's title";
    EXPECT_EQ(rows[1].section, QString());
    EXPECT_EQ(rows[1].grams, 120.5);
    // Rows start ticked, so a page left untouched records all of them.
    EXPECT_TRUE(rows[0].on && rows[1].on);

    // "items" and "target" may be empty but must be there, while a missing date and a null plan
    // both read as absent.
    const Result<IntakeAnswer> bare = readIntakeAnswer(Json::parse(R"({"items": [], "target": {}, "plan": null})"));
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare->date, std::nullopt);
    EXPECT_EQ(bare->planName, std::nullopt);

    // Each text has one thing wrong, starting with the outermost type. A food_id of null passed
    // above, but "1" and 1.5 fail here: absent is allowed, a wrong type is not.
    for (const char* bad :
         {R"([])", R"({"target": {}})", R"({"items": {}, "target": {}})", R"({"items": []})",
          R"({"items": [], "target": [1]})", R"({"items": [3], "target": {}})",
          R"({"items": [{"food_id": "1", "grams": 5}], "target": {}})",
          R"({"items": [{"food_id": 1.5, "grams": 5}], "target": {}})",
          R"({"items": [{"food_id": 1, "grams": "5"}], "target": {}})",
          R"({"date": 20260301, "items": [], "target": {}})", R"({"items": [], "target": {}, "plan": "Winter"})"})
        EXPECT_FALSE(readIntakeAnswer(Json::parse(bad)).ok()) << bad;
}

TEST(IntakeRules, RecordingSendsTheTickedRowsInWholeGrams)
{
    // Row 2 is off, and the fractions of the other two fall on either side of the rounding: 80.4
    // goes down to 80, 12.5 goes up to 13.
    std::vector<IntakeRow> rows{
        {1, u"Ragi"_s, {}, 80.4, true}, {2, u"Dal"_s, {}, 40, false}, {3, u"Curd"_s, {}, 12.5, true}};
    // The keys food_id and grams repeat, so only their order ties an amount to its food. Each
    // food_id must be followed directly by its own grams, and a row that is off must leave out
    // both.
    EXPECT_EQ(intakeSavePairs(u"mother"_s, u"2026-03-01"_s, rows), (FormPairs{{u"subject"_s, u"mother"_s},
                                                                              {u"log_date"_s, u"2026-03-01"_s},
                                                                              {u"food_id"_s, u"1"_s},
                                                                              {u"grams"_s, u"80"_s},
                                                                              {u"food_id"_s, u"3"_s},
                                                                              {u"grams"_s, u"13"_s}}));

    // A step is 10 g and needs more than 10 g to start from. From 15 g it leads to 5 g here, where
    // the menu page's stepDownMenu stops at 10 g.
    EXPECT_FALSE(canStepDownIntake(10));
    EXPECT_TRUE(canStepDownIntake(15));
    EXPECT_EQ(stepDownIntake(15), 5.0) << "no floor on the intake page";

    // The total uses the exact 80.4 g, not the 80 g that is sent: 320 × 80.4 / 100 = 257.28. Dal
    // at 40 g would have added 132 but is off, and Curd has no entry in the table, so it adds
    // nothing.
    const NutrientAmounts totals = intakeTotals(rows, foods());
    EXPECT_DOUBLE_EQ(*totals.value(u"kcal"_s), 320 * 0.804) << "rows that are off do not count";
}

TEST(IntakeRules, DayTotalsShowTheNeedsAboveZero)
{
    // With 100 g and 50 g the sums are easy to follow: kcal 320 + 165 = 485, iron 4.6 + 1.95 =
    // 6.55, sodium 11 + 7.5 = 18.5.
    const std::vector<IntakeRow> rows{{1, u"Ragi"_s, {}, 100, true}, {2, u"Green gram, dal"_s, {}, 50, true}};
    const NutrientAmounts totals = intakeTotals(rows, foods());
    const DayTotals shown = dayTotals(totals, Json::parse(R"({
        "kcal": 1960, "protein_g": 60, "carbs_g": 0, "fat_g": "50", "iron_mg": 18, "sodium_mg": 2000,
        "vit_c_mg": 75, "calcium_mg": 0, "kidney_load": 3})"));
    QStringList lines;
    for (const TotalLine& l : shown.lines)
        lines << l.key;
    EXPECT_EQ(lines, (QStringList{u"kcal"_s, u"protein_g"_s}))
        << "a need of 0, one that is no number and one that is missing hide their lines";
    // A line's share is a fraction, here about 0.247, while a chip holds a whole percentage.
    EXPECT_DOUBLE_EQ(*shown.lines[0].total, 485.0);
    EXPECT_DOUBLE_EQ(shown.lines[0].share, 485.0 / 1960);

    ASSERT_EQ(shown.chips.size(), 2u) << "needs the food table has no key for give no chip";
    EXPECT_EQ(shown.chips[0].label, u"Iron"_s);
    EXPECT_EQ(shown.chips[0].percent, 36) << "6.55 of 18 is 36.4 %";
    EXPECT_EQ(shown.chips[1].label, u"Sodium"_s);
    // 18.5 of 2000 is 0.925 %, which rounds up to 1.
    EXPECT_EQ(shown.chips[1].percent, 1);

    // Halves round away from zero.
    EXPECT_EQ(roundAway(2.5), 3);
    // Adding a half and rounding down would give -2 here, so the negative case needs its own
    // check.
    EXPECT_EQ(roundAway(-2.5), -3);
    // A line depends on the need alone: without any amounts the kcal line stays, with no total and
    // a share of 0.
    const DayTotals noTable = dayTotals(NutrientAmounts(), Json::parse(R"({"kcal": 2000})"));
    ASSERT_EQ(noTable.lines.size(), 1u);
    EXPECT_EQ(noTable.lines[0].total, std::nullopt) << "a total the table cannot give is absent";
    EXPECT_EQ(noTable.lines[0].share, 0.0);
    EXPECT_EQ(microLabel(u"vit_b9_ug"_s), u"Folate (B9)"_s);
    EXPECT_EQ(microLabel(u"taurine_mg"_s), u"taurine_mg"_s);
}

// The rows work in pairs. At 8 % sodium is green and iron red; at 140 % sodium is amber and iron
// green. The same share must thus give different colours depending on the key.
TEST(IntakeRules, SodiumIsALimitAndEveryOtherChipKeepsItsShareColour)
{
    constexpr quint32 red = 0xFFFF4D6D, amber = 0xFFFFB23F, green = 0xFF2BF0A0;
    struct Case
    {
        const char* key;
        double eaten;
        double need;
        qint64 percent;
        quint32 colour;
    } cases[] = {
        {"sodium_mg", 160, 2000, 8, green},    // far below the limit: on track, not a shortfall
        {"sodium_mg", 2000, 2000, 100, green}, // at the limit
        {"sodium_mg", 2800, 2000, 140, amber}, // over it
        {"iron_mg", 1.44, 18, 8, red},         // the others keep the colours of a share of need
        {"iron_mg", 25.2, 18, 140, green},     // within the band
        {"calcium_mg", 400, 1000, 40, red},    // very low
        {"calcium_mg", 1600, 1000, 160, amber} // high
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        Json target = Json::object();
        // kcal becomes a line and not a chip, so the key under test is the single chip counted
        // below.
        target["kcal"] = 2000;
        target[c.key] = c.need;
        // Keys and amounts are matched by position: 1500 belongs to kcal and c.eaten to the key
        // under test.
        const DayTotals shown = dayTotals(NutrientAmounts({u"kcal"_s, key}, {1500, c.eaten}), target);
        ASSERT_EQ(shown.chips.size(), 1u) << c.key;
        EXPECT_EQ(shown.chips[0].percent, c.percent) << c.key << " " << c.eaten << ": the share is kept";
        EXPECT_EQ(shown.chips[0].colour, c.colour) << c.key << " at " << c.percent << " %";
        // Sodium is left out because its colour departs from pctColor, for example green at 8 %,
        // where the iron row shows that a share gives red.
        if (key != u"sodium_mg") {
            EXPECT_EQ(shown.chips[0].colour, pctColor(double(c.percent))) << c.key << ": the share's colour";
        }
    }
}
