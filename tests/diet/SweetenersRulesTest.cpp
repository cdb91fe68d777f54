// The sweetener ranking's check: which answers reach the page, how their values read, the star and the chip.

#include "engine/diet/Sweeteners.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs small tables of cases through readSweetenersAnswer and verdictColour. The helper below
// glues JSON text into an otherwise valid answer, so a case built with it differs from a good one
// only in the part its label names. The first test asks just whether reading succeeds, the second
// looks at the values that come out, and the third checks colours without any answer. The tests
// share no changing state, so their order does not matter.
Json sweetenersAnswer(const char* sweeteners, const char* extra = "")
{
    // Both arguments are spliced in raw. extra lands between reason and sweeteners, so it has to
    // bring its own leading comma: ,"conditions":[1] with [] gives {"pick":"stevia","reason":"No
    // sugar rise.","conditions":[1],"sweeteners":[]}.
    return Json::parse(std::string(R"({"pick":"stevia","reason":"No sugar rise.")") + extra + R"(,"sweeteners":)" +
                       sweeteners + "}");
}

const char* kStevia = R"({"key":"stevia","name":"Stevia","verdict":"best","gi":0,"kcal":0,"speed":"None",
                          "diabetic":"Suitable","note":"A pinch."})";

} // namespace

TEST(SweetenersRules, AnswersReachThePageOnlyWhenEveryValueReads)
{
    struct Case
    {
        const char* what;
        Json answer;
        // Absent and wrong are different things here: conditions and verdict may be left out, but
        // once present they must be a list of texts and a text, so even a null verdict is refused.
        // gi and kcal may be numbers or texts, but gi may not be missing. One bad sweetener
        // refuses the whole answer.
        bool reads;
    } cases[] = {
        {"a full answer", sweetenersAnswer((std::string("[") + kStevia + "]").c_str()), true},
        {"no sweetener at all", sweetenersAnswer("[]"), true},
        {"conditions absent", sweetenersAnswer("[]"), true},
        {"conditions as a list of texts", sweetenersAnswer("[]", R"(,"conditions":["Diabetes"])"), true},
        {"numbers given as texts", sweetenersAnswer(R"([{"key":"x","name":"X","gi":"55","kcal":"300","speed":"Fast",
                                                  "diabetic":"No","note":""}])"),
         true},
        {"no object", Json::parse("[1]"), false},
        {"no reason", Json::parse(R"({"pick":"x","sweeteners":[]})"), false},
        {"a reason that is a number", Json::parse(R"({"reason":3,"sweeteners":[]})"), false},
        {"no sweeteners", Json::parse(R"({"reason":""})"), false},
        {"sweeteners as an object", Json::parse(R"({"reason":"","sweeteners":{}})"), false},
        {"a sweetener that is a text", sweetenersAnswer(R"(["stevia"])"), false},
        {"a sweetener without gi", sweetenersAnswer(R"([{"key":"x","name":"X","kcal":0,"speed":"","diabetic":"",
                                                  "note":""}])"),
         false},
        {"a null name", sweetenersAnswer(R"([{"key":"x","name":null,"gi":0,"kcal":0,"speed":"","diabetic":"",
                                        "note":""}])"),
         false},
        {"a note that is a list", sweetenersAnswer(R"([{"key":"x","name":"X","gi":0,"kcal":0,"speed":"","diabetic":"",
                                                  "note":["a"]}])"),
         false},
        {"a verdict that is a number", sweetenersAnswer(R"([{"key":"x","name":"X","verdict":1,"gi":0,"kcal":0,
                                                       "speed":"","diabetic":"","note":""}])"),
         false},
        {"a verdict that is null", sweetenersAnswer(R"([{"key":"x","name":"X","verdict":null,"gi":0,"kcal":0,
                                                     "speed":"","diabetic":"","note":""}])"),
         false},
        {"conditions as a text", sweetenersAnswer("[]", R"(,"conditions":"Diabetes")"), false},
        {"a condition that is a number", sweetenersAnswer("[]", R"(,"conditions":[1])"), false},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed
    // label tells which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(bool(readSweetenersAnswer(c.answer)), c.reads) << c.what;
}

TEST(SweetenersRules, ValuesReadAsTheSiteGivesThemAndOnlyThePickIsStarred)
{
    const Json answer = Json::parse(R"({"pick":"stevia","conditions":["Diabetes","Thyroid"],"reason":"Safe.",
        "sweeteners":[
          {"key":"stevia","name":"Stevia","verdict":"best","gi":0,"kcal":0,"speed":"None","diabetic":"Suitable",
           "note":"A pinch."},
          {"key":"honey","name":"Honey","gi":58,"kcal":304.5,"speed":"Moderate","diabetic":"Not advised","note":""}]})");
    Result<SweetenersAnswer> read = readSweetenersAnswer(answer);
    // Stops the test on a failed read, because everything below works on the value.
    ASSERT_TRUE(read);
    const SweetenersAnswer& a = read.value();
    EXPECT_EQ(a.conditions, (QStringList{u"Diabetes"_s, u"Thyroid"_s}));
    EXPECT_EQ(a.reason, u"Safe."_s);
    // Elements 0 and 1 are indexed next, so a wrong size has to end the test here.
    ASSERT_EQ(a.sweeteners.size(), 2u);
    EXPECT_TRUE(a.sweeteners[0].picked);
    EXPECT_FALSE(a.sweeteners[1].picked);
    EXPECT_EQ(a.sweeteners[0].verdict, u"best"_s);
    // Honey has no verdict in the answer, and that stays an empty optional instead of turning into
    // an empty text.
    EXPECT_FALSE(a.sweeteners[1].verdict.has_value());
    // Numbers come out as plain text: 58 gains no decimal point and 304.5 keeps its fraction.
    EXPECT_EQ(a.sweeteners[1].gi, u"58"_s);
    EXPECT_EQ(a.sweeteners[1].kcal, u"304.5"_s);

    // A pick that names no key, or the key's text in another type, stars nothing.
    for (const char* pick : {R"("sugar")", "null", "7"}) {
        // The only key is the text "7", so the pick 7 without quotes shows that a number is not
        // converted before it is compared. An unmatched pick is no error either: the answer still
        // reads.
        Json other = Json::parse(std::string(R"({"pick":)") + pick + R"(,"reason":"",
            "sweeteners":[{"key":"7","name":"Seven","gi":0,"kcal":0,"speed":"","diabetic":"","note":""}]})");
        Result<SweetenersAnswer> r = readSweetenersAnswer(other);
        ASSERT_TRUE(r) << pick;
        EXPECT_FALSE(r.value().sweeteners[0].picked) << pick;
    }
}

TEST(SweetenersRules, VerdictsAreComparedExactly)
{
    struct Case
    {
        std::optional<QString> verdict;
        // Colours are written as alpha, red, green, blue. caution and energy-only share one
        // colour, while an unknown word, a known word in other letter case and an absent verdict
        // all fall back to 0xFF34D399.
        quint32 colour;
    } cases[] = {
        {u"best"_s, 0xFF2BF0A0u},        {u"avoid"_s, 0xFFFF4D6Du},   {u"caution"_s, 0xFFFFB23Fu},
        {u"energy-only"_s, 0xFFFFB23Fu}, {u"Best"_s, 0xFF34D399u},    {u"AVOID"_s, 0xFF34D399u},
        {u"fine"_s, 0xFF34D399u},        {std::nullopt, 0xFF34D399u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdictColour(c.verdict), c.colour) << c.verdict.value_or(u"(absent)"_s).toStdString();
}
