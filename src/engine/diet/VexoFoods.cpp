/*
 * Holds the food table in memory, scales and adds up nutrient amounts from it, and reads and
 * writes portion sizes. The constructor copies the figures of each food's "n" into one flat array
 * and indexes the foods by id; of and total look ids up there and compute from that array. load
 * returns the table from a cache shared by the whole process, or fetches it and has fromAnswer
 * check it. dropCache empties that cache and counts up, which tells a load still waiting that its
 * table is out of date.
 */
#include "engine/diet/VexoFoods.h"

#include "api/HealthService.h"
#include "engine/diet/DietAnswers.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>

NutrientAmounts::NutrientAmounts(QStringList keys, std::vector<double> values)
    : m_keys(std::move(keys))
    , m_values(std::move(values))
{
    // Pads with zeros or cuts, so that every key has a value at its own index; value() relies on
    // this when it uses a key's position unchecked.
    m_values.resize(static_cast<size_t>(m_keys.size()), 0.0);
}

std::optional<double> NutrientAmounts::value(const QString& key) const
{
    const qsizetype i = m_keys.indexOf(key);
    if (i < 0)
        return std::nullopt;
    return m_values[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------------------------------------

Result<VexoFoods> VexoFoods::fromAnswer(const Json& answer)
{
    const Json* keys = json::member(answer, "keys");
    const Json* foods = json::member(answer, "foods");
    if (!keys || !keys->is_array() || !foods || !foods->is_array())
        return Result<VexoFoods>::failure(QStringLiteral("the answer has no list of keys and foods"));
    QStringList keyList;
    for (const Json& k : *keys) {
        if (!k.is_string())
            return Result<VexoFoods>::failure(QStringLiteral("a nutrient key is not a text"));
        keyList << json::toQString(k);
    }
    std::vector<Json> list;
    list.reserve(foods->size());
    for (const Json& f : *foods) {
        // An unusable food is skipped, while a bad key above fails the answer: figures are matched
        // to keys by position, so a dropped key would shift all that follow.
        if (f.is_object() && json::integer(f, "id"))
            list.push_back(f);
    }
    return VexoFoods(std::move(keyList), std::move(list));
}

VexoFoods::VexoFoods(QStringList keys, std::vector<Json> foods)
    : m_keys(std::move(keys))
    , m_foods(std::move(foods))
{
    const size_t width = static_cast<size_t>(m_keys.size());
    // One block of width values per food, in the order of m_foods: with 3 keys, the food at
    // position 2 owns the values 6 to 8.
    m_values.assign(width * m_foods.size(), 0.0);
    m_index.reserve(static_cast<qsizetype>(m_foods.size()));
    for (size_t i = 0; i < m_foods.size(); ++i) {
        const Json& food = m_foods[i];
        // Foods built by hand may lack an id; they stay listed but cannot be found by one.
        if (const auto id = json::integer(food, "id"))
            m_index.insert(*id, static_cast<int>(i));
        const Json& n = json::array(food, "n");
        // Figures beyond the last key are ignored, and a food with too few keeps the zeros set
        // above.
        const size_t count = std::min(width, n.size());
        for (size_t k = 0; k < count; ++k)
            m_values[i * width + k] = json::asNumber(n[k]).value_or(0.0);
    }
}

const Json* VexoFoods::byId(qint64 id) const
{
    const auto it = m_index.constFind(id);
    return it == m_index.cend() ? nullptr : &m_foods[static_cast<size_t>(*it)];
}

qint64 VexoFoods::idOf(const Json& food)
{
    return json::integer(food, "id", 0);
}

QString VexoFoods::nameOf(const Json& food)
{
    return json::text(food, "name");
}

QString VexoFoods::categoryOf(const Json& food)
{
    return json::text(food, "category");
}

// Reads the food's own "n" rather than m_values, so the food need not be looked up or even belong
// to this table.
double VexoFoods::kcalPer100(const Json& food) const
{
    if (m_keys.isEmpty())
        return 0;
    const Json& n = json::array(food, "n");
    return n.empty() ? 0.0 : json::asNumber(n[0]).value_or(0.0);
}

// The position must come from m_index, as it is not checked. The pointer covers one value per key
// and lasts as long as the table.
const double* VexoFoods::valuesAt(int position) const
{
    return m_values.data() + static_cast<size_t>(position) * static_cast<size_t>(m_keys.size());
}

NutrientAmounts VexoFoods::of(std::optional<qint64> id, double grams) const
{
    if (!id)
        return {};
    const auto it = m_index.constFind(*id);
    if (it == m_index.cend())
        return {};
    const double* v = valuesAt(*it);
    std::vector<double> out(static_cast<size_t>(m_keys.size()));
    // A figure of 52 per 100 g at 150 g gives 52 * 150 / 100 = 78.
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = v[k] * grams / 100.0;
    return NutrientAmounts(m_keys, std::move(out));
}

NutrientAmounts VexoFoods::total(const std::vector<FoodPortion>& rows) const
{
    std::vector<double> sum(static_cast<size_t>(m_keys.size()), 0.0);
    for (const FoodPortion& row : rows) {
        // A skipped row leaves the sum as it is, so rows without a known food still give every key
        // at 0, where of() would give no keys at all.
        if (!row.foodId)
            continue;
        const auto it = m_index.constFind(*row.foodId);
        if (it == m_index.cend())
            continue;
        const double* v = valuesAt(*it);
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += v[k] * row.grams / 100.0;
    }
    return NutrientAmounts(m_keys, std::move(sum));
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// There is one slot, not one per user: storing the table of another name replaces the one before.
struct FoodsCache
{
    std::shared_ptr<const VexoFoods> table;
    std::optional<QString> username;
    quint64 drops = 0; // a load that started before a drop keeps its table to itself
};

FoodsCache& cache()
{
    static FoodsCache c;
    return c;
}

} // namespace

QCoro::Task<std::shared_ptr<const VexoFoods>> VexoFoods::load(HealthService& svc, std::optional<QString> username)
{
    FoodsCache& c = cache();
    // A copy of the pointer: co_return of the member itself would move it out and empty the cache.
    if (c.table && c.username == username)
        co_return std::shared_ptr<const VexoFoods>(c.table);
    // Noted before the wait, because dropCache may run while the request is under way. If it does,
    // c.drops has moved from, say, 0 to 1, and the comparison below hands the table to this caller
    // without storing it.
    const quint64 drops = c.drops;
    const Json answer = co_await svc.page(QStringLiteral("foods"));
    Result<VexoFoods> read = fromAnswer(answer);
    if (!read)
        throw unreadableAnswer();
    auto table = std::make_shared<const VexoFoods>(std::move(read).value());
    if (cache().drops == drops) {
        cache().table = table;
        cache().username = std::move(username);
    }
    co_return table;
}

void VexoFoods::dropCache()
{
    // Only the cache's share is released; a page still holding the table can go on using it.
    FoodsCache& c = cache();
    c.table.reset();
    c.username.reset();
    ++c.drops;
}

// ---------------------------------------------------------------------------------------------------------

std::optional<double> parsePortion(const QString& text)
{
    // Narrower than strtod, which would also take "inf", "nan" or hexadecimal. "5.", ".5" and
    // "1e2" pass; "1,5" does not. Only ASCII gets through, so the Latin-1 conversion below loses
    // nothing.
    static const QRegularExpression grammar(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!grammar.match(trimmed).hasMatch())
        return std::nullopt;
    const QByteArray latin = trimmed.toLatin1();
    char* end = nullptr;
    const double v = std::strtod(latin.constData(), &end);
    // strtod follows the C locale: where the decimal sign is a comma it would stop at the dot of
    // "1.5", and the end check refuses that instead of taking 1. "1e999" passes the grammar but
    // overflows to infinity, so it is refused too.
    if (end != latin.constData() + latin.size() || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

QString wholeGrams(double grams)
{
    // The steppers have no upper limit, so the bound keeps the conversion defined whatever was typed or tapped.
    if (!std::isfinite(grams))
        return QStringLiteral("0");
    // The test for finite values has to come first, since clamp does not turn NaN into a number.
    // An ordinary 12.5 passes unchanged and becomes "13".
    const double bounded = std::clamp(grams, -1e15, 1e15);
    return QString::number(static_cast<qint64>(std::llround(bounded)));
}
