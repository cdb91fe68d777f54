// The progress answer's check and how its figures, analysis and log are written out.

#include "AnswerText.h"
#include "engine/diet/Study.h"

#include <gtest/gtest.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Replaces a piece of the answer's text before parsing; without arguments the answer stays
// complete. To remove a member, its comma must be part of the replaced text, or what is left is no
// valid JSON.
Json studyWith(const std::string& replace = {}, const std::string& with = {})
{
    // The rows differ on purpose: the first has protein and a weight, the second notes, and the
    // third just its energy. The title and line tests below depend on these gaps.
    std::string text = R"({"summary":{"n_days":3,"avg_kcal":1750.4,"avg_protein":52.6,"avg_adherence":95,
            "w_end":67.2,"w_change":-0.4},
        "analysis":{"slope_kg_week":-0.134,"energy_bal":-210,"prot_adeq":96,
            "proj":{"goal":64,"weeks":23.9,"eta":"2026-08-10"},"low":{"iron_mg":61,"xyz":150.5},
            "weekly":[{"start":"2026-02-23","days":2,"avg_wt":67.4,"avg_kcal":1700,"avg_prot":50,"adh":92,"ca":80},
                      {"start":"2026-03-02","days":1,"avg_wt":67.2,"d_wt":-0.2,"avg_kcal":1800,"avg_prot":55}]},
        "rows":[{"id":1,"log_date":"2026-02-27","kcal":1700,"protein_g":50,"source":"actual","weight_kg":67.4},
                {"id":2,"log_date":"2026-02-28","kcal":1750,"source":"manual","notes":"Ate out"},
                {"id":3,"log_date":"2026-03-01","kcal":1801,"source":"planned"}],
        "kcals":[1700,1750,1801],"weights":[67.4,67.2]})";
    return answerWith(std::move(text), replace, with);
}

} // namespace

// Required are the summary with its day count and two averages, and an analysis object that may be
// empty. Other figures may be missing or, like avg_adherence here, null, but one of the wrong type
// fails the whole answer.
TEST(StudyRules, AnswersReachThePageOnlyWhenEverySectionCanBeDrawn)
{
    // A projection may be left out as a whole, but once present it needs its date. The chart
    // series are the lenient exception: a text or null inside one is skipped, while a series that
    // is no list still fails.
    struct Case
    {
        const char* what;
        Json answer;
        bool reads;
    } cases[] = {
        {"a full answer", studyWith(), true},
        {"only the required figures",
         Json::parse(R"({"summary":{"n_days":0,"avg_kcal":0,"avg_protein":0},"analysis":{}})"), true},
        {"optional figures null", studyWith(R"("avg_adherence":95)", R"("avg_adherence":null)"), true},
        {"chart series with texts in them", studyWith(R"([1700,1750,1801])", R"([1700,"x",null,1801])"), true},
        {"not an object", Json::parse(R"("study")"), false},
        {"no summary", studyWith(R"("summary":)", R"("summery":)"), false},
        {"analysis that is a list", Json::parse(R"({"summary":{"n_days":0,"avg_kcal":0,"avg_protein":0},
                                                    "analysis":[]})"),
         false},
        {"days logged that is a text", studyWith(R"("n_days":3)", R"("n_days":"3")"), false},
        {"no average calories", studyWith(R"("avg_kcal":1750.4,)", ""), false},
        {"a weight that is a text", studyWith(R"("w_end":67.2)", R"("w_end":"67.2")"), false},
        {"a slope that is a list", studyWith(R"("slope_kg_week":-0.134)", R"("slope_kg_week":[1])"), false},
        {"a projection without its date", studyWith(R"(,"eta":"2026-08-10")", ""), false},
        {"a short nutrient given as a text", studyWith(R"("iron_mg":61)", R"("iron_mg":"61")"), false},
        {"weekly that is an object", Json::parse(R"({"summary":{"n_days":0,"avg_kcal":0,"avg_protein":0},
                                                     "analysis":{"weekly":{}}})"),
         false},
        {"a week without its start", studyWith(R"("start":"2026-03-02",)", ""), false},
        {"a week's share that is a text", studyWith(R"("ca":80)", R"("ca":"80")"), false},
        {"rows that are an object", Json::parse(R"({"summary":{"n_days":0,"avg_kcal":0,"avg_protein":0},
                                                    "analysis":{},"rows":{}})"),
         false},
        {"a row id that is a text", studyWith(R"("id":2,)", R"("id":"2",)"), false},
        {"a row id with a fraction", studyWith(R"("id":2,)", R"("id":2.5,)"), false},
        {"a row without its date", studyWith(R"("log_date":"2026-03-01",)", ""), false},
        {"a row's notes that are a number", studyWith(R"("notes":"Ate out")", R"("notes":5)"), false},
        {"a chart series that is a number", studyWith(R"("weights":[67.4,67.2])", R"("weights":67.2)"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(readStudyAnswer(c.answer)), c.reads) << c.what;

    // The skipped text leaves no gap: [1, "two", 2] becomes 1, 2, so positions in kcals need not
    // match positions in the answer.
    const Result<StudyAnswer> read = readStudyAnswer(studyWith(R"([1700,1750,1801])", R"([1,"two",2])"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kcals, (QList<double>{1, 2}));
    ASSERT_EQ(read->low.size(), 2);
    // A short nutrient with an unknown key is kept under that key.
    EXPECT_EQ(read->low[1].first, u"xyz"_s);
}

// The three columns are the same value written by valueText, percentText and weightChangeText. A
// missing value is a dash in the first two, but an empty text as a weight change.
TEST(StudyRules, FiguresAreWrittenAsTheAnswerGivesThem)
{
    // A gain gets a plus sign, 0 gets no sign, and a loss has its minus from the number itself.
    // Whole doubles lose their decimals, so 120 and 120.0 read the same.
    struct Case
    {
        Json value;
        QString text;
        QString percent;
        QString change;
    } cases[] = {
        {Json(), u"—"_s, u"—"_s, QString()},
        {Json(120), u"120"_s, u"120%"_s, u"+120 kg"_s},
        {Json(120.0), u"120"_s, u"120%"_s, u"+120 kg"_s},
        {Json(84.9), u"84.9"_s, u"84.9%"_s, u"+84.9 kg"_s},
        {Json(0), u"0"_s, u"0%"_s, u"0 kg"_s},
        {Json(-0.4), u"-0.4"_s, u"-0.4%"_s, u"-0.4 kg"_s},
        {Json(2.0), u"2"_s, u"2%"_s, u"+2 kg"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueText(c.value), c.text) << c.value.dump();
        EXPECT_EQ(percentText(c.value), c.percent) << c.value.dump();
        EXPECT_EQ(weightChangeText(c.value), c.change) << c.value.dump();
    }
}

TEST(StudyRules, TheAnalysisLinesAndTheHintForMoreDays)
{
    Result<StudyAnswer> full = readStudyAnswer(studyWith());
    ASSERT_TRUE(full);
    // The slope is cut to two decimals, -0.134 to -0.13, while the 23.9 weeks are written as
    // given. The date turns from 2026-08-10 into 10 Aug 2026.
    EXPECT_EQ(studyAnalysisLines(*full),
              (QStringList{u"⚖️ Weight change per week: -0.13 kg (about -210 kcal/day)"_s,
                           u"🥚 Protein: share of your need — 96%"_s,
                           u"🎯 Weight goal 64 kg: about 23.9 weeks (10 Aug 2026)"_s}));
    EXPECT_FALSE(studyNeedsMoreDays(*full));

    // Without the energy balance the part in brackets goes, and the weight line itself stays.
    Result<StudyAnswer> noBalance = readStudyAnswer(studyWith(R"("energy_bal":-210,)", ""));
    ASSERT_TRUE(noBalance);
    EXPECT_EQ(studyAnalysisLines(*noBalance).at(0), u"⚖️ Weight change per week: -0.13 kg"_s);

    // The protein line alone does not count as something to show: the hint comes with it.
    Result<StudyAnswer> onlyProtein = readStudyAnswer(
        Json::parse(R"({"summary":{"n_days":2,"avg_kcal":1,"avg_protein":1},"analysis":{"prot_adeq":80,"low":{}}})"));
    // Protein at 80 % gives a line, but there is no slope, no projection and an empty "low", so
    // the hint for more days is still due.
    ASSERT_TRUE(onlyProtein);
    EXPECT_EQ(studyAnalysisLines(*onlyProtein), QStringList{u"🥚 Protein: share of your need — 80%"_s});
    EXPECT_TRUE(studyNeedsMoreDays(*onlyProtein));
}

TEST(StudyRules, TheLogShowsTheLastSixtyDaysLatestFirst)
{
    Json answer = Json::parse(R"({"summary":{"n_days":75,"avg_kcal":1,"avg_protein":1},"analysis":{}})");
    // The answer starts without "rows"; the first push_back creates the list. All 75 rows carry
    // the same date, so the order checked below cannot come from comparing dates.
    for (int i = 1; i <= 75; ++i)
        answer["rows"].push_back({{"id", i}, {"log_date", "2026-01-01"}, {"kcal", 1500}});
    Result<StudyAnswer> read = readStudyAnswer(answer);
    ASSERT_TRUE(read);
    // The log holds pointers to rows inside read, which must stay alive and unchanged while the
    // log is used.
    const std::vector<const StudyRow*> shown = studyLog(*read);
    ASSERT_EQ(shown.size(), 60u);
    EXPECT_EQ(shown.front()->id, 75);
    // Sixty rows counted back from 75 end at 75 - 60 + 1 = 16, so ids 1 to 15 are left out.
    EXPECT_EQ(shown.back()->id, 16);
}

TEST(StudyRules, ARowsTitleAndLine)
{
    Result<StudyAnswer> read = readStudyAnswer(studyWith());
    ASSERT_TRUE(read);
    // Refers to the rows inside read and makes no copy.
    const std::vector<StudyRow>& rows = read->rows;
    EXPECT_EQ(studyRowTitle(rows[0]), u"27 Feb 2026 · 1700 kcal · 50 g protein"_s);
    EXPECT_EQ(studyRowLine(rows[0]), u"Eaten (logged) · 67.4 kg"_s);
    // This row has no protein, so the title ends after the energy, with no dash and no separator.
    EXPECT_EQ(studyRowTitle(rows[1]), u"28 Feb 2026 · 1750 kcal"_s);
    EXPECT_EQ(studyRowLine(rows[1]), u"Entered by hand · Ate out"_s);
    // With neither a weight nor notes the line is just the source in words.
    EXPECT_EQ(studyRowLine(rows[2]), u"Planned menu"_s);
    // The path takes the row's id from the answer, 3, and not its position in the list, which is
    // 2.
    EXPECT_EQ(studyDeletePath(rows[2].id), u"/lms/health/study/3/delete"_s);
}
