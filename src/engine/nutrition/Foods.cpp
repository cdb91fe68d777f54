/*
 * Prepares food data for display: amounts scaled to a portion and rounded as decimal text, the
 * labelled entries of one food's sheet, and a searchable list. Rounding works on the digits of the
 * exact binary value, so the result does not depend on printf's rounding mode. The list does its
 * lower-casing and sorting once, at construction, and each search then only filters it.
 */
#include "engine/nutrition/Foods.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Rounds the exact binary value of x to `decimals` places, an exact half away from zero. printf rounds exact
// halves to even, so the digit after the last kept one is read from the exact expansion instead.
QString fixedHalfUp(double x, int decimals)
{
    // 1100 places hold the whole expansion of any double's fraction.
    thread_local std::string buf(1500, '\0');
    // The value must be finite, as "inf" has no point to split at. The largest double has 309
    // digits before the point, so 309 + 1 + 1100 characters fit into the 1500.
    const int n = std::snprintf(buf.data(), buf.size(), "%.1100f", std::fabs(x));
    if (n <= 0 || static_cast<size_t>(n) >= buf.size())
        return QStringLiteral("—");
    const std::string s(buf.data(), static_cast<size_t>(n));
    const size_t dot = s.find('.');
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, static_cast<size_t>(decimals));
    // The first dropped digit decides alone, since 5 or more there means at least half. For 31.25
    // at one place the kept digits are "312" and the next is 5, giving "313" and then "31.3".
    if (s[dot + 1 + static_cast<size_t>(decimals)] >= '5') {
        size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            // Reached only after a 9 became 0, because the other branch leaves the loop. If that
            // was the first digit the number grows by one: "99" becomes "100", so 9.96 reads
            // "10.0".
            if (i == 0)
                digits.insert(digits.begin(), '1');
        }
    }
    std::string out = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    if (decimals > 0)
        out += '.' + digits.substr(digits.size() - static_cast<size_t>(decimals));
    if (std::signbit(x))
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace

const std::vector<std::pair<QString, QString>>& macroLabels()
{
    static const std::vector<std::pair<QString, QString>> t{
        {QStringLiteral("kcal"), QStringLiteral("Energy")},
        {QStringLiteral("carbs_g"), QStringLiteral("Carbohydrates")},
        {QStringLiteral("protein_g"), QStringLiteral("Protein")},
        {QStringLiteral("fat_g"), QStringLiteral("Fat")},
        {QStringLiteral("fibre_g"), QStringLiteral("Fibre")},
    };
    return t;
}

bool isMacroKey(const QString& key)
{
    for (const auto& [k, label] : macroLabels())
        if (k == key)
            return true;
    return false;
}

QString nutrientUnit(const QString& key)
{
    if (key == u"kcal")
        return QStringLiteral("kcal");
    if (key.endsWith(u"_mg"))
        return QStringLiteral("mg");
    if (key.endsWith(u"_ug"))
        return QStringLiteral("µg");
    return QStringLiteral("g");
}

QString portionAmount(double per100g, double grams)
{
    const double v = per100g * grams / 100;
    if (!std::isfinite(v))
        return QStringLiteral("—");
    // The places are chosen from the size before rounding, so 99.96 still gets one and reads
    // "100.0".
    const double a = std::fabs(v);
    return fixedHalfUp(v, a >= 100 ? 0 : a >= 1 ? 1 : 2);
}

QString listValue(const Food& food, const char* key)
{
    // A null counts as absent and reads "0" too.
    const Json* v = json::member(food.values, key);
    return v && !v->is_null() ? json::textForm(*v) : QStringLiteral("0");
}

std::vector<SheetEntry> foodSheet(const Food& food, const HealthData& data, double grams)
{
    std::vector<SheetEntry> out;
    for (const auto& [k, value] : food.values.items()) {
        const std::optional<double> n = json::asNumber(value);
        if (!n)
            continue;
        const QString key = QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size()));
        QString label;
        // The fixed macro labels win over a label the reference gives for the same key.
        for (const auto& [mk, ml] : macroLabels())
            if (mk == key)
                label = ml;
        if (label.isEmpty())
            label = data.label(key);
        if (label.isEmpty())
            label = key;
        out.push_back({key, label, portionAmount(*n, grams), nutrientUnit(key), isMacroKey(key)});
    }
    return out;
}

FoodIndex::FoodIndex(const HealthData& data, const Translate& translate)
{
    struct Sorted
    {
        Entry entry;
        QString shown; // the translated name as shown, the sort key
    };
    std::vector<Sorted> all;
    all.reserve(data.foods.size());
    for (size_t i = 0; i < data.foods.size(); ++i) {
        const Food& f = data.foods[i];
        const QString shown = translate ? translate(f.name) : f.name;
        // The position in data.foods is recorded before sorting, so it still points at the right
        // food afterwards. It holds only while that list keeps its order.
        all.push_back({{static_cast<int>(i), f.category, f.name.toLower(), shown.toLower()}, shown});
    }
    // The sort uses the name as shown, not the lower-cased one, and foods with equal names stay in
    // document order.
    std::stable_sort(all.begin(), all.end(), [](const Sorted& a, const Sorted& b) { return a.shown < b.shown; });
    m_entries.reserve(all.size());
    for (Sorted& s : all)
        m_entries.push_back(std::move(s.entry));
}

std::vector<int> FoodIndex::filter(const QString& search, const QString& category) const
{
    const QString needle = search.toLower();
    std::vector<int> out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries) {
        // The category must match exactly, including case, unlike the search text.
        if (!category.isEmpty() && e.category != category)
            continue;
        if (!needle.isEmpty() && !e.name.contains(needle) && !e.translated.contains(needle))
            continue;
        out.push_back(e.food);
    }
    return out;
}
