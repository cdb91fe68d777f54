/*
 * Reads the family's and the members' shopping lists, picks the one to show and writes it out as
 * plain text. One helper reads every list, so the family's and the members' follow the same rules
 * for categories, items, quantities and units. A missing quantity stays an empty optional from
 * reading through to formatting, so it is never mistaken for 0.
 */
#include "engine/diet/Groceries.h"

#include "i18n/Fmt.h"

namespace {

std::optional<QString> scalar(const Json* v)
{
    if (!v || v->is_null() || v->is_array() || v->is_object())
        return std::nullopt;
    return json::textForm(*v);
}

// A quantity: absent or null is none; a value that is no number makes the item unreadable.
bool quantity(const Json& item, const char* key, std::optional<double>& out)
{
    const Json* v = json::member(item, key);
    if (!v || v->is_null())
        return true;
    out = json::asNumber(*v);
    // The result says whether the item is readable, not whether it has a quantity: an absent one
    // returns true above and leaves out as the caller passed it.
    return out.has_value();
}

// Keeps two cases apart: an absent or null list is a valid empty list, while nullopt means the
// list is broken. A single unreadable item breaks the whole list.
std::optional<GroceryList> listOf(const Json* v)
{
    GroceryList out;
    if (!v || v->is_null())
        return out;
    if (!v->is_object())
        return std::nullopt;
    out.reserve(v->size());
    for (const auto& [category, items] : v->items()) {
        if (!items.is_array())
            return std::nullopt;
        GroceryCategory c{QString::fromStdString(category), {}};
        c.items.reserve(items.size());
        for (const Json& item : items) {
            if (!item.is_object())
                return std::nullopt;
            GroceryItem g;
            std::optional<QString> name = scalar(json::member(item, "name"));
            if (!name)
                return std::nullopt;
            g.name = *name;
            if (!quantity(item, "weekly", g.weekly) || !quantity(item, "monthly", g.monthly))
                return std::nullopt;
            if (const Json* unit = json::member(item, "unit"); unit && !unit->is_null()) {
                std::optional<QString> u = scalar(unit);
                if (!u)
                    return std::nullopt;
                g.unit = *u;
            }
            c.items.push_back(std::move(g));
        }
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace

Result<GroceriesAnswer> readGroceriesAnswer(const Json& answer)
{
    using Failure = Result<GroceriesAnswer>;
    const auto broken = [](const char* what) { return Failure::failure(QString::fromLatin1(what)); };
    if (!answer.is_object())
        return broken("not an object");
    GroceriesAnswer out;
    if (const Json* members = json::member(answer, "members"); members && !members->is_null()) {
        if (!members->is_array())
            return broken("the members are not a list");
        for (const Json& m : *members) {
            if (!m.is_string())
                return broken("a member is not a name");
            out.members << json::toQString(m);
        }
    }
    std::optional<GroceryList> family = listOf(json::member(answer, "family"));
    if (!family)
        return broken("the family's list cannot be read");
    out.family = std::move(*family);
    if (const Json* per = json::member(answer, "per_member"); per && !per->is_null()) {
        if (!per->is_object())
            return broken("the members' lists are not a map");
        for (const auto& [name, list] : per->items()) {
            std::optional<GroceryList> l = listOf(&list);
            // listOf() takes null for an empty list, which suits an absent family list; a member
            // named in the map must have a real one, so null is refused here.
            if (!l || list.is_null())
                return broken("a member's list cannot be read");
            out.perMember.emplace_back(QString::fromStdString(name), std::move(*l));
        }
    }
    return out;
}

// Returns a reference into the answer, so the answer must outlive its use and must not be a
// temporary. An unknown name gets the static empty list, which lives until the program ends.
const GroceryList& groceryListFor(const GroceriesAnswer& answer, const QString& member)
{
    static const GroceryList none;
    if (member.isEmpty())
        return answer.family;
    for (const auto& [name, list] : answer.perMember) {
        if (name == member)
            return list;
    }
    return none;
}

// Weekly and monthly are separate figures from the site: neither is worked out from the other, so
// an item with only a weekly quantity has none for the month.
QString groceryQuantity(const GroceryItem& item, bool monthly)
{
    const std::optional<double> amount = monthly ? item.monthly : item.weekly;
    // A unit without its quantity says nothing.
    if (!amount || item.unit.isEmpty())
        return fmtNum(amount, 2);
    return fmtNum(amount, 2) + u' ' + item.unit;
}

// The translate function is called without a test, so it must not be empty. It is applied to the
// headings, category names and item names, but not to units. One category with two items gives
// five lines: the heading, an empty line, the category and the two items.
QString groceriesText(const GroceryList& list, bool monthly, const std::function<QString(const QString&)>& translate)
{
    QStringList lines;
    lines << translate(QStringLiteral("Groceries")) + QStringLiteral(" — ") +
                 translate(monthly ? QStringLiteral("Monthly") : QStringLiteral("Weekly"));
    for (const GroceryCategory& c : list) {
        lines << QString() << translate(c.name);
        for (const GroceryItem& item : c.items)
            lines << QStringLiteral("• ") + translate(item.name) + QStringLiteral(" — ") +
                         groceryQuantity(item, monthly);
    }
    return lines.join(u'\n');
}
