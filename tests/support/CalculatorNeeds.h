#pragma once

#include "engine/nutrition/Nutrition.h"
#include "utils/Json.h"

#include <QDate>
#include <QLatin1String>
#include <optional>

// The nutrition calculator as the fake site runs it over a person of the summary fixtures.
namespace calculator {

// An intake of the calculator by the food table's key, with the factor into the table's unit.
struct IntakeKey
{
    const char* name;
    const char* key;
    double factor;
};
inline constexpr IntakeKey kIntakeKeys[] = {
    {"Vitamin A", "vit_a_ug", 1},        {"Vitamin C", "vit_c_mg", 1},
    {"Vitamin D", "vit_d_ug", 1.0 / 40}, // IU
    {"Vitamin E", "vit_e_mg", 1},        {"Vitamin K", "vit_k_ug", 1},
    {"Thiamin (B1)", "vit_b1_mg", 1},    {"Riboflavin (B2)", "vit_b2_mg", 1},
    {"Niacin (B3)", "vit_b3_mg", 1},     {"Vitamin B6", "vit_b6_mg", 1},
    {"Vitamin B12", "vit_b12_ug", 1},    {"Folate", "vit_b9_ug", 1},
    {"Biotin", "vit_b7_ug", 1},          {"Pantothenic (B5)", "vit_b5_mg", 1},
    {"Calcium", "calcium_mg", 1},        {"Iron", "iron_mg", 1},
    {"Magnesium", "magnesium_mg", 1},    {"Phosphorus", "phosphorus_mg", 1},
    {"Potassium", "potassium_mg", 1},    {"Zinc", "zinc_mg", 1},
    {"Selenium", "selenium_ug", 1},      {"Iodine", "iodine_ug", 1},
    {"Copper", "copper_mg", 1.0 / 1000}, // µg
    {"Manganese", "manganese_mg", 1},    {"Chromium", "chromium_ug", 1},
    {"Molybdenum", "molybdenum_ug", 1},  {"Omega-3 (ALA)", "omega3_g", 1},
    {"Omega-6 (LA)", "omega6_g", 1},
};

// The entry of kIntakeKeys for a food table key, or null.
inline const IntakeKey* intakeKey(const char* key)
{
    for (const IntakeKey& k : kIntakeKeys)
        if (QLatin1String(k.key) == QLatin1String(key))
            return &k;
    return nullptr;
}

// The intake of a result under a key, in the food table's unit; none when the calculator gives none.
inline std::optional<double> intakeOf(const NutritionResult& r, const IntakeKey& k)
{
    std::optional<double> out;
    for (const auto* list : {&r.vitamins, &r.minerals, &r.fats}) {
        for (const Intake& i : *list) {
            if (i.name == QLatin1String(k.name))
                out = i.value.value * k.factor;
        }
    }
    return out;
}

// Sets the age from the profile's birth date on `today`, the height and the latest weight of a summary.
inline void setBody(NutritionInput& in, const Json& summary, const QDate& today)
{
    const Json& profile = json::object(summary, "profile");
    const QDate dob = QDate::fromString(json::str(profile, "dob").left(10), Qt::ISODate);
    if (dob.isValid())
        in.age = dob.daysTo(today) / 365.25;
    in.height = json::num(profile, "height_cm", defaultHeight);
    for (const Json& v : json::array(summary, "vitals")) {
        if (json::str(v, "kind") == u"weight") {
            in.weight = json::num(v, "latest", defaultWeight);
            break;
        }
    }
}

} // namespace calculator
