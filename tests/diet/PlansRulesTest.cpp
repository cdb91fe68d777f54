// The plans answer's check and how its plans and items are written out.

#include "AnswerText.h"
#include "engine/diet/Plans.h"
#include "i18n/I18n.h"

#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Edits the answer as text before it is parsed, so a case can hold forms such as 7.0, which a
// parsed value might not keep apart from 7. The text to replace must match the literal below
// exactly, including commas: "id":7, finds the plan, while the item's "id":70, does not match
// because of the comma.
Json plansWith(const std::string& replace = {}, const std::string& with = {})
{
    std::string text = R"({"diet":[{"id":7,"kind":"diet","name":"Thali","active":true,"notes":"",
            "items":[{"id":70,"section":"Lunch","title":"Dal — 1 cup","detail":"","n":{"kcal":180,"protein":9.5},
                      "metric":""}],
            "totals":{"kcal":1650,"protein":60,"carbs":220,"fat":45,"fibre":30}}],
        "workout":[{"id":8,"kind":"workout","name":"Walks","items":[{"id":80,"section":"Main","title":"Walk",
            "weekday":2,"detail":"Brisk","metric":"30 minutes"}]}],
        "target_kcal":1800,"weekdays":["Mon","Tue","Wed"],"diet_sections":["Lunch"],"workout_sections":["Main"]})";
    return answerWith(std::move(text), replace, with);
}

} // namespace

// The page may rely on what passes here. Lists of plans, items, notes, totals and the target may
// be missing, but a member that is present with the wrong type fails the whole answer, even an
// optional one.
TEST(PlansRules, AnswersReachThePageOnlyWhenEveryCardAndDialogCanBeBuilt)
{
    // Ids must be whole numbers because they become part of request paths, as planPath and
    // planItemRemovePath show further down. So 7.0 reads, while 7.5, "7" and "../70" fail.
    // Weekdays and both section lists are required, since the dialogs offer them as choices; the
    // weekdays may be empty, the sections may not.
    struct Case
    {
        const char* what;
        Json answer;
        bool reads;
    } cases[] = {
        {"a full answer", plansWith(), true},
        {"no plans at all", plansWith(R"("diet":[)", R"("x":[)"), true},
        {"no target", plansWith(R"("target_kcal":1800,)", ""), true},
        {"a plan without items, notes and totals",
         Json::parse(R"({"workout":[{"id":1,"kind":"workout","name":"A"}],"weekdays":[],"diet_sections":["L"],
                         "workout_sections":["M"]})"),
         true},
        {"an id written as a whole double", plansWith(R"("id":7,)", R"("id":7.0,)"), true},
        {"an item without weekday, n and metric", plansWith(R"("weekday":2,)", ""), true},
        {"not an object", Json::parse("[]"), false},
        {"a plan id that is a text", plansWith(R"("id":7,)", R"("id":"7",)"), false},
        {"a plan id with a fraction", plansWith(R"("id":7,)", R"("id":7.5,)"), false},
        {"a plan without an id", plansWith(R"("id":8,)", ""), false},
        {"an item id that is a path", plansWith(R"("id":70,)", R"("id":"../70",)"), false},
        {"a plan without a name", plansWith(R"("name":"Walks",)", ""), false},
        {"a kind that is a number", plansWith(R"("kind":"workout")", R"("kind":2)"), false},
        {"items that are an object",
         Json::parse(R"({"diet":[{"id":1,"kind":"diet","name":"A","items":{}}],"weekdays":[],"diet_sections":["L"],
                         "workout_sections":["M"]})"),
         false},
        {"a weekday that is a name", plansWith(R"("weekday":2)", R"("weekday":"Wed")"), false},
        {"a title that is a number", plansWith(R"("title":"Walk")", R"("title":5)"), false},
        {"kcal of a portion that is a text", plansWith(R"("kcal":180)", R"("kcal":"180")"), false},
        {"totals that are a list",
         plansWith(R"("totals":{"kcal":1650,"protein":60,"carbs":220,"fat":45,"fibre":30})", R"("totals":[1650])"),
         false},
        {"a target that is a text", plansWith(R"("target_kcal":1800)", R"("target_kcal":"1800")"), false},
        {"no weekdays", plansWith(R"("weekdays":["Mon","Tue","Wed"],)", ""), false},
        {"weekdays holding a number", plansWith(R"(["Mon","Tue","Wed"])", R"(["Mon",2])"), false},
        {"no meal to choose", plansWith(R"("diet_sections":["Lunch"])", R"("diet_sections":[])"), false},
        {"no part of a workout", plansWith(R"(,"workout_sections":["Main"])", ""), false},
        {"a plan that is null", plansWith(R"("workout":[{)", R"("workout":[null,{)"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(readPlansAnswer(c.answer)), c.reads) << c.what;

    const Result<PlansAnswer> read = readPlansAnswer(plansWith());
    ASSERT_TRUE(read);
    // The sizes are asserted before the elements are used, so a wrong count ends the test instead
    // of reading past the end.
    ASSERT_EQ(read->diet.size(), 1u);
    ASSERT_EQ(read->workout.size(), 1u);
    EXPECT_EQ(read->diet[0].id, 7);
    EXPECT_TRUE(read->diet[0].diet);
    EXPECT_FALSE(read->workout[0].diet);
    // The weekday is an index into "weekdays" counted from 0, so 2 means "Wed".
    EXPECT_EQ(read->workout[0].items[0].weekday, 2);
}

TEST(PlansRules, OnlyFalseTurnsAPlanOffAndOnlyTheKindDietMakesADietPlan)
{
    // The text put in place of "active":true, in the answer. The empty one removes the member
    // together with its comma, which keeps the JSON valid.
    struct Case
    {
        const char* active;
        bool on;
    } cases[] = {{R"("active":false,)", false},
                 {R"("active":true,)", true},
                 {"", true},
                 {R"("active":0,)", true},
                 {R"("active":"no",)", true}};
    // A missing member, 0 and "no" all leave the plan on; nothing but a literal false turns it
    // off.
    for (const Case& c : cases) {
        const Result<PlansAnswer> read = readPlansAnswer(plansWith(R"("active":true,)", c.active));
        ASSERT_TRUE(read) << c.active;
        EXPECT_EQ(read->diet[0].active, c.on) << c.active;
    }
    // A plan in the diet list whose kind is not "diet" is drawn as a workout plan.
    const Result<PlansAnswer> read = readPlansAnswer(plansWith(R"("kind":"diet")", R"("kind":"yoga")"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->diet[0].diet);
}

// A title is split at its last " — ". The part before it is looked up in the catalogue and the
// part after it is kept as written.
TEST(PlansRules, TitlesTranslateTheDishAndKeepTheAmount)
{
    // The entry for "— 1 cup" is there on purpose: "Dal — 1 cup" must keep its amount untranslated
    // although the catalogue has a matching text.
    loadCatalogue(
        QString::fromUtf8(R"({"hi":{"Dal":"दाल","Poha":"पोहा","Rice — dal":"चावल-दाल","— 1 cup":"— 1 कप"}})"));
    AppLang::instance().set(u"hi"_s);
    // "Rice — dal — 2 cups" gives the dish "Rice — dal" and the amount "2 cups"; a split at the
    // first separator would look up "Rice" and miss. "Upma — " has no amount after the separator
    // and comes back unchanged.
    struct Case
    {
        QString title;
        QString shown;
    } cases[] = {
        {u"Dal — 1 cup"_s, u"दाल — 1 cup"_s},
        {u"— 1 cup"_s, u"— 1 कप"_s}, // the separator at the very start: translated whole
        {u"Poha"_s, u"पोहा"_s},
        {u"Rice — dal — 2 cups"_s, u"चावल-दाल — 2 cups"_s}, // only the last separator splits
        {u"Upma — "_s, u"Upma — "_s},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planItemTitle(c.title), c.shown) << c.title.toStdString();
    // Language and catalogue are shared by the whole program, and later tests compare English
    // texts. The checks above use EXPECT, which does not end the test, so this reset is reached
    // even when one of them fails.
    AppLang::instance().set(u"en"_s);
    loadCatalogue(QString());
}

TEST(PlansRules, TheTotalsLineShowsTheTargetOnlyWhenTheAnswerHasOne)
{
    // Energy is written in whole kcal, 1650.4 as 1650. The other amounts get one decimal at most,
    // 220.25 as 220.3 and 45.0 as 45, and null becomes a dash.
    const Json totals = Json::parse(R"({"kcal":1650.4,"protein":60,"carbs":220.25,"fat":45.0,"fibre":null})");
    EXPECT_EQ(planTotalsLine(totals, Json(1800)),
              u"1650 kcal / 1800 · 60 g protein · 220.3 g carbs · 45 g fat · — g fibre"_s);
    // A target of 0 is still shown: what decides is whether the answer has a target, not its
    // value.
    EXPECT_EQ(planTotalsLine(totals, Json(0)),
              u"1650 kcal / 0 · 60 g protein · 220.3 g carbs · 45 g fat · — g fibre"_s);
    EXPECT_EQ(planTotalsLine(totals, std::nullopt),
              u"1650 kcal · 60 g protein · 220.3 g carbs · 45 g fat · — g fibre"_s);
}

TEST(PlansRules, ItemsGroupBySectionInTheOrderTheSectionsFirstOccur)
{
    // Ids equal positions, so the checks below can tell which item ended up in which group.
    std::vector<PlanItem> items(5);
    const char* sections[] = {"Breakfast", "Lunch", "Breakfast", "", ""};
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].id = qint64(i);
        items[i].section = QString::fromLatin1(sections[i]);
    }
    // The groups point into items, which must therefore outlive them and not be resized while they
    // are in use.
    const std::vector<PlanGroup> groups = groupBySection(items);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].section, u"Breakfast"_s);
    ASSERT_EQ(groups[0].items.size(), 2u);
    // The second Breakfast item comes after Lunch in the list but joins the first group, so equal
    // sections need not be neighbours.
    EXPECT_EQ(groups[0].items[1]->id, 2);
    EXPECT_EQ(groups[1].section, u"Lunch"_s);
    // Items without a section form a group of their own and are not dropped.
    EXPECT_EQ(groups[2].section, QString());
    EXPECT_EQ(groups[2].items.size(), 2u);
}

TEST(PlansRules, AnItemsLinesAndADayOutsideTheWeekdays)
{
    const QStringList weekdays{u"Mon"_s, u"Tue"_s, u"Wed"_s};
    PlanItem item;
    item.title = u"Walk"_s;
    item.metric = u"30 minutes"_s;
    // Without a weekday the line is the title alone. In the same way an empty detail leaves no
    // separator before the metric.
    EXPECT_EQ(planItemLine(weekdays, item), u"Walk"_s);
    EXPECT_EQ(planItemDetail(item), u"30 minutes"_s);
    item.weekday = 1;
    item.detail = u"Brisk"_s;
    // Index 1 is the second weekday, "Tue".
    EXPECT_EQ(planItemLine(weekdays, item), u"Tue · Walk"_s);
    EXPECT_EQ(planItemDetail(item), u"Brisk · 30 minutes"_s);
    // With "n" the portion's energy and protein take the place of the metric.
    item.hasN = true;
    // The metric still holds "30 minutes", so the text below shows that it is left out and not
    // merely empty. 9.25 is written as 9.3.
    item.kcal = 180.4;
    item.protein = 9.25;
    EXPECT_EQ(planItemDetail(item), u"Brisk · 180 kcal · 9.3 g protein"_s);
    // 9 lies beyond the three weekdays, so the number itself is shown instead of reading outside
    // the list.
    item.weekday = 9;
    EXPECT_EQ(planItemLine(weekdays, item), u"9 · Walk"_s);
    EXPECT_EQ(planItemDetail(PlanItem{}), QString());

    // The day choice: every day first, the listed days by index, then the days of the items outside the list.
    std::vector<PlanItem> items(3);
    // The outside days come sorted, -1 before 9, although the item with 9 is first. Day 1 is
    // already a listed weekday and is not offered twice.
    items[0].weekday = 9;
    items[1].weekday = 1;
    items[2].weekday = -1;
    const QList<QPair<QString, QString>> options = dayOptions(weekdays, items);
    // The first text of each pair is the value and the second the label; an empty value stands for
    // every day.
    const QList<QPair<QString, QString>> expected{{QString(), u"Every day"_s}, {u"0"_s, u"Mon"_s}, {u"1"_s, u"Tue"_s},
                                                  {u"2"_s, u"Wed"_s},          {u"-1"_s, u"-1"_s}, {u"9"_s, u"9"_s}};
    EXPECT_EQ(options, expected);
}

TEST(PlansRules, PathsAndPortions)
{
    // The caller's suffix brings its own leading slash.
    EXPECT_EQ(planPath(12, u"/toggle"_s), u"/lms/health/plan/12/toggle"_s);
    EXPECT_EQ(planItemRemovePath(12, 340), u"/lms/health/plan/12/item/340/delete"_s);
    // 152.5 and 152.49 lie on either side of the limit; rounding halves to the even number would
    // give 152 for both.
    EXPECT_EQ(gramsText(152.5), u"153"_s);
    EXPECT_EQ(gramsText(152.49), u"152"_s);
    EXPECT_EQ(gramsText(100), u"100"_s);
}
