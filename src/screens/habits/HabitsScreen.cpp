#include "screens/habits/HabitsScreen.h"

#include "app/AppContext.h"
#include "i18n/I18n.h"
#include "screens/habits/LearnTab.h"
#include "screens/habits/MyHabitsTab.h"
#include "screens/habits/ProgressTab.h"
#include "screens/habits/TodayTab.h"
#include "store/HabitStore.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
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
constexpr TabInfo tabInfo[] = {
    {"Today", "today"},
    {"My habits", "list"},
    {"Progress", "insights"},
    {"Learn", "school"},
};

} // namespace

HabitsScreen::HabitsScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_stack->addWidget(new LoadingView(QColor(0xFF34D399u), m_stack));

    // An unreadable document keeps the spinner; the load is tried again on the next start.
    if (m_ctx.content)
        QCoro::connect(HabitData::load(*m_ctx.content), this, [this](const Result<HabitData>& loaded) {
            if (loaded.ok()) {
                m_pending = *loaded;
                showWhenStoreLoaded();
            }
        });
    if (m_ctx.habits)
        connect(m_ctx.habits, &HabitStore::changed, this, &HabitsScreen::showWhenStoreLoaded);
    connect(&AppLang::instance(), &AppLang::changed, this, &HabitsScreen::retranslate);
}

void HabitsScreen::showWhenStoreLoaded()
{
    // Until the store has read the saved habits, a mark or an edit made here would be replaced by what it reads.
    if (!m_pending || (m_ctx.habits && !m_ctx.habits->isLoaded()))
        return;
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
    m_tabs = new QTabBar(body);
    m_tabs->setObjectName(QStringLiteral("habitTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setIconSize(QSize(20, 20));
    for (const TabInfo& info : tabInfo)
        m_tabs->addTab(icon(QString::fromLatin1(info.icon), QColor::fromRgba(hudTheme().palette.onSurface), 20),
                       t(info.title));
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(12, 4, 12, 0);
    barRow->addWidget(m_tabs);
    barRow->addStretch(1);
    column->addLayout(barRow);

    m_views = new QStackedWidget(body);
    m_today = new TodayTab(m_ctx, doc, m_views);
    m_myHabits = new MyHabitsTab(m_ctx, doc, m_views);
    m_progress = new ProgressTab(m_ctx, doc, m_views);
    m_learn = new LearnTab(m_ctx, doc, m_views);
    for (QWidget* w : {static_cast<QWidget*>(m_today), static_cast<QWidget*>(m_myHabits),
                       static_cast<QWidget*>(m_progress), static_cast<QWidget*>(m_learn)})
        m_views->addWidget(w);
    column->addWidget(m_views, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
    connect(m_today, &TodayTab::chooseFirstHabit, this, [this] { setCurrentTab(MyHabits); });

    m_stack->addWidget(body);
    m_stack->setCurrentWidget(body);
    Q_EMIT loaded();
}

void HabitsScreen::setCurrentTab(Tab tab)
{
    if (m_tabs)
        m_tabs->setCurrentIndex(static_cast<int>(tab));
}

HabitsScreen::Tab HabitsScreen::currentTab() const
{
    return m_tabs ? static_cast<Tab>(m_tabs->currentIndex()) : Today;
}

void HabitsScreen::retranslate()
{
    if (!m_tabs)
        return;
    int i = 0;
    for (const TabInfo& info : tabInfo)
        m_tabs->setTabText(i++, t(info.title));
}
