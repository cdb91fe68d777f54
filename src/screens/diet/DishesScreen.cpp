/*
 * Builds the dish catalogue page and the page of a single dish. A load fetches JSON and checks
 * that it reads before letting it through; the body builder then reads it again and turns it into
 * widgets. The catalogue narrows in two ways: a new filter changes the page's key and asks the
 * site again, while typed text only runs the finder over the rows already loaded. Filters and text
 * live in a shared state that the loader holds too. Rows and cards must come from the same answer
 * in the same order, because a clicked card is known only by its place.
 */
#include "screens/diet/DishesScreen.h"

#include "context/AppContext.h"
#include "engine/diet/DietAnswers.h"
#include "engine/diet/Intake.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "screens/diet/DietWidgets.h"
#include "screens/diet/DishCards.h"
#include "store/RecordsStore.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/ProgressRow.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/SectionCard.h"
#include "widgets/StatCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// `records` is held by reference across the wait, so the store must outlive the load; the query is
// taken by value and moved on. The list read here is dropped, since the read only decides whether
// the answer passes.
QCoro::Task<Json> loadDishes(RecordsStore& records, Fields query)
{
    // The list is read without a subject: a 401 here shows the site's text and keeps the sign-in.
    Json answer = co_await records.svc().page(QStringLiteral("dishes"), std::move(query));
    if (!readDishList(answer))
        throw unreadableAnswer();
    co_return answer;
}

QCoro::Task<Json> loadDish(RecordsStore& records, qint64 id)
{
    // Asked of the store itself, not through svc() as the list is. An id of 57 asks for
    // "dishes/57".
    Json answer = co_await records.page(QStringLiteral("dishes/") + QString::number(id));
    if (!readDishDetail(answer))
        throw unreadableAnswer();
    co_return answer;
}

QWidget* gap(int height)
{
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}

TextLabel* line(const QString& text, const HudTextStyle& style, const char* name = nullptr)
{
    auto* l = new TextLabel(text, style);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

// One filter: "All" first, then the site's options, every shown text translated.
QWidget* drop(const QString& label, const QString& value, const QList<DishOption>& options, bool seasons,
              std::function<void(const QString&)> chosen)
{
    // "All" carries the empty string, the value of a filter that is not set.
    QList<QPair<QString, QString>> entries{{QString(), t("All")}};
    for (const DishOption& o : options) {
        // A text option names itself; a season's is capitalised, and "all" reads "All seasons".
        entries.append({o.value, t(o.named || !seasons ? o.label : seasonName(o.label))});
    }
    return labelledDrop(label, value, entries, std::move(chosen), nullptr, 190);
}

} // namespace

DishesScreen::DishesScreen(AppContext& ctx, QWidget* parent)
    : DishesScreen(ctx, std::make_shared<State>(), parent)
{}

// The base is built before m_state, so the loader captures its own copy of the pointer instead of
// reaching through `this`. Each load asks the state for its query anew and so gets the filters of
// that moment. The body builder does use `this`, so it must not run before construction is done.
DishesScreen::DishesScreen(AppContext& ctx, std::shared_ptr<State> state, QWidget* parent)
    : RemotePage(
          ctx, t("Dishes"), [state](RecordsStore& records) { return loadDishes(records, state->filters.query()); },
          [this](const Json& data, RemoteCtl&) { return buildBody(data); }, parent)
    , m_ctx(ctx)
    , m_state(std::move(state))
{
    setObjectName(QStringLiteral("dishes"));
    // The title is translated at the moment it is set, so a change of language has to set it
    // again.
    connect(&AppLang::instance(), &AppLang::changed, this, [this] { setTitle(t("Dishes")); });
}

// Filters with the same key as the present ones change nothing and start no load. The state is
// changed before the key, so that a load brought on by the new key reads the new filters.
void DishesScreen::setFilters(const DishFilters& filters)
{
    if (filters.key() == m_state->filters.key())
        return;
    m_state->filters = filters;
    setKey(filters.key());
}

void DishesScreen::setQuery(const QString& query)
{
    if (m_search) {
        m_search->setText(query); // the field's change filters
        return;
    }
    // With no field yet, the text waits in the state until buildBody() puts it into the field it
    // makes.
    m_state->query = query;
}

QLineEdit* DishesScreen::searchField() const
{
    return m_search;
}

DishCards* DishesScreen::cards() const
{
    return m_cards;
}

TextLabel* DishesScreen::countLine() const
{
    return m_count;
}

// Returns the widget already in use when it can be kept, otherwise a new one. The QPointers turn
// null once their widgets are deleted, so one missing part is enough to build the body afresh.
QWidget* DishesScreen::buildBody(const Json& data)
{
    Result<DishList> read = readDishList(data);
    if (!read)
        return nullptr; // the loader lets no such answer through
    DishList list = std::move(read).value();
    const HudTheme& theme = hudTheme();

    // A change of filter gives the shown body the new list: the search field keeps its text, focus and place.
    const bool kept = m_body && m_search && m_filters && m_cards && m_count;
    if (!kept) {
        m_body = new PageList({}, 0);
        auto* body = static_cast<PageList*>(m_body.data());
        m_search = new IconLineEdit(icon(QStringLiteral("search"), QColor::fromRgba(theme.palette.muted), 20));
        m_search->setObjectName(QStringLiteral("search"));
        m_search->setClearButtonEnabled(true);
        // Set before the connection below, so that restoring the text does not set off a filter
        // run.
        m_search->setText(m_state->query);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_state->query = text;
            refilter();
        });
        body->addWidget(m_search);
        body->addWidget(gap(10));

        m_filters = new QWidget;
        m_filters->setObjectName(QStringLiteral("filters"));
        auto* flow = new FlowLayout(m_filters, 10, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        // The new holder has no drop-downs yet. A remembered list left standing could equal the
        // wanted one, and showFilters() would then leave the holder empty.
        m_filtersShown.clear();
        body->addWidget(m_filters);
        body->addWidget(gap(8));

        m_count = line({}, theme.text.bodySmall, "count");
        body->addWidget(m_count);
        body->addWidget(gap(8));

        m_cards = new DishCards({});
        m_cards->setObjectName(QStringLiteral("cards"));
        connect(m_cards, &DishCards::opened, this, [this](int place) {
            // The place indexes the full m_rows, not the matches of a search: with 3 rows, 0 to 2
            // open a dish, while -1 or 3 do nothing.
            if (place >= 0 && size_t(place) < m_rows.size())
                openDish(m_rows[size_t(place)].id);
        });
        body->addWidget(m_cards);
    }
    // Set again each time: the body is also made again for another subject, perhaps in another language.
    m_search->setPlaceholderText(t("Search dishes"));
    m_search->setAccessibleName(t("Search dishes"));
    m_cards->setAccessibleName(t("Dishes"));
    showFilters(list);

    std::vector<DishCards::Card> cards;
    cards.reserve(list.dishes.size());
    // One card for each dish, none skipped, in the order of the answer. The handler of `opened`
    // relies on this when it turns a place into a row.
    for (const DishRow& d : list.dishes) {
        const QString figures = t(d.region) + QStringLiteral(" · ") + t(d.meal) + QStringLiteral(" · ") +
                                fmtNum(d.kcal, 0) + QStringLiteral(" kcal · ") + fmtNum(d.protein) +
                                QStringLiteral(" g ") + t("protein");
        cards.push_back({t(d.name), figures, t(d.prep), natureMark(d.nature)});
    }
    m_cards->setCards(std::move(cards));
    // Moved only now, because the loop above still reads list.dishes. The finder is then made from
    // the rows where they will stay, and refilter() comes last because it needs the cards, the
    // finder and the total.
    m_rows = std::move(list.dishes);
    m_finder = DishSearch(m_rows, [](const QString& s) { return t(s); });
    m_total = list.total;
    refilter();
    return m_body;
}

void DishesScreen::showFilters(const DishList& list)
{
    const DishFilters& now = m_state->filters;
    // `drops`, `values` and the `fields` array further down are matched by index, so a filter must
    // have the same place in each.
    const std::pair<QString, const QList<DishOption>*> drops[] = {{t("Region"), &list.regions},
                                                                  {t("Meal"), &list.meals},
                                                                  {t("Season"), &list.seasons},
                                                                  {t("Suits"), &list.badges}};
    const QString values[] = {now.region, now.meal, now.season, now.suits};
    // Option labels go into this list untranslated, so the language has to be part of it for a
    // change of language to make the drop-downs again. An option with value "a", label "A" and
    // `named` false adds "a", "A", "0".
    QStringList wanted{appLang()};
    for (size_t i = 0; i < std::size(drops); ++i) {
        wanted << drops[i].first << values[i];
        for (const DishOption& o : *drops[i].second)
            wanted << o.value << o.label << QString(QLatin1Char(o.named ? '1' : '0'));
        wanted << QString(); // the end of this drop-down's options
    }
    if (wanted == m_filtersShown)
        return; // the drop-downs already show these options with these choices
    m_filtersShown = wanted;
    // Direct children only: deleting one also deletes what it contains, so a deeper list would
    // hold pointers to widgets already gone.
    for (QWidget* old : m_filters->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete old;
    // A drop-down is the sender of the choice: the filters change once the event is done.
    auto setter = [this](QString DishFilters::*field) {
        // Copies the current filters and replaces the one string `field` points to, so choosing a
        // meal keeps the region already set. The queued call has `this` as its context and is
        // dropped if the screen is destroyed first.
        return [this, field](const QString& value) {
            DishFilters next = m_state->filters;
            next.*field = value;
            QMetaObject::invokeMethod(
                this, [this, next] { setFilters(next); }, Qt::QueuedConnection);
        };
    };
    QString DishFilters::*const fields[] = {&DishFilters::region, &DishFilters::meal, &DishFilters::season,
                                            &DishFilters::suits};
    for (size_t i = 0; i < std::size(drops); ++i)
        m_filters->layout()->addWidget(
            drop(drops[i].first, values[i], *drops[i].second, fields[i] == &DishFilters::season, setter(fields[i])));
}

// Runs when the text changes and at the end of buildBody(). It only tells the cards which of them
// to show, so places in m_rows stay valid during a search.
void DishesScreen::refilter()
{
    if (!m_cards)
        return;
    m_cards->setShown(m_finder.matching(m_state->query));
    // The total is the text the answer gave, not the number of rows held: 12 matches and a total
    // of "340" read "12 / 340 dishes" in English.
    if (m_count)
        m_count->setText(QString::number(m_cards->shown().size()) + QStringLiteral(" / ") + m_total + u' ' +
                         t("dishes"));
}

// Prefers the host this screen stands in and falls back to the context's. With neither, no page is
// made and the click does nothing.
void DishesScreen::openDish(qint64 id)
{
    PageHost* host = PageHost::of(this);
    if (!host)
        host = m_ctx.pages;
    if (host)
        host->push(new DishScreen(m_ctx, id));
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// The label and the percentage have fixed widths and the bar takes the rest, so bars start and end
// in line from row to row.
QWidget* shareRow(const DishDetail::Share& share)
{
    const HudTheme& theme = hudTheme();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("share"));
    // The untranslated key identifies the row whatever language its label is shown in.
    row->setProperty("key", share.key);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* label = new TextLabel(t(microLabel(share.key)), theme.text.bodySmall);
    label->setMaxLines(1);
    label->setFixedWidth(130);
    h->addWidget(label);
    // The share comes in percent and the bar takes a fraction, so 45 becomes 0.45.
    auto* bar = new ProgressRow(share.pct / 100, argb(dishShareColour(share.pct)), 8);
    h->addWidget(bar, 1);
    auto* value = new TextLabel(fmtNum(share.pct) + u'%', theme.text.bodySmall);
    value->setObjectName(QStringLiteral("pct"));
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value->setMaxLines(1);
    value->setFixedWidth(48);
    h->addWidget(value);
    return row;
}

// Works from the answer, the theme and the language alone and makes a new body on each call, so
// nothing of an earlier dish can remain.
QWidget* dishBody(const Json& data)
{
    Result<DishDetail> read = readDishDetail(data);
    if (!read)
        return nullptr; // the loader lets no such answer through
    const DishDetail& d = read.value();
    const HudTheme& theme = hudTheme();
    auto* body = new PageList({}, 0);
    // DishScreen finds this label by its object name "name" to set the first focus, so the two
    // must change together.
    TextLabel* name = line(t(d.name), theme.text.headlineSmall, "name");
    a11y::setHeading(name);
    body->addWidget(name);
    auto* about = line(t(d.region) + QStringLiteral(" · ") + t(d.meal) + QStringLiteral(" · ") + fmtNum(d.servingG, 0) +
                           QStringLiteral(" g ") + t("per serving"),
                       theme.text.bodyMedium, "serving");
    about->setColor(QColor::fromRgba(theme.palette.muted));
    body->addWidget(about);
    if (!d.prep.isEmpty())
        body->addWidget(line(t(d.prep), theme.text.bodyMedium, "prep"));
    body->addWidget(gap(10));
    if (!d.badges.isEmpty()) {
        auto* badges = new QWidget;
        badges->setObjectName(QStringLiteral("badges"));
        auto* flow = new FlowLayout(badges, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& b : d.badges)
            flow->addWidget(new StatusChip(t(b), argb(hud::Good)));
        body->addWidget(badges);
    }
    body->addWidget(gap(12));

    // The stated return type makes the result a real QString even where Qt is set up so that + on
    // strings yields a lazy builder.
    auto grams = [](double v) -> QString { return fmtNum(v) + QStringLiteral(" g"); };
    auto* grid = new ResponsiveGrid(
        150,
        {new StatCard(t("Calories"), fmtNum(d.kcal, 0), {}, QStringLiteral("local_fire_department")),
         new StatCard(t("Protein"), grams(d.protein)), new StatCard(t("Carbohydrates"), grams(d.carbs)),
         new StatCard(t("Fat"), grams(d.fat)), new StatCard(t("Fibre"), grams(d.fibre))},
        12);
    grid->setObjectName(QStringLiteral("figures"));
    body->addWidget(grid);
    body->addWidget(gap(12));

    QList<QWidget*> ingredients;
    for (const DishDetail::Ingredient& i : d.ingredients)
        ingredients << line(QStringLiteral("• ") + t(i.name) + QStringLiteral(" — ") + fmtNum(i.grams, 0) +
                                QStringLiteral(" g"),
                            theme.text.bodyMedium);
    // The card is made even when the dish lists no ingredients; the badges above, by contrast, are
    // left out when there are none.
    auto* used = new SectionCard(t("Ingredients"), columnOf(ingredients, 4), nullptr, QStringLiteral("kitchen"));
    used->setObjectName(QStringLiteral("ingredients"));
    body->addWidget(used);
    body->addWidget(gap(12));

    QList<QWidget*> shares;
    for (const DishDetail::Share& s : d.shares)
        shares << shareRow(s);
    auto* need =
        new SectionCard(t("Share of your daily need"), columnOf(shares, 6), nullptr, QStringLiteral("donut_large"));
    need->setObjectName(QStringLiteral("need"));
    body->addWidget(need);
    return body;
}

} // namespace

// The id is captured by value because the base, and with it the loader, is built before m_id.
DishScreen::DishScreen(AppContext& ctx, qint64 id, QWidget* parent)
    : RemotePage(
          ctx, t("Dish"), [id](RecordsStore& records) { return loadDish(records, id); },
          [](const Json& data, RemoteCtl&) { return dishBody(data); }, parent)
    , m_id(id)
{
    setObjectName(QStringLiteral("dish"));
    setSubjectLine(true);
    connect(&AppLang::instance(), &AppLang::changed, this, [this] { setTitle(t("Dish")); });
    // The page has no field: it opens on the dish's name, its heading.
    connect(this, &RemotePage::reloaded, this,
            [this] { setFirstFocus(body()->findChild<QWidget*>(QStringLiteral("name"))); });
}
