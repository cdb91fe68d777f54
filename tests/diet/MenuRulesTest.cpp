// The Auto Menu's rules: the request and save bodies, the answer's check, portions and amounts.

#include "engine/diet/Menu.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps order and repeated keys, so a test can check the layout of a body without its values.
QStringList keysOf(const FormPairs& pairs)
{
    QStringList out;
    for (const FormPair& p : pairs)
        out << p.key;
    return out;
}

// A menu answer with every required member, to break one member at a time.
Json goodAnswer()
{
    // Parsed anew on each call, so a test may damage its copy without affecting the next. The two
    // Breakfast items give 210 + 85 = 295 kcal, the second has no protein_g, and Lunch is a valid
    // meal with a null dish and no items.
    return Json::parse(R"({
      "season": "winter",
      "meals": [{"label": "Breakfast", "dish": "Poha", "items": [
          {"food": {"id": 1042, "name": "Rice flakes"}, "grams": 60, "n": {"kcal": 210, "protein_g": 4.5},
           "prep": {"text": "Rinse"}},
          {"food": {"id": 1100, "name": "Ground nut"}, "grams": 15, "n": {"kcal": 85}, "prep": null}]},
        {"label": "Lunch", "dish": null, "items": []}],
      "seasons": ["summer", "winter"],
      "stages": [{"key": "none", "label": "None", "sex": "any"}, {"key": "preg_t1", "label": "Pregnancy", "sex": "f"}],
      "cond_keys": ["anaemia"],
      "conditions": [{"key": "anaemia", "label": "Anaemia"}],
      "target": {"kcal": 1900, "protein_g": 60}
    })");
}

} // namespace

// Pins the defaults of MenuChoices as well as the order: a change to either shows up in the first
// comparison. The season is sent even while it is empty.
TEST(MenuRules, RequestsListTheChoicesInOrder)
{
    MenuChoices choices;
    const FormPairs first = menuRequestPairs(u"self"_s, choices);
    EXPECT_EQ(first, (FormPairs{{u"subject"_s, u"self"_s},
                                {u"seed"_s, u"0"_s},
                                {u"season"_s, QString()},
                                {u"goal"_s, u"maintain"_s},
                                {u"activity"_s, u"moderate"_s},
                                {u"gender"_s, u"f"_s},
                                {u"stage"_s, u"none"_s}}))
        << "no conditions chosen: neither cset nor cond";

    // Conditions have three states. Unset sends nothing, an empty list sends cset alone, and a
    // filled list sends cset and then one cond for each entry. Treating empty like unset would
    // lose the user's choice to have none. mid(7) skips the seven pairs that come first in each
    // request.
    choices.conditions = QStringList();
    EXPECT_EQ(keysOf(menuRequestPairs(u"self"_s, choices)).mid(7), QStringList{u"cset"_s})
        << "an empty choice still says that conditions were chosen";
    // The space and the ampersand stay as they are in the pairs: no escaping takes place at this
    // stage.
    choices.conditions = QStringList{u"diabetes"_s, u"high bp & salt"_s};
    const FormPairs chosen = menuRequestPairs(u"mother"_s, choices);
    EXPECT_EQ(chosen.mid(7),
              (FormPairs{{u"cset"_s, u"1"_s}, {u"cond"_s, u"diabetes"_s}, {u"cond"_s, u"high bp & salt"_s}}));
}

// The saved body has six leading pairs and then section, food_id and grams for each item.
TEST(MenuRules, SavingListsTheChoicesBeforeEveryItem)
{
    const Result<MenuAnswer> answer = readMenuAnswer(goodAnswer());
    ASSERT_TRUE(answer.ok()) << answer.error().toStdString();
    MenuChoices choices;
    choices.gender = u"m"_s;
    choices.season = u"winter"_s;
    choices.conditions = QStringList{u"anaemia"_s};
    // A copy of the meals, since the answer is const and one portion is changed next.
    std::vector<Meal> meals = answer->meals;
    // Changes the portion from 60 g to 62.5 g, which must be saved as 63: the current amount
    // counts, not the one the answer came with.
    meals[0].items[0].grams = 62.5;
    // The section is repeated for each item, so the three repeated keys stay in step and every
    // food can be matched to its meal by position. Lunch has no items and therefore leaves no
    // trace in the body.
    EXPECT_EQ(menuSavePairs(u"self"_s, u"My plan"_s, choices, meals), (FormPairs{{u"subject"_s, u"self"_s},
                                                                                 {u"name"_s, u"My plan"_s},
                                                                                 {u"gender"_s, u"m"_s},
                                                                                 {u"activity"_s, u"moderate"_s},
                                                                                 {u"goal"_s, u"maintain"_s},
                                                                                 {u"stage"_s, u"none"_s},
                                                                                 {u"section"_s, u"Breakfast"_s},
                                                                                 {u"food_id"_s, u"1042"_s},
                                                                                 {u"grams"_s, u"63"_s},
                                                                                 {u"section"_s, u"Breakfast"_s},
                                                                                 {u"food_id"_s, u"1100"_s},
                                                                                 {u"grams"_s, u"15"_s}}))
        << "season and conditions are not saved; grams are whole";
    // Without meals the six leading pairs remain. The choices still hold a season and a condition
    // here, and neither appears.
    EXPECT_EQ(keysOf(menuSavePairs(u"self"_s, u"Empty"_s, choices, {})),
              (QStringList{u"subject"_s, u"name"_s, u"gender"_s, u"activity"_s, u"goal"_s, u"stage"_s}));
}

TEST(MenuRules, PortionStepsAndAmounts)
{
    // Stepping down is held between 10 and 1000 g. From 10 it stays at 10, from 15 it stops at 10
    // instead of 5, and from 1500 it lands on 1000 instead of 1490. Stepping up has no such bound
    // in these rows: 1500 goes to 1510.
    struct Step
    {
        double grams;
        bool canDown;
        double down;
        double up;
    } steps[] = {
        {10, false, 10, 20}, {15, true, 10, 25}, {20, true, 10, 30}, {1500, true, 1000, 1510}, {1000, true, 990, 1010}};
    for (const Step& s : steps) {
        EXPECT_EQ(canStepDown(s.grams), s.canDown) << s.grams;
        EXPECT_EQ(stepDownMenu(s.grams), s.down) << s.grams;
        EXPECT_EQ(stepUp(s.grams), s.up) << s.grams;
    }

    // The values belong to baseGrams and are scaled to grams: 300 × 160 / 150 = 320.
    MenuItem item;
    item.values = Json::parse(R"({"kcal": 300, "protein_g": "12"})");
    item.baseGrams = 150;
    item.grams = 160;
    EXPECT_DOUBLE_EQ(itemAmount(item, "kcal"), 320.0) << "scaled by grams over base grams";
    EXPECT_EQ(itemAmount(item, "protein_g"), 0.0) << "a value that is no number counts as 0";
    // A base of 0 would mean dividing by zero, so the result is set to 0 and no infinity reaches
    // the totals.
    item.baseGrams = 0;
    EXPECT_EQ(itemAmount(item, "kcal"), 0.0) << "no base portion: nothing, whatever the grams";

    const Result<MenuAnswer> answer = readMenuAnswer(goodAnswer());
    ASSERT_TRUE(answer.ok());
    // Items just read count with their full values, 210 + 85, because their portions have not been
    // changed yet. All meals are summed, and Lunch adds nothing.
    EXPECT_DOUBLE_EQ(menuTotal(answer->meals, "kcal"), 295.0);
    EXPECT_DOUBLE_EQ(mealKcal(answer->meals[0]), 295.0);
    // No item gives fibre_g; a missing value adds 0 and does not make the total absent.
    EXPECT_EQ(menuTotal(answer->meals, "fibre_g"), 0.0);
}

// Each case takes a valid answer and damages one member, so a refusal can be traced to that
// member.
TEST(MenuRules, AnswersMissingWhatThePageNeedsFail)
{
    struct Case
    {
        const char* what;
        // Edits the parsed answer in place, which allows a member to be removed as well as
        // replaced.
        std::function<void(Json&)> breakIt;
    } cases[] = {
        {"no meals", [](Json& a) { a.erase("meals"); }},
        {"meals not a list", [](Json& a) { a["meals"] = Json::object(); }},
        {"a meal without a label", [](Json& a) { a["meals"][0].erase("label"); }},
        {"a meal's items not a list", [](Json& a) { a["meals"][0]["items"] = "none"; }},
        {"an item's food id not an integer", [](Json& a) { a["meals"][0]["items"][0]["food"]["id"] = "1042"; }},
        {"an item without a food name", [](Json& a) { a["meals"][0]["items"][0]["food"].erase("name"); }},
        {"an item's grams not a number", [](Json& a) { a["meals"][0]["items"][0]["grams"] = "60"; }},
        {"an item without values", [](Json& a) { a["meals"][0]["items"][0].erase("n"); }},
        {"a preparation that is a text", [](Json& a) { a["meals"][0]["items"][0]["prep"] = "Rinse"; }},
        {"no seasons", [](Json& a) { a.erase("seasons"); }},
        {"no season to choose", [](Json& a) { a["seasons"] = Json::array(); }},
        {"a season that is no text", [](Json& a) { a["seasons"][0] = 3; }},
        {"stages not a list", [](Json& a) { a["stages"] = nullptr; }},
        {"a stage without a key", [](Json& a) { a["stages"][0].erase("key"); }},
        {"no condition keys", [](Json& a) { a.erase("cond_keys"); }},
        {"conditions not a list", [](Json& a) { a["conditions"] = "anaemia"; }},
        {"no target", [](Json& a) { a.erase("target"); }},
        {"a target that is a list", [](Json& a) { a["target"] = Json::array(); }},
    };
    // Without this check the cases below could pass for the wrong reason: if the undamaged answer
    // were refused, every damaged one would be too.
    ASSERT_TRUE(readMenuAnswer(goodAnswer()).ok());
    for (const Case& c : cases) {
        // A fresh answer for each case, so the damage does not add up.
        Json a = goodAnswer();
        c.breakIt(a);
        EXPECT_FALSE(readMenuAnswer(a).ok()) << c.what;
    }
    EXPECT_FALSE(readMenuAnswer(Json::array()).ok());

    // Optional members of another type count as absent.
    Json odd = goodAnswer();
    odd["micro_label"] = Json::array();
    odd["guidance"] = "eat well";
    // Filtered entry by entry: iron_mg is a text and drops out, zinc_mg stays. The same goes for
    // "avoid", which loses the 4 and keeps "Sugar". The required "seasons" is stricter, since one
    // entry that is no text fails the whole answer.
    odd["carry_add"] = Json::parse(R"({"iron_mg": "3", "zinc_mg": 1.5})");
    odd["avoid"] = Json::parse(R"(["Sugar", 4])");
    odd["caution"] = "yes";
    // The current season may be missing, but the list of seasons to choose from may not.
    odd.erase("season");
    const Result<MenuAnswer> read = readMenuAnswer(odd);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->microLabels.empty());
    EXPECT_TRUE(read->guidance.empty());
    ASSERT_EQ(read->carryAdd.size(), 1u);
    EXPECT_EQ(read->carryAdd[0].first, u"zinc_mg"_s);
    EXPECT_EQ(read->avoid, QStringList{u"Sugar"_s});
    EXPECT_FALSE(read->caution);
    EXPECT_EQ(read->season, std::nullopt);
}

// A stage is offered when its sex is "any" or matches the chosen gender. Of the two stages in the
// answer, "f" gets both and "m" gets just "none".
TEST(MenuRules, StagesForWomenAreOfferedOnlyToWomen)
{
    const Result<MenuAnswer> answer = readMenuAnswer(goodAnswer());
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(offeredStages(answer->stages, u"f"_s).size(), 2u);
    const auto men = offeredStages(answer->stages, u"m"_s);
    ASSERT_EQ(men.size(), 1u);
    EXPECT_EQ(men[0].key, u"none"_s);
    EXPECT_EQ(conditionLabel(*answer, u"anaemia"_s), u"Anaemia"_s);
    EXPECT_EQ(conditionLabel(*answer, u"gout"_s), u"gout"_s) << "a key without a label shows itself";
    EXPECT_EQ(capFirst(u"summer"_s), u"Summer"_s);
    // The empty text is checked because it has no first letter to change.
    EXPECT_EQ(capFirst(QString()), QString());
}
