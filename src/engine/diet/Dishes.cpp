/*
 * Turns the site's dish answers into typed values and searches, names and colours them for
 * display. Both readers work all or nothing: they collect the members of an entry as optionals,
 * test them together, and return a failure with a short reason at the first entry that does not
 * fit, so a caller never gets a half-filled list. The small helpers at the top decide what counts
 * as a text, an option or an id, and both readers share the text rules. The search works on
 * positions in the list it was built from, not on ids, so its results belong to that list in that
 * order.
 */
#include "engine/diet/Dishes.h"

#include "engine/diet/Menu.h"
#include "i18n/Fmt.h"

namespace {

// A text as the site writes names: a text, number or truth value; never null, a list or an object.
std::optional<QString> scalar(const Json* v)
{
    if (!v || v->is_null() || v->is_array() || v->is_object())
        return std::nullopt;
    return json::textForm(*v);
}

// An absent key reaches the other overload as a null pointer and fails there, just like a value of
// the wrong kind.
std::optional<QString> scalar(const Json& obj, const char* key)
{
    return scalar(json::member(obj, key));
}

// An optional text: absent or null is "", anything but a plain value fails.
std::optional<QString> optionalText(const Json& obj, const char* key)
{
    const Json* v = json::member(obj, key);
    if (!v || v->is_null())
        return QString();
    return scalar(v);
}

// One unreadable entry fails the whole filter, and so does an empty list. An object {"key": "n",
// "label": "North"} becomes value "n", label "North", named true; the plain text "north" becomes
// value and label "north", named false.
std::optional<QList<DishOption>> options(const Json& answer, const char* key)
{
    const Json* list = json::member(answer, key);
    if (!list || !list->is_array() || list->empty())
        return std::nullopt;
    QList<DishOption> out;
    out.reserve(qsizetype(list->size()));
    for (const Json& o : *list) {
        if (o.is_object()) {
            const Json* value = json::member(o, "key");
            std::optional<QString> label = scalar(o, "label");
            // The key must really be a string because it is sent back as the filter's value, while
            // the label may be any plain value.
            if (!value || !value->is_string() || !label)
                return std::nullopt;
            out.append({json::toQString(*value), *label, true});
        } else if (std::optional<QString> text = scalar(&o)) {
            out.append({*text, *text, false});
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// A whole number as JSON writes one; 12.0 or "12" is no id.
std::optional<qint64> wholeId(const Json* v)
{
    if (!v || !v->is_number_integer())
        return std::nullopt;
    // An unsigned value above INT64_MAX would turn negative when read as signed:
    // 9223372036854775807 passes, 9223372036854775808 is refused.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        return std::nullopt;
    return v->get<std::int64_t>();
}

} // namespace

// Empty filters keep their place, so the same word in two filters gives different keys: region "x"
// alone is "x|||", meal "x" alone is "|x||", and no filter at all is "|||".
QString DishFilters::key() const
{
    return QStringList{region, meal, season, suits}.join(u'|');
}

Fields DishFilters::query() const
{
    Fields q;
    // The names are those of the query, not of the fields: suits is sent as "for". The order of
    // this table is the order in which the entries are set.
    const std::pair<const char*, const QString*> entries[] = {
        {"region", &region}, {"meal", &meal}, {"season", &season}, {"for", &suits}};
    for (const auto& [name, value] : entries) {
        if (!value->isEmpty())
            q.set(QString::fromLatin1(name), *value);
    }
    return q;
}

Result<DishList> readDishList(const Json& answer)
{
    using Failure = Result<DishList>;
    const auto broken = [](const char* what) { return Failure::failure(QString::fromLatin1(what)); };
    if (!answer.is_object())
        return broken("not an object");
    DishList out;
    const Json* dishes = json::member(answer, "dishes");
    if (!dishes || !dishes->is_array())
        return broken("no dishes");
    out.dishes.reserve(dishes->size());
    for (const Json& d : *dishes) {
        if (!d.is_object())
            return broken("a dish is not an object");
        DishRow row;
        const std::optional<qint64> id = wholeId(json::member(d, "id"));
        std::optional<QString> name = scalar(d, "name");
        std::optional<QString> region = scalar(d, "region");
        std::optional<QString> meal = scalar(d, "meal");
        std::optional<double> kcal = json::number(d, "kcal");
        std::optional<double> protein = json::number(d, "protein_g");
        std::optional<QString> prep = optionalText(d, "prep");
        // One unreadable dish fails the whole list rather than being skipped, so the list never
        // silently shows fewer dishes than were sent.
        if (!id || !name || !region || !meal || !kcal || !protein || !prep)
            return broken("a dish cannot be read");
        row.id = *id;
        row.name = *name;
        row.region = *region;
        row.meal = *meal;
        row.kcal = *kcal;
        row.protein = *protein;
        row.prep = *prep;
        // Read after the check and not part of it: a dish is not refused for its nature, and
        // natureMark() gives no mark for a value it does not know.
        row.nature = json::str(d, "nature");
        out.dishes.push_back(std::move(row));
    }
    // The count the site gives; without one, the dishes it sent.
    const Json* total = json::member(answer, "total");
    // The site's count is kept even when it differs from the number of dishes sent. With no count
    // and three dishes, the total is "3".
    if (!total || total->is_null())
        out.total = QString::number(out.dishes.size());
    else if (total->is_number())
        out.total = fmtNum(*total, 0);
    else
        return broken("the total is not a number");

    std::optional<QList<DishOption>> regions = options(answer, "regions");
    std::optional<QList<DishOption>> meals = options(answer, "meals");
    std::optional<QList<DishOption>> seasons = options(answer, "seasons");
    std::optional<QList<DishOption>> badges = options(answer, "badges");
    if (!regions || !meals || !seasons || !badges)
        return broken("a filter has no options to choose from");
    out.regions = std::move(*regions);
    out.meals = std::move(*meals);
    out.seasons = std::move(*seasons);
    out.badges = std::move(*badges);
    return out;
}

QString seasonName(const QString& option)
{
    return option == u"all" ? QStringLiteral("All seasons") : capFirst(option);
}

QString natureMark(const QString& nature)
{
    if (nature == u"cooling")
        return QStringLiteral("❄️");
    if (nature == u"warming")
        return QStringLiteral("🔥");
    return {};
}

// Builds the lower-case names anew on every call and drops them afterwards; for repeated searches
// of one list, keep a DishSearch instead.
std::vector<int> matchingDishes(const std::vector<DishRow>& dishes, const QString& query,
                                const std::function<QString(const QString&)>& translate)
{
    return DishSearch(dishes, translate).matching(query);
}

// Adds exactly one entry per dish in the same order, which is what lets matching() return
// positions in the caller's list. The names are copies, so a changed list or a changed language
// needs a new object. An empty translate function is allowed and leaves only the original names to
// search.
DishSearch::DishSearch(const std::vector<DishRow>& dishes, const std::function<QString(const QString&)>& translate)
{
    m_names.reserve(dishes.size());
    for (const DishRow& d : dishes) {
        QString shown = translate ? translate(d.name).toLower() : QString();
        QString name = d.name.toLower();
        // An empty second text means there is no separate translation to search, which spares
        // matching() from looking through the same text twice.
        if (shown == name)
            shown.clear();
        m_names.emplace_back(std::move(name), std::move(shown));
    }
}

// Returns ascending positions. With the names "Paneer" and "Dal", the query "PAN" becomes "pan"
// and gives {0}; an empty query gives {0, 1}. A name or a translation containing the text anywhere
// is enough, not only at its start.
std::vector<int> DishSearch::matching(const QString& query) const
{
    std::vector<int> out;
    out.reserve(m_names.size());
    const QString needle = query.toLower();
    for (size_t i = 0; i < m_names.size(); ++i) {
        const auto& [name, shown] = m_names[i];
        if (needle.isEmpty() || name.contains(needle) || (!shown.isEmpty() && shown.contains(needle)))
            out.push_back(int(i));
    }
    return out;
}

Result<DishDetail> readDishDetail(const Json& answer)
{
    using Failure = Result<DishDetail>;
    const auto broken = [](const char* what) { return Failure::failure(QString::fromLatin1(what)); };
    if (!answer.is_object())
        return broken("not an object");
    DishDetail out;
    const Json* dish = json::member(answer, "dish");
    if (!dish || !dish->is_object())
        return broken("no dish");
    std::optional<QString> name = scalar(*dish, "name");
    std::optional<QString> region = scalar(*dish, "region");
    std::optional<QString> meal = scalar(*dish, "meal");
    std::optional<double> serving = json::number(*dish, "serving_g");
    std::optional<QString> prep = optionalText(*dish, "prep");
    if (!name || !region || !meal || !serving || !prep)
        return broken("the dish cannot be read");
    out.name = *name;
    out.region = *region;
    out.meal = *meal;
    out.servingG = *serving;
    out.prep = *prep;
    // Badges are optional, so absent or null leaves the list empty, but once present each must be
    // an object with a readable label.
    if (const Json* badges = json::member(*dish, "badges"); badges && !badges->is_null()) {
        if (!badges->is_array())
            return broken("the badges are not a list");
        for (const Json& b : *badges) {
            std::optional<QString> label = b.is_object() ? scalar(b, "label") : std::nullopt;
            if (!label)
                return broken("a badge cannot be read");
            out.badges << *label;
        }
    }

    const Json* totals = json::member(answer, "totals");
    if (!totals || !totals->is_object())
        return broken("no totals");
    // Pairs each key with the field it fills, so that one loop applies the same rule to all five:
    // a missing or unreadable figure fails the answer and is not shown as 0.
    const std::pair<const char*, double*> figures[] = {{"kcal", &out.kcal},
                                                       {"protein_g", &out.protein},
                                                       {"carbs_g", &out.carbs},
                                                       {"fat_g", &out.fat},
                                                       {"fibre_g", &out.fibre}};
    for (const auto& [key, slot] : figures) {
        const std::optional<double> v = json::number(*totals, key);
        if (!v)
            return broken("a total is not a number");
        *slot = *v;
    }

    const Json* resolved = json::member(answer, "resolved");
    if (!resolved || !resolved->is_array())
        return broken("no ingredients");
    for (const Json& r : *resolved) {
        std::optional<QString> ingredient = r.is_object() ? scalar(r, "name") : std::nullopt;
        std::optional<double> grams = json::number(r, "grams");
        if (!ingredient || !grams)
            return broken("an ingredient cannot be read");
        out.ingredients.push_back({*ingredient, *grams});
    }

    const Json* pct = json::member(answer, "pct");
    const Json* keys = json::member(answer, "micro_keys");
    if (!pct || !pct->is_object() || !keys || !keys->is_array())
        return broken("no shares of the need");
    // The key list decides which shares appear and in what order; the map only supplies the
    // figures. With the keys iron_mg and zinc_mg and the map {"zinc_mg": 12, "iron_mg": null},
    // only zinc_mg with 12 is kept. A figure in the map whose key is not listed is ignored.
    for (const Json& k : *keys) {
        if (!k.is_string())
            return broken("a nutrient key is not a text");
        const QString key = json::toQString(k);
        const Json* v = json::member(*pct, key);
        if (!v || v->is_null())
            continue;
        const std::optional<double> share = json::asNumber(*v);
        if (!share)
            return broken("a share is not a number");
        out.shares.push_back({key, *share});
    }
    return out;
}

// A dish that covers 20 percent of the need is coloured as 60 percent would be. Only the colour is
// tripled; the share itself stays as it was read.
quint32 dishShareColour(double pct)
{
    return pctColor(3 * pct);
}
