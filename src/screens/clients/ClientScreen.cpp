/*
 * Shows one client, looked up in the store by id whenever it is needed, so no copy of the client
 * is kept here. The constructor starts two loads, yoga and habits, and the tabs are built once
 * both have arrived, in either order. refresh() derives the title, the visible actions and the
 * stack's page from the store and the loaded data; it runs on store changes, after loads and at
 * the end of retranslate(). Sharing, exporting and deleting start from the app bar, and the
 * results of the PDF export are told through the window's host.
 */
#include "screens/clients/ClientScreen.h"

#include "api/SiteConfig.h"
#include "context/AppContext.h"
#include "engine/clients/Plan.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "screens/clients/ClientDialogs.h"
#include "screens/clients/ClientKit.h"
#include "screens/clients/PlanTab.h"
#include "screens/clients/ProfileTab.h"
#include "screens/clients/SessionsTab.h"
#include "store/ClientStore.h"
#include "store/Session.h"
#include "widgets/Common.h"
#include "widgets/LoadStates.h"
#include "widgets/PageHost.h"
#include "widgets/SubTabBar.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace clientui;

namespace {

// Holds the untranslated label; t() is applied when the tabs are built and again in retranslate(),
// so the titles can follow a change of language.
struct TabInfo
{
    const char* label;
    const char* icon;
};
// The order must match the Tab enum and the order in which buildTabs() adds the bodies, since all
// three are joined by index alone.
constexpr TabInfo kTabs[] = {{"Profile", "person"}, {"Plan", "sticky_note_2"}, {"Sessions", "history"}};

// An empty text means there is nothing to tell, which sharePdf() takes as its sign to stay silent.
QString pdfMessage(const PlanPdfResult& r)
{
    switch (r.outcome) {
    case PlanPdfResult::Outcome::Opened:
        return {};
    case PlanPdfResult::Outcome::Saved:
        return t("Saved") + QStringLiteral(": ") + r.path;
    case PlanPdfResult::Outcome::Refused:
        return t("Could not make the PDF. Please try again.");
    case PlanPdfResult::Outcome::NotSaved:
        // The path is added only when there is one, so the message never ends in a bare colon.
        return r.path.isEmpty() ? t("Could not save") : t("Could not save") + QStringLiteral(": ") + r.path;
    case PlanPdfResult::Outcome::Unreachable:
        break;
    }
    return t("Could not reach VEXO — check your internet connection.");
}

} // namespace

// The store is taken by reference from the context, so ctx.clients must be set and both must
// outlive the page.
ClientScreen::ClientScreen(AppContext& ctx, QString id, PlanPdfSettings pdf, QWidget* parent)
    : Page(QString(), parent)
    , m_ctx(ctx)
    , m_store(*ctx.clients)
    , m_id(std::move(id))
    , m_pdf(std::move(pdf))
{
    setObjectName(QStringLiteral("clientScreen"));
    m_share = makeIconButton(QStringLiteral("share"), QString());
    m_pdfButton = makeIconButton(QStringLiteral("picture_as_pdf"), QString());
    m_menuButton = makeIconButton(QStringLiteral("more_vert"), QString());
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("tallMenu"));
    m_menuButton->setMenu(m_menu);
    connect(m_share, &QToolButton::clicked, this, &ClientScreen::shareText);
    connect(m_pdfButton, &QToolButton::clicked, this, &ClientScreen::sharePdf);
    // Hidden until refresh() finds the yoga data, without which neither export can be made.
    m_share->hide();
    m_pdfButton->hide();
    setActions({m_share, m_pdfButton, m_menuButton});

    // The order of the pages matters: 0 is loading, 1 not found and 2 the tabs. refresh() and
    // showsNotFound() use these numbers directly.
    m_stack = new QStackedWidget;
    m_stack->addWidget(new LoadingView(QColor(Green), m_stack));
    m_notFound = new TextLabel(QString(), hudTheme().text.bodyLarge, m_stack);
    m_notFound->setAlignment(Qt::AlignCenter);
    auto* notFoundBox = new QWidget(m_stack);
    auto* notFoundLayout = new QVBoxLayout(notFoundBox);
    notFoundLayout->addStretch(1);
    notFoundLayout->addWidget(m_notFound);
    notFoundLayout->addStretch(1);
    m_stack->addWidget(notFoundBox);
    m_ready = new QWidget(m_stack);
    m_stack->addWidget(m_ready);
    setBody(m_stack);

    connect(&m_store, &ClientStore::changed, this, &ClientScreen::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &ClientScreen::retranslate);
    // What is typed in the profile is kept when the page closes, as when another tab is chosen.
    connect(this, &Page::closed, this, [this] {
        if (m_profile)
            m_profile->save();
    });

    // Both loads are bound to the page, so an answer that comes after it is gone is not delivered.
    if (ctx.content) {
        QCoro::connect(YogaData::load(*ctx.content), this, [this](const YogaData::Loaded& r) {
            if (r.ok()) {
                m_yoga = r.data;
                loaded();
            }
        });
        QCoro::connect(HabitData::load(*ctx.content), this, [this](const Result<HabitData>& r) {
            if (r.ok()) {
                m_habits = r.value();
                loaded();
            }
        });
    }
    // Gives the widgets their first texts and, through refresh(), the first state. It has to come
    // last, as it uses the buttons, the menu and the stack.
    retranslate();
}

// Covers a page destroyed without having been closed. The profile tab is a child widget, deleted
// only after this body has run, so it can still be used here.
ClientScreen::~ClientScreen()
{
    if (m_profile)
        m_profile->save();
}

void ClientScreen::loaded()
{
    // Lets a single load show its effect. If yoga comes first, the two export buttons appear while
    // the stack stays on 0; when habits follows, the tabs are built and the stack goes to 2.
    refresh();
    // The check on m_tabs keeps the tabs from being built twice.
    if (m_yoga && m_habits && !m_tabs)
        buildTabs();
    refresh();
}

void ClientScreen::buildTabs()
{
    auto* layout = new QVBoxLayout(m_ready);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<SubTabBar::Tab> tabs;
    for (const TabInfo& info : kTabs)
        tabs.append({QString::fromLatin1(info.icon), t(info.label)});
    m_tabs = SubTabBar::addTo(layout, tabs, m_ready);
    m_bodies = new QStackedWidget(m_ready);
    m_profile = new ProfileTab(m_ctx, m_id, m_yoga, m_bodies);
    // Habits are dereferenced here, so this must not run before both loads have succeeded;
    // loaded() sees to that.
    m_plan = new PlanTab(m_ctx, m_id, m_yoga, *m_habits, m_bodies);
    m_sessions = new SessionsTab(m_ctx, m_id, m_bodies);
    m_bodies->addWidget(m_profile);
    m_bodies->addWidget(m_plan);
    m_bodies->addWidget(m_sessions);
    layout->addWidget(m_bodies, 1);
    // The tab bar leads and the bodies follow it, so a tab is changed through the bar and not
    // through m_bodies.
    connect(m_tabs, &QTabBar::currentChanged, m_bodies, &QStackedWidget::setCurrentIndex);
    connect(m_tabs, &QTabBar::currentChanged, this, &ClientScreen::retranslate);
    m_tabs->setCurrentIndex(Profile);
    // Makes up for an openOnProfile() call that came before there was a field to focus.
    if (m_openOnProfile)
        setFirstFocus(m_profile->nameField());
    retranslate();
}

void ClientScreen::openOnProfile()
{
    // Remembered for buildTabs(), and applied at once when the tabs already exist, so the call
    // works at either time.
    m_openOnProfile = true;
    if (m_profile)
        setFirstFocus(m_profile->nameField());
}

bool ClientScreen::isLoading() const
{
    // The tabs come with the yoga and habits documents; until then the page has nothing to focus.
    return m_ctx.content && !m_tabs && !m_gone;
}

void ClientScreen::refresh()
{
    // The pointer is used only within this call and fetched anew each time, as the book may have
    // changed in between.
    const Client* client = m_store.byId(m_id);
    if (!client) {
        m_gone = true;
        setTitle(QString());
        m_share->hide();
        m_pdfButton->hide();
        m_menuButton->hide();
        m_stack->setCurrentIndex(1);
        return;
    }
    setTitle(client->name.isEmpty() ? t("Unnamed client") : client->name);
    m_share->setVisible(m_yoga != nullptr);
    m_pdfButton->setVisible(m_yoga != nullptr);
    // A client that exists still waits on the loading page until the tabs are built.
    m_stack->setCurrentIndex(m_tabs ? 2 : 0);
}

void ClientScreen::retranslate()
{
    m_share->setToolTip(t("Share as text"));
    m_pdfButton->setToolTip(t("Plan as PDF"));
    m_menuButton->setToolTip(t("More"));
    // Clearing deletes the action the menu owns together with its connection, so the new one has
    // to be connected again and no click is answered twice.
    m_menu->clear();
    QAction* remove = m_menu->addAction(t("Delete client"));
    connect(remove, &QAction::triggered, this, &ClientScreen::deleteClient);
    m_notFound->setText(t("Client not found."));
    if (m_tabs) {
        QStringList titles;
        for (const TabInfo& info : kTabs)
            titles << t(info.label);
        m_tabs->setTitles(titles);
    }
    // The title may be the translated "Unnamed client", so it is set again as well.
    refresh();
}

bool ClientScreen::showsNotFound() const
{
    return m_stack->currentIndex() == 1;
}

int ClientScreen::currentTab() const
{
    // -1 stands for no tab while the bar does not exist yet.
    return m_tabs ? m_tabs->currentIndex() : -1;
}

void ClientScreen::setCurrentTab(int index)
{
    // A call before the tabs are built is ignored, not remembered.
    if (m_tabs)
        m_tabs->setCurrentIndex(index);
}

PlanPdfSettings ClientScreen::pdfSettings() const
{
    // Works on a copy, so m_pdf keeps what the caller gave. An address set there wins, then the
    // session's, then the site's default.
    PlanPdfSettings s = m_pdf;
    if (s.baseUrl.isEmpty())
        s.baseUrl = m_ctx.session ? m_ctx.session->api().base() : siteBaseUrl();
    return s;
}

void ClientScreen::shareText()
{
    const Client* client = m_store.byId(m_id);
    // The button can be pressed on a device without a share service, or the client may have gone,
    // so each is checked before use.
    if (!client || !m_yoga || !m_ctx.share)
        return;
    // A failed share is not reported; a desktop's copy to the clipboard is, so the user knows where it went.
    if (m_ctx.share->shareText(planText(*client, *m_yoga), t("Practice plan")) == ShareSheet::Outcome::Copied)
        toast(m_ctx, this, t("Plan copied to the clipboard"));
}

void ClientScreen::sharePdf()
{
    const Client* client = m_store.byId(m_id);
    if (!client || !m_yoga)
        return;
    toast(m_ctx, this, t("Preparing the PDF…"), 2000);
    // The clock is read once, so the payload and the file name are made from the same moment even
    // around midnight.
    const QDateTime now = m_ctx.clock ? m_ctx.clock->now() : QDateTime::currentDateTime();
    // The payload is complete before the export starts and is handed over whole; the callback
    // needs neither the client nor the page.
    Json payload = planPayload(*client, *m_yoga, m_store.coach(), now);
    const QString fileName = planFileName(client->name, istYmd(now));
    // The answer is told through the window's host, also when this page has been left meanwhile.
    QPointer<PageHost> host = hostOf(m_ctx, this);
    QObject* anchor = host ? static_cast<QObject*>(host.data()) : this;
    QCoro::connect(exportPlanPdf(std::move(payload), fileName, pdfSettings(), m_ctx.files), anchor,
                   [host](const PlanPdfResult& r) {
                       const QString text = pdfMessage(r);
                       // Opened gives no text, as the PDF is then already in front of the user.
                       // The host is null here when none was found at the start.
                       if (!host || text.isEmpty())
                           return;
                       // A PDF the site or the disk did not give is told as a failure.
                       if (r.outcome == PlanPdfResult::Outcome::Saved)
                           host->showMessage(text);
                       else
                           host->showError(text);
                   });
}

void ClientScreen::deleteClient()
{
    askConfirm(this, t("Delete this client?"), t("Their plan and session notes will be removed from this device."),
               t("Cancel"), t("Delete"), [this](std::optional<bool> answer) {
                   // No answer and "Cancel" both leave the client alone, as does a page that began
                   // to close while the question was open.
                   if (!answer || !*answer || isClosing())
                       return;
                   QCoro::connect(m_store.remove(m_id), this, [this](bool saved) {
                       if (!saved)
                           toast(m_ctx, this, t("Could not save"));
                       // The page is left whether or not the write succeeded; the check keeps it
                       // from going back a second time if the user left during the write.
                       if (!isClosing())
                           goBack();
                   });
               });
}
