#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// One item to buy, untranslated; a quantity the site does not give is none.
struct GroceryItem
{
    QString name;
    std::optional<double> weekly;
    std::optional<double> monthly;
    QString unit; // "" when the item has none
};

struct GroceryCategory
{
    QString name;
    std::vector<GroceryItem> items;
};

using GroceryList = std::vector<GroceryCategory>; // in the site's order

struct GroceriesAnswer
{
    QStringList members;
    GroceryList family;
    std::vector<std::pair<QString, GroceryList>> perMember; // in the site's order
};

// Fails when a member that is present holds another type than its own ("members" a list of texts, "family" and
// "per_member" maps of lists of items), or an item lacks its name or holds a quantity that is no number.
// Absent (or null) members count as empty.
Result<GroceriesAnswer> readGroceriesAnswer(const Json& answer);

// The list shown: the family's for "", else the member's (empty when the site has none for that name).
const GroceryList& groceryListFor(const GroceriesAnswer& answer, const QString& member);

// An item's quantity of the period at two places, then a blank and its unit when it has one; "—" alone when
// the site gives no quantity for the period.
QString groceryQuantity(const GroceryItem& item, bool monthly);

// The list as plain text: the heading line, then per category an empty line, its name and a "• " line per
// item; lines joined by a line break, none at the end. Every item is listed, bought or not.
QString groceriesText(const GroceryList& list, bool monthly, const std::function<QString(const QString&)>& translate);
