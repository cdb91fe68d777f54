#pragma once

#include "engine/diet/Dishes.h"
#include "widgets/RemotePage.h"

#include <memory>

struct AppContext;
class DishCards;
class QLineEdit;
class TextLabel;

// The site's dish catalogue: four filters from the site's own option lists (each change loads the list again)
// and a search text that narrows the loaded list on the device. A card opens the dish.
class DishesScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DishesScreen)

public:
    explicit DishesScreen(AppContext& ctx, QWidget* parent = nullptr);

    const DishFilters& filters() const { return m_state->filters; }
    const QString& query() const { return m_state->query; }
    // A new set of filters loads the list again; the search text stays and goes on filtering.
    void setFilters(const DishFilters& filters);
    // The search text as typed (through the field when the list is shown).
    void setQuery(const QString& query);

    // The list body for an answer, as a load builds it (the answer must read).
    QWidget* bodyFor(const Json& answer) { return buildBody(answer); }

    // While the list is shown: its search field, cards and count line.
    QLineEdit* searchField() const;
    DishCards* cards() const;
    TextLabel* countLine() const;

private:
    struct State
    {
        DishFilters filters;
        QString query;
    };
    DishesScreen(AppContext& ctx, std::shared_ptr<State> state, QWidget* parent);
    QWidget* buildBody(const Json& data);
    void showFilters(const DishList& list);
    void refilter();
    void openDish(qint64 id);

    AppContext& m_ctx;
    std::shared_ptr<State> m_state;
    std::vector<DishRow> m_rows; // the dishes of the answer shown
    DishSearch m_finder;
    QString m_total;
    QPointer<QWidget> m_body; // kept across changes of filter: only the cards and drop-downs change
    QPointer<QWidget> m_filters;
    QStringList m_filtersShown; // what the drop-downs were made from, to make them again only when it changes
    QPointer<QLineEdit> m_search;
    QPointer<DishCards> m_cards;
    QPointer<TextLabel> m_count;
};

// One dish for one serving for the selected person: its figures, its ingredients and the share of the day's
// need of each nutrient the site names.
class DishScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DishScreen)

public:
    DishScreen(AppContext& ctx, qint64 id, QWidget* parent = nullptr);
    qint64 id() const { return m_id; }

private:
    qint64 m_id;
};
