#include "widgets/PageHost.h"

#include "app/Theme.h"
#include "i18n/I18n.h"
#include "widgets/BoxDecoration.h"
#include "widgets/Common.h"
#include "widgets/Progress.h"
#include "widgets/TextLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int appBarHeight = 60;
constexpr int snackMaxWidth = 560;
constexpr int sheetMaxWidth = 640;
constexpr int sheetRadius = 22;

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

int heightFor(QWidget* w, int width)
{
    if (QLayout* l = w->layout(); l && l->hasHeightForWidth())
        return l->totalHeightForWidth(width);
    if (w->hasHeightForWidth())
        return w->heightForWidth(width);
    return w->sizeHint().height();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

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

    m_busy = new LinearProgress(2, bar);
    m_busy->hide();

    column->addWidget(bar);
    m_background = new HudBackground(nullptr, this);
    column->addWidget(m_background, 1);
}

void Page::setTitle(const QString& title)
{
    m_title->setText(title);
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

void Page::setActions(const QList<QWidget*>& actions)
{
    for (QWidget* old : std::as_const(m_actions))
        if (!actions.contains(old))
            old->deleteLater();
    m_actions = actions;
    rebuildActions();
}

void Page::rebuildActions()
{
    while (QLayoutItem* item = m_actionsLayout->takeAt(0))
        delete item;
    for (QWidget* w : std::as_const(m_actions))
        m_actionsLayout->addWidget(w);
    if (m_refreshButton)
        m_actionsLayout->addWidget(m_refreshButton);
}

void Page::setFloatingButton(QWidget* button)
{
    if (m_fab == button)
        return;
    if (m_fab)
        m_fab->deleteLater();
    m_fab = button;
    if (button) {
        button->setParent(this);
        button->show();
        button->raise();
        placeFloatingButton();
    }
}

void Page::placeFloatingButton()
{
    if (!m_fab)
        return;
    const QSize s = m_fab->sizeHint().expandedTo(m_fab->minimumSizeHint());
    m_fab->setGeometry(width() - s.width() - 16, height() - s.height() - 16 - m_fabInset, s.width(), s.height());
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
    return !m_busy->isHidden();
}

void Page::setRefresh(std::function<void()> refresh)
{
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
    m_closing = true;
    if (m_host) {
        m_host->closePage(this, result);
    } else {
        Q_EMIT closed(result);
    }
}

void Page::resizeEvent(QResizeEvent*)
{
    QWidget* bar = m_busy->parentWidget();
    m_busy->setGeometry(0, bar->height() - m_busy->height(), bar->width(), m_busy->height());
    placeFloatingButton();
}

// ---------------------------------------------------------------------------------------------------------

PageHost::PageHost(QWidget* home, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_snackTimer = new QTimer(this);
    m_snackTimer->setSingleShot(true);
    connect(m_snackTimer, &QTimer::timeout, this, &PageHost::dismissMessage);

    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &PageHost::back);
    }
    setHome(home);
}

PageHost::~PageHost()
{
    // The pages die with the stack, after this object's members: they must not call back into it.
    for (Page* page : std::as_const(m_pages)) {
        disconnect(page, nullptr, this, nullptr);
        page->m_host = nullptr;
    }
    m_pages.clear();
}

void PageHost::setHome(QWidget* home)
{
    if (m_home == home)
        return;
    if (m_home) {
        m_stack->removeWidget(m_home);
        m_home->deleteLater();
    }
    m_home = home;
    if (home) {
        m_stack->insertWidget(0, home);
        if (m_pages.isEmpty())
            m_stack->setCurrentWidget(home);
    }
}

void PageHost::push(Page* page)
{
    if (!page || m_pages.contains(page))
        return;
    page->m_host = this;
    m_pages.append(page);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    connect(page, &QObject::destroyed, this, [this, page] {
        if (m_pages.removeAll(page) > 0) {
            m_stack->setCurrentIndex(m_stack->count() - 1);
            Q_EMIT pagesChanged();
        }
    });
    page->setFocus();
    placeOverlays();
    Q_EMIT pagesChanged();
}

Page* PageHost::top() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.last();
}

bool PageHost::back()
{
    if (BottomSheet* sheet = topSheet()) {
        sheet->finish(QVariant());
        return true;
    }
    if (Page* page = top()) {
        page->goBack();
        return true;
    }
    return false;
}

void PageHost::closePage(Page* page, const QVariant& result)
{
    if (!m_pages.removeAll(page))
        return;
    m_stack->removeWidget(page);
    page->hide();
    if (Page* next = top())
        m_stack->setCurrentWidget(next);
    else if (m_home)
        m_stack->setCurrentWidget(m_home);
    page->m_host = nullptr;
    Q_EMIT pagesChanged();
    Q_EMIT page->closed(result);
    page->deleteLater();
}

void PageHost::showMessage(const QString& text, int durationMs, const QString& actionLabel,
                           std::function<void()> action)
{
    m_queue.push_back(Message{text, std::max(1, durationMs), actionLabel, std::move(action)});
    if (!m_snack)
        showNextMessage();
}

QString PageHost::currentMessage() const
{
    return m_snack ? m_snackText : QString();
}

void PageHost::showNextMessage()
{
    if (m_snack || m_queue.empty())
        return;
    Message msg = std::move(m_queue.front());
    m_queue.pop_front();

    const HudPalette& pal = hudTheme().palette;
    auto* snack = new DecoratedBox(this);
    BoxDecoration d;
    d.fill = QColor::fromRgba(pal.snackBackground);
    d.radius = hudTheme().radii.snack;
    d.border = withAlpha(QColor::fromRgba(pal.accent), 0.5);
    d.borderWidth = 1;
    d.shadows = {BoxShadow{QColor(0, 0, 0, 110), 18, 0, QPointF(0, 4)}};
    snack->setDecoration(d);
    auto* row = new QHBoxLayout(snack);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(8);
    auto* text = new TextLabel(msg.text, hudTheme().text.bodyMedium, snack);
    text->setColor(QColor::fromRgba(pal.snackText));
    text->setMaxLines(4);
    row->addWidget(text, 1, Qt::AlignVCenter);
    if (!msg.actionLabel.isEmpty()) {
        auto* button = new QPushButton(msg.actionLabel, snack);
        setHudRole(button, HudRole::Text);
        auto action = msg.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (action)
                action();
            dismissMessage();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
    } else {
        row->addSpacing(8);
    }
    m_snack = snack;
    m_snackText = msg.text;
    placeOverlays();
    snack->show();
    snack->raise();
    m_snackTimer->start(msg.durationMs);
    Q_EMIT messageShown(msg.text);
}

void PageHost::dismissMessage()
{
    m_snackTimer->stop();
    if (m_snack) {
        m_snack->hide();
        m_snack->deleteLater();
        m_snack = nullptr;
        m_snackText.clear();
        placeOverlays();
    }
    // The next message follows on the next turn of the event loop, so an action's own message queues behind.
    QTimer::singleShot(0, this, &PageHost::showNextMessage);
}

BottomSheet* PageHost::showSheet(QWidget* content)
{
    auto* sheet = new BottomSheet(content, this);
    m_sheets.append(sheet);
    sheet->setGeometry(rect());
    sheet->show();
    sheet->raise();
    if (m_snack)
        m_snack->raise();
    syncModality();
    sheet->m_panel->setFocus();
    if (QWidget* first = content->nextInFocusChain(); first && sheet->isAncestorOf(first))
        first->setFocus(Qt::TabFocusReason);
    return sheet;
}

BottomSheet* PageHost::topSheet() const
{
    return m_sheets.isEmpty() ? nullptr : m_sheets.last();
}

void PageHost::sheetClosed(BottomSheet* sheet)
{
    m_sheets.removeAll(sheet);
    syncModality();
}

void PageHost::syncModality()
{
    m_stack->setEnabled(m_sheets.isEmpty());
    for (qsizetype i = 0; i < m_sheets.size(); ++i)
        m_sheets[i]->setEnabled(i == m_sheets.size() - 1);
}

PageHost* PageHost::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* host = qobject_cast<PageHost*>(const_cast<QWidget*>(w)))
            return host;
    return nullptr;
}

void PageHost::resizeEvent(QResizeEvent*)
{
    placeOverlays();
}

void PageHost::placeOverlays()
{
    for (BottomSheet* sheet : std::as_const(m_sheets))
        sheet->setGeometry(rect());
    int inset = 0;
    if (m_snack) {
        const int w = std::max(0, std::min(snackMaxWidth, width() - 32));
        const int h = std::min(heightFor(m_snack, w), std::max(0, height() - 32));
        m_snack->setGeometry((width() - w) / 2, height() - h - 16, w, h);
        m_snack->raise();
        inset = h + 12;
    }
    // A floating button moves up out of the message's way, as on a phone.
    for (Page* page : std::as_const(m_pages))
        page->setFloatingInset(page == top() ? inset : 0);
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// The handle drawn at the top of a sheet.
class SheetHandle final : public QWidget
{
public:
    explicit SheetHandle(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(QColor::fromRgba(hudTheme().palette.muted), 0.5));
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 6, 36, 4), 2, 2);
    }
};

} // namespace

BottomSheet::BottomSheet(QWidget* content, PageHost* host)
    : QWidget(host)
    , m_host(host)
    , m_content(content)
{
    const HudTheme& theme = hudTheme();
    m_panel = new DecoratedBox(this);
    BoxDecoration d;
    d.fill = QColor::fromRgba(theme.palette.surface);
    d.radius = sheetRadius;
    d.border = withAlpha(QColor::fromRgba(theme.palette.accent), 0.35);
    d.borderWidth = 1;
    d.shadows = {BoxShadow{QColor(0, 0, 0, 140), 24, 0, {}}};
    m_panel->setDecoration(d);
    m_panel->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(m_panel);
    // The panel reaches one radius below the window so that only its top corners are rounded.
    column->setContentsMargins(1, 0, 1, sheetRadius);
    column->setSpacing(0);
    column->addWidget(new SheetHandle(m_panel));
    auto* scroll = new QScrollArea(m_panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 4, 20, 20);
    innerLayout->addWidget(content);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);
    m_scroll = scroll;
    column->addWidget(scroll);
}

void BottomSheet::finish(const QVariant& result)
{
    if (m_closing)
        return;
    m_closing = true;
    hide();
    m_host->sheetClosed(this);
    Q_EMIT closed(result);
    deleteLater();
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 128));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        finish(QVariant());
}

void BottomSheet::resizeEvent(QResizeEvent*)
{
    placePanel();
}

void BottomSheet::placePanel()
{
    const int w = std::min(sheetMaxWidth, width());
    const int contentWidth = std::max(1, w - 2 - 40);
    const int wanted = heightFor(m_content, contentWidth) + 16 + 4 + 20;
    const int h = std::min(wanted, qRound(height() * 0.9));
    m_panel->setGeometry((width() - w) / 2, height() - h, w, h + sheetRadius);
}

QWidget* BottomSheet::panel() const
{
    return m_panel;
}
