/*
 * Pins how dosha counts, percentages, levels, rankings and advice come out of one JSON document
 * combined with a user's input. Each test builds its object from fixtureJson through ayurFrom,
 * stops if that gives nothing, and feeds table rows to the call under test. Many results are
 * compared as whole dumped text, so key order, rounding and nulls are all fixed by the expected
 * strings. The small helpers turn short literals into the QMaps the calls take. The tests share no
 * state of their own, but their numbers rest on the fixture's content, so a change there can move
 * rows in several tests.
 */
#include "AyurFixture.h"

#include <optional>

namespace {

// Numbers the values in the order given, padded to two digits, so eleven values get the keys q01
// to q11. The keys have to differ, because QMap::insert replaces the value of a key that is
// already there and an answer would be lost.
QMap<QString, QString> answers(std::initializer_list<const char*> doshas)
{
    QMap<QString, QString> out;
    int i = 0;
    for (const char* d : doshas)
        out.insert(QStringLiteral("q%1").arg(++i, 2, 10, QLatin1Char('0')), QString::fromUtf8(d));
    return out;
}

// Builds answers from counts alone. One running number spans the three doshas, so repeat(3, 1, 1)
// gives q01 to q03 Vata, q04 Pitta and q05 Kapha; a count of 0 adds nothing.
QMap<QString, QString> repeat(int v, int p, int k)
{
    QMap<QString, QString> out;
    int i = 0;
    // Only the first element names std::pair. It fixes the element type as a pair of const char*
    // and int, and the two bare braces convert to that type.
    for (auto [dosha, n] : {std::pair{"Vata", v}, {"Pitta", p}, {"Kapha", k}})
        for (int j = 0; j < n; ++j)
            out.insert(QStringLiteral("q%1").arg(++i, 2, 10, QLatin1Char('0')), QString::fromLatin1(dosha));
    return out;
}

using Pairs = std::vector<std::pair<const char*, const char*>>;
using Signs = std::vector<std::pair<const char*, qint64>>;

// A key listed twice keeps its last value, since insert overwrites.
QMap<QString, QString> texts(const Pairs& pairs)
{
    QMap<QString, QString> out;
    for (const auto& [k, v] : pairs)
        out.insert(QString::fromUtf8(k), QString::fromUtf8(v));
    return out;
}

// Values go in unchecked, so a row can hand over 3 or -1 to see how answers outside the range are
// treated.
QMap<QString, qint64> signs(const Signs& pairs)
{
    QMap<QString, qint64> out;
    for (const auto& [k, v] : pairs)
        out.insert(QString::fromUtf8(k), v);
    return out;
}

// A missing result becomes the bare word none, which no JSON dump can produce: a JSON string would
// carry quotes, an empty list reads [] and a null reads null.
std::string optionalDump(const std::optional<Json>& v)
{
    return v ? v->dump() : std::string("none");
}

} // namespace

// Taken together the rows fix three outcomes. All three counts within one of each other and at
// least 6 answers give tridoshic; otherwise a gap of at most 1 between the first two gives dual,
// and a gap of 2 gives single. Counts of 2, 2, 1 are as close as 2, 2, 2 but stay dual, because
// they are only 5 answers.
TEST(AyurvedaScoring, ConstitutionFromTheQuiz)
{
    const auto ay = ayurFrom(fixtureJson());
    const auto hi = ayurFrom(fixtureJson(), QStringLiteral("hi"));
    // Both objects are dereferenced below, so a failed build has to leave the test here.
    ASSERT_TRUE(ay && hi);
    // Percentages are rounded one by one and need not add up to 100: 3, 2 and 2 of 7 give 43, 29
    // and 29. In the last row the divisor is 8, not 11, as three values name no dosha, lower-case
    // vata among them. There 1 of 8 is 12.5 and becomes 12, while 3 of 8 is 37.5 and becomes 38.
    const struct
    {
        const char* what;
        QMap<QString, QString> answers;
        // The raw strings need the ~ delimiter: names such as "Vata-Pitta (dual)" contain a
        // closing bracket followed by a quote, which would end a plain raw string early. Adjacent
        // pieces join into one string without a separator.
        const char* expected;
        const char* hindiName;
    } cases[] = {
        {"no answers: total taken as 1, the fixed order decides",
         {},
         R"~({"counts":{"Vata":0,"Pitta":0,"Kapha":0},"pct":{"Vata":0,"Pitta":0,"Kapha":0},"ranked":["Vata","Pitta","Kapha"],)~"
         R"~("dominant":"Vata","second":"Pitta","primary":["Vata","Pitta"],"type_key":"Vata-Pitta","type_name":"Vata-Pitta (dual)"})~",
         "वात-पित्त (द्विदोषज)"},
        {"within one of each other with 7 answers: tridoshic", repeat(3, 2, 2),
         R"~({"counts":{"Vata":3,"Pitta":2,"Kapha":2},"pct":{"Vata":43,"Pitta":29,"Kapha":29},"ranked":["Vata","Pitta","Kapha"],)~"
         R"~("dominant":"Vata","second":"Pitta","primary":["Vata","Pitta"],"type_key":"Tridosha","type_name":"Tridoshic (balanced)"})~",
         "त्रिदोषज (संतुलित)"},
        {"three-way tie with 6 answers: tridoshic, first two in dosha order", repeat(2, 2, 2),
         R"~({"counts":{"Vata":2,"Pitta":2,"Kapha":2},"pct":{"Vata":33,"Pitta":33,"Kapha":33},"ranked":["Vata","Pitta","Kapha"],)~"
         R"~("dominant":"Vata","second":"Pitta","primary":["Vata","Pitta"],"type_key":"Tridosha","type_name":"Tridoshic (balanced)"})~",
         "त्रिदोषज (संतुलित)"},
        {"fewer than 6 answers, leading by 2: single", repeat(3, 1, 1),
         R"~({"counts":{"Vata":3,"Pitta":1,"Kapha":1},"pct":{"Vata":60,"Pitta":20,"Kapha":20},"ranked":["Vata","Pitta","Kapha"],)~"
         R"~("dominant":"Vata","second":"Pitta","primary":["Vata"],"type_key":"Vata","type_name":"Vata dominant"})~",
         "वात प्रधान"},
        {"fewer than 6 answers, a two-way tie: dual", repeat(2, 2, 1),
         R"~({"counts":{"Vata":2,"Pitta":2,"Kapha":1},"pct":{"Vata":40,"Pitta":40,"Kapha":20},"ranked":["Vata","Pitta","Kapha"],)~"
         R"~("dominant":"Vata","second":"Pitta","primary":["Vata","Pitta"],"type_key":"Vata-Pitta","type_name":"Vata-Pitta (dual)"})~",
         "वात-पित्त (द्विदोषज)"},
        {"Pitta and Kapha tied ahead: Pitta first", repeat(1, 4, 4),
         R"~({"counts":{"Vata":1,"Pitta":4,"Kapha":4},"pct":{"Vata":11,"Pitta":44,"Kapha":44},"ranked":["Pitta","Kapha","Vata"],)~"
         R"~("dominant":"Pitta","second":"Kapha","primary":["Pitta","Kapha"],"type_key":"Pitta-Kapha","type_name":"Pitta-Kapha (dual)"})~",
         "पित्त-कफ (द्विदोषज)"},
        {"halves round to even; values that name no dosha are ignored",
         answers({"Vata", "Pitta", "Pitta", "Pitta", "Kapha", "Kapha", "Kapha", "Kapha", "balanced", "Foo", "vata"}),
         R"~({"counts":{"Vata":1,"Pitta":3,"Kapha":4},"pct":{"Vata":12,"Pitta":38,"Kapha":50},"ranked":["Kapha","Pitta","Vata"],)~"
         R"~("dominant":"Kapha","second":"Pitta","primary":["Kapha","Pitta"],"type_key":"Kapha-Pitta","type_name":"Kapha-Pitta (dual)"})~",
         "कफ-पित्त (द्विदोषज)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This compares text, not JSON values, so a reordered key fails even when the content is
        // the same.
        EXPECT_EQ(dumped(ay->prakriti(c.answers)), c.expected);
        // The Hindi document names the type in Hindi; the keys and the primary list stay the dosha names.
        Json inHindi = hi->prakriti(c.answers);
        EXPECT_EQ(json::str(inHindi, "type_name"), QString::fromUtf8(c.hindiName));
        // Putting the English name back lets the same expected text check the remaining fields, so
        // any other value that came out translated would fail the next comparison.
        inHindi["type_name"] = Json::parse(c.expected).at("type_name");
        EXPECT_EQ(dumped(inHindi), c.expected);
    }
}

// The levels start at 25 for mild, 50 for raised and 75 for high, each including its lower bound.
// With a maximum of 8, sums of 2, 4 and 6 land exactly on these bounds, and the odd sums between
// them test the rounding. A main dosha is named from mild upwards.
TEST(AyurvedaScoring, ImbalanceLevelsAndTheirBoundaries)
{
    const auto ay = ayurFrom(fixtureJson());
    ASSERT_TRUE(ay);
    // Vata has four signs (a maximum of 8), Pitta two (4), Kapha none.
    const struct
    {
        Signs signs;
        // The expected percentage for Vata: the sum of its signs divided by 8.
        qint64 vata;
        const char* level;
        std::optional<QString> main;
    } cases[] = {
        {{{"v1", 0}}, 0, "ok", std::nullopt},
        {{{"v1", 1}}, 12, "ok", std::nullopt}, // 12.5 rounds to even
        {{{"v1", 2}}, 25, "mild", QStringLiteral("Vata")},
        {{{"v1", 2}, {"v2", 1}}, 38, "mild", QStringLiteral("Vata")}, // 37.5
        {{{"v1", 2}, {"v2", 2}}, 50, "raised", QStringLiteral("Vata")},
        {{{"v1", 2}, {"v2", 2}, {"v3", 1}}, 62, "raised", QStringLiteral("Vata")}, // 62.5
        {{{"v1", 2}, {"v2", 2}, {"v3", 2}}, 75, "high", QStringLiteral("Vata")},
        {{{"v1", 2}, {"v2", 2}, {"v3", 2}, {"v4", 2}}, 100, "high", QStringLiteral("Vata")},
    };
    for (const auto& c : cases) {
        // The percentage differs in every row, so it is enough to identify the one that failed.
        SCOPED_TRACE(c.vata);
        const auto r = ay->vikriti(signs(c.signs), std::nullopt);
        // A 0 is an answer, so even the first row must give a result; the absence of any result is
        // tested separately. A failure here ends the whole test, and the later rows do not run.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->at("pct").at("Vata"), c.vata);
        // Kapha's maximum is 0, so this also pins that an empty dosha yields 0 and not a division
        // by zero.
        EXPECT_EQ(r->at("pct").at("Kapha"), 0) << "a dosha without signs";
        EXPECT_EQ(json::str(r->at("levels").at("Vata"), "key"), QLatin1String(c.level));
        // A JSON null is mapped to nullopt first, so that "no main dosha" can be compared with the
        // optional in the table.
        EXPECT_EQ(r->at("main").is_null() ? std::nullopt : std::optional<QString>(json::toQString(r->at("main"))),
                  c.main);
    }
}

TEST(AyurvedaScoring, ImbalanceResultWhole)
{
    const auto ay = ayurFrom(fixtureJson());
    ASSERT_TRUE(ay);
    const QStringList vata{QStringLiteral("Vata")};
    // Doshas are ordered by percentage, with ties in the order Vata, Pitta, Kapha. In the last row
    // Vata has 4 of 8 and Pitta 2 of 4, both 50, so Vata is the main one although its sum alone
    // would not decide that. The total stays 6, the number of signs in the document, however few
    // are answered.
    const struct
    {
        const char* what;
        Signs signs;
        // nullopt stands for no saved constitution, which yields the relation unknown as soon as a
        // dosha is raised.
        std::optional<QStringList> primary;
        const char* expected;
    } cases[] = {
        {"nothing answered", {}, std::nullopt, "none"},
        {"only signs the document does not have", {{"k9", 2}}, vata, "none"},
        {"nothing raised: no care keys",
         {{"v1", 1}},
         vata,
         R"~({"pct":{"Vata":12,"Pitta":0,"Kapha":0},"levels":{"Vata":{"key":"ok","label":"Balanced"},)~"
         R"~("Pitta":{"key":"ok","label":"Balanced"},"Kapha":{"key":"ok","label":"Balanced"}},"order":["Vata","Pitta","Kapha"],)~"
         R"~("raised":[],"main":null,"relation":"none","note":"N-none","care":"Care text","answered":1,"total":6})~"},
        {"values outside 0 to 2 are unanswered but still count in the maximum; no constitution: unknown",
         {{"v1", 3}, {"v2", -1}, {"p1", 2}},
         std::nullopt,
         R"~({"pct":{"Vata":0,"Pitta":50,"Kapha":0},"levels":{"Vata":{"key":"ok","label":"Balanced"},)~"
         R"~("Pitta":{"key":"raised","label":"Raised"},"Kapha":{"key":"ok","label":"Balanced"}},"order":["Pitta","Vata","Kapha"],)~"
         R"~("raised":["Pitta"],"main":"Pitta","relation":"unknown","note":"N-unknown","care":"Care text","answered":1,"total":6,)~"
         R"~("pacify":"Coolness","eat":"P-eat","avoid":"P-avoid","do":"P-do"})~"},
        {"two raised at the same level: the fixed order picks the main one, of the same constitution",
         {{"v1", 2}, {"v2", 2}, {"p1", 2}},
         vata,
         R"~({"pct":{"Vata":50,"Pitta":50,"Kapha":0},"levels":{"Vata":{"key":"raised","label":"Raised"},)~"
         R"~("Pitta":{"key":"raised","label":"Raised"},"Kapha":{"key":"ok","label":"Balanced"}},"order":["Vata","Pitta","Kapha"],)~"
         R"~("raised":["Vata","Pitta"],"main":"Vata","relation":"same","note":"N-same","care":"Care text","answered":3,"total":6,)~"
         R"~("pacify":"Warmth","eat":"V-eat","avoid":"V-avoid","do":"V-do"})~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(optionalDump(ay->vikriti(signs(c.signs), c.primary)), c.expected);
    }

    // How the raised dosha stands to the saved constitution.
    const QMap<QString, qint64> pittaUp{{QStringLiteral("p1"), 2}};
    // One matching entry anywhere in the list is enough for same. The relation other needs at
    // least one real dosha in the list; Foo and lower-case pitta are not doshas, so that list
    // counts as unknown, just like an empty one.
    const struct
    {
        std::optional<QStringList> primary;
        const char* relation;
    } relations[] = {
        {QStringList{QStringLiteral("Pitta")}, "same"},
        {QStringList{QStringLiteral("Kapha"), QStringLiteral("Pitta")}, "same"},
        {QStringList{QStringLiteral("Vata")}, "other"},
        {QStringList{QStringLiteral("Foo"), QStringLiteral("pitta")}, "unknown"},
        {QStringList{}, "unknown"},
    };
    for (const auto& r : relations) {
        const auto result = ay->vikriti(pittaUp, r.primary);
        ASSERT_TRUE(result);
        // The optional can be dereferenced in the message because each row here holds a list, even
        // if an empty one.
        EXPECT_EQ(json::str(*result, "relation"), QLatin1String(r.relation)) << r.primary->join(u',').toStdString();
        EXPECT_EQ(json::str(*result, "note"), QStringLiteral("N-") + QLatin1String(r.relation));
    }

    // Without signs in the document the check never answers, and it needs neither levels nor notes.
    Json bare = fixtureJson();
    // The keys are removed before the object is built, because the build itself must also succeed
    // without them.
    for (const char* key : {"vikriti_signs", "vikriti_levels", "vikriti_note", "vikriti_care"})
        bare.erase(key);
    const auto none = ayurFrom(bare);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->vikriti({{QStringLiteral("v1"), 2}}, std::nullopt));
}

// Two results need telling apart: with no known symptom there is no result at all, while a known
// symptom whose conditions cannot be found still gives counts and an empty condition list.
TEST(AyurvedaScoring, SymptomChecker)
{
    const auto ay = ayurFrom(fixtureJson());
    ASSERT_TRUE(ay);
    // The percentages use only the symptoms the document knows: s4, x and s1 give 2 of 2 for Vata,
    // so 100. Doshas with equal counts keep the fixed order, which is why Kapha is followed by
    // Vata and Pitta in the last row. The hits of a condition are the number of selected symptoms
    // that point to it.
    const struct
    {
        const char* what;
        QStringList ids;
        const char* expected;
    } cases[] = {
        {"nothing ticked", {}, "none"},
        {"no symptom of the document", {QStringLiteral("nope")}, "none"},
        {"a shared condition leads; equal hits by slug",
         {QStringLiteral("s1"), QStringLiteral("s2")},
         R"~({"counts":{"Vata":1,"Pitta":1,"Kapha":0},"pct":{"Vata":50,"Pitta":50,"Kapha":0},"dominant":"Vata",)~"
         R"~("ranked":["Vata","Pitta","Kapha"],"selected":["s1","s2"],"conditions":[)~"
         R"~({"slug":"b","name":"Bee","ayur":"B-ayur","dosha":"Pitta  Kapha","hits":2},)~"
         R"~({"slug":"a","name":"Ay","ayur":"A-ayur","dosha":"Vata-Pitta","hits":1},)~"
         R"~({"slug":"c","name":"Cee","ayur":"C-ayur","dosha":"Kapha","hits":1}]})~"},
        {"no shared condition: all one hit, by slug; unknown ids are dropped, the given order kept",
         {QStringLiteral("s4"), QStringLiteral("x"), QStringLiteral("s1")},
         R"~({"counts":{"Vata":2,"Pitta":0,"Kapha":0},"pct":{"Vata":100,"Pitta":0,"Kapha":0},"dominant":"Vata",)~"
         R"~("ranked":["Vata","Pitta","Kapha"],"selected":["s4","s1"],"conditions":[)~"
         R"~({"slug":"a","name":"Ay","ayur":"A-ayur","dosha":"Vata-Pitta","hits":1},)~"
         R"~({"slug":"b","name":"Bee","ayur":"B-ayur","dosha":"Pitta  Kapha","hits":1},)~"
         R"~({"slug":"c","name":"Cee","ayur":"C-ayur","dosha":"Kapha","hits":1}]})~"},
        {"a slug no condition has is left out",
         {QStringLiteral("s3")},
         R"~({"counts":{"Vata":0,"Pitta":0,"Kapha":1},"pct":{"Vata":0,"Pitta":0,"Kapha":100},"dominant":"Kapha",)~"
         R"~("ranked":["Kapha","Vata","Pitta"],"selected":["s3"],"conditions":[]})~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(optionalDump(ay->symptomCheck(c.ids)), c.expected);
    }
}

// A finding counts only if both the examination and the value are known, and the total of 3 does
// not depend on the findings. Balanced findings count as examined but go to no dosha, so examined
// equals balanced plus the three counts.
TEST(AyurvedaScoring, EightFoldSummary)
{
    const auto ay = ayurFrom(fixtureJson());
    ASSERT_TRUE(ay);
    // When every dosha has 0 they are all level, yet the leading list must be empty and not name
    // all three. With Vata and Kapha at 1 each, both are named; the stool entry is unknown and
    // leaves examined at 2.
    const struct
    {
        const char* what;
        Pairs findings;
        const char* expected;
    } cases[] = {
        {"no finding", {}, "none"},
        {"only unknown examinations or values", {{"pulse", "Vata"}, {"nadi", "Ojas"}, {"jihva", "vata"}}, "none"},
        {"only balanced: nobody leads",
         {{"nadi", "balanced"}, {"jihva", "balanced"}},
         R"~({"counts":{"Vata":0,"Pitta":0,"Kapha":0},"balanced":2,"examined":2,"total":3,"leading":[]})~"},
        {"a tie leads together, in dosha order",
         {{"nadi", "Vata"}, {"mala", "Kapha"}, {"stool", "Pitta"}},
         R"~({"counts":{"Vata":1,"Pitta":0,"Kapha":1},"balanced":0,"examined":2,"total":3,"leading":["Vata","Kapha"]})~"},
        {"one leads",
         {{"nadi", "Pitta"}, {"jihva", "Pitta"}, {"mala", "Vata"}},
         R"~({"counts":{"Vata":1,"Pitta":2,"Kapha":0},"balanced":0,"examined":3,"total":3,"leading":["Pitta"]})~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(optionalDump(ay->ashtavidhaSummary(texts(c.findings))), c.expected);
    }
}

// A condition is listed only if it shares a dosha with the primary list; the rising doshas merely
// mark and reorder what is already there. So with Pitta primary and Kapha rising, the Kapha-only
// condition c does not appear, and a rise without any primary dosha gives an empty list.
TEST(AyurvedaScoring, ProneConditions)
{
    const auto ay = ayurFrom(fixtureJson());
    ASSERT_TRUE(ay);
    const QString V = QStringLiteral("Vata"), P = QStringLiteral("Pitta"), K = QStringLiteral("Kapha");
    // The match list is sorted by name, so Kapha comes before Pitta although the first row passes
    // Pitta first. The flare flag looks at all doshas of the condition, not just the matched ones:
    // b matches on Pitta but flares through Kapha.
    const struct
    {
        const char* what;
        QStringList primary;
        QStringList rise;
        const char* expected;
    } cases[] = {
        {"more matching doshas first, then by slug; matches sorted; blanks and dashes both split",
         {P, K},
         {},
         R"~([{"slug":"b","name":"Bee","ayur":"B-ayur","dosha":"Pitta  Kapha","match":["Kapha","Pitta"],"flare":false},)~"
         R"~({"slug":"e","name":"Ee","ayur":"E-ayur","dosha":"Pitta-Kapha","match":["Kapha","Pitta"],"flare":false},)~"
         R"~({"slug":"a","name":"Ay","ayur":"A-ayur","dosha":"Vata-Pitta","match":["Pitta"],"flare":false},)~"
         R"~({"slug":"c","name":"Cee","ayur":"C-ayur","dosha":"Kapha","match":["Kapha"],"flare":false}])~"},
        {"flaring conditions come first",
         {P},
         {K},
         R"~([{"slug":"b","name":"Bee","ayur":"B-ayur","dosha":"Pitta  Kapha","match":["Pitta"],"flare":true},)~"
         R"~({"slug":"e","name":"Ee","ayur":"E-ayur","dosha":"Pitta-Kapha","match":["Pitta"],"flare":true},)~"
         R"~({"slug":"a","name":"Ay","ayur":"A-ayur","dosha":"Vata-Pitta","match":["Pitta"],"flare":false}])~"},
        {"a shared slug keeps document order",
         {V},
         {V},
         R"~([{"slug":"a","name":"Ay","ayur":"A-ayur","dosha":"Vata-Pitta","match":["Vata"],"flare":true},)~"
         R"~({"slug":"a","name":"Second Ay","ayur":"A2-ayur","dosha":"Vata","match":["Vata"],"flare":true}])~"},
        {"no primary doshas", {}, {K}, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dumped(ay->proneDiseases(c.primary, c.rise)), c.expected);
    }
}

// The month of the date picks the season, and the daily card combines that season with the advice
// for one dosha.
TEST(AyurvedaScoring, SeasonAndDailyCard)
{
    const auto ay = ayurFrom(fixtureJson());
    ASSERT_TRUE(ay);
    // The rise list is data of its own and is not read from the dosha text: Vasanta says that
    // Kapha flares and still has an empty list, while Grishma's text names Vata alone and its list
    // also holds Pitta.
    const struct
    {
        QDate day;
        const char* ritu;
    } seasons[] = {
        {QDate(2026, 1, 15),
         R"~({"index":0,"season":"Shishira","dosha":"Kapha gathers","care":"S-care","rise":["Kapha"]})~"},
        {QDate(2026, 3, 1), R"~({"index":1,"season":"Vasanta","dosha":"Kapha flares","care":"V-care","rise":[]})~"},
        {QDate(2026, 6, 30),
         R"~({"index":2,"season":"Grishma","dosha":"Vata gathers","care":"G-care","rise":["Vata","Pitta"]})~"},
        // A month the table lacks takes the first season.
        {QDate(2026, 12, 31),
         R"~({"index":0,"season":"Shishira","dosha":"Kapha gathers","care":"S-care","rise":["Kapha"]})~"},
    };
    for (const auto& s : seasons)
        EXPECT_EQ(dumped(ay->currentRitu(s.day)), s.ritu) << s.day.toString(Qt::ISODate).toStdString();

    // season_flare tells whether the card's dosha is in the season's rise list, so on the same
    // June day it is true for Pitta and false for Kapha. A value that is no dosha gets the Vata
    // card. A dosha without a colour keeps the key with a null.
    const struct
    {
        QString dosha;
        QDate day;
        const char* card;
    } cards[] = {
        {QStringLiteral("Pitta"), QDate(2026, 6, 1),
         R"~({"dominant":"Pitta","hi":"पित्त","colour":"#FB923C","season":"Grishma","season_care":"G-care","season_flare":true,)~"
         R"~("eat":"P-eat","avoid":"P-avoid","do":"P-do","favour_taste":"Bitter","reduce_taste":"Sour"})~"},
        {QStringLiteral("Kapha"), QDate(2026, 6, 1),
         R"~({"dominant":"Kapha","hi":"कफ","colour":null,"season":"Grishma","season_care":"G-care","season_flare":false,)~"
         R"~("eat":"K-eat","avoid":"K-avoid","do":"K-do","favour_taste":"Pungent","reduce_taste":"Sweet"})~"},
        {QStringLiteral("balanced"), QDate(2026, 1, 1),
         R"~({"dominant":"Vata","hi":"वात","colour":"#7DD3FC","season":"Shishira","season_care":"S-care","season_flare":false,)~"
         R"~("eat":"V-eat","avoid":"V-avoid","do":"V-do","favour_taste":"Sweet","reduce_taste":"Bitter"})~"},
    };
    for (const auto& c : cards)
        EXPECT_EQ(dumped(ay->dailyCard(c.dosha, c.day)), c.card) << c.dosha.toStdString();
    // A null string takes the same fallback as balanced, so the two cards must be identical.
    EXPECT_EQ(dumped(ay->dailyCard(QString(), QDate(2026, 1, 1))),
              dumped(ay->dailyCard(QStringLiteral("balanced"), QDate(2026, 1, 1))));
}

TEST(AyurvedaScoring, ColoursTimesAndShares)
{
    // Six digits get the alpha FF, while eight digits carry their own alpha in front, as in
    // 807DD3FC. One leading # is optional. Anything else, including a colour name, a second # or a
    // trailing blank, gives the fallback 0xFF34D399 and no error.
    const struct
    {
        std::optional<QString> text;
        quint32 argb;
    } colours[] = {
        {QStringLiteral("#7DD3FC"), 0xFF7DD3FC},
        {QStringLiteral("7dd3fc"), 0xFF7DD3FC},
        {QStringLiteral("#807DD3FC"), 0x807DD3FC},
        {std::nullopt, 0xFF34D399},
        {QString(), 0xFF34D399},
        {QStringLiteral("#12345"), 0xFF34D399},
        {QStringLiteral("#GG0000"), 0xFF34D399},
        {QStringLiteral("red"), 0xFF34D399},
        {QStringLiteral("#7DD3FC "), 0xFF34D399},
        {QStringLiteral("##7DD3FC"), 0xFF34D399},
    };
    for (const auto& c : colours)
        EXPECT_EQ(hexArgb(c.text), c.argb) << c.text.value_or(QStringLiteral("<none>")).toStdString();

    const auto ay = ayurFrom(fixtureJson());
    ASSERT_TRUE(ay);
    EXPECT_EQ(ay->doshaArgb(QStringLiteral("Pitta")), 0xFFFB923Cu);
    // The card reports this missing colour as null, whereas doshaArgb must always have a number to
    // return and gives the same fallback as hexArgb.
    EXPECT_EQ(ay->doshaArgb(QStringLiteral("Kapha")), 0xFF34D399u) << "no colour in the document";
    EXPECT_EQ(ay->doshaArgb(QStringLiteral("balanced")), 0xFF34D399u);
    EXPECT_EQ(ay->hiName(QStringLiteral("Kapha")), QStringLiteral("कफ"));
    EXPECT_EQ(ay->hiName(QStringLiteral("balanced")), QString());

    // A chosen time that is no valid HH:MM gives way to the slot's own, and that to 06:00.
    const std::vector<Json> slots = ay->dinaSlots();
    // The rows below index this vector with 0 and 1, so a wrong size has to stop the test before
    // that.
    ASSERT_EQ(slots.size(), 3u);
    // A choice is looked up by the slot's own key, am for slot 0 and noon for slot 1, so a noon
    // time does not touch slot 0. The hour needs two digits, which rejects 5:05, and the range
    // ends at 23:59.
    const struct
    {
        size_t slot;
        Pairs chosen;
        const char* time;
    } times[] = {
        {0, {}, "06:30"},
        {0, {{"am", "05:05"}}, "05:05"},
        {0, {{"am", "5:05"}}, "06:30"},
        {0, {{"am", "24:00"}}, "06:30"},
        {0, {{"am", "23:59"}}, "23:59"},
        {0, {{"noon", "12:00"}}, "06:30"},
        {1, {}, "06:00"}, // the document's own "7:5"
        {1, {{"noon", "12:60"}}, "06:00"},
        {1, {{"noon", "12:00"}}, "12:00"},
    };
    for (const auto& t : times)
        EXPECT_EQ(routineTime(slots[t.slot], texts(t.chosen)), QLatin1String(t.time)) << t.slot << ' ' << t.time;

    // 0.75 is exact in binary floating point, so plain equality is enough here.
    EXPECT_EQ(shareOf(3, 4), 0.75);
    EXPECT_EQ(shareOf(3, 0), 0.0) << "no steps: nothing to divide";
    EXPECT_EQ(shareOf(0, 0), 0.0);
}
