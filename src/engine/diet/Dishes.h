#pragma once

#include "api/Fields.h"
#include "utils/Json.h"
#include "utils/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// The four filters of the dish list; "" stands for all.
struct DishFilters
{
    QString region;
    QString meal;
    QString season;
    QString suits;

    // The page's identity: the four values joined with "|", region first.
    QString key() const;
    // The list's query, in the site's order; a filter left at all is not sent.
    Fields query() const;
};

// One entry of a filter: the value it sends and the text it shows (untranslated). A map option names its own
// label; a text option is named by the filter's naming rule.
struct DishOption
{
    QString value;
    QString label;
    bool named = false; // a map option, shown by its own label
};

// One dish of the list, its texts untranslated.
struct DishRow
{
    qint64 id = 0;
    QString name;
    QString region;
    QString meal;
    double kcal = 0;
    double protein = 0;
    QString prep;   // "" when the dish has none
    QString nature; // "cooling", "warming" or anything else
};

struct DishList
{
    std::vector<DishRow> dishes; // in the site's order
    QString total;               // the site's count of dishes for the four filters
    QList<DishOption> regions, meals, seasons, badges;
};

// Fails when the answer is no object, a required list is missing or not a list, an option list is empty, an
// option or a dish cannot be read, or a dish's id is not a whole number (it goes into the detail's path).
Result<DishList> readDishList(const Json& answer);

// The shown name of a season option: "all" is "All seasons", any other capitalised.
QString seasonName(const QString& option);
// The mark of a dish's nature: a snowflake when cooling, a flame when warming, else nothing.
QString natureMark(const QString& nature);

// The places of the dishes the search text keeps, in order: all when it is empty, else those whose name or
// translated name, in lower case, contains it in lower case. The text is not trimmed.
std::vector<int> matchingDishes(const std::vector<DishRow>& dishes, const QString& query,
                                const std::function<QString(const QString&)>& translate);

// The same search over names lower-cased once, for a list searched at every keystroke.
class DishSearch final
{
public:
    DishSearch() = default;
    DishSearch(const std::vector<DishRow>& dishes, const std::function<QString(const QString&)>& translate);
    std::vector<int> matching(const QString& query) const;

private:
    std::vector<std::pair<QString, QString>> m_names; // the name and its translation, in lower case
};

// One dish for one serving, for the selected person.
struct DishDetail
{
    QString name;
    QString region;
    QString meal;
    double servingG = 0;
    QString prep;
    QStringList badges;
    double kcal = 0, protein = 0, carbs = 0, fat = 0, fibre = 0;
    struct Ingredient
    {
        QString name;
        double grams = 0;
    };
    std::vector<Ingredient> ingredients;
    struct Share
    {
        QString key;
        double pct = 0;
    };
    std::vector<Share> shares; // the keys to show that have a share, in the site's order
};

// Fails when a required member is missing or of another type; a key without a share (absent or null) is
// left out of the shares.
Result<DishDetail> readDishDetail(const Json& answer);

// The colour of a share's bar (ARGB): the share of the need, tripled, by the rule of shares of a day's need.
quint32 dishShareColour(double pct);
