// The server's food table: reading an answer, scaling and summing portions, the per-user cache, portions.

#include "engine/diet/VexoFoods.h"

#include "api/HealthService.h"
#include "engine/diet/DietAnswers.h"
#include "support/Await.h"
#include "support/FakeSite.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks how a food table is read from JSON, how portions are scaled and summed, how loads are
// cached, and how typed portions and gram counts are converted. Most tests parse literal text,
// many through the helper below, which records a failure and hands back an empty table if the text
// does not read, so its caller can carry on. The cache test sends requests to a fake site and
// counts them. The cache is reached by static calls and belongs to no table object, so that test
// empties it both before its first load and at its end.
VexoFoods table(const char* answer)
{
    Result<VexoFoods> read = VexoFoods::fromAnswer(Json::parse(answer));
    EXPECT_TRUE(read.ok()) << answer;
    return read.ok() ? std::move(read).value() : VexoFoods({}, {});
}

std::vector<double> valuesOf(const NutrientAmounts& a)
{
    return a.values();
}

} // namespace

TEST(VexoFoods, ScalesAndSumsPortionsByKey)
{
    struct Case
    {
        const char* what;
        const char* answer;
        // Optional because a portion may name no food; nullopt then gives the same empty result as
        // an id the table lacks.
        std::optional<qint64> id;
        double grams;
        std::vector<double> expected; // empty: no food of that id
    } cases[] = {
        {"values per 100 g scaled to the portion",
         R"({"keys":["kcal","protein_g"],"foods":[{"id":1,"n":[200,10]}]})",
         1,
         50,
         {100.0, 5.0}},
        {"a short list counts its missing values as 0",
         R"({"keys":["kcal","protein_g","fat_g"],"foods":[{"id":1,"n":[200]}]})",
         1,
         100,
         {200.0, 0.0, 0.0}},
        {"values that are no finite number count as 0",
         R"({"keys":["kcal","protein_g","fat_g"],"foods":[{"id":1,"n":["9",null,{"a":1}]}]})",
         1,
         100,
         {0, 0, 0}},
        {"a food without an integer id is left out",
         R"({"keys":["kcal"],"foods":[{"n":[100]},{"id":"2","n":[100]},{"id":2.5,"n":[100]},{"id":3,"n":[300]}]})",
         2,
         100,
         {}},
        {"of two foods with one id the later wins",
         R"({"keys":["kcal"],"foods":[{"id":4,"n":[100]},{"id":4,"n":[250]}]})",
         4,
         100,
         {250.0}},
        {"an absent id", R"({"keys":["kcal"],"foods":[{"id":1,"n":[100]}]})", std::nullopt, 100, {}},
        {"an id not in the table", R"({"keys":["kcal"],"foods":[{"id":1,"n":[100]}]})", 9, 100, {}},
    };
    for (const Case& c : cases) {
        const VexoFoods foods = table(c.answer);
        // Values are per 100 g, so each is multiplied by grams / 100: 200 and 10 at 50 g give 100
        // and 5.
        const NutrientAmounts one = foods.of(c.id, c.grams);
        if (c.expected.empty()) {
            EXPECT_TRUE(one.isEmpty()) << c.what;
            continue;
        }
        // A food that is found carries every key of the table, even when its own list of values is
        // shorter.
        EXPECT_EQ(one.keys(), foods.keys()) << c.what;
        EXPECT_EQ(valuesOf(one), c.expected) << c.what;
    }

    // Of the five entries only ids 3 and 5 stay. A missing id, a text id and a bare 7 are dropped
    // one by one without failing the whole answer, and id 5 is kept although it has no n.
    const VexoFoods skipped = table(
        R"({"keys":["kcal"],"foods":[{"n":[100]},{"id":"2","n":[100]},{"id":3,"n":[300]},7,{"id":5,"extra":[1]}]})");
    ASSERT_EQ(skipped.foods().size(), 2u) << "only the foods with integer ids are kept";
    // extra holds a list, which json::str reads as an empty text; the contains check on the next
    // line is what proves the member is still there.
    EXPECT_EQ(json::str(skipped.foods()[1], "extra"), QString()) << "other members are carried along";
    EXPECT_TRUE(skipped.foods()[1].contains("extra"));

    const VexoFoods two = table(R"({"keys":["kcal","protein_g"],"foods":[{"id":1,"n":[200,10]},{"id":2,"n":[50,1]}]})");
    EXPECT_EQ(valuesOf(two.total({})), (std::vector<double>{0.0, 0.0})) << "no rows: every key at 0";
    // 150 g of food 1 and 200 g of food 2 give kcal 200 × 1.5 + 50 × 2 = 400 and protein 10 × 1.5
    // + 1 × 2 = 17. The rows for id 99 and for no id leave both sums alone.
    EXPECT_EQ(valuesOf(two.total({{1, 150}, {2, 200}, {99, 500}, {std::nullopt, 100}})),
              (std::vector<double>{400.0, 17.0}))
        << "foods not in the table add nothing";
    EXPECT_EQ(two.total({}).value(u"fat_g"_s), std::nullopt) << "a key the table lacks is absent, not 0";
}

TEST(VexoFoods, AnswersThatCannotBeReadFail)
{
    // The answer must be an object, both members must be present as lists, and keys may hold
    // nothing but texts: a single 3 among them refuses the table.
    for (const char* bad : {R"([])", R"("foods")", R"({})", R"({"keys":["kcal"]})", R"({"foods":[]})",
                            R"({"keys":{"kcal":1},"foods":[]})", R"({"keys":["kcal"],"foods":{"1":{}}})",
                            R"({"keys":["kcal",3],"foods":[]})", R"({"keys":null,"foods":null})"})
        EXPECT_FALSE(VexoFoods::fromAnswer(Json::parse(bad)).ok()) << bad;
    EXPECT_TRUE(VexoFoods::fromAnswer(Json::parse(R"({"keys":[],"foods":[]})")).ok()) << "an empty table is a table";
}

TEST(VexoFoods, LoadsOncePerUserName)
{
    // A table left by an earlier test could answer the first load, and served would then stay at
    // 0.
    VexoFoods::dropCache();
    FakeSite site;
    int served = 0;
    QByteArray answer = R"({"keys":["kcal"],"foods":[{"id":1,"name":"Ragi","n":[320]}]})";
    int status = 200;
    // The handler captures by reference, so assigning to answer or status further down changes the
    // next response without registering the route again.
    site.route("GET", u"/api/v1/health/foods"_s, [&](const RecordedRequest&) {
        ++served;
        return FakeResponse::json(answer, status);
    });
    Api api(site.baseUrl());
    HealthService svc(api);

    auto first = await(VexoFoods::load(svc, u"asha"_s));
    for (int i = 0; i < 4; ++i) {
        auto again = await(VexoFoods::load(svc, u"asha"_s));
        // Compares the pointers, so an equal copy would not pass: a hit has to hand out the very
        // same table.
        EXPECT_EQ(again.get(), first.get()) << "a hit answers the kept table and keeps it";
    }
    EXPECT_EQ(served, 1) << "later loads for the same user are answered from the cache";
    EXPECT_EQ(site.requests().back().rawPath, "/api/v1/health/foods") << "no subject";

    auto other = await(VexoFoods::load(svc, u"ravi"_s));
    EXPECT_EQ(served, 2) << "another user fetches anew";
    await(VexoFoods::load(svc, std::nullopt));
    EXPECT_EQ(served, 3) << "and so does a load signed out";

    // A failure reaches the caller and keeps the table that was cached.
    status = 503;
    answer = R"({"detail":"Busy"})";
    try {
        // asha's table was displaced by the two loads after it, so this one goes to the site and
        // meets the 503. A cache that kept one table for each user would have answered it, and
        // served would stay at 3.
        await(VexoFoods::load(svc, u"asha"_s));
        ADD_FAILURE() << "a failed load must throw";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.status(), 503);
        EXPECT_EQ(e.message(), u"Busy"_s);
    }
    EXPECT_EQ(served, 4);
    status = 200;
    // The status is fine this time, but keys is a text, so it is the reading that fails. The
    // caller still gets an ApiException, now with the general text for unreadable answers.
    answer = R"({"keys":"kcal","foods":[]})";
    try {
        await(VexoFoods::load(svc, u"asha"_s));
        ADD_FAILURE() << "an unreadable answer must throw";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), unreadableAnswerText());
    }
    answer = R"({"keys":["kcal"],"foods":[{"id":1,"name":"Ragi","n":[320]},{"id":2,"name":"Bajra","n":[348]}]})";
    // The site would now serve two foods. Getting one, with served still at 5, shows that the
    // signed-out table survived both failures.
    auto kept = await(VexoFoods::load(svc, std::nullopt));
    EXPECT_EQ(served, 5) << "the table cached before both failures is still answered";
    EXPECT_EQ(kept->foods().size(), 1u);

    // A page that added a food drops the cache, so the next load sees the new food.
    VexoFoods::dropCache();
    auto fresh = await(VexoFoods::load(svc, std::nullopt));
    EXPECT_EQ(served, 6);
    EXPECT_EQ(fresh->foods().size(), 2u);
    VexoFoods::dropCache();
}

TEST(VexoFoods, PortionsAreFiniteNumbersAboveZero)
{
    // Besides plain non-numbers this refuses a comma as decimal sign, hexadecimal, zero with a
    // minus sign, and 1e400, which is too large for a double.
    for (const char* bad : {"", "   ", "0", "-5", "abc", "1e400", "nan", "inf", "12,5", "1.2.3", "0x10", "-0"})
        EXPECT_EQ(parsePortion(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_EQ(parsePortion(u" 150.5 "_s), 150.5);
    EXPECT_EQ(parsePortion(u"100"_s), 100.0);
    EXPECT_EQ(parsePortion(u".5"_s), 0.5);
    EXPECT_EQ(parsePortion(u"1e2"_s), 100.0);
    EXPECT_EQ(parsePortion(u"1e5"_s), 100000.0);

    EXPECT_EQ(wholeGrams(149.5), u"150"_s) << "halves away from zero";
    EXPECT_EQ(wholeGrams(150.4), u"150"_s);
    // The result is capped at 10^15. Converting 1e300 directly to an integer type would be
    // undefined behaviour.
    EXPECT_EQ(wholeGrams(1e300), u"1000000000000000"_s) << "any double gives a defined number";
}
