#pragma once

#include "api/Fields.h"
#include "utils/Json.h"
#include "utils/Result.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// One food of a menu's meal. The nutrient values are those of the base grams; grams is what is shown, edited
// and saved.
struct MenuItem
{
    qint64 foodId = 0;
    QString name;
    double baseGrams = 0;
    Json values = Json::object();
    double grams = 0;
    std::optional<Json> prep; // a note on preparing the food ("text")
};

struct Meal
{
    QString label; // as the server gave it; translated when shown
    std::optional<QString> dish;
    std::vector<MenuItem> items;
};

// What the menu is asked for. No conditions: the server uses the subject's health profile; a list (even an
// empty one): exactly these condition keys.
struct MenuChoices
{
    qint64 seed = 0;
    QString season;
    QString goal = QStringLiteral("maintain");
    QString activity = QStringLiteral("moderate");
    QString gender = QStringLiteral("f");
    QString stage = QStringLiteral("none");
    std::optional<QStringList> conditions;
};

struct MenuStage
{
    QString key;
    QString label;
    QString sex; // "f": for women only
};

struct MenuCondition
{
    QString key;
    QString label;
};

// A menu answer after its check: the required members in their types, the optional ones read with defaults.
struct MenuAnswer
{
    std::optional<QString> season;
    std::vector<Meal> meals;
    QStringList seasons;
    std::vector<MenuStage> stages;
    QStringList condKeys;
    std::vector<MenuCondition> conditions;
    Json target = Json::object(); // the day's need by nutrient key

    std::vector<std::pair<QString, QString>> microLabels; // "micro_label", in order
    QString cuisine;
    QString seasonTip;
    std::vector<std::pair<QString, QString>> guidance; // label, note
    std::vector<std::pair<QString, double>> carryAdd;
    Json carryLabel = Json::object();
    QStringList avoid;
    bool caution = false;
};

// Fails when "meals", "seasons", "stages", "cond_keys", "conditions" or "target" is missing or of the wrong
// type, when an item lacks its food's integer id, its name, its grams or its values, or when "seasons" is
// empty (its drop-down needs a choice). Optional members of the wrong type count as absent.
Result<MenuAnswer> readMenuAnswer(const Json& answer);

// The stages offered for a gender: every stage not for women only, and those too while the gender is "f".
std::vector<MenuStage> offeredStages(const std::vector<MenuStage>& stages, const QString& gender);
// The label of a condition key, or the key itself.
QString conditionLabel(const MenuAnswer& answer, const QString& key);

// The query of a menu request, in order: subject, seed, season, goal, activity, gender, stage, then with
// chosen conditions "cset" = "1" and one "cond" per key.
FormPairs menuRequestPairs(const QString& subject, const MenuChoices& choices);
// The body of saving the menu as a diet plan: subject, name, gender, activity, goal, stage, then per item of
// every meal its section (the meal's label as given), food id and whole grams.
FormPairs menuSavePairs(const QString& subject, const QString& name, const MenuChoices& choices,
                        const std::vector<Meal>& meals);

// An item's amount of a nutrient: its value × grams ÷ base grams; 0 when the base grams are not above 0.
double itemAmount(const MenuItem& item, const char* key);
// The amount over every item of every meal.
double menuTotal(const std::vector<Meal>& meals, const char* key);
double mealKcal(const Meal& meal);

// The menu's portion steps: minus only above 10 g, to 10 g less kept within 10 to 1000 g; plus adds 10 g.
bool canStepDown(double grams);
double stepDownMenu(double grams);
double stepUp(double grams);

// The first character in upper case ("summer" -> "Summer").
QString capFirst(const QString& text);
