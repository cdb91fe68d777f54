/*
 * Brings the habits document and the habit store together before it shows the four tabs. `load`
 * fetches the document and parks it in `m_pending`; `showWhenStoreLoaded` runs after that and on
 * each store change, and calls `showTabs` once both are ready, whichever came first. An outer
 * stack switches between spinner, failure view and tabs, while an inner stack holds the tab pages.
 * Today is built at once and the others by `tabView` on demand.
 */
#include "screens/habits/HabitsScreen.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/habits/LearnTab.h"
#include "screens/habits/MyHabitsTab.h"
#include "screens/habits/ProgressTab.h"
#include "screens/habits/TodayTab.h"
#include "store/HabitStore.h"
#include "widgets/Common.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
#include "widgets/SubTabBar.h"
#include "widgets/Theme.h"

#include <QCoro/QCoroTask>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

struct TabInfo
{
    const char* title;
    const char* icon;
};
// The order must match the `Tab` enum, as a tab bar index is cast straight to a `Tab`. The titles
// are translated where they are used, so they can follow a language change.
constexpr TabInfo tabInfo[] = {
    {"Today", "today"},
    {"My habits", "list"},
    {"Progress", "insights"},
    {"Learn", "school"},
};

} // namespace

HabitsScreen::HabitsScreen(AppContext& ctx, QWidget* parent, Loader loader)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_loader(std::move(loader))
{
    if (!m_loader && ctx.content) {
        // The lambda holds the bare pointer, so the content files must outlive this screen's
        // loads.
        ContentFiles* content = ctx.content;
        m_loader = [content] { return HabitData::load(*content); };
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    // Must be added first: `load` returns to the spinner by index 0.
    m_stack->addWidget(new LoadingView(QColor(0xFF34D399u), m_stack));
    m_failedView = new RetryView(m_stack);
    m_stack->addWidget(m_failedView);
    connect(m_failedView, &RetryView::retry, this, &HabitsScreen::load);

    if (m_ctx.habits)
        connect(m_ctx.habits, &HabitStore::changed, this, &HabitsScreen::showWhenStoreLoaded);
    connect(&AppLang::instance(), &AppLang::changed, this, &HabitsScreen::retranslate);
    load();
}

void HabitsScreen::load()
{
    // Makes repeated calls harmless: nothing happens once the tabs are shown, during a load, or
    // without a loader.
    if (m_data || m_loading || !m_loader)
        return;
    m_loading = true;
    m_stack->setCurrentIndex(0);
    QCoro::connect(m_loader(), this, [this](const Result<HabitData>& loaded) {
        m_loading = false;
        if (loaded.ok()) {
            m_pending = *loaded;
            showWhenStoreLoaded();
            return;
        }
        // Like the other tabs: the reason and a way to try again, not a spinner that never ends.
        m_error = loaded.error();
        // Puts the new reason into the failure view before it is brought to the front.
        retranslate();
        m_stack->setCurrentWidget(m_failedView);
    });
}

void HabitsScreen::showWhenStoreLoaded()
{
    // Until the store has read the saved habits, a mark or an edit made here would be replaced by what it reads.
    if (!m_pending || (m_ctx.habits && !m_ctx.habits->isLoaded()))
        return;
    // Emptying `m_pending` makes later store changes stop at the check above, so the tabs are
    // built once.
    showTabs(*std::exchange(m_pending, std::nullopt));
}

void HabitsScreen::showTabs(HabitData doc)
{
    if (m_data)
        return;
    m_data = doc;
    auto* body = new QWidget(m_stack);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<SubTabBar::Tab> tabs;
    for (const TabInfo& info : tabInfo)
        tabs.append({QString::fromLatin1(info.icon), t(info.title)});
    m_tabs = SubTabBar::addTo(column, tabs, body);

    // Today is what the tab opens on; the others wait for their first visit.
    m_views = new QStackedWidget(body);
    m_today = new TodayTab(m_ctx, doc, m_views);
    m_views->addWidget(m_today);
    // Empty pages hold the places of the unbuilt tabs, so index 1 is My habits and 3 is Learn from
    // the start.
    for (int i = MyHabits; i <= Learn; ++i)
        m_views->addWidget(new QWidget(m_views));
    column->addWidget(m_views, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The page is built before the switch, so the empty placeholder is not what the user sees.
        tabView(Tab(index));
        m_views->setCurrentIndex(index);
    });
    connect(m_today, &TodayTab::chooseFirstHabit, this, [this] { setCurrentTab(MyHabits); });

    m_stack->addWidget(body);
    m_stack->setCurrentWidget(body);
    Q_EMIT loaded();
}

QWidget* HabitsScreen::tabView(Tab tab)
{
    if (!m_views || !m_data)
        return nullptr;
    // Stays null when the tab already exists; `putInPlace` gets a widget just on the visit that
    // creates it.
    QWidget* built = nullptr;
    switch (tab) {
    case Today:
        return m_today;
    case MyHabits:
        if (!m_myHabits)
            built = m_myHabits = new MyHabitsTab(m_ctx, *m_data, m_views);
        break;
    case Progress:
        if (!m_progress)
            built = m_progress = new ProgressTab(m_ctx, *m_data, m_views);
        break;
    case Learn:
        if (!m_learn)
            built = m_learn = new LearnTab(m_ctx, *m_data, m_views);
        break;
    }
    putInPlace(m_views, tab, built);
    return m_views->widget(tab);
}

// Null until the tabs are shown, as `tabView` builds nothing before then; the same holds for
// `progress` and `learn`.
MyHabitsTab* HabitsScreen::myHabits()
{
    tabView(MyHabits);
    return m_myHabits;
}

ProgressTab* HabitsScreen::progress()
{
    tabView(Progress);
    return m_progress;
}

LearnTab* HabitsScreen::learn()
{
    tabView(Learn);
    return m_learn;
}

void HabitsScreen::setCurrentTab(Tab tab)
{
    // The bar's `currentChanged` signal does the rest: it builds the page if needed and switches
    // to it. Before the tabs exist the call is ignored.
    if (m_tabs)
        m_tabs->setCurrentIndex(static_cast<int>(tab));
}

HabitsScreen::Tab HabitsScreen::currentTab() const
{
    return m_tabs ? static_cast<Tab>(m_tabs->currentIndex()) : Today;
}

// Serves both a language change and a fresh failure. The loader's reason is shown as it came; the
// sentence above it and the button are translated.
void HabitsScreen::retranslate()
{
    m_failedView->setTexts(m_error.isEmpty() ? QString()
                                             : t("The habits guide could not be loaded.") + QLatin1Char('\n') + m_error,
                           t("Try again"));
    if (!m_tabs)
        return;
    QStringList titles;
    for (const TabInfo& info : tabInfo)
        titles << t(info.title);
    m_tabs->setTitles(titles);
}
