// The dish list and dish answers' checks, the search on the device, the filters' query and the shares' colours.

#include "engine/diet/Dishes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Members without the outer braces, ready to be spliced into an answer. Regions and badges are
// maps with key and label, meals and seasons plain texts, so a full answer covers both ways of
// writing an option.
const char* kOptions = R"("regions":[{"key":"south","label":"South India"}],"meals":["Lunch"],
                           "seasons":["all","winter"],"badges":[{"key":"heart","label":"Heart healthy"}])";

// Both arguments go in as raw JSON, so a case can send a wrong type. `extra` follows the dishes
// directly and must be empty or begin with its own comma; the comma before the options is added
// here.
Json listWith(const std::string& dishes, const std::string& extra = R"(,"total":1)")
{
    return Json::parse(R"({"dishes":)" + dishes + extra + "," + kOptions + "}");
}

const char* kDosa = R"({"id":7,"name":"Masala Dosa","region":"South India","meal":"Breakfast","kcal":312.4,
                        "protein_g":7.25,"prep":"Crisp","nature":"cooling"})";

// Raw JSON again, so a text can stand where a map or list belongs. The dish has neither prep nor
// badges, and the test of the shares relies on that.
Json detailWith(const std::string& pct, const std::string& keys)
{
    return Json::parse(R"({"dish":{"name":"Dal","region":"North India","meal":"Lunch","serving_g":150},
        "totals":{"kcal":220,"protein_g":12.5,"carbs_g":30,"fat_g":5,"fibre_g":6},
        "pct":)" + pct +
                       R"(,"resolved":[{"name":"Red gram, dal","grams":50}],"micro_keys":)" + keys + "}");
}

} // namespace

// One unreadable part refuses the whole list. Numbers are judged by their JSON type, not their
// value: 7.0 fails as an id although it is whole, and "1" fails as a total. An empty dish list
// still reads, while an empty season list does not.
TEST(DishesRules, ListAnswersReachThePageOnlyWhenEveryPartReads)
{
    const std::string one = std::string("[") + kDosa + "]";
    struct Case
    {
        const char* what;
        Json answer;
        bool reads;
    } cases[] = {
        {"a full answer", listWith(one), true},
        {"no dish matches", listWith("[]", R"(,"total":0)"), true},
        {"no total", listWith(one, ""), true},
        {"a dish without prep or nature",
         listWith(R"([{"id":1,"name":"Poha","region":"West","meal":"Breakfast","kcal":200,"protein_g":4}])"), true},
        {"no object", Json::parse("[]"), false},
        {"no dishes", Json::parse(std::string("{") + kOptions + "}"), false},
        {"dishes as an object", listWith("{}"), false},
        {"a total that is a text", listWith(one, R"(,"total":"1")"), false},
        {"no regions", Json::parse(R"({"dishes":[],"meals":["a"],"seasons":["a"],"badges":["a"]})"), false},
        {"an empty season list",
         Json::parse(R"({"dishes":[],"regions":["a"],"meals":["a"],"seasons":[],"badges":["a"]})"), false},
        {"an option map without its key",
         Json::parse(R"({"dishes":[],"regions":[{"label":"A"}],"meals":["a"],"seasons":["a"],"badges":["a"]})"), false},
        {"an option that is a list",
         Json::parse(R"({"dishes":[],"regions":[["a"]],"meals":["a"],"seasons":["a"],"badges":["a"]})"), false},
        {"an id that is a text", listWith(R"([{"id":"7","name":"A","region":"R","meal":"M","kcal":1,"protein_g":1}])"),
         false},
        {"an id with a fraction", listWith(R"([{"id":7.5,"name":"A","region":"R","meal":"M","kcal":1,"protein_g":1}])"),
         false},
        {"an id written as a decimal",
         listWith(R"([{"id":7.0,"name":"A","region":"R","meal":"M","kcal":1,"protein_g":1}])"), false},
        {"no id", listWith(R"([{"name":"A","region":"R","meal":"M","kcal":1,"protein_g":1}])"), false},
        {"energy as a text", listWith(R"([{"id":1,"name":"A","region":"R","meal":"M","kcal":"1","protein_g":1}])"),
         false},
        {"a null name", listWith(R"([{"id":1,"name":null,"region":"R","meal":"M","kcal":1,"protein_g":1}])"), false},
        {"a prep that is a map",
         listWith(R"([{"id":1,"name":"A","region":"R","meal":"M","kcal":1,"protein_g":1,"prep":{}}])"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(readDishList(c.answer)), c.reads) << c.what;

    // Read again without a total, to check the values and not just the success. The count then
    // comes from the dishes sent: one dish gives the text "1".
    Result<DishList> read = readDishList(listWith(one, ""));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->total, u"1"_s) << "without a total, the dishes sent";
    // An ASSERT, because the lines below index the list and a failed EXPECT would carry on into
    // it.
    ASSERT_EQ(read->regions.size(), 1);
    EXPECT_EQ(read->regions[0].value, u"south"_s);
    EXPECT_EQ(read->regions[0].label, u"South India"_s);
    EXPECT_TRUE(read->regions[0].named);
    // seasons[1] is the plain text "winter". `named` is set for an option that brought its own
    // label, like the region above, and clear for a bare text.
    EXPECT_FALSE(read->seasons[1].named);
    EXPECT_EQ(read->dishes[0].id, 7);
    EXPECT_EQ(read->dishes[0].prep, u"Crisp"_s);
}

TEST(DishesRules, SearchMatchesTheNameOrItsTranslationAsTyped)
{
    std::vector<DishRow> dishes(3);
    dishes[0].name = u"Masala Dosa"_s;
    dishes[1].name = u"Palak Paneer"_s;
    dishes[2].name = u"Poha"_s;
    // Plays the translator and returns a name it does not know unchanged. "PA" finds "Palak
    // Paneer" although the translation holds no such letters, so the name itself is searched as
    // well, and without regard to case.
    const auto hindi = [](const QString& s) {
        return s == u"Palak Paneer" ? u"पालक पनीर"_s : s == u"Poha" ? u"पोहा"_s : s;
    };
    struct Case
    {
        QString query;
        std::vector<int> shown;
    } cases[] = {
        {QString(), {0, 1, 2}},
        {u"dosa"_s, {0}},
        {u"PA"_s, {1}},
        {u"पनीर"_s, {1}},
        {u"पो"_s, {2}},
        {u"a"_s, {0, 1, 2}},
        {u" dosa"_s, {0}}, // not trimmed: "Masala Dosa" holds " dosa" but
                           // not "dosa "
        {u"dosa "_s, {}},
        {u"idli"_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchingDishes(dishes, c.query, hindi), c.shown) << c.query.toStdString();
}

// The key keeps a place for each of four values, with three bars even when all are empty, so a
// meal in second place cannot be mistaken for another filter. The query leaves empty values out
// instead.
TEST(DishesRules, FiltersMakeTheKeyAndAQueryWithoutEmptyValues)
{
    DishFilters f;
    EXPECT_EQ(f.key(), u"|||"_s);
    EXPECT_TRUE(f.query().isEmpty());
    f.meal = u"Lunch"_s;
    f.suits = u"heart"_s;
    EXPECT_EQ(f.key(), u"|Lunch||heart"_s);
    const Fields q = f.query();
    ASSERT_EQ(q.entries().size(), 2);
    EXPECT_EQ(q.entries()[0], qMakePair(u"meal"_s, u"Lunch"_s));
    // The `suits` filter travels under the name "for".
    EXPECT_EQ(q.entries()[1], qMakePair(u"for"_s, u"heart"_s));

    EXPECT_EQ(seasonName(u"all"_s), u"All seasons"_s);
    EXPECT_EQ(seasonName(u"winter"_s), u"Winter"_s);
    EXPECT_EQ(natureMark(u"cooling"_s), u"❄️"_s);
    EXPECT_EQ(natureMark(u"warming"_s), u"🔥"_s);
    // Marks go by the exact spelling: a capital letter already gives an empty text.
    EXPECT_EQ(natureMark(u"Cooling"_s), QString());
}

TEST(DishesRules, DetailKeepsTheSharesItCanShowAndRefusesWhatItCannotRead)
{
    // Five keys are listed and three shares come back: calcium_mg is null and vit_b12_ug has no
    // entry in pct, and both are dropped without refusing the answer. A share of the wrong type,
    // as in the first broken case below, does refuse it.
    Result<DishDetail> read = readDishDetail(detailWith(R"({"iron_mg":30,"calcium_mg":null,"zinc_mg":12.5,"odd_ug":1})",
                                                        R"(["iron_mg","calcium_mg","vit_b12_ug","zinc_mg","odd_ug"])"));
    ASSERT_TRUE(read) << read.error().toStdString();
    ASSERT_EQ(read->shares.size(), 3u);
    EXPECT_EQ(read->shares[0].key, u"iron_mg"_s);
    EXPECT_EQ(read->shares[1].key, u"zinc_mg"_s);
    EXPECT_EQ(read->shares[2].key, u"odd_ug"_s);
    EXPECT_TRUE(read->badges.isEmpty());
    EXPECT_TRUE(read->prep.isEmpty());

    struct Case
    {
        const char* what;
        Json answer;
    } broken[] = {
        {"a share that is a text", detailWith(R"({"iron_mg":"30"})", R"(["iron_mg"])")},
        {"keys that are not a list", detailWith("{}", R"("iron_mg")")},
        {"a key that is a number", detailWith("{}", "[1]")},
        {"no pct", Json::parse(R"({"dish":{"name":"A","region":"R","meal":"M","serving_g":1},
            "totals":{"kcal":1,"protein_g":1,"carbs_g":1,"fat_g":1,"fibre_g":1},"resolved":[],"micro_keys":[]})")},
        {"a total missing", Json::parse(R"({"dish":{"name":"A","region":"R","meal":"M","serving_g":1},
            "totals":{"kcal":1,"protein_g":1,"carbs_g":1,"fat_g":1},"pct":{},"resolved":[],"micro_keys":[]})")},
        {"no serving", Json::parse(R"({"dish":{"name":"A","region":"R","meal":"M"},
            "totals":{"kcal":1,"protein_g":1,"carbs_g":1,"fat_g":1,"fibre_g":1},"pct":{},"resolved":[],
            "micro_keys":[]})")},
        {"a badge without a label", Json::parse(R"({"dish":{"name":"A","region":"R","meal":"M","serving_g":1,
            "badges":[{"key":"x"}]},"totals":{"kcal":1,"protein_g":1,"carbs_g":1,"fat_g":1,"fibre_g":1},"pct":{},
            "resolved":[],"micro_keys":[]})")},
        {"an ingredient without grams", Json::parse(R"({"dish":{"name":"A","region":"R","meal":"M","serving_g":1},
            "totals":{"kcal":1,"protein_g":1,"carbs_g":1,"fat_g":1,"fibre_g":1},"pct":{},"resolved":[{"name":"x"}],
            "micro_keys":[]})")},
        {"no dish", Json::parse(R"({"totals":{},"pct":{},"resolved":[],"micro_keys":[]})")},
    };
    for (const Case& c : broken)
        EXPECT_FALSE(readDishDetail(c.answer)) << c.what;
}

// The values close in on the limits of the tripled share: 16.6 gives 49.8 and 16.7 gives 50.1,
// 28.3 gives 84.9 and 28.4 gives 85.2, and the colour changes within each pair. There is an upper
// limit too: 50 gives 150 and keeps the colour of 30, while 60 gives 180 and drops to that of 20.
TEST(DishesRules, ASharesColourIsThatOfThreeTimesIt)
{
    struct Case
    {
        double pct;
        quint32 colour;
    } cases[] = {{30, 0xFF2BF0A0u},   {20, 0xFFFFB23Fu},   {10, 0xFFFF4D6Du},   {60, 0xFFFFB23Fu},  {50, 0xFF2BF0A0u},
                 {16.6, 0xFFFF4D6Du}, {16.7, 0xFFFFB23Fu}, {28.3, 0xFFFFB23Fu}, {28.4, 0xFF2BF0A0u}};
    for (const Case& c : cases)
        EXPECT_EQ(dishShareColour(c.pct), c.colour) << c.pct;
}
