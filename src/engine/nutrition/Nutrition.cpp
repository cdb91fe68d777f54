/*
 * Turns a person's body data and chosen options into daily targets for energy, macronutrients,
 * water and nutrients. Constant tables hold the options and the reference intakes, and key lookups
 * return pointers into them. computeNutrition cleans its inputs, resolves each option to a table
 * row, derives the energy target, and computes the macros and fibre from that target. It then
 * picks one reference value per nutrient and lets the life stage replace some of them. The result
 * owns copies of what it needs, and its JSON form is built separately from the stored fields
 * alone.
 */
#include "engine/nutrition/Nutrition.h"

#include "utils/PyRound.h"

#include <algorithm>
#include <cmath>

namespace {

// Integers and decimals of the tables, kept apart so that 2.0 still reads "2.0".
constexpr IntakeValue I(double v)
{
    return {v, false};
}
constexpr IntakeValue D(double v)
{
    return {v, true};
}

// The six values run in a fixed order: male up to 50, male over 50, female up to 50, female over
// 50, pregnancy, lactation. All six have the same type, so swapping two still compiles and
// silently changes a reference intake.
RdiRow row(const QString& name, const QString& unit, IntakeValue m1, IntakeValue m2, IntakeValue f1, IntakeValue f2,
           IntakeValue preg, IntakeValue lact)
{
    return {name, Rdi{unit, {m1, m2}, {f1, f2}, preg, lact}};
}

// Linear search for an exact, case-sensitive match. The pointer leads into the table itself, so it
// stays valid only as long as the table does; the tables here are static and constant, which lets
// callers keep it.
template <typename Row> const Row* findKey(const std::vector<Row>& table, const QString& key)
{
    for (const Row& r : table)
        if (r.key == key)
            return &r;
    return nullptr;
}

// Index into the two-element age arrays of Rdi. Exactly 50 is still the younger band: a woman's
// iron is 18 mg at 50 and 8 mg at 51.
int band(double age)
{
    return age > 50 ? 1 : 0;
}

// Pregnancy and lactation take precedence over the age band, so a pregnant woman of 51 gets 27 mg
// of iron rather than 8. Both need sex "f"; otherwise the choice falls to the age columns.
IntakeValue lookup(const Rdi& rdi, const QString& sex, double age, const QString& condition)
{
    if (sex == u"f" && condition == u"pregnancy")
        return rdi.pregnancy;
    if (sex == u"f" && condition == u"lactation")
        return rdi.lactation;
    return (sex == u"m" ? rdi.male : rdi.female)[static_cast<size_t>(band(age))];
}

// Produces one entry per table row in table order, each with its own copy of name and unit, so
// later overrides change the result and not the shared table.
std::vector<Intake> grp(const std::vector<RdiRow>& table, const QString& sex, double age, const QString& condition)
{
    std::vector<Intake> out;
    out.reserve(table.size());
    for (const RdiRow& r : table)
        out.push_back({r.name, lookup(r.rdi, sex, age, condition), r.rdi.unit});
    return out;
}

// Names are compared exactly, and an override whose name is not in the list does nothing. This
// lets the caller run the same stage over vitamins and minerals in turn: "Calcium" takes effect
// only in the minerals. Only the value changes, so an override must be given in the unit of the
// table row.
void applyOver(std::vector<Intake>& list, const Stage& stage)
{
    for (const auto& [name, value] : stage.overrides)
        for (Intake& i : list)
            if (i.name == name)
                i.value = value;
}

// Finite numbers of ordinary size only; anything else is the screen's default.
double sane(double v, double def)
{
    // NaN and infinities fail the first test. The limit is on magnitude, so 2000000 and -2000000
    // both give the default.
    return std::isfinite(v) && std::fabs(v) <= 1e6 ? v : def;
}

Json intakesJson(const std::vector<Intake>& list)
{
    Json out = Json::array();
    for (const Intake& i : list) {
        Json e = Json::object();
        e["name"] = json::fromString(i.name);
        e["value"] = i.value.toJson();
        e["unit"] = json::fromString(i.unit);
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

// Goes through toJson() so that the text on screen and the number in the JSON result cannot drift
// apart.
QString IntakeValue::text() const
{
    return json::textForm(toJson());
}

Json IntakeValue::toJson() const
{
    if (decimal)
        return Json(value);
    // The cast drops any fraction, so a value marked as an integer must be whole: I(1.7) would
    // come out as 1, while D(1.7) keeps 1.7.
    return Json(static_cast<std::int64_t>(value));
}

const std::vector<ActivityLevel>& activityLevels()
{
    // Built on the first call and kept until the program ends, like the other tables here, so
    // references and row pointers stay valid between calls. The "moderate" row must stay, because
    // computeNutrition falls back to it and uses the result without a null check.
    static const std::vector<ActivityLevel> t{
        {QStringLiteral("sedentary"), 1.2, 0.0, QStringLiteral("Little or no exercise")},
        {QStringLiteral("light"), 1.375, 0.35, QStringLiteral("Light exercise 1–3 days/wk")},
        {QStringLiteral("moderate"), 1.55, 0.7, QStringLiteral("Moderate exercise 3–5 days/wk")},
        {QStringLiteral("very"), 1.725, 1.2, QStringLiteral("Hard exercise 6–7 days/wk")},
        {QStringLiteral("extra"), 1.9, 1.5, QStringLiteral("Very hard exercise / physical job")},
    };
    return t;
}

const std::vector<DietGoal>& dietGoals()
{
    // The delta is added to the daily expenditure before the climate factor applies. "maintain" is
    // the fallback row and must stay.
    static const std::vector<DietGoal> t{
        {QStringLiteral("loss"), QStringLiteral("Weight loss"), -500},
        {QStringLiteral("maintain"), QStringLiteral("Maintenance"), 0},
        {QStringLiteral("gain"), QStringLiteral("Weight gain"), 400},
    };
    return t;
}

const std::vector<Climate>& climates()
{
    // The first number is extra water in litres, the second scales the calorie sum. A sum of 2075
    // kcal becomes 2241 under "very_cold" (2075 * 1.08). "moderate" is the fallback row and must
    // stay.
    static const std::vector<Climate> t{
        {QStringLiteral("moderate"), QStringLiteral("Moderate climate"), 0.0, 1.0, QStringLiteral("neutral")},
        {QStringLiteral("ac_indoor"), QStringLiteral("Air-conditioned / indoor"), 0.0, 1.0, QStringLiteral("neutral")},
        {QStringLiteral("hot_humid"), QStringLiteral("Hot & humid"), 0.8, 1.0, QStringLiteral("cooling")},
        {QStringLiteral("hot_dry"), QStringLiteral("Hot & dry"), 0.7, 1.0, QStringLiteral("cooling")},
        {QStringLiteral("outdoor"), QStringLiteral("Outdoor / physical (heat)"), 1.0, 1.03, QStringLiteral("cooling")},
        {QStringLiteral("cold"), QStringLiteral("Cold climate"), 0.0, 1.05, QStringLiteral("warming")},
        {QStringLiteral("very_cold"), QStringLiteral("Very cold"), 0.0, 1.08, QStringLiteral("warming")},
    };
    return t;
}

const std::vector<StressLevel>& stressLevels()
{
    // These are display texts that are passed through unchanged; no calculation reads them. "low"
    // is the fallback row and must stay.
    static const std::vector<StressLevel> t{
        {QStringLiteral("low"), QStringLiteral("50–100"), QStringLiteral("2–3"),
         QStringLiteral("Light cognitive load — green tea alone is usually enough.")},
        {QStringLiteral("moderate"), QStringLiteral("100–150"), QStringLiteral("3–4"),
         QStringLiteral("Moderate load — green tea or a small supplement aids focus.")},
        {QStringLiteral("high"), QStringLiteral("150–200"), QStringLiteral("4–5"),
         QStringLiteral("High demand — a supplement plus green tea supports sustained focus.")},
        {QStringLiteral("very_high"), QStringLiteral("200–400"), QStringLiteral("5+"),
         QStringLiteral("High-stress role — higher doses often used, especially with caffeine.")},
    };
    return t;
}

const std::vector<LifeStage>& lifeStages()
{
    // Each stage lists label, sex, condition, extra kcal, protein in grams per kg and overrides.
    // Override names must match the intake tables letter for letter, otherwise they are skipped
    // without notice. The "none" row must stay, since it replaces both unknown stages and
    // female-only stages asked for a man.
    static const std::vector<LifeStage> t = [] {
        const QString any = QStringLiteral("any");
        const QString f = QStringLiteral("f");
        const QString none = QStringLiteral("none");
        const QString preg = QStringLiteral("pregnancy");
        const QString lact = QStringLiteral("lactation");
        return std::vector<LifeStage>{
            {QStringLiteral("none"), {QStringLiteral("None"), any, none, 0, 0.8, {}}},
            {QStringLiteral("preg_t1"), {QStringLiteral("Pregnancy — 1st trimester"), f, preg, 0, 1.1, {}}},
            {QStringLiteral("preg_t2"), {QStringLiteral("Pregnancy — 2nd trimester"), f, preg, 340, 1.1, {}}},
            {QStringLiteral("preg_t3"), {QStringLiteral("Pregnancy — 3rd trimester"), f, preg, 450, 1.1, {}}},
            {QStringLiteral("lact_1"), {QStringLiteral("Breastfeeding — 0–6 months"), f, lact, 500, 1.3, {}}},
            {QStringLiteral("lact_2"), {QStringLiteral("Breastfeeding — 6–12 months"), f, lact, 400, 1.3, {}}},
            {QStringLiteral("menopause"),
             {QStringLiteral("Menopause / post-menopausal"),
              f,
              none,
              0,
              1.0,
              {{QStringLiteral("Calcium"), I(1200)},
               {QStringLiteral("Vitamin D"), I(800)},
               {QStringLiteral("Iron"), I(8)}}}},
            {QStringLiteral("senior"),
             {QStringLiteral("Senior (65+)"),
              any,
              none,
              0,
              1.1,
              {{QStringLiteral("Calcium"), I(1200)},
               {QStringLiteral("Vitamin D"), I(800)},
               {QStringLiteral("Vitamin B6"), D(1.7)}}}},
            {QStringLiteral("muscle"), {QStringLiteral("Muscle gain / strength train"), any, none, 0, 1.8, {}}},
            {QStringLiteral("teen"),
             {QStringLiteral("Teen / growth (13–18)"),
              any,
              none,
              0,
              1.0,
              {{QStringLiteral("Calcium"), I(1300)}, {QStringLiteral("Vitamin D"), I(600)}}}},
        };
    }();
    return t;
}

const std::vector<RdiRow>& vitaminRdi()
{
    // Columns follow row(): Vitamin B6 reads 1.3 and 1.7 for men, 1.3 and 1.5 for women, 1.9 in
    // pregnancy and 2.0 in lactation. D() is used even for 2.0 so that it is shown with its
    // decimal point. Renaming a row also means renaming it in the stage overrides.
    static const std::vector<RdiRow> t = [] {
        const QString mg = QStringLiteral("mg");
        const QString ug = QStringLiteral("µg");
        return std::vector<RdiRow>{
            row(QStringLiteral("Vitamin A"), QStringLiteral("µg RAE"), I(900), I(900), I(700), I(700), I(770), I(1300)),
            row(QStringLiteral("Vitamin C"), mg, I(90), I(90), I(75), I(75), I(85), I(120)),
            row(QStringLiteral("Vitamin D"), QStringLiteral("IU"), I(600), I(800), I(600), I(800), I(600), I(600)),
            row(QStringLiteral("Vitamin E"), mg, I(15), I(15), I(15), I(15), I(15), I(19)),
            row(QStringLiteral("Vitamin K"), ug, I(120), I(120), I(90), I(90), I(90), I(90)),
            row(QStringLiteral("Thiamin (B1)"), mg, D(1.2), D(1.2), D(1.1), D(1.1), D(1.4), D(1.4)),
            row(QStringLiteral("Riboflavin (B2)"), mg, D(1.3), D(1.3), D(1.1), D(1.1), D(1.4), D(1.6)),
            row(QStringLiteral("Niacin (B3)"), mg, I(16), I(16), I(14), I(14), I(18), I(17)),
            row(QStringLiteral("Vitamin B6"), mg, D(1.3), D(1.7), D(1.3), D(1.5), D(1.9), D(2.0)),
            row(QStringLiteral("Vitamin B12"), ug, D(2.4), D(2.4), D(2.4), D(2.4), D(2.6), D(2.8)),
            row(QStringLiteral("Folate"), QStringLiteral("µg DFE"), I(400), I(400), I(400), I(400), I(600), I(500)),
            row(QStringLiteral("Biotin"), ug, I(30), I(30), I(30), I(30), I(30), I(35)),
            row(QStringLiteral("Pantothenic (B5)"), mg, I(5), I(5), I(5), I(5), I(6), I(7)),
        };
    }();
    return t;
}

const std::vector<RdiRow>& mineralRdi()
{
    // Units differ between rows, with copper in µg and manganese in mg, so a changed value must be
    // entered in the unit of its own row.
    static const std::vector<RdiRow> t = [] {
        const QString mg = QStringLiteral("mg");
        const QString ug = QStringLiteral("µg");
        return std::vector<RdiRow>{
            row(QStringLiteral("Calcium"), mg, I(1000), I(1000), I(1000), I(1200), I(1000), I(1000)),
            row(QStringLiteral("Iron"), mg, I(8), I(8), I(18), I(8), I(27), I(9)),
            row(QStringLiteral("Magnesium"), mg, I(400), I(420), I(310), I(320), I(350), I(310)),
            row(QStringLiteral("Phosphorus"), mg, I(700), I(700), I(700), I(700), I(700), I(700)),
            row(QStringLiteral("Potassium"), mg, I(3400), I(3400), I(2600), I(2600), I(2900), I(2800)),
            row(QStringLiteral("Zinc"), mg, I(11), I(11), I(8), I(8), I(11), I(12)),
            row(QStringLiteral("Selenium"), ug, I(55), I(55), I(55), I(55), I(60), I(70)),
            row(QStringLiteral("Iodine"), ug, I(150), I(150), I(150), I(150), I(220), I(290)),
            row(QStringLiteral("Copper"), ug, I(900), I(900), I(900), I(900), I(1000), I(1300)),
            row(QStringLiteral("Manganese"), mg, D(2.3), D(2.3), D(1.8), D(1.8), D(2.0), D(2.6)),
            row(QStringLiteral("Chromium"), ug, I(35), I(30), I(25), I(20), I(30), I(45)),
            row(QStringLiteral("Molybdenum"), ug, I(45), I(45), I(45), I(45), I(50), I(50)),
        };
    }();
    return t;
}

const std::vector<RdiRow>& fatRdi()
{
    static const std::vector<RdiRow> t = [] {
        const QString g = QStringLiteral("g");
        return std::vector<RdiRow>{
            row(QStringLiteral("Omega-3 (ALA)"), g, D(1.6), D(1.6), D(1.1), D(1.1), D(1.4), D(1.3)),
            row(QStringLiteral("Omega-6 (LA)"), g, I(17), I(14), I(12), I(11), I(13), I(13)),
        };
    }();
    return t;
}

const ActivityLevel* findActivity(const QString& key)
{
    return findKey(activityLevels(), key);
}

const DietGoal* findGoal(const QString& key)
{
    return findKey(dietGoals(), key);
}

const Climate* findClimate(const QString& key)
{
    return findKey(climates(), key);
}

const StressLevel* findStress(const QString& key)
{
    return findKey(stressLevels(), key);
}

const Stage* findStage(const QString& key)
{
    // Returns the nested stage without its key, which is why computeNutrition tracks the key
    // separately.
    const LifeStage* s = findKey(lifeStages(), key);
    return s ? &s->stage : nullptr;
}

// For 65 kg, 160 cm and 30 years the shared part is 650 + 1000 - 150 = 1500, giving 1505 for "m"
// and 1339 for any other value of sex.
double bmr(const QString& sex, double weight, double height, double age)
{
    const double base = (10 * weight + 6.25 * height) - 5 * age;
    return sex == u"m" ? base + 5 : base - 161;
}

NutritionResult computeNutrition(const NutritionInput& input)
{
    const double age = sane(input.age, defaultAge);
    const double weight = sane(input.weight, defaultWeight);
    const double height = sane(input.height, defaultHeight);

    // Only the first letter counts, in either case: "Male" and "M" give "m", while anything else,
    // including an empty text, gives "f".
    const QString sex = input.gender.toLower().startsWith(u'm') ? QStringLiteral("m") : QStringLiteral("f");

    // Each option is resolved to a valid row here, so the code below can dereference these
    // pointers. The echo takes its keys from the rows, so an unknown activity is reported as
    // "moderate".
    const ActivityLevel* act = findActivity(input.activity);
    if (!act)
        act = findActivity(QStringLiteral("moderate"));
    const Climate* env = findClimate(input.environment);
    if (!env)
        env = findClimate(QStringLiteral("moderate"));
    const DietGoal* goal = findGoal(input.goal);
    if (!goal)
        goal = findGoal(QStringLiteral("maintain"));
    const StressLevel* stress = findStress(input.stress);
    if (!stress)
        stress = findStress(QStringLiteral("low"));

    // An unknown stage key is echoed as passed; a female-only stage asked for a man becomes "none".
    QString stageKey = input.stage;
    const Stage* stage = findStage(stageKey);
    if (!stage)
        stage = findStage(QStringLiteral("none"));
    if (stage->sex == u"f" && sex == u"m") {
        stage = findStage(QStringLiteral("none"));
        stageKey = QStringLiteral("none");
    }
    // Taken only after the stage is final, because a reference bound earlier would still name the
    // condition of the rejected stage. It refers to a string in the static table.
    const QString& condition = stage->condition;

    // Each step works on the rounded result of the one before, so the figures agree with one
    // another. With the default inputs, 1339 * 1.55 = 2075.45 becomes 2075, and that whole number
    // goes into the target.
    const double bmrValue = pyRound(bmr(sex, weight, height, age), 0);
    const double tdee = pyRound(bmrValue * act->factor, 0);
    const double x = pyRound(((tdee + goal->delta) + stage->extraKcal) * env->kcalFactor, 0);
    // The target never drops below the BMR. For the default person with "sedentary" and "loss",
    // 1339 * 1.2 rounds to 1607, minus 500 leaves 1107, so 1339 is used instead.
    const double target = x > bmrValue ? x : bmrValue;

    // Protein is the larger of the stage's grams per kg and 20 % of the target at 4 kcal per gram.
    // At 65 kg and 2000 kcal these are 52 g and 100 g, so 100 g wins and takes 400 kcal.
    const qint64 proteinMin = pyInt(stage->proteinPerKg * weight);
    const qint64 proteinShare = pyInt((0.2 * target) / 4);
    const qint64 protein = std::max(proteinMin, proteinShare);
    const qint64 proteinKcal = 4 * protein;

    // Fat gets 30 % of the target at 9 kcal per gram, independent of the protein amount.
    const qint64 fatKcal = pyInt(0.3 * target);
    const qint64 fatGrams = pyInt(static_cast<double>(fatKcal) / 9);

    // Carbohydrates take what is left: 2000 - 400 - 600 = 1000 kcal, or 250 g. The lower bound
    // keeps them at zero when protein and fat already use up the target. Protein and fat must
    // therefore be known first.
    const qint64 carbKcal = std::max<qint64>(0, static_cast<qint64>(std::trunc(target)) - proteinKcal - fatKcal);
    const qint64 carbGrams = pyInt(static_cast<double>(carbKcal) / 4);

    // Share of the target in percent. Each share is converted on its own, so the three need not
    // add up to exactly 100. The zero check avoids a division by zero.
    auto pct = [target](qint64 kcal) -> qint64 {
        return target == 0 ? 0 : pyInt((static_cast<double>(kcal) / target) * 100);
    };

    // Pregnancy and lactation replace the base for the sex instead of adding to it. Activity and
    // climate are added later: a woman with moderate activity in a hot and humid climate gets 2.7
    // + 0.7 + 0.8 = 4.2 litres.
    double waterBase;
    if (condition == u"pregnancy")
        waterBase = 3.0;
    else if (condition == u"lactation")
        waterBase = 3.8;
    else
        waterBase = sex == u"m" ? 3.7 : 2.7;

    // Filled by position, so the order must follow the members of NutritionResult and
    // NutritionEcho; many neighbours share a type and a swap would compile. Fibre is 14 g per 1000
    // kcal, 28 g for 2000. waterAdd carries the activity's litres alone, while the climate's
    // litres enter only the total.
    NutritionResult r{
        NutritionEcho{sex, age, weight, height, act->key, act->description, goal->key, goal->label, condition, stageKey,
                      stage->label, stress->key, env->key, env->label, env->nature},
        static_cast<qint64>(bmrValue),
        static_cast<qint64>(tdee),
        static_cast<qint64>(target),
        goal->delta,
        stage->extraKcal,
        {Macro{QStringLiteral("Carbohydrates"), pct(carbKcal), carbKcal, carbGrams},
         Macro{QStringLiteral("Protein"), pct(proteinKcal), proteinKcal, protein},
         Macro{QStringLiteral("Fat"), pct(fatKcal), fatKcal, fatGrams}},
        proteinMin,
        protein,
        pyInt((target * 14) / 1000),
        pyRound((waterBase + act->extraWater) + env->extraWater, 1),
        waterBase,
        act->extraWater,
        grp(vitaminRdi(), sex, age, condition),
        grp(mineralRdi(), sex, age, condition),
        grp(fatRdi(), sex, age, condition),
        QStringLiteral("250–500 mg"),
        Theanine{stress->mg, stress->cups, stress->note},
    };
    // The essential fats are never overridden.
    applyOver(r.vitamins, *stage);
    // Both passes must come after the lists are filled. For a 45-year-old woman in "menopause",
    // calcium goes from 1000 to 1200 and iron from 18 to 8, whatever her age band says.
    applyOver(r.minerals, *stage);
    return r;
}

Json NutritionResult::toJson() const
{
    // Shortens the text conversions below; numbers are assigned directly and keep their type, so
    // kcal and grams are integers while water, age, weight and height are floating point.
    auto s = [](const QString& v) { return json::fromString(v); };
    Json j = Json::object();
    Json i = Json::object();
    i["gender"] = s(in.gender);
    i["age"] = in.age;
    i["weight"] = in.weight;
    i["height"] = in.height;
    i["activity"] = s(in.activity);
    i["act_desc"] = s(in.actDesc);
    i["goal"] = s(in.goal);
    i["goal_label"] = s(in.goalLabel);
    i["condition"] = s(in.condition);
    i["stage"] = s(in.stage);
    i["stage_label"] = s(in.stageLabel);
    i["stress"] = s(in.stress);
    i["environment"] = s(in.environment);
    i["env_label"] = s(in.envLabel);
    i["env_nature"] = s(in.envNature);
    // The finished object is moved in, so i must not be filled any further after this point.
    j["in"] = std::move(i);
    j["bmr"] = bmr;
    j["tdee"] = tdee;
    j["target"] = target;
    j["delta"] = delta;
    j["stage_kcal"] = stageKcal;
    Json macroList = Json::array();
    for (const Macro& m : macros) {
        Json e = Json::object();
        e["name"] = s(m.name);
        e["pct"] = m.pct;
        e["kcal"] = m.kcal;
        e["grams"] = m.grams;
        macroList.push_back(std::move(e));
    }
    j["macros"] = std::move(macroList);
    j["protein_min"] = proteinMin;
    j["protein_target_g"] = proteinTargetG;
    j["fibre_g"] = fibreG;
    j["water_l"] = waterL;
    j["water_base"] = waterBase;
    j["water_add"] = waterAdd;
    // Each intake value decides for itself whether it is written as an integer or a decimal, so
    // one list can hold both 90 and 1.2.
    j["vitamins"] = intakesJson(vitamins);
    j["minerals"] = intakesJson(minerals);
    j["fats"] = intakesJson(fats);
    j["omega_dha_epa"] = s(omegaDhaEpa);
    Json th = Json::object();
    th["mg"] = s(theanine.mg);
    th["cups"] = s(theanine.cups);
    th["note"] = s(theanine.note);
    j["theanine"] = std::move(th);
    return j;
}
