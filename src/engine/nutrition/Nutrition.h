#pragma once

#include "utils/Json.h"

#include <QString>
#include <array>
#include <utility>
#include <vector>

// A reference value as the tables write it: 2.0 keeps its decimal point on screen, 8 is shown without one.
struct IntakeValue
{
    double value = 0;
    bool decimal = false;

    QString text() const; // "2.0", "1.7", "8"
    Json toJson() const;  // a JSON float for a decimal, an integer otherwise
    bool operator==(const IntakeValue&) const = default;
};

struct ActivityLevel
{
    QString key;
    double factor;     // multiplier of the BMR
    double extraWater; // litres
    QString description;
};

struct DietGoal
{
    QString key;
    QString label;
    int delta; // kcal added to the energy expenditure
};

struct Climate
{
    QString key;
    QString label;
    double extraWater; // litres
    double kcalFactor;
    QString nature;
};

struct StressLevel
{
    QString key;
    QString mg;   // L-theanine, a range text
    QString cups; // cups of green tea, a text
    QString note;
};

// A life stage.
struct Stage
{
    QString label;
    QString sex;       // "any", or "f" for a female-only stage
    QString condition; // "none", "pregnancy" or "lactation"
    int extraKcal;
    double proteinPerKg;
    std::vector<std::pair<QString, IntakeValue>> overrides; // intake name -> value replacing the looked-up one
};

struct LifeStage
{
    QString key;
    Stage stage;
};

// One recommended daily intake: the male and female values for age up to 50 and over 50.
struct Rdi
{
    QString unit;
    std::array<IntakeValue, 2> male;
    std::array<IntakeValue, 2> female;
    IntakeValue pregnancy;
    IntakeValue lactation;
};

struct RdiRow
{
    QString name; // also the English text the screen translates
    Rdi rdi;
};

// The reference tables, in the order of the pickers and of the result lists built from them.
const std::vector<ActivityLevel>& activityLevels();
const std::vector<DietGoal>& dietGoals();
const std::vector<Climate>& climates();
const std::vector<StressLevel>& stressLevels();
const std::vector<LifeStage>& lifeStages();
const std::vector<RdiRow>& vitaminRdi();
const std::vector<RdiRow>& mineralRdi();
const std::vector<RdiRow>& fatRdi();

// Row lookups by key; nullptr when the key is not in the table.
const ActivityLevel* findActivity(const QString& key);
const DietGoal* findGoal(const QString& key);
const Climate* findClimate(const QString& key);
const StressLevel* findStress(const QString& key);
const Stage* findStage(const QString& key);

// The calculator's inputs; the defaults are the Nutrition screen's.
struct NutritionInput
{
    QString activity = QStringLiteral("moderate");
    double age = 30;
    QString environment = QStringLiteral("moderate");
    QString gender = QStringLiteral("f");
    QString goal = QStringLiteral("maintain");
    double height = 160;
    QString stage = QStringLiteral("none");
    QString stress = QStringLiteral("low");
    double weight = 65;
};

inline constexpr double defaultAge = 30;
inline constexpr double defaultWeight = 65;
inline constexpr double defaultHeight = 160;

// The inputs after the fallbacks, echoed in the result.
struct NutritionEcho
{
    QString gender; // "m" or "f"
    double age;
    double weight;
    double height;
    QString activity;
    QString actDesc;
    QString goal;
    QString goalLabel;
    QString condition;
    QString stage;
    QString stageLabel;
    QString stress;
    QString environment;
    QString envLabel;
    QString envNature;
};

struct Macro
{
    QString name;
    qint64 pct;
    qint64 kcal;
    qint64 grams;
};

struct Intake
{
    QString name;
    IntakeValue value;
    QString unit;
};

struct Theanine
{
    QString mg;
    QString cups;
    QString note;
};

// The daily targets; toJson() gives the result map with its members in this order.
struct NutritionResult
{
    NutritionEcho in;
    qint64 bmr;
    qint64 tdee;
    qint64 target;
    qint64 delta;
    qint64 stageKcal;
    std::array<Macro, 3> macros; // Carbohydrates, Protein, Fat
    qint64 proteinMin;
    qint64 proteinTargetG;
    qint64 fibreG;
    double waterL;
    double waterBase;
    double waterAdd;
    std::vector<Intake> vitamins;
    std::vector<Intake> minerals;
    std::vector<Intake> fats;
    QString omegaDhaEpa;
    Theanine theanine;

    Json toJson() const;
};

// Mifflin-St Jeor; sex is "m" or "f".
double bmr(const QString& sex, double weight, double height, double age);

// The daily targets of a person. Never fails: unknown keys fall back, and a number that is not finite or whose
// magnitude exceeds 10^6 is replaced by its default (age 30, weight 65, height 160), so every rounding stays
// within the range of a 64-bit integer.
NutritionResult computeNutrition(const NutritionInput& input);
