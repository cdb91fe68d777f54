#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ContentFiles;

// One food of foods.json, per 100 g of its edible portion.
struct Food
{
    QString name;     // "n"
    QString category; // "c"
    Json values;      // "v": nutrient key -> amount, in the document's order; non-numbers are kept and skipped later
};

// One entry of the nutrient guide.
struct NutrientEffect
{
    QString group;
    QString label;
    QStringList deficiency;
    QStringList excess;
    QStringList sources;
};

// One entry of conditions.json.
struct Condition
{
    QString key;
    QString label;
    QString note;
    QStringList prefer;
    QStringList avoid;
};

// The offline reference of foods, nutrients and health conditions, read from foods.json, nutrients.json and
// conditions.json. Every list keeps the order of its document.
class HealthData final
{
public:
    std::vector<Food> foods;
    std::vector<std::pair<QString, QString>> labels; // nutrient key -> English label
    QStringList order;                               // nutrient keys in the guide's order
    QStringList groups;                              // the guide's group names in display order
    std::vector<std::pair<QString, NutrientEffect>> effects;
    std::vector<Condition> conditions;

    // The label of a nutrient key from "labels"; empty when there is none.
    QString label(const QString& key) const;
    const NutrientEffect* effect(const QString& key) const;
    const Condition* condition(const QString& key) const;
    // The distinct categories, sorted by their untranslated texts (code-unit order).
    const QStringList& foodCategories() const { return m_categories; }

    // Builds the reference from the three document texts, validated whole: a document that is not JSON, not an
    // object, lacks a list or object the reference needs, or holds a member of the wrong type fails the whole
    // parse with a text that names it. A food without a name or a category is skipped, as is an effect or
    // condition entry that is not an object.
    static Result<HealthData> parse(const QString& foodsText, const QString& nutrientsText,
                                    const QString& conditionsText);

    // The one reference of the process (per content-file set), read through the content files on the first
    // successful call; a failed load keeps nothing, so the next call tries again.
    static QCoro::Task<Result<std::shared_ptr<const HealthData>>> load(ContentFiles* content);

    // The loader behind load(), with the reading of one document (content file name, asset path) given, so
    // the caching can be tested without the content files.
    using Reader = std::function<QCoro::Task<QString>(QString name, QString assetPath)>;
    static QCoro::Task<Result<std::shared_ptr<const HealthData>>> loadWith(const void* cacheKey, Reader read);
    // Forgets the cached reference (tests).
    static void resetCache();

private:
    void index();

    QStringList m_categories;
    QHash<QString, qsizetype> m_labelAt;
    QHash<QString, qsizetype> m_effectAt;
    QHash<QString, qsizetype> m_conditionAt;
};
