/*
 * Shows one of three pages in a stack: a waiting view, a failure view with a retry button, and the
 * four practice tabs. The tabs need the loaded document and, if there is a practice store, its
 * saved data. These may arrive in either order, so both routes end in showWhenStoreLoaded(), which
 * goes on once both are there. From then on the state stays Ready and load() does nothing. Tab
 * bodies begin as empty placeholders that tabView() fills, so the bar's indexes, the bodies'
 * indexes and the order of kTabs must agree.
 */
#include "screens/yoga/YogaScreen.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/yoga/BreatheTab.h"
#include "screens/yoga/MeditateTab.h"
#include "screens/yoga/SadhanaTab.h"
#include "screens/yoga/YogaKit.h"
#include "screens/yoga/YogaTab.h"
#include "store/PracticeStore.h"
#include "widgets/Common.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
#include "widgets/SubTabBar.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <iterator>

namespace {

// The label stays in English and goes through t() at each use, so the same table serves after a
// language change.
struct TabInfo
{
    const char* label;
    const char* icon;
};
constexpr TabInfo kTabs[] = {{"Breathe", "air"},
                             {"Yoga", "accessibility_new"},
                             {"Meditate", "self_improvement"},
                             {"Sadhana", "event_available"}};

} // namespace

YogaScreen::YogaScreen(AppContext& ctx, QWidget* parent, Loader loader)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_loader(std::move(loader))
{
    // A loader passed in wins over the content files. The lambda holds the bare pointer, so the
    // content files must outlive the loads started here.
    if (!m_loader && ctx.content) {
        ContentFiles* content = ctx.content;
        m_loader = [content] { return YogaData::load(*content); };
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    // The order of adding fixes the page numbers used below: 0 waiting, 1 failure, 2 ready.
    m_stack->addWidget(new LoadingView(QColor(yogakit::Green), m_stack));
    m_failedView = new RetryView(m_stack);
    m_stack->addWidget(m_failedView);
    connect(m_failedView, &RetryView::retry, this, &YogaScreen::load);

    m_ready = new QWidget(m_stack);
    m_stack->addWidget(m_ready);

    connect(&AppLang::instance(), &AppLang::changed, this, &YogaScreen::retranslate);
    if (m_ctx.practice)
        connect(m_ctx.practice, &PracticeStore::changed, this, &YogaScreen::showWhenStoreLoaded);
    // This writes to m_failedView, so it must follow the making of the pages; m_tabs is still null
    // and its titles are skipped.
    retranslate();
    load();
}

void YogaScreen::load()
{
    if (m_loading || m_state == State::Ready || !m_loader)
        return;
    // Both flags are set before the loader runs, so a task that finishes at once has its result
    // recorded over them and not the other way round.
    m_loading = true;
    m_state = State::Loading;
    m_stack->setCurrentIndex(0);
    // With the screen as context, QCoro drops the callback if the screen is destroyed before the
    // task ends.
    QCoro::connect(m_loader(), this, [this](const YogaData::Loaded& result) { loaded(result); });
}

void YogaScreen::loaded(const YogaData::Loaded& result)
{
    m_loading = false;
    if (!result.ok()) {
        // State and reason come before retranslate(), which builds the failure text from them.
        m_state = State::Error;
        m_error = result.error;
        retranslate();
        m_stack->setCurrentIndex(1);
        return;
    }
    m_pending = result.data;
    showWhenStoreLoaded();
}

void YogaScreen::showWhenStoreLoaded()
{
    // The tabs read and change the practice log, the gates and today's sadhana: until the store has read them,
    // a tick or a gate would be shown against an empty log.
    if (!m_pending || (m_ctx.practice && !m_ctx.practice->isLoaded()))
        return;
    // Emptying m_pending here makes this happen once: later changes of the store find nothing
    // pending and return above.
    showData(std::exchange(m_pending, nullptr));
}

void YogaScreen::showData(YogaData::Ptr doc)
{
    m_state = State::Ready;
    auto* layout = new QVBoxLayout(m_ready);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<SubTabBar::Tab> tabs;
    for (const TabInfo& info : kTabs)
        tabs.append({QString::fromLatin1(info.icon), t(info.label)});
    m_tabs = SubTabBar::addTo(layout, tabs, m_ready);

    // Only the tab the screen opens on is built now; the others wait for their first visit.
    m_doc = doc;
    m_bodies = new QStackedWidget(m_ready);
    for (int i = 0; i < int(std::size(kTabs)); ++i)
        m_bodies->addWidget(new QWidget(m_bodies));
    // QTabBar signals currentChanged on a change alone, and the bar already stands on its first
    // tab, so the first body is built directly.
    tabView(0);
    layout->addWidget(m_bodies, 1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        tabView(index);
        m_bodies->setCurrentIndex(index);
    });
    m_tabs->setCurrentIndex(0);
    retranslate();
    m_stack->setCurrentIndex(2);
}

QWidget* YogaScreen::tabView(int index)
{
    if (!m_bodies || index < 0 || index >= m_bodies->count())
        return nullptr;
    QWidget* built = nullptr;
    switch (index) {
    case 0:
        if (!m_breathe)
            built = m_breathe = new BreatheTab(m_ctx, m_doc, m_bodies);
        break;
    case 1:
        if (!m_yoga)
            built = m_yoga = new YogaTab(m_ctx, m_doc, m_bodies);
        break;
    case 2:
        if (!m_meditate)
            built = m_meditate = new MeditateTab(m_ctx, m_doc, m_bodies);
        break;
    case 3:
        if (!m_sadhana)
            built = m_sadhana = new SadhanaTab(m_ctx, m_doc, m_bodies);
        break;
    default:
        break;
    }
    // `built` is set on the visit that creates a tab and is null on later ones.
    putInPlace(m_bodies, index, built);
    return m_bodies->widget(index);
}

// Builds the body if needed without switching to it; the bar stays where it was. The three methods
// below work alike.
BreatheTab* YogaScreen::breathe()
{
    tabView(0);
    return m_breathe;
}

YogaTab* YogaScreen::yoga()
{
    tabView(1);
    return m_yoga;
}

MeditateTab* YogaScreen::meditate()
{
    tabView(2);
    return m_meditate;
}

SadhanaTab* YogaScreen::sadhana()
{
    tabView(3);
    return m_sadhana;
}

void YogaScreen::retranslate()
{
    m_failedView->setTexts(m_state == State::Error
                               ? t("The yoga and breathing guide could not be loaded.") + QLatin1Char('\n') + m_error
                               : QString(),
                           t("Try again"));
    if (m_tabs) {
        QStringList titles;
        for (const TabInfo& info : kTabs)
            titles << t(info.label);
        m_tabs->setTitles(titles);
    }
}

int YogaScreen::currentTab() const
{
    return m_tabs ? m_tabs->currentIndex() : -1;
}

void YogaScreen::setCurrentTab(int index)
{
    // The bar's currentChanged builds the body and switches to it; QTabBar ignores an index out of
    // range.
    if (m_tabs)
        m_tabs->setCurrentIndex(index);
}

QPushButton* YogaScreen::retryButton() const
{
    return m_failedView->button();
}
