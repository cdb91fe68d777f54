/*
 * Loads the Ayurveda document for the app language and shows it under a row of sub-tabs, with a
 * spinner or a retry view until it can. The first show event starts load; the answer comes back
 * through loaded, which hands the document to the shared source, and updateView then picks the
 * page from the document, the store and the error. Once document and store are both there,
 * buildTabs makes the tab bar, and tabView swaps an empty placeholder for the real view when a
 * sub-tab is first needed. Built views stay while the document under them changes.
 */
#include "screens/ayurveda/AyurvedaScreen.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/ayurveda/AshtavidhaTab.h"
#include "screens/ayurveda/AyurKit.h"
#include "screens/ayurveda/DinacharyaTab.h"
#include "screens/ayurveda/PrakritiTab.h"
#include "screens/ayurveda/ReferenceTabs.h"
#include "screens/ayurveda/RoutineTabs.h"
#include "screens/ayurveda/VikritiTab.h"
#include "store/AyurStore.h"
#include "widgets/LoadStates.h"
#include "widgets/SubTabBar.h"
#include "widgets/Theme.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One sub-tab's title and icon. Rows of the table belong to the Tab enum by position alone:
// buildTabs adds them in table order and tabView switches on the index, so the two must be
// reordered together.
struct TabInfo
{
    const char* label;
    const char* icon;
};
// Labels are English keys, shown through t.
constexpr TabInfo kTabs[AyurvedaScreen::TabCount] = {
    {"Prakriti", "self_improvement"}, {"Vikriti", "thermostat"}, {"My day", "checklist"},
    {"Conditions", "healing"},        {"Medicines", "science"},  {"Herbs", "grass"},
    {"Routine", "schedule"},          {"Kids", "child_care"},    {"8-fold exam", "medical_information"},
};

} // namespace

AyurvedaScreen::AyurvedaScreen(AppContext& ctx, QWidget* parent, Loader loader)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_loader(std::move(loader))
    , m_source(new ayurui::AyurSource(this))
{
    // A loader passed in wins; the content files are used only when there is none.
    if (!m_loader && ctx.content) {
        ContentFiles* content = ctx.content; // lives for the process
        m_loader = [content](QString lang) { return Ayurveda::load(*content, std::move(lang)); };
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    // The order of adding is the page number updateView uses: 0 spinner, 1 retry view, 2 sub-tabs.
    m_stack->addWidget(new LoadingView(QColor(ayurui::Teal), m_stack));
    m_failedView = new RetryView(m_stack);
    m_stack->addWidget(m_failedView);
    connect(m_failedView, &RetryView::retry, this, [this] { load(true); });
    m_ready = new QWidget(m_stack);
    m_stack->addWidget(m_ready);

    connect(&AppLang::instance(), &AppLang::changed, this, [this] {
        retranslate();
        // The document is asked for when the tab is first shown; after that a switch asks at once.
        if (m_shown)
            load();
    });
    // The store may finish loading after the document, and then this signal is what brings the
    // sub-tabs up.
    if (m_ctx.ayur)
        connect(m_ctx.ayur, &AyurStore::changed, this, &AyurvedaScreen::updateView);
    retranslate();
}

AyurvedaScreen::~AyurvedaScreen() = default;

void AyurvedaScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        load();
    }
}

// The language is noted before the answer arrives, so a second call for it is dropped even while
// the first still runs. After a failure the same language is asked for again only with `again`,
// which is what the retry button passes.
void AyurvedaScreen::load(bool again)
{
    const QString lang = Ayurveda::documentLanguage(appLang());
    if (!again && lang == m_asked)
        return;
    m_asked = lang;
    if (!m_loader)
        return;
    if (again)
        m_error.clear();
    m_loading = true;
    // Each request takes the next number and its callback carries it back, so loaded can tell the
    // newest answer from an overtaken one.
    const quint64 call = ++m_call;
    updateView();
    QCoro::connect(m_loader(lang), this, [this, call](const Ayurveda::Loaded& result) { loaded(call, result); });
}

void AyurvedaScreen::loaded(quint64 call, const Ayurveda::Loaded& result)
{
    // Quick switches can overlap: a slow Hindi load that ends after a later English one must not win.
    if (call != m_call)
        return;
    m_loading = false;
    if (result.ok()) {
        m_error.clear();
        // The document must be in the source before updateView runs, because that may build the
        // first sub-tab, which reads it at once.
        m_source->setDoc(result.data);
    } else {
        m_error = result.error;
        qWarning("Ayurveda guide (%s) not loaded: %s", qUtf8Printable(m_asked), qUtf8Printable(m_error));
    }
    retranslate();
    updateView();
}

// A document already held is checked first, so a later load, running or failed, leaves the
// sub-tabs on screen. Without one, the spinner also covers the time before anything was asked,
// when there is no error yet.
void AyurvedaScreen::updateView()
{
    if (!m_source->doc()) {
        m_state = m_loading || m_error.isEmpty() ? State::Loading : State::Error;
    } else if (!m_ctx.ayur || !m_ctx.ayur->isLoaded()) {
        m_state = State::Loading;
    } else {
        m_state = State::Ready;
    }
    if (m_state == State::Ready && !m_tabs)
        buildTabs();
    m_stack->setCurrentIndex(m_state == State::Loading ? 0 : m_state == State::Error ? 1 : 2);
}

void AyurvedaScreen::buildTabs()
{
    auto* layout = new QVBoxLayout(m_ready);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<SubTabBar::Tab> tabs;
    for (const TabInfo& info : kTabs)
        tabs.append({QString::fromLatin1(info.icon), t(info.label)});
    m_tabs = SubTabBar::addTo(layout, tabs, m_ready);

    m_views = new QStackedWidget(m_ready);
    // Nine empty pages make each stack index equal its tab index from the start, so a view can be
    // built in any order.
    for (int i = 0; i < TabCount; ++i)
        m_views->addWidget(new QWidget(m_views));
    layout->addWidget(m_views, 1);
    // The view is built before the stack turns to it, so the placeholder is not what gets shown.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        tabView(index);
        m_views->setCurrentIndex(index);
        retranslate();
    });
    m_tabs->setCurrentIndex(0);
    // Setting index 0 on a bar that already stands at 0 emits no signal, so the first view is
    // built here directly. If the signal did come, this call just finds the built view.
    tabView(0);
    retranslate();
    Q_EMIT ready();
}

QWidget* AyurvedaScreen::tabView(int index)
{
    if (!m_views || index < 0 || index >= TabCount)
        return nullptr;
    const auto i = size_t(index);
    if (m_built[i])
        return m_built[i];
    ayurui::AyurSource& s = *m_source;
    QWidget* view = nullptr;
    switch (Tab(index)) {
    case Prakriti:
        view = new PrakritiTab(m_ctx, s, m_views);
        break;
    case Vikriti:
        view = new VikritiTab(m_ctx, s, m_views);
        break;
    case MyDay:
        view = new DinacharyaTab(m_ctx, s, m_views);
        break;
    case Conditions:
        view = new ConditionsTab(m_ctx, s, m_views);
        break;
    case Medicines:
        view = new MedicinesTab(m_ctx, s, m_views);
        break;
    case Herbs:
        view = new HerbsTab(m_ctx, s, m_views);
        break;
    case Routine:
        view = new RoutineTab(m_ctx, s, m_views);
        break;
    case Kids:
        view = new KidsTab(m_ctx, s, m_views);
        break;
    case Exam:
        view = new AshtavidhaTab(m_ctx, s, m_views);
        break;
    case TabCount:
        return nullptr;
    }
    // Inserting pushes the placeholder to index + 1, and removing it brings the later pages back
    // to their own numbers. removeWidget does not delete, hence the deleteLater.
    QWidget* placeholder = m_views->widget(index);
    m_views->insertWidget(index, view);
    m_views->removeWidget(placeholder);
    placeholder->deleteLater();
    // Removing a placeholder that was the current page makes the stack move to a neighbour, so the
    // open tab is selected again. A view built for a tab that is not open leaves the current page
    // alone.
    if (m_tabs->currentIndex() == index)
        m_views->setCurrentIndex(index);
    m_built[i] = view;
    return view;
}

// Like the getters below, this builds the sub-tab if needed without opening it, and gives null
// before the screen is ready.
PrakritiTab* AyurvedaScreen::prakritiTab()
{
    return qobject_cast<PrakritiTab*>(tabView(Prakriti));
}

VikritiTab* AyurvedaScreen::vikritiTab()
{
    return qobject_cast<VikritiTab*>(tabView(Vikriti));
}

DinacharyaTab* AyurvedaScreen::dinacharyaTab()
{
    return qobject_cast<DinacharyaTab*>(tabView(MyDay));
}

ConditionsTab* AyurvedaScreen::conditionsTab()
{
    return qobject_cast<ConditionsTab*>(tabView(Conditions));
}

MedicinesTab* AyurvedaScreen::medicinesTab()
{
    return qobject_cast<MedicinesTab*>(tabView(Medicines));
}

HerbsTab* AyurvedaScreen::herbsTab()
{
    return qobject_cast<HerbsTab*>(tabView(Herbs));
}

RoutineTab* AyurvedaScreen::routineTab()
{
    return qobject_cast<RoutineTab*>(tabView(Routine));
}

KidsTab* AyurvedaScreen::kidsTab()
{
    return qobject_cast<KidsTab*>(tabView(Kids));
}

AshtavidhaTab* AyurvedaScreen::ashtavidhaTab()
{
    return qobject_cast<AshtavidhaTab*>(tabView(Exam));
}

Ayurveda::Ptr AyurvedaScreen::document() const
{
    return m_source->doc();
}

QPushButton* AyurvedaScreen::retryButton() const
{
    return m_failedView->button();
}

// -1 until the tab bar exists.
int AyurvedaScreen::currentTab() const
{
    return m_tabs ? m_tabs->currentIndex() : -1;
}

void AyurvedaScreen::setCurrentTab(int index)
{
    if (m_tabs && index >= 0 && index < TabCount)
        m_tabs->setCurrentIndex(index);
}

// Runs from the constructor too, before there is a tab bar, so only the retry view is certain to
// exist here.
void AyurvedaScreen::retranslate()
{
    // The check's own words ("doshas" is missing) are for the log; the reader is told what it means for them.
    m_failedView->setTexts(m_error.isEmpty() ? QString() : t("The Ayurveda guide could not be loaded."),
                           t("Try again"));
    if (!m_tabs)
        return;
    QStringList titles;
    for (const TabInfo& info : kTabs)
        titles << t(info.label);
    m_tabs->setTitles(titles);
}
