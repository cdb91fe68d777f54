/*
 * Stacks a fixed-height app bar over a background that holds the body, and keeps two widgets
 * outside those layouts: the busy line and the floating button. Both are positioned by hand on a
 * resize; the button is also placed again when it is shown or hidden, when a layout is requested
 * or when its inset changes, and the background's bottom margin follows from the same numbers.
 * Refreshing runs through one action shared by the shortcut and the bar's button. finish() and
 * goBack() share one closing path, which lets only the first call through.
 */
#include "widgets/Page.h"

#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/AccessInterfaces.h"
#include "widgets/Common.h"
#include "widgets/HudBackground.h"
#include "widgets/PageHost.h"
#include "widgets/Progress.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int appBarHeight = 60;

// The app bar's own painting: the bar colour with a bottom line of the accent.
class AppBar final : public QWidget
{
public:
    explicit AppBar(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(appBarHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const HudPalette& pal = hudTheme().palette;
        p.fillRect(rect(), QColor::fromRgba(pal.bar));
        p.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(QColor::fromRgba(pal.accent), 0.35));
    }
};

} // namespace

Page::Page(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new AppBar(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    // The toolkit's own tooltip, English in every language like the other standard texts.
    QToolButton* backButton = makeIconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), {}, bar);
    connect(backButton, &QToolButton::clicked, this, &Page::goBack);
    row->addWidget(backButton);
    row->addSpacing(4);

    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    HudTextStyle titleStyle = hudTheme().text.titleLarge;
    titleStyle.size = 19;
    titleStyle.letterSpacing = 1.2;
    m_title = new TextLabel(title, titleStyle, bar);
    m_title->setMaxLines(1);
    setAccessibleName(title);
    m_subtitle = new TextLabel({}, hudTheme().text.bodySmall, bar);
    m_subtitle->setColor(argb(hud::Accent));
    m_subtitle->setMaxLines(1);
    m_subtitle->hide();
    titles->addStretch(1);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch(1);
    row->addLayout(titles, 1);

    m_actionsLayout = new QHBoxLayout;
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(2);
    row->addLayout(m_actionsLayout);

    // A child of the bar but in no layout, so resizeEvent() gives it its place, and other methods
    // reach the bar as its parent.
    m_busy = new LinearProgress(2, bar);
    m_busy->hide();

    column->addWidget(bar);
    m_background = new HudBackground(nullptr, this);
    column->addWidget(m_background, 1);
}

void Page::setTitle(const QString& title)
{
    m_title->setText(title);
    // The page holds the focus while it loads: a reader then hears which page opened, not a nameless pane.
    setAccessibleName(title);
}

QString Page::title() const
{
    return m_title->text();
}

void Page::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString Page::subtitle() const
{
    // Visibility is asked relative to the page, so a subtitle counts even while the page itself is
    // not shown.
    return m_subtitle->isVisibleTo(const_cast<Page*>(this)) ? m_subtitle->text() : QString();
}

void Page::setBody(QWidget* body)
{
    m_background->setChild(body);
    if (m_fab)
        m_fab->raise();
}

QWidget* Page::body() const
{
    return m_background->child();
}

QWidget* Page::bodyArea() const
{
    return m_background;
}

QWidget* Page::firstControl() const
{
    auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus); };
    // A heading named as the page's first focus takes it though it is no tab stop.
    const bool heading =
        m_firstFocus && m_firstFocus->property(a11y::detail::roleProperty).toInt() == QAccessible::Heading;
    // The heading flag already implies a non-null pointer, so the second test may dereference it.
    if (usable(m_firstFocus) || (heading && m_firstFocus->isVisible()))
        return m_firstFocus;
    if (QWidget* first = a11y::firstControl(m_background))
        return first;
    // Null instead of a control of the bar, so that a caller can tell that the body may still
    // bring its own first control.
    if (isLoading())
        return nullptr;
    if (usable(m_fab))
        return m_fab;
    QWidget* bar = m_busy->parentWidget();
    // The back button stands first in the bar; an action after it is what the page offers.
    QWidget* back = a11y::firstControl(bar);
    for (QWidget* action : m_actions)
        if (usable(action))
            return action;
    return back;
}

void Page::setActions(const QList<QWidget*>& actions)
{
    // A widget present in both lists is kept. The others are deleted later, not at once, because
    // the call may come from a click on one of them.
    for (QWidget* old : std::as_const(m_actions))
        if (!actions.contains(old))
            old->deleteLater();
    m_actions = actions;
    rebuildActions();
}

void Page::rebuildActions()
{
    // Deleting a layout item leaves its widget alive, so the kept actions can be added again in
    // their new order, with the refresh button last.
    while (QLayoutItem* item = m_actionsLayout->takeAt(0))
        delete item;
    for (QWidget* w : std::as_const(m_actions))
        m_actionsLayout->addWidget(w);
    if (m_refreshButton)
        m_actionsLayout->addWidget(m_refreshButton);
}

void Page::setFloatingButton(QWidget* button)
{
    // Setting the same button again must stop here, or it would be scheduled for deletion below
    // and still be in use.
    if (m_fab == button)
        return;
    if (m_fab)
        m_fab->deleteLater();
    m_fab = button;
    if (button) {
        button->setParent(this);
        button->show();
        button->raise();
        button->installEventFilter(this);
    }
    placeFloatingButton();
}

void Page::placeFloatingButton()
{
    // The body ends above the floating button, so the button never covers a control of the page however far
    // it is scrolled.
    int room = 0;
    if (m_fab && !m_fab->isHidden()) {
        const QSize s = m_fab->sizeHint().expandedTo(m_fab->minimumSizeHint());
        const int w = std::min(s.width(), std::max(0, width() - 32));
        // On a 400 by 800 page, a 120 by 48 button with no inset stands at (264, 736) and reserves
        // 48 + 32 = 80 below the body; an inset of 40 moves it up to 696 and reserves 120.
        m_fab->setGeometry(width() - w - 16, height() - s.height() - 16 - m_fabInset, w, s.height());
        room = s.height() + 2 * 16 + m_fabInset;
    }
    QLayout* layout = m_background->layout();
    // Writes only a changed margin, since changing a layout can lead back here through the layout
    // request handled in event().
    if (layout->contentsMargins().bottom() != room)
        layout->setContentsMargins(0, 0, 0, room);
}

int Page::floatingRoom() const
{
    return m_background->layout()->contentsMargins().bottom();
}

void Page::setFloatingInset(int inset)
{
    if (inset == m_fabInset)
        return;
    m_fabInset = inset;
    placeFloatingButton();
}

void Page::setBusy(bool busy)
{
    m_busy->setVisible(busy);
    m_busy->raise();
}

bool Page::isBusy() const
{
    // Reads the line's own hidden flag, so a busy page reports true even while it is not on
    // screen.
    return !m_busy->isHidden();
}

void Page::setRefresh(std::function<void()> refresh)
{
    // The action and button are made on the first call; later calls only swap the function, which
    // the action reads when triggered. An empty function disables the action and hides the button.
    m_refresh = std::move(refresh);
    if (!m_refreshAction) {
        m_refreshAction = new QAction(this);
        m_refreshAction->setShortcut(QKeySequence::Refresh);
        m_refreshAction->setShortcutContext(Qt::WindowShortcut);
        addAction(m_refreshAction);
        connect(m_refreshAction, &QAction::triggered, this, [this] {
            if (m_refresh)
                m_refresh();
        });
        auto* button = makeIconButton(QStringLiteral("refresh"), t("Refresh"));
        connect(button, &QToolButton::clicked, m_refreshAction, &QAction::trigger);
        // Held apart from m_actions, so setActions() does not delete it.
        m_refreshButton = button;
        connect(&AppLang::instance(), &AppLang::changed, button, [button] { button->setToolTip(t("Refresh")); });
        rebuildActions();
    }
    m_refreshAction->setEnabled(static_cast<bool>(m_refresh));
    m_refreshButton->setVisible(static_cast<bool>(m_refresh));
}

void Page::finish(const QVariant& result)
{
    if (m_closing)
        return;
    // Set before calling out, so a second finish() made by the host or by a slot of closed()
    // returns at once.
    m_closing = true;
    if (m_host) {
        m_host->closePage(this, result);
    } else {
        Q_EMIT closed(result);
    }
}

bool Page::eventFilter(QObject* watched, QEvent* event)
{
    // Hiding the button gives its room back to the body, and showing it reserves the room again.
    if (watched == m_fab && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        placeFloatingButton();
    return QWidget::eventFilter(watched, event);
}

bool Page::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    // A floating button given another text asks its parent, the page, for a new layout.
    if (event->type() == QEvent::LayoutRequest)
        placeFloatingButton();
    return done;
}

void Page::resizeEvent(QResizeEvent*)
{
    QWidget* bar = m_busy->parentWidget();
    m_busy->setGeometry(0, bar->height() - m_busy->height(), bar->width(), m_busy->height());
    placeFloatingButton();
}
