// The water plan's check and the lines under its items.

#include "AnswerText.h"
#include "engine/diet/Water.h"

#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Checks which water plans are accepted and how an item's details become the line under it. The
// helper holds one complete plan and passes it to answerWith together with a piece of text and its
// replacement, so a case built with it changes the good plan in one spot. Other cases parse their
// own short text.
Json planWith(const std::string& replace = {}, const std::string& with = {})
{
    // The cases quote pieces of this text letter for letter, so a change of spacing, order or
    // punctuation here has to be carried over to them. Where a member is removed its comma goes
    // too, as in "glasses":10, so that the rest stays valid JSON.
    std::string text = R"({"environments":[{"key":"moderate","label":"Moderate climate"}],
        "plan":{"water":{"glasses":10,"litres":2.5,"schedule":["On waking"],"note":"Sip."},
                "fruits":{"servings":"2 servings","when":["noon"],"picks":["Guava"],"note":""},
                "beverages":[{"name":"Chaas","qty":"1 glass"}],"snacks":[],"detox":[],"activities":["Walk"]}})";
    return answerWith(std::move(text), replace, with);
}

} // namespace

TEST(WaterRules, AnswersReachThePageOnlyWhenEveryCardCanBeDrawn)
{
    struct Case
    {
        const char* what;
        Json answer;
        // glasses may be a number or a text, but litres must be a number. Lists such as snacks may
        // be empty yet not absent, while conditions may be left out altogether.
        bool reads;
    } cases[] = {
        {"a full plan", planWith(), true},
        {"glasses as a text", planWith(R"("glasses":10)", R"("glasses":"8-10")"), true},
        {"conditions given", planWith(R"("plan":)", R"("conditions":["Diabetes"],"plan":)"), true},
        {"an item with null extras", planWith(R"("qty":"1 glass")", R"("qty":null,"note":null)"), true},
        {"no object", Json::parse("[]"), false},
        {"no environment to choose", planWith(R"([{"key":"moderate","label":"Moderate climate"}])", "[]"), false},
        {"an environment without a key", planWith(R"("key":"moderate",)", ""), false},
        {"an environment key that is a number", planWith(R"("key":"moderate")", R"("key":3)"), false},
        {"litres as a text", planWith(R"("litres":2.5)", R"("litres":"2.5")"), false},
        {"no glasses", planWith(R"("glasses":10,)", ""), false},
        {"a schedule that is a text", planWith(R"(["On waking"])", R"("On waking")"), false},
        {"no fruits", planWith(R"("fruits":{)", R"("fruit":{)"), false},
        {"picks that hold an object", planWith(R"(["Guava"])", R"([{}])"), false},
        {"an item without a name", planWith(R"("name":"Chaas",)", ""), false},
        {"an item whose qty is a list", planWith(R"("qty":"1 glass")", R"("qty":[1])"), false},
        {"snacks absent", planWith(R"("snacks":[],)", ""), false},
        {"activities null", planWith(R"(["Walk"])", "null"), false},
        {"conditions as an object", planWith(R"("plan":)", R"("conditions":{},"plan":)"), false},
        {"a null plan", Json::parse(R"({"environments":[{"key":"a","label":"A"}],"plan":null})"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(readWaterAnswer(c.answer)), c.reads) << c.what;

    Result<WaterAnswer> read = readWaterAnswer(planWith(R"("glasses":10)", R"("glasses":"8-10")"));
    ASSERT_TRUE(read);
    // The range is kept as written, not cut down to a number.
    EXPECT_EQ(read.value().glasses, u"8-10"_s);
    EXPECT_EQ(read.value().litres, 2.5);
    // The name is not among the parts, and the beverage has no other details, so its quantity
    // stands alone.
    EXPECT_EQ(read.value().beverages.at(0).parts, QStringList{u"1 glass"_s});
}

TEST(WaterRules, AnItemsLineSkipsWhatIsAbsentOrADash)
{
    struct Case
    {
        const char* item;
        QString line;
    } cases[] = {
        {R"({"name":"a","qty":"1 glass","freq":"daily","when":"noon","note":"Cools"})",
         u"1 glass · daily · noon · Cools"_s},
        {R"({"name":"a","qty":"—","freq":"daily","when":"noon","note":""})", u"daily · noon"_s},
        {R"({"name":"a"})", QString()},
        {R"({"name":"a","when":"—","note":"Only this"})", u"Only this"_s},
        {R"({"name":"a","qty":2,"freq":null})", u"2"_s},
    };
    // The parts come in the order qty, freq, when, note, whatever is missing. A number is turned
    // into text, so qty 2 with a null freq gives "2". An item with a name alone gives no parts,
    // and the empty text they join to equals QString().
    for (const Case& c : cases)
        EXPECT_EQ(waterItemParts(Json::parse(c.item)).join(u" · "_s), c.line) << c.item;
}
