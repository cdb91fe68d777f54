#pragma once

#include "engine/nutrition/Nutrition.h"
#include "utils/Json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What the Nutrition screen's inputs hold: the six choices as keys, the three numbers as the texts typed, and
// the chosen health conditions in the order they were chosen.
struct NutritionForm
{
    QString gender = QStringLiteral("f");
    QString activity = QStringLiteral("moderate");
    QString goal = QStringLiteral("maintain");
    QString stage = QStringLiteral("none");
    QString environment = QStringLiteral("moderate");
    QString stress = QStringLiteral("low");
    QString age = QStringLiteral("30");
    QString weight = QStringLiteral("65");
    QString height = QStringLiteral("160");
    QStringList conds;

    // Adds a condition key once (insertion order is kept); removing it drops it.
    void choose(const QString& key, bool chosen);
    bool operator==(const NutritionForm&) const = default;
};

// A typed number: an optional sign, digits with an optional fraction (or a fraction alone) and an optional
// exponent, with blanks around it ignored. Not-a-number, infinities and magnitudes above 10^6 are no number.
std::optional<double> parseInputNumber(const QString& text);

// The calculator's input: the numbers parsed from the texts, or 30, 65 and 160 where a text is no number.
NutritionInput calculatorInput(const NutritionForm& form);

// The saved entry "nutrition.inputs": "gender", "activity", "goal", "stage", "environment", "stress", "age",
// "weight", "height" (the texts as typed) and "conds", in this order.
Json savedInputsJson(const NutritionForm& form);

// Restores a saved entry onto the form: each member that is present and not null and of a usable type replaces
// the form's value (texts for the six choices; a text or number for the three fields); the saved "conds" texts
// are added. A member of the wrong type is passed over, and text that is not a JSON object changes nothing.
void applySavedInputs(const QString& savedText, NutritionForm& form);

// What a records summary supplies for the Nutrition inputs: the age in whole years on `today` from the
// profile's "dob", the profile's "height_cm" and the "latest" value of the first vital of kind "weight", each
// only when present and not null (and a text or a number).
struct RecordsPrefill
{
    std::optional<QString> age;
    std::optional<QString> height;
    std::optional<QString> weight;

    bool any() const { return age || height || weight; }
};

RecordsPrefill prefillFromSummary(const Json& summary, const QDate& today);
// Applies what was found; answers whether anything was (the screen's "Filled in from your health records.").
bool applyPrefill(const RecordsPrefill& prefill, NutritionForm& form);

// The whole years between a birth date and a day.
int ageOn(const QDate& birth, const QDate& today);
// A birth date written as an ISO-8601 date, possibly followed by "T" or a blank and a time; nullopt otherwise.
std::optional<QDate> parseBirthDate(const QString& text);
