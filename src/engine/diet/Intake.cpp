/*
 * Reads a day's food log, turns it into editable rows, and works out from the rows what to save
 * and how the day compares with the target. Rows that are switched off stay in the list but are
 * left out of both the saved form and the totals, so the two describe the same foods. The totals
 * then go into dayTotals() together with the target from the answer. There the main nutrients
 * become lines and the other targets become chips, with the main nutrient table deciding which is
 * which.
 */
#include "engine/diet/Intake.h"

#include "i18n/Fmt.h"

#include <algorithm>
#include <cmath>

// The order here is the order of the lines in dayTotals(), and a key in this table is kept out of
// the chips there.
const std::vector<MainNutrient>& mainNutrients()
{
    static const std::vector<MainNutrient> t{
        {"kcal", "Energy (Calories)", "kcal"},
        {"protein_g", "Protein", "g"},
        {"carbs_g", "Carbohydrates", "g"},
        {"fat_g", "Fat", "g"},
        {"fibre_g", "Fibre", "g"},
    };
    return t;
}

bool isMainNutrient(const QString& key)
{
    for (const MainNutrient& m : mainNutrients()) {
        if (key == QLatin1String(m.key))
            return true;
    }
    return false;
}

const std::vector<MicroLabel>& microLabels()
{
    static const std::vector<MicroLabel> t{
        {"calcium_mg", "Calcium"},        {"iron_mg", "Iron"},           {"magnesium_mg", "Magnesium"},
        {"phosphorus_mg", "Phosphorus"},  {"potassium_mg", "Potassium"}, {"zinc_mg", "Zinc"},
        {"selenium_ug", "Selenium"},      {"copper_mg", "Copper"},       {"manganese_mg", "Manganese"},
        {"iodine_ug", "Iodine"},          {"chromium_ug", "Chromium"},   {"molybdenum_ug", "Molybdenum"},
        {"vit_a_ug", "Vitamin A"},        {"vit_c_mg", "Vitamin C"},     {"vit_d_ug", "Vitamin D"},
        {"vit_e_mg", "Vitamin E"},        {"vit_k_ug", "Vitamin K"},     {"vit_b1_mg", "Thiamin (B1)"},
        {"vit_b2_mg", "Riboflavin (B2)"}, {"vit_b3_mg", "Niacin (B3)"},  {"vit_b5_mg", "Pantothenic (B5)"},
        {"vit_b6_mg", "Vitamin B6"},      {"vit_b7_ug", "Biotin (B7)"},  {"vit_b9_ug", "Folate (B9)"},
        {"vit_b12_ug", "Vitamin B12"},    {"omega3_g", "Omega-3 (ALA)"}, {"omega6_g", "Omega-6 (LA)"},
        {"sodium_mg", "Sodium"},
    };
    return t;
}

// A key that is not in the table is returned as it is, so a nutrient without an entry is still
// shown, under its raw key.
QString microLabel(const QString& key)
{
    for (const MicroLabel& m : microLabels()) {
        if (key == QLatin1String(m.key))
            return QString::fromUtf8(m.label);
    }
    return key;
}

Result<IntakeAnswer> readIntakeAnswer(const Json& answer)
{
    using Failure = Result<IntakeAnswer>;
    if (!answer.is_object())
        return Failure::failure(QStringLiteral("not an object"));
    IntakeAnswer out;
    if (const Json* date = json::member(answer, "date"); date && !date->is_null()) {
        if (!date->is_string())
            return Failure::failure(QStringLiteral("the date is not a text"));
        out.date = json::toQString(*date);
    }
    const Json* items = json::member(answer, "items");
    if (!items || !items->is_array())
        return Failure::failure(QStringLiteral("no items"));
    for (const Json& item : *items) {
        if (!item.is_object())
            return Failure::failure(QStringLiteral("an item is not an object"));
        const Json* id = json::member(item, "food_id");
        const Json* grams = json::member(item, "grams");
        // An item without a food or a portion is no row; one with either in another type is a broken answer.
        if (!id || id->is_null() || !grams || grams->is_null())
            continue;
        const auto foodId = json::integer(item, "food_id");
        const auto g = json::number(item, "grams");
        if (!foodId || !g)
            return Failure::failure(QStringLiteral("an item's food or grams cannot be read"));
        out.items.push_back({*foodId, *g, json::text(item, "title"), json::text(item, "section")});
    }
    const Json* target = json::member(answer, "target");
    if (!target || !target->is_object())
        return Failure::failure(QStringLiteral("no target"));
    // Taken over whole, without a look at its figures; dayTotals() tests each need when it uses
    // it.
    out.target = *target;
    if (const Json* plan = json::member(answer, "plan"); plan && !plan->is_null()) {
        if (!plan->is_object())
            return Failure::failure(QStringLiteral("the plan is not an object"));
        out.planName = json::text(*plan, "name");
    }
    return out;
}

// The food table may be null. The name comes from the table when it knows the food, and from the
// logged title when the food is unknown or its name is empty.
std::vector<IntakeRow> seedRows(const IntakeAnswer& answer, const VexoFoods* foods)
{
    std::vector<IntakeRow> rows;
    rows.reserve(answer.items.size());
    for (const IntakeItem& item : answer.items) {
        const Json* food = foods ? foods->byId(item.foodId) : nullptr;
        QString name = food ? VexoFoods::nameOf(*food) : QString();
        if (name.isEmpty())
            name = item.title;
        rows.push_back({item.foodId, name, item.section, item.grams, true});
    }
    return rows;
}

// Keys repeat, and each food_id is followed directly by its own grams, so the order must be kept:
// two rows give subject, log_date, food_id, grams, food_id, grams. The same food in two rows is
// sent twice, not summed.
FormPairs intakeSavePairs(const QString& subject, const QString& day, const std::vector<IntakeRow>& rows)
{
    FormPairs pairs{{QStringLiteral("subject"), subject}, {QStringLiteral("log_date"), day}};
    for (const IntakeRow& row : rows) {
        if (!row.on)
            continue;
        pairs.append({QStringLiteral("food_id"), QString::number(row.foodId)});
        pairs.append({QStringLiteral("grams"), wholeGrams(row.grams)});
    }
    return pairs;
}

NutrientAmounts intakeTotals(const std::vector<IntakeRow>& rows, const VexoFoods& foods)
{
    std::vector<FoodPortion> portions;
    portions.reserve(rows.size());
    for (const IntakeRow& row : rows) {
        if (row.on)
            portions.push_back({row.foodId, row.grams});
    }
    return foods.total(portions);
}

// Strictly above 10, so that a step cannot reach zero: 20 may go down to 10, but 10 may not go on
// to 0. stepDownIntake() does not test this itself, so ask here first.
bool canStepDownIntake(double grams)
{
    return grams > 10;
}

double stepDownIntake(double grams)
{
    return grams - 10;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN and the infinities give 0, and the
// clamp comes before the rounding because llround() has no defined result for a value that does
// not fit its type.
qint64 roundAway(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<qint64>(std::llround(std::clamp(value, -1e15, 1e15)));
}

DayTotals dayTotals(const NutrientAmounts& totals, const Json& target)
{
    DayTotals out;
    for (const MainNutrient& m : mainNutrients()) {
        const double need = json::num(target, m.key, 0);
        // Written as a negation so that NaN is skipped along with zero and negative needs; the
        // division below then has a positive divisor.
        if (!(need > 0))
            continue;
        const QString key = QString::fromLatin1(m.key);
        // A nutrient without a total keeps its line: the empty optional is passed on and the ratio
        // is 0. With a total of 1500 and a need of 2000 the ratio is 0.75.
        const std::optional<double> total = totals.value(key);
        out.lines.push_back(
            {key, QString::fromUtf8(m.label), QString::fromLatin1(m.unit), total, need, total.value_or(0) / need});
    }
    // Iterating a list would hand out its indexes as keys, so only an object goes on to the chips.
    if (!target.is_object())
        return out;
    for (const auto& [k, v] : target.items()) {
        const QString key = QString::fromStdString(k);
        const auto need = json::asNumber(v);
        if (isMainNutrient(key) || !need || !(*need > 0))
            continue;
        const std::optional<double> total = totals.value(key);
        // Unlike a main nutrient's line, a chip is dropped when there is no total, so missing data
        // does not appear as 0 percent.
        if (!total)
            continue;
        // A total of 1 against a need of 8 is 12.5 and becomes 13. The colour is taken from this
        // rounded figure, so it agrees with the number shown.
        const qint64 percent = roundAway(*total / *need * 100);
        out.chips.push_back({key, microLabel(key), percent, microShareColour(key, double(percent))});
    }
    return out;
}

// Sodium has just two colours, switching above 100. dayTotals() passes rounded figures, so 2008
// against 2000 (100.4) arrives as 100 and still counts as within the limit, while 101 does not.
quint32 microShareColour(const QString& key, double percent)
{
    // A low share of the sodium limit is no shortfall: shown red, it would nudge a person towards more salt.
    if (key == u"sodium_mg")
        return percent <= 100 ? pctColor(100.0) : pctColor(1000.0);
    return pctColor(percent);
}
