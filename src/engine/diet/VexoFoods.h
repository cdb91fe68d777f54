#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class HealthService;

// Amounts by nutrient key, in the order of the food table's keys.
class NutrientAmounts final
{
public:
    NutrientAmounts() = default;
    NutrientAmounts(QStringList keys, std::vector<double> values);

    const QStringList& keys() const { return m_keys; }
    const std::vector<double>& values() const { return m_values; }
    bool isEmpty() const { return m_keys.isEmpty(); }
    qsizetype size() const { return m_keys.size(); }
    bool contains(const QString& key) const { return m_keys.contains(key); }
    // None when the key is not among the keys.
    std::optional<double> value(const QString& key) const;

private:
    QStringList m_keys;
    std::vector<double> m_values;
};

// One portion of a food: the food's id (none for a row without one) and grams.
struct FoodPortion
{
    std::optional<qint64> foodId;
    double grams = 0;
};

// The server's food table: the nutrient keys in the server's order (the first is the energy in kcal) and the
// foods in the server's order, each with its values per 100 g. Immutable once built.
class VexoFoods final
{
public:
    // Reads a foods answer: an object whose "keys" is a list of texts and whose "foods" is a list. A food that
    // is no object or has no integer "id" is left out; a value of "n" that is missing or no finite number
    // counts as 0. Anything else fails.
    static Result<VexoFoods> fromAnswer(const Json& answer);

    VexoFoods(QStringList keys, std::vector<Json> foods);

    const QStringList& keys() const { return m_keys; }
    const std::vector<Json>& foods() const { return m_foods; }
    // The food of an id (when two foods share an id, the later one), or null.
    const Json* byId(qint64 id) const;
    // A food's id, "name" and "category" as texts.
    static qint64 idOf(const Json& food);
    static QString nameOf(const Json& food);
    static QString categoryOf(const Json& food);
    // The food's first value per 100 g (the energy), 0 without keys.
    double kcalPer100(const Json& food) const;

    // One food scaled to a portion (value × grams ÷ 100, by key); empty for no id or an unknown one.
    NutrientAmounts of(std::optional<qint64> id, double grams) const;
    // The sum of portions: every key, starting at 0; foods not in the table add nothing.
    NutrientAmounts total(const std::vector<FoodPortion>& rows) const;

    // The table for the signed-in user name, fetched once per name and kept for the process (GET
    // /api/v1/health/foods, no subject). Every failure reaches the caller, the cache left as it was; an answer
    // that cannot be read fails with the unreadable-answer text.
    static QCoro::Task<std::shared_ptr<const VexoFoods>> load(HealthService& svc, std::optional<QString> username);
    // Forgets the cached table, for after a page added a food to the server's table; a load that was running
    // then does not put its older table back.
    static void dropCache();

private:
    const double* valuesAt(int position) const;

    QStringList m_keys;
    std::vector<Json> m_foods;
    std::vector<double> m_values; // per food, one value per key
    QHash<qint64, int> m_index;   // id -> position in m_foods
};

// A portion typed into a field: blanks around it removed, a decimal number (optional sign, digits with at most
// one ".", an optional exponent) above 0. Anything else is no portion.
std::optional<double> parsePortion(const QString& text);

// A portion in grams as the server takes it: rounded to whole grams (halves away from zero), no decimals.
QString wholeGrams(double grams);
