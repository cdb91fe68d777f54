/*
 * Pins the results of computeNutrition to exact numbers, from energy and macros to water and the
 * intake tables. Inputs are first brought to known keys and ordinary numbers, and the result
 * echoes them in its "in" part. Energy then runs from the basal rate through activity, goal, stage
 * and climate to a target, from which the macros and fibre follow. Several steps work on already
 * rounded values, so the order of rounding shows in the results. The last tests fix the order of
 * the JSON members and of the option tables.
 */
#include "engine/nutrition/Nutrition.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The defaults describe a person with no goal, stage, climate or stress adjustment, so a test
// names only what it varies. Arguments are positional: to set the climate, the activity, goal and
// stage must be given too.
NutritionInput person(const char* gender, double age, double weight, double height, const char* activity = "moderate",
                      const char* goal = "maintain", const char* stage = "none", const char* climate = "moderate",
                      const char* stress = "low")
{
    NutritionInput in;
    in.gender = QString::fromLatin1(gender);
    in.age = age;
    in.weight = weight;
    in.height = height;
    in.activity = QString::fromLatin1(activity);
    in.goal = QString::fromLatin1(goal);
    in.stage = QString::fromLatin1(stage);
    in.environment = QString::fromLatin1(climate);
    in.stress = QString::fromLatin1(stress);
    return in;
}

// The reference points into the list passed in, so it must not be kept longer than the result that
// owns the list.
const Intake& intake(const std::vector<Intake>& list, const char* name)
{
    for (const Intake& i : list)
        if (i.name == QLatin1String(name))
            return i;
    // A missing name marks the test as failed but lets it go on, so there must be something to
    // refer to. The object is static because a reference to a local one would dangle after the
    // return.
    static const Intake none{};
    ADD_FAILURE() << "no intake " << name;
    return none;
}

} // namespace

TEST(Nutrition, TargetsOfKnownPeople)
{
    struct Case
    {
        const char* what;
        NutritionInput in;
        // For the first person the basal rate is 10 × 65 + 6.25 × 160 − 5 × 30 − 161 = 1339, and ×
        // 1.55 gives 2075.45, so 2075. With no goal, stage or climate change the target is the
        // same.
        qint64 bmr, tdee, target, proteinMin, protein, fatKcal, fatG, carbKcal, carbG, fibre;
        qint64 pctCarbs, pctProtein, pctFat;
        double water;
    } cases[] = {
        // 0.3 × 2075 = 622.5 goes to the even 622.
        {"f30 65/160 moderate", person("f", 30, 65, 160), 1339, 2075, 2075, 52, 104, 622, 69, 1037, 259, 29, 50, 20, 30,
         3.4},
        // 1306 / 4 = 326.5 goes to the even 326.
        {"m40 80/180 very loss cold", person("m", 40, 80, 180, "very", "loss", "none", "cold"), 1730, 2984, 2608, 64,
         130, 782, 87, 1306, 326, 37, 50, 20, 30, 4.9},
        // BMR 926.5 goes to 926; the goal pulls X to 642, so the target stops at the BMR.
        {"f60 45/150 sedentary loss cold", person("f", 60, 45, 150, "sedentary", "loss", "none", "cold"), 926, 1111,
         926, 36, 46, 278, 31, 464, 116, 13, 50, 20, 30, 2.7},
        // 1340 × 1.375 = 1842.5 goes to 1842; 3.7 + 0.35 lies just below 4.05.
        {"m83 70/168 light", person("m", 83, 70, 168, "light"), 1340, 1842, 1842, 56, 92, 553, 61, 921, 230, 26, 50, 20,
         30, 4.0},
        // The body-weight floor takes more than the whole target: carbohydrates stop at 0.
        {"floor above target", person("m", 400, 200, 50, "sedentary", "loss", "muscle"), 318, 382, 318, 360, 360, 95,
         11, 0, 0, 4, 0, 453, 30, 3.7},
        // 500 kcal are added before the climate factor; the water base is 3.8.
        {"f lact_1", person("f", 28, 58, 162, "light", "maintain", "lact_1"), 1292, 1776, 2276, 75, 114, 683, 76, 1137,
         284, 32, 50, 20, 30, 4.1},
        {"f preg_t2", person("f", 30, 65, 160, "moderate", "maintain", "preg_t2"), 1339, 2075, 2415, 72, 121, 724, 80,
         1207, 302, 34, 50, 20, 30, 3.7},
        // Decimal inputs are used unchanged; "M" counts as male; the outdoor factor 1.03 applies.
        {"M 72.5/175.5 extra gain outdoor", person("M", 35, 72.5, 175.5, "extra", "gain", "none", "outdoor"), 1652,
         3139, 3645, 58, 182, 1094, 122, 1823, 456, 51, 50, 20, 30, 6.2},
        // Zero inputs give negative targets; no share divides by zero, carbohydrates never go negative.
        {"all zero", person("f", 0, 0, 0, "sedentary", "loss"), -161, -193, -161, 0, 0, -48, -5, 0, 0, -2, 0, 0, 30,
         2.7},
    };
    for (const Case& c : cases) {
        // Adds the person's label to the message of each check below that fails, as the numbers
        // alone would not tell which row was meant.
        SCOPED_TRACE(c.what);
        const NutritionResult r = computeNutrition(c.in);
        EXPECT_EQ(r.bmr, c.bmr);
        EXPECT_EQ(r.tdee, c.tdee);
        EXPECT_EQ(r.target, c.target);
        EXPECT_EQ(r.proteinMin, c.proteinMin);
        EXPECT_EQ(r.proteinTargetG, c.protein);
        // The macros have a fixed order: carbohydrates at 0, protein at 1 and fat at 2.
        EXPECT_EQ(r.macros[1].grams, c.protein);
        // Protein energy comes from the rounded grams. For the first person 20% of 2075 is 415
        // kcal, or 103.75 g; that rounds to 104 g, which counts as 416 kcal.
        EXPECT_EQ(r.macros[1].kcal, 4 * c.protein);
        EXPECT_EQ(r.macros[2].kcal, c.fatKcal);
        EXPECT_EQ(r.macros[2].grams, c.fatG);
        // Carbohydrates take what the others leave, which also absorbs their rounding: 2075 − 416
        // − 622 = 1037. Where protein alone exceeds the target, as with 1440 kcal against 318, the
        // remainder is cut off at 0.
        EXPECT_EQ(r.macros[0].kcal, c.carbKcal);
        EXPECT_EQ(r.macros[0].grams, c.carbG);
        EXPECT_EQ(r.fibreG, c.fibre);
        EXPECT_EQ(r.macros[0].pct, c.pctCarbs);
        // The share is worked out from the final protein, not fixed at 20. In the "floor above
        // target" row 1440 of 318 kcal gives 453, so the three shares need not add up to 100.
        EXPECT_EQ(r.macros[1].pct, c.pctProtein);
        EXPECT_EQ(r.macros[2].pct, c.pctFat);
        EXPECT_EQ(r.waterL, c.water);
    }
}

TEST(Nutrition, WaterRoundsTheExactSum)
{
    // (base + activity) + climate, rounded half to even on the binary value of that sum.
    struct Case
    {
        // Gender and stage choose the base, and the climate the last term. Activity stays "light"
        // in the loop, which gives the 0.35 in each sum. The sums lie at or next to a rounding
        // boundary, so adding the terms in another order could change a result.
        const char* gender;
        const char* stage;
        const char* climate;
        double water;
    } cases[] = {
        {"f", "none", "hot_humid", 3.9},  // 2.7 + 0.35 + 0.8 lies above 3.85
        {"m", "none", "moderate", 4.0},   // 3.7 + 0.35 lies below 4.05
        {"f", "none", "outdoor", 4.1},    // 2.7 + 0.35 + 1.0 lies above 4.05
        {"f", "lact_1", "moderate", 4.1}, // 3.8 + 0.35 lies below 4.15
        {"m", "none", "hot_dry", 4.8},    // 3.7 + 0.35 + 0.7 is exactly 4.75: the even 4.8
        {"m", "none", "hot_humid", 4.8},  // 3.7 + 0.35 + 0.8 lies below 4.85
    };
    for (const Case& c : cases) {
        const NutritionResult r =
            computeNutrition(person(c.gender, 30, 65, 160, "light", "maintain", c.stage, c.climate));
        EXPECT_EQ(r.waterL, c.water) << c.gender << " " << c.stage << " " << c.climate;
        EXPECT_EQ(r.waterAdd, 0.35); // the climate's share is not in it
    }
}

TEST(Nutrition, FallbacksOfKeys)
{
    // Each key here is empty or unknown and falls back separately. The result must equal that of
    // the plain 65 kg woman, hence the target of 2075.
    const NutritionResult unknown =
        computeNutrition(person("", 30, 65, 160, "running", "bulk", "astronaut", "mars", "extreme"));
    EXPECT_EQ(unknown.in.gender, QStringLiteral("f"));
    EXPECT_EQ(unknown.in.activity, QStringLiteral("moderate"));
    EXPECT_EQ(unknown.in.actDesc, QStringLiteral("Moderate exercise 3–5 days/wk"));
    EXPECT_EQ(unknown.in.goal, QStringLiteral("maintain"));
    EXPECT_EQ(unknown.in.environment, QStringLiteral("moderate"));
    EXPECT_EQ(unknown.in.stress, QStringLiteral("low"));
    // An unknown stage computes as "none" and is echoed as passed.
    EXPECT_EQ(unknown.in.stage, QStringLiteral("astronaut"));
    EXPECT_EQ(unknown.in.stageLabel, QStringLiteral("None"));
    EXPECT_EQ(unknown.in.condition, QStringLiteral("none"));
    EXPECT_EQ(unknown.target, 2075);
    EXPECT_EQ(unknown.theanine.mg, QStringLiteral("50–100"));
    EXPECT_EQ(unknown.theanine.cups, QStringLiteral("2–3"));

    // A female-only stage asked for a man: stage "none", no extra kcal, 0.8 g/kg, the male intakes.
    const NutritionResult man = computeNutrition(person("male", 30, 65, 160, "moderate", "maintain", "preg_t2"));
    // Unlike an unknown stage, which is echoed as passed, this one is replaced in the echo as
    // well.
    EXPECT_EQ(man.in.stage, QStringLiteral("none"));
    EXPECT_EQ(man.in.condition, QStringLiteral("none"));
    EXPECT_EQ(man.stageKcal, 0);
    // 0.8 × 65 = 52; the same stage gives a woman of this weight 72.
    EXPECT_EQ(man.proteinMin, 52);
    EXPECT_EQ(intake(man.minerals, "Iron").value, (IntakeValue{8, false}));
    EXPECT_EQ(intake(man.vitamins, "Folate").value, (IntakeValue{400, false}));
    EXPECT_EQ(man.waterBase, 3.7);
}

TEST(Nutrition, IntakesByAgeBandStageAndOverride)
{
    // The two men differ by one year only, so a changed value shows that a new age band starts at
    // 51.
    const NutritionResult at50 = computeNutrition(person("m", 50, 70, 170));
    const NutritionResult at51 = computeNutrition(person("m", 51, 70, 170));
    EXPECT_EQ(intake(at50.vitamins, "Vitamin D").value.text(), QStringLiteral("600"));
    EXPECT_EQ(intake(at51.vitamins, "Vitamin D").value.text(), QStringLiteral("800"));
    EXPECT_EQ(intake(at51.fats, "Omega-6 (LA)").value.text(), QStringLiteral("14"));

    // Senior: the overrides replace vitamins and minerals; the fats keep the table.
    const NutritionResult senior = computeNutrition(person("f", 40, 60, 160, "moderate", "maintain", "senior"));
    // At 40 she is below the older age band, so these values can come only from the stage and not
    // from her age.
    EXPECT_EQ(intake(senior.vitamins, "Vitamin B6").value.text(), QStringLiteral("1.7"));
    EXPECT_EQ(intake(senior.minerals, "Calcium").value.text(), QStringLiteral("1200"));
    EXPECT_EQ(intake(senior.vitamins, "Vitamin D").value.text(), QStringLiteral("800"));
    EXPECT_EQ(intake(senior.fats, "Omega-3 (ALA)").value.text(), QStringLiteral("1.1"));

    const NutritionResult lact = computeNutrition(person("f", 30, 60, 160, "moderate", "maintain", "lact_1"));
    EXPECT_EQ(intake(lact.minerals, "Iodine").value.text(), QStringLiteral("290"));
    // The trailing zero is part of the expected text, so a value cannot be kept as a bare double
    // and printed in its shortest form.
    EXPECT_EQ(intake(lact.vitamins, "Vitamin B6").value.text(), QStringLiteral("2.0"));
    EXPECT_EQ(lact.waterBase, 3.8);
    EXPECT_EQ(lact.stageKcal, 500);

    // A value written with a decimal point keeps it; a whole one has none.
    EXPECT_EQ(intake(lact.minerals, "Manganese").value.text(), QStringLiteral("2.6"));
    EXPECT_EQ(intake(at50.minerals, "Iron").value.text(), QStringLiteral("8"));
    EXPECT_EQ(intake(at50.vitamins, "Vitamin B12").value.toJson().dump(), "2.4");
    // The temporary result lives until the end of this full expression, so the reference returned
    // by intake is still valid when it is dumped.
    EXPECT_EQ(
        intake(computeNutrition(person("f", 30, 60, 160, "moderate", "maintain", "preg_t1")).minerals, "Manganese")
            .value.toJson()
            .dump(),
        "2.0");
    EXPECT_EQ(at50.vitamins.size(), 13u);
    EXPECT_EQ(at50.minerals.size(), 12u);
    EXPECT_EQ(at50.fats.size(), 2u);
}

TEST(Nutrition, InputsThatAreNoOrdinaryNumberTakeTheDefaults)
{
    const NutritionResult defaults = computeNutrition(person("f", 30, 65, 160));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The values lie on both sides of the accepted range, one of them just past its edge at
    // 1,000,001. All three numbers are bad at once, and each must take its own default: 30, 65 and
    // 160.
    for (double bad : {nan, inf, -inf, 1e6 + 1, -2e6, 1e300}) {
        const NutritionResult r = computeNutrition(person("f", bad, bad, bad));
        EXPECT_EQ(r.bmr, defaults.bmr) << bad;
        EXPECT_EQ(r.target, defaults.target) << bad;
        EXPECT_EQ(r.in.age, 30);
        EXPECT_EQ(r.in.weight, 65);
        EXPECT_EQ(r.in.height, 160);
    }
    // The edge of the ordinary range is still a number: huge targets, but no overflow.
    const NutritionResult big = computeNutrition(person("m", -1e6, 1e6, 1e6, "extra", "gain", "muscle", "very_cold"));
    EXPECT_EQ(big.in.weight, 1e6);
    EXPECT_GT(big.target, 40'000'000);
    EXPECT_EQ(big.proteinMin, 1'800'000);
}

TEST(Nutrition, ResultMapKeepsItsMemberOrder)
{
    // Names are collected in iteration order and compared as a list, so a moved member fails just
    // like a missing one.
    const Json j = computeNutrition(person("f", 30, 65, 160)).toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items())
        keys.push_back(k);
    const std::vector<std::string> expected{
        "in",         "bmr",           "tdee",        "target",           "delta",
        "stage_kcal", "macros",        "protein_min", "protein_target_g", "fibre_g",
        "water_l",    "water_base",    "water_add",   "vitamins",         "minerals",
        "fats",       "omega_dha_epa", "theanine"};
    EXPECT_EQ(keys, expected);
    std::vector<std::string> inKeys;
    for (const auto& [k, v] : j["in"].items())
        inKeys.push_back(k);
    EXPECT_EQ(inKeys, (std::vector<std::string>{"gender", "age", "weight", "height", "activity", "act_desc", "goal",
                                                "goal_label", "condition", "stage", "stage_label", "stress",
                                                "environment", "env_label", "env_nature"}));
    // Comparing the dumped text also fixes the member order inside each macro and shows that whole
    // numbers are written without a decimal point.
    EXPECT_EQ(
        j["macros"].dump(),
        R"([{"name":"Carbohydrates","pct":50,"kcal":1037,"grams":259},{"name":"Protein","pct":20,"kcal":416,"grams":104},{"name":"Fat","pct":30,"kcal":622,"grams":69}])");
    EXPECT_EQ(j["vitamins"][0].dump(), R"({"name":"Vitamin A","value":700,"unit":"µg RAE"})");
    // The raw string needs its own delimiter, because the )" after B1 in the text would end a
    // plain one too early.
    EXPECT_EQ(j["vitamins"][5].dump(), R"j({"name":"Thiamin (B1)","value":1.1,"unit":"mg"})j");
    // Dumped as text to show that the rounded litres print as 3.4, with no trailing binary digits.
    EXPECT_EQ(j["water_l"].dump(), "3.4");
    EXPECT_EQ(j["water_base"].dump(), "2.7");
    EXPECT_EQ(j["bmr"].dump(), "1339");
    EXPECT_EQ(j["omega_dha_epa"], "250–500 mg");
    EXPECT_EQ(j["theanine"].dump(),
              R"({"mg":"50–100","cups":"2–3","note":"Light cognitive load — green tea alone is usually enough."})");
}

TEST(Nutrition, TablesInPickerOrder)
{
    // Joining the keys lets one comparison check the names, their number and their order together.
    // The list is reused, so it must be cleared before each table.
    QStringList keys;
    for (const ActivityLevel& a : activityLevels())
        keys << a.key;
    EXPECT_EQ(keys.join(u','), QStringLiteral("sedentary,light,moderate,very,extra"));
    keys.clear();
    for (const DietGoal& g : dietGoals())
        keys << g.key;
    EXPECT_EQ(keys.join(u','), QStringLiteral("loss,maintain,gain"));
    keys.clear();
    for (const LifeStage& s : lifeStages())
        keys << s.key;
    EXPECT_EQ(keys.join(u','),
              QStringLiteral("none,preg_t1,preg_t2,preg_t3,lact_1,lact_2,menopause,senior,muscle,teen"));
    EXPECT_EQ(climates().size(), 7u);
    EXPECT_EQ(stressLevels().back().key, QStringLiteral("very_high"));
}
