/*
 * Lays out the home page and keeps its title, navigation and menus in step with the width, the
 * language and the session. A tab chosen in the rail, in the bottom bar or by shortcut goes
 * through setCurrentTab, which builds the body if needed, then moves the stack and both bars.
 * Width and language changes meet in retranslate, which goes on to cut the title, decide which
 * buttons fit in the bar and refill the account menu. The remaining bodies are built by a chain of
 * timers that the window's first paint sets off.
 */
#include "app/HomeShell.h"

#include "app/HomeTabs.h"
#include "app/NavBar.h"
#include "app/SaveNotice.h"
#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "platform/Preferences.h"
#include "screens/LoginScreen.h"
#include "store/Session.h"
#include "widgets/Access.h"
#include "widgets/FocusOrder.h"
#include "widgets/HudBackground.h"
#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kGreen(0xFF34D399u);

QColor barIconColour()
{
    return QColor::fromRgba(hudTheme().palette.onSurface);
}

// The app bar's title: the large title style at 19 with wider letters, as on the pushed pages.
QFont titleFont(const QString& text)
{
    HudTextStyle s = hudTheme().text.titleLarge;
    s.size = 19;
    s.letterSpacing = 1.2;
    return fontForText(s.font(), text);
}

// Keeps the names of the unmarked languages aligned with the marked one.
QIcon blankIcon()
{
    // The size equals that of the check mark in fillLanguageMenu. A new pixmap's contents are
    // undefined, so it has to be filled before use.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return QIcon(pm);
}

QToolButton* appBarButton(QWidget* parent, const QString& iconName)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(icon(iconName, barIconColour(), 22));
    b->setIconSize(QSize(22, 22));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The widgets come first, since applyWidth and retranslate at the end use the title, the buttons
// and both bars without null checks.
HomeShell::HomeShell(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("homeShell"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(60); // as tall as the app bar of a pushed page
    buildAppBar(bar);
    outer->addWidget(bar);
    if (m_ctx.prefs) {
        outer->addWidget(new SaveNotice(*m_ctx.prefs, SaveNotice::Kind::CannotSave, this));
        outer->addWidget(new SaveNotice(*m_ctx.prefs, SaveNotice::Kind::MovedAside, this));
    }

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    m_rail = new NavBar(Qt::Vertical, this);
    m_railDivider = new QWidget(this);
    m_railDivider->setObjectName(QStringLiteral("divider"));
    m_railDivider->setAttribute(Qt::WA_StyledBackground);
    m_railDivider->setFixedWidth(1);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("tabStack"));
    middle->addWidget(m_rail);
    middle->addWidget(m_railDivider);
    middle->addWidget(new HudBackground(m_stack, this), 1);
    outer->addLayout(middle, 1);

    m_bar = new NavBar(Qt::Horizontal, this);
    outer->addWidget(m_bar);

    std::vector<NavBar::Item> items;
    // Each tab gets its page here, still empty, so a stack index equals the tab index whatever
    // order the bodies are built in.
    for (const auto& tab : homeTabs()) {
        items.push_back({tab.icon, t(tab.title)});
        auto* slot = new QWidget(m_stack);
        slot->setObjectName(QStringLiteral("transparent"));
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        m_slots[static_cast<size_t>(m_stack->addWidget(slot))] = slot;
    }
    tabBody(m_tab);
    m_rail->setItems(items);
    m_bar->setItems(items);
    // NavBar::setCurrent does not emit chosen, so setCurrentTab can update both bars without being
    // called again.
    connect(m_rail, &NavBar::chosen, this, &HomeShell::setCurrentTab);
    connect(m_bar, &NavBar::chosen, this, &HomeShell::setCurrentTab);

    // Ctrl+1 to Ctrl+7 open the tabs from the keyboard, while the shell is what shows.
    for (int i = 0; i < kTabCount; ++i) {
        auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, i] {
            // Qt would pass the focus from the tab left to the first widget of the tab shown, which a reader
            // would announce on the way to the tab's first control.
            if (QWidget* before = QApplication::focusWidget(); before && m_stack->isAncestorOf(before))
                a11y::detail::clearFocusQuietly(before);
            setCurrentTab(i);
            // setCurrentTab has built the body by now, so the slot has controls to search.
            a11y::focusFirst(m_slots[static_cast<size_t>(i)]);
        });
    }

    connect(&AppLang::instance(), &AppLang::changed, this, &HomeShell::retranslate);
    if (m_ctx.session)
        connect(m_ctx.session, &Session::changed, this, &HomeShell::refreshAccount);

    applyWidth(width());
    // applyWidth retranslates only when m_wide flips, and that starts false; without this call a
    // narrow start would leave the title and tooltips empty.
    retranslate();
}

void HomeShell::buildAppBar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(4);

    auto* heart = new QLabel(bar);
    heart->setPixmap(iconPixmap(QStringLiteral("monitor_heart"), kGreen, 24, devicePixelRatioF()));
    row->addWidget(heart);
    row->addSpacing(8);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    // The text has no say in the label's width, which is whatever the row leaves over. Otherwise
    // cutting the title would change the size hint, and with it the width the cut was made for.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    m_title->installEventFilter(this); // the elision follows the label's own width, known after layout

    m_clientsButton = appBarButton(bar, QStringLiteral("group"));
    connect(m_clientsButton, &QToolButton::clicked, this, [this] {
        openClientBook(m_ctx, this);
        Q_EMIT openClients();
    });
    row->addWidget(m_clientsButton);

    for (QWidget* w : makeAppsButtons(m_ctx, bar)) {
        row->addWidget(w);
        m_appsGroups << w;
    }

    m_langButton = appBarButton(bar, QStringLiteral("translate"));
    m_langButton->setObjectName(QStringLiteral("langButton"));
    m_langButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_langButton->setPopupMode(QToolButton::InstantPopup);
    m_langMenu = new QMenu(m_langButton);
    m_langMenu->setObjectName(QStringLiteral("tallMenu"));
    m_langButton->setMenu(m_langMenu);
    // Refilled at each opening, so the check mark stands at the language in use.
    connect(m_langMenu, &QMenu::aboutToShow, this, &HomeShell::fillLanguageMenu);
    row->addWidget(m_langButton);

    m_accountButton = appBarButton(bar, QStringLiteral("login"));
    m_accountButton->setPopupMode(QToolButton::InstantPopup);
    m_accountMenu = new QMenu(m_accountButton);
    m_accountMenu->setObjectName(QStringLiteral("tallMenu"));
    m_accountButton->setMenu(m_accountMenu);
    // The buttons moved into it carry texts that change (the apps button's update count).
    connect(m_accountMenu, &QMenu::aboutToShow, this, &HomeShell::refreshAccount);
    row->addWidget(m_accountButton);
}

// An index outside 0 to 6 is ignored. Both bars are told, the hidden one too, so the right
// destination is marked when a resize swaps them. The title is redone because in the wide layout
// it names the tab.
void HomeShell::setCurrentTab(int index)
{
    if (index < 0 || index >= kTabCount)
        return;
    m_tab = index;
    // Built before the page is turned, so a tab chosen ahead of the timer chain does not appear
    // empty.
    tabBody(index);
    m_stack->setCurrentIndex(index);
    m_rail->setCurrent(index);
    m_bar->setCurrent(index);
    retranslate();
}

QWidget* HomeShell::tabBody(int index)
{
    if (index < 0 || index >= kTabCount)
        return nullptr;
    const auto i = static_cast<size_t>(index);
    // Null means not built yet; a later call returns the same body, and the timer chain passes
    // over it.
    if (!m_bodies[i]) {
        m_bodies[i] = makeTabBody(homeTabs()[i].kind, m_ctx, m_slots[i]);
        m_slots[i]->layout()->addWidget(m_bodies[i]);
    }
    return m_bodies[i];
}

// A second show before the first paint installs the filter again. Qt keeps one entry per filter
// object, so the single removal in eventFilter is enough.
void HomeShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The other bodies wait for the window's first frame, watched on the window itself.
    if (!m_buildingRest)
        window()->installEventFilter(this);
}

// Searches from the first tab each time, so bodies built meanwhile by a tab change are skipped.
// With only tab 0 built, six calls build tabs 1 to 6 and a seventh finds nothing missing, which
// ends the chain.
void HomeShell::buildNextBody()
{
    for (int i = 0; i < kTabCount; ++i) {
        if (!m_bodies[static_cast<size_t>(i)]) {
            tabBody(i);
            // One body per turn, so input and painting go on in between.
            QTimer::singleShot(0, this, &HomeShell::buildNextBody);
            return;
        }
    }
}

QString HomeShell::appBarTitle() const
{
    return m_fullTitle;
}

void HomeShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

void HomeShell::applyWidth(int width)
{
    // At 900 the rail shows; at 899 the bottom bar with every label; at 519 the bottom bar labels
    // just the chosen tab.
    const bool wide = width >= kWideWidth;
    m_rail->setVisible(wide);
    m_railDivider->setVisible(wide);
    m_bar->setVisible(!wide);
    m_bar->setLabelsForAll(width >= kAllLabelsWidth);
    if (wide != m_wide) {
        // Set before retranslate, which reads it to choose the title's form.
        m_wide = wide;
        retranslate();
    }
}

// Watches the title label for its resizes and the window until its first paint. The events are
// observed, not swallowed: the base class's answer is returned, so they still reach their target.
bool HomeShell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::Resize)
        elideTitle();
    if (!m_buildingRest && watched == window() && event->type() == QEvent::Paint) {
        // The window's first paint; the building starts once that frame is on screen.
        m_buildingRest = true;
        // The flag set above keeps showEvent from installing the filter again, so the building
        // starts once.
        window()->removeEventFilter(this);
        QTimer::singleShot(10, this, &HomeShell::buildNextBody);
    }
    return QWidget::eventFilter(watched, event);
}

void HomeShell::elideTitle()
{
    // Set before the text is cut, because the cut is measured with the label's own font metrics.
    m_title->setFont(titleFont(m_fullTitle));
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, qMax(0, m_title->width())));
    fitAppBar();
}

QList<QToolButton*> HomeShell::movableButtons() const
{
    // The groups' own buttons, not the groups: a group stays shown, so it still sees the window's first frame.
    QList<QToolButton*> out{m_clientsButton};
    for (QWidget* group : m_appsGroups)
        out << group->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    return out;
}

// With the buttons hidden, the title has also taken their place, so their width is subtracted
// before comparing; otherwise the bar could show and hide them in turn. Say the buttons need 110
// and the first word 80: a crowded title 180 wide leaves 70, so they stay in the menu; at 200 it
// leaves 90, so they return.
void HomeShell::fitAppBar()
{
    if (m_title->width() <= 0)
        return;
    const QList<QToolButton*> buttons = movableButtons();
    int taken = 0;
    for (QToolButton* b : buttons)
        taken += b->sizeHint().width() + 4;
    // The room the title has (or would have) with every button in the bar.
    const int room = m_title->width() - (m_barCrowded ? taken : 0);
    const QString firstWord = m_fullTitle.section(QLatin1Char(' '), 0, 0);
    const bool crowded = QFontMetrics(titleFont(m_fullTitle)).horizontalAdvance(firstWord) > room;
    // Showing or hiding the buttons changes the title's width, and its resize event leads back
    // here; an unchanged answer ends the round.
    if (crowded == m_barCrowded)
        return;
    // Stored before refreshAccount, which reads it to decide whether the menu lists the buttons.
    m_barCrowded = crowded;
    for (QToolButton* b : buttons)
        b->setVisible(!crowded);
    refreshAccount();
}

void HomeShell::retranslate()
{
    const auto& tabs = homeTabs();
    QStringList titles;
    for (const auto& tab : tabs)
        titles << t(tab.title);
    m_rail->setTitles(titles);
    m_bar->setTitles(titles);
    m_fullTitle = m_wide ? t("Health") + QStringLiteral(" · ") + titles[m_tab] : t("Health");
    elideTitle();
    m_title->setToolTip(m_fullTitle);
    m_clientsButton->setToolTip(t("My clients"));
    m_clientsButton->setAccessibleName(t("My clients"));
    m_langButton->setToolTip(t("Language"));
    QString own;
    for (const auto& lang : languages())
        if (lang.code == appLang())
            own = lang.name;
    // The button shows a short label; a reader hears which language it is, in that language's own name.
    m_langButton->setAccessibleName(tf("Language: {name}", {{QStringLiteral("name"), own}}));
    const QString label = languageShortLabel(appLang());
    m_langButton->setText(label.isEmpty() ? QStringLiteral("EN") : label);
    // Comes last because in a crowded bar the menu copies the clients button's tooltip, which is
    // set above.
    refreshAccount();
}

void HomeShell::fillLanguageMenu()
{
    m_langMenu->clear();
    const QString current = appLang();
    for (const auto& lang : languages()) {
        QAction* a = m_langMenu->addAction(
            lang.code == current ? icon(QStringLiteral("check"), kGreen, 16) : blankIcon(), lang.name);
        // Captured by value below, since the action fires after the loop has ended.
        const QString code = lang.code;
        connect(a, &QAction::triggered, this, [this, code] {
            if (m_ctx.prefs)
                setLang(*m_ctx.prefs, code);
        });
    }
}

void HomeShell::refreshAccount()
{
    const bool signedIn = m_ctx.session && m_ctx.session->signedIn();
    m_accountButton->setIcon(
        icon(signedIn ? QStringLiteral("account_circle") : QStringLiteral("login"), barIconColour(), 22));
    m_accountButton->setToolTip(t("Account"));
    m_accountButton->setAccessibleName(t("Account"));
    // Clearing deletes the old actions, which the menu owns, and their connections with them, so
    // repeated calls do not pile up entries.
    m_accountMenu->clear();
    if (signedIn) {
        // A user name is shown as it is: "&" would otherwise mark a shortcut and vanish.
        QString name = *m_ctx.session->username();
        QAction* who = m_accountMenu->addAction(name.replace(QLatin1Char('&'), QStringLiteral("&&")));
        who->setEnabled(false);
        connect(m_accountMenu->addAction(t("Sign out")), &QAction::triggered, this, &HomeShell::signOut);
    } else {
        connect(m_accountMenu->addAction(t("Sign in")), &QAction::triggered, this, &HomeShell::signIn);
    }
    if (m_barCrowded) {
        m_accountMenu->addSeparator();
        // Each entry clicks the hidden button itself, so the button's own handler runs; being
        // hidden does not stop a click made from code. Icon and tooltip are copied as they are
        // now.
        for (QToolButton* b : movableButtons()) {
            QAction* a = m_accountMenu->addAction(b->icon(), b->toolTip());
            connect(a, &QAction::triggered, b, &QToolButton::click);
        }
    }
}

void HomeShell::signIn()
{
    openSignIn(m_ctx, this);
}

void HomeShell::signOut()
{
    // The menu may still be open from before the session ended.
    if (m_ctx.session && m_ctx.session->signedIn())
        startSignOut(m_ctx);
}
