#pragma once

#include "engine/nutrition/HealthData.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

// The five macro keys and their labels, in the order the food sheet names them.
const std::vector<std::pair<QString, QString>>& macroLabels();
bool isMacroKey(const QString& key);

// The unit of a nutrient key: "kcal" for "kcal", "mg" for "_mg", "µg" for "_ug", otherwise "g".
QString nutrientUnit(const QString& key);

// The amount of a nutrient in a portion, from its amount in 100 g: value × grams / 100 in fixed point, with no
// decimals from 100 up, one from 1 up, two below; the exact binary value is rounded, an exact half away from
// zero (12.5 g in 250 g reads "31.3"). "—" when the product is not a finite number.
QString portionAmount(double per100g, double grams);

// A value of the food list's line: the document's own text form of the number ("12.5", "8"), "0" when absent.
QString listValue(const Food& food, const char* key);

// One chip of the food sheet.
struct SheetEntry
{
    QString key;
    QString label; // English; the screen translates it
    QString amount;
    QString unit;
    bool macro;
};

// The entries of a food's sheet at a portion, in the order of the food's values; values that are not numbers
// are skipped. Labels come from macroLabels, then the reference's labels, then the key itself.
std::vector<SheetEntry> foodSheet(const Food& food, const HealthData& data, double grams);

// The foods of a reference, prepared for the Foods tab's search in one language: names lower-cased once and the
// list sorted by translated name, so a keystroke only walks the list.
class FoodIndex final
{
public:
    using Translate = std::function<QString(const QString&)>;
    FoodIndex(const HealthData& data, const Translate& translate);

    // The foods listed for a search text and a category ("" = every category), as indices into data.foods, in
    // the order of their translated names (code units). The search text is lower-cased, not trimmed, and found
    // in the name or in the translated name.
    std::vector<int> filter(const QString& search, const QString& category) const;
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }

private:
    struct Entry
    {
        int food;
        QString category;
        QString name;       // lower-cased
        QString translated; // lower-cased
    };
    std::vector<Entry> m_entries;
};
