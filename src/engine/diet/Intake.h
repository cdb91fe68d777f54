#pragma once

#include "api/Fields.h"
#include "engine/diet/VexoFoods.h"
#include "utils/Json.h"
#include "utils/Result.h"

#include <QString>
#include <optional>
#include <vector>

// Energy, protein, carbohydrates, fat and fibre: key, English label, unit.
struct MainNutrient
{
    const char* key;
    const char* label;
    const char* unit;
};
const std::vector<MainNutrient>& mainNutrients();
bool isMainNutrient(const QString& key);

// The English labels of the micronutrient keys of the server's nutrient data, in order.
struct MicroLabel
{
    const char* key;
    const char* label;
};
const std::vector<MicroLabel>& microLabels();
// The key's label, or the key itself when it has none.
QString microLabel(const QString& key);

// One food eaten. Only rows that are on count and are saved.
struct IntakeRow
{
    qint64 foodId = 0;
    QString name;
    QString section; // the meal it belongs to, "" when none
    double grams = 0;
    bool on = true;
};

struct IntakeItem
{
    qint64 foodId = 0;
    double grams = 0;
    QString title;
    QString section;
};

// An intake answer after its check.
struct IntakeAnswer
{
    std::optional<QString> date;   // the day answered
    std::vector<IntakeItem> items; // without the items that have no food id or grams
    Json target = Json::object();
    std::optional<QString> planName; // none when the subject has no diet plan
};

// Fails when "items" is no list, an item is no object or holds a food id that is no integer or grams that are
// no number, "target" is missing or no object, "date" is no text, or "plan" is neither null nor an object.
Result<IntakeAnswer> readIntakeAnswer(const Json& answer);

// The rows made from an answer's items, in order: the food table's name of the food, else the item's title.
std::vector<IntakeRow> seedRows(const IntakeAnswer& answer, const VexoFoods* foods);

// The body of recording a day: subject, log_date, then food id and whole grams of every row that is on.
FormPairs intakeSavePairs(const QString& subject, const QString& day, const std::vector<IntakeRow>& rows);
// The day's totals over the rows that are on.
NutrientAmounts intakeTotals(const std::vector<IntakeRow>& rows, const VexoFoods& foods);

// The intake steps: minus only above 10 g and without a floor (15 g gives 5 g); plus adds 10 g.
bool canStepDownIntake(double grams);
double stepDownIntake(double grams);

// Half away from zero.
qint64 roundAway(double value);

// What the day-total card shows.
struct TotalLine
{
    QString key;
    QString label; // English
    QString unit;
    std::optional<double> total; // none when the food table has no such key
    double target = 0;
    double share = 0; // total ÷ target (an absent total counts as 0)
};
struct TotalChip
{
    QString key;
    QString label; // English
    qint64 percent = 0;
    quint32 colour = 0; // microShareColour of the percentage
};
struct DayTotals
{
    std::vector<TotalLine> lines; // main nutrients whose target is above 0
    std::vector<TotalChip> chips; // other targets above 0 whose key the totals hold
};
DayTotals dayTotals(const NutrientAmounts& totals, const Json& target);

// The colour of a micronutrient's share of the day's need: pctColor's, except for sodium, whose need is a limit
// and not a target: on track up to 100 %, over above it.
quint32 microShareColour(const QString& key, double percent);
