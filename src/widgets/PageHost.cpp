#include "widgets/PageHost.h"

#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/DecoratedBox.h"
#include "widgets/FocusOrder.h"
#include "widgets/Internal.h"
#include "widgets/LastingNotice.h"
#include "widgets/Page.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int snackMaxWidth = 560;

} // namespace

PageHost::PageHost(QWidget* home, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    m_lasting = new LastingNotice(this);
    layout->addWidget(m_lasting);
    // The pages grow and shrink as the lasting strip comes and goes; a transient message stays above it.
    m_stack->installEventFilter(this);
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
    // A closed page still waiting for its deletion dies with the stack too.
    for (Page* page : findChildren<Page*>())
        disconnect(page, nullptr, this, nullptr);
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
        home->setProperty("a11yScope", true);
        m_stack->insertWidget(0, home);
        if (m_pages.isEmpty())
            m_stack->setCurrentWidget(home);
    }
}

QWidget* PageHost::homeParent() const
{
    return m_stack;
}

void PageHost::push(Page* page)
{
    if (!page || m_pages.contains(page))
        return;
    page->m_host = this;
    page->setProperty("a11yScope", true);
    m_openers.insert(page, QApplication::focusWidget());
    m_pages.append(page);
    m_stack->addWidget(page);
    // Qt would pass the focus from the page left to the first widget of the page shown (its back button), and a
    // reader would hear that on the way to the page's first control.
    if (QWidget* before = QApplication::focusWidget(); before && m_stack->isAncestorOf(before))
        a11y::detail::clearFocusQuietly(before);
    m_stack->setCurrentWidget(page);
    connect(page, &QObject::destroyed, this, [this, page] {
        m_openers.remove(page);
        if (m_pages.removeAll(page) > 0) {
            m_stack->setCurrentIndex(m_stack->count() - 1);
            Q_EMIT pagesChanged();
        }
    });
    a11y::focusFirst(page,
                     [page = QPointer<Page>(page)]() -> QWidget* { return page ? page->firstControl() : nullptr; });
    // The page holds the focus until its first control can take it (a page still loading has none yet). The
    // window's own focus counts, as a dialog over it may have the application's.
    if (!page->isAncestorOf(window()->focusWidget()))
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
    returnFocus(page);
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

void PageHost::showError(const QString& text, int durationMs)
{
    m_queue.push_back(Message{text, std::max(1, durationMs), QString(), {}, true});
    if (!m_snack)
        showNextMessage();
}

void PageHost::showLastingMessage(std::function<QString()> text, std::function<QString()> actionLabel,
                                  std::function<void()> action)
{
    m_lasting->present(std::move(text), std::move(actionLabel), std::move(action));
    a11y::announce(m_lasting, m_lasting->text());
    Q_EMIT messageShown(m_lasting->text());
}

QString PageHost::currentMessage() const
{
    return m_snack ? m_snackText : QString();
}

QString PageHost::lastingMessage() const
{
    return m_lasting->text();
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
    // A failure in the alarm colour, so that it does not read like the news that something was done.
    const QColor alarm = QColor::fromRgba(hud::Alarm);
    d.border = withAlpha(msg.error ? alarm : QColor::fromRgba(pal.accent), 0.5);
    d.borderWidth = 1;
    d.shadows = {BoxShadow{QColor(0, 0, 0, 110), 18, 0, QPointF(0, 4)}};
    snack->setDecoration(d);
    auto* row = new QHBoxLayout(snack);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(8);
    auto* text = new TextLabel(msg.text, hudTheme().text.bodyMedium, snack);
    text->setObjectName(QStringLiteral("messageText"));
    text->setColor(msg.error ? alarm : QColor::fromRgba(pal.snackText));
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
    m_snackError = msg.error;
    placeOverlays();
    snack->show();
    snack->raise();
    m_snackTimer->start(msg.durationMs);
    // Read out as it shows, wherever the focus is: a message is often all there is to say what an action did.
    a11y::announce(snack, msg.text);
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
    m_openers.insert(sheet, QApplication::focusWidget());
    m_sheets.append(sheet);
    sheet->setGeometry(rect());
    sheet->show();
    sheet->raise();
    if (m_snack)
        m_snack->raise();
    syncModality();
    a11y::focusFirst(content);
    // The sheet holds the focus until its first control can take it; given at once, the reader hears no holder.
    if (!sheet->isAncestorOf(window()->focusWidget()))
        sheet->m_panel->setFocus();
    return sheet;
}

BottomSheet* PageHost::topSheet() const
{
    return m_sheets.isEmpty() ? nullptr : m_sheets.last();
}

void PageHost::sheetClosed(BottomSheet* sheet, const std::function<void()>& tellAnswer)
{
    m_sheets.removeAll(sheet);
    syncModality();
    const QPointer<QWidget> under = shownNow();
    tellAnswer();
    // Given back first, the focus would stop at the opener on its way into what the answer opened, and a
    // reader would hear both. What the answer opened gives it back, when it closes, to the sheet's opener.
    if (shownNow() == under) {
        returnFocus(sheet);
        return;
    }
    const QPointer<QWidget> opener = m_openers.take(sheet);
    if (const auto it = m_openers.find(shownNow()); it != m_openers.end() && !*it)
        *it = opener;
}

QWidget* PageHost::shownNow() const
{
    return topSheet() ? static_cast<QWidget*>(topSheet()) : top() ? static_cast<QWidget*>(top()) : m_home.data();
}

void PageHost::returnFocus(QObject* closed)
{
    const QPointer<QWidget> opener = m_openers.take(closed);
    if (!isVisible())
        return;
    // The opener counts only if it is still shown where the focus can go now.
    QWidget* shown = shownNow();
    if (opener && opener->isVisible() && opener->isEnabled() && shown && shown->isAncestorOf(opener)) {
        a11y::moveFocus(opener);
        return;
    }
    if (!shown)
        return;
    // The opener is there but no longer shown: the same control made again by a rebuild gets the focus, else
    // (a prompt that gave way to what it stood for, as the sign-in card to the records) the first control of
    // what shows in its place, once it has one.
    if (opener && shown->isAncestorOf(opener)) {
        if (QWidget* again = a11y::detail::sameControlAs(opener)) {
            a11y::moveFocus(again);
            return;
        }
        QWidget* place = opener->parentWidget();
        while (place && place != shown && !place->isVisible())
            place = place->parentWidget();
        if (place && place != shown) {
            a11y::focusFirst(place);
            return;
        }
    }
    if (QWidget* first = a11y::firstControl(shown))
        a11y::moveFocus(first);
    else
        a11y::moveFocus(shown);
}

void PageHost::syncModality()
{
    // What stands behind an open sheet takes no input and is not read out, so a reader meets only the sheet.
    m_stack->setEnabled(m_sheets.isEmpty());
    a11y::setInert(m_stack, !m_sheets.isEmpty());
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        m_sheets[i]->setEnabled(i == m_sheets.size() - 1);
        a11y::setInert(m_sheets[i], i != m_sheets.size() - 1);
    }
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

bool PageHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stack && event->type() == QEvent::Resize)
        placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void PageHost::placeOverlays()
{
    for (BottomSheet* sheet : std::as_const(m_sheets))
        sheet->setGeometry(rect());
    int inset = 0;
    if (m_snack) {
        // Over the pages, above the lasting strip when one shows.
        const int bottom = m_stack->geometry().bottom() + 1;
        const int w = std::max(0, std::min(snackMaxWidth, width() - 32));
        const int h = std::min(heightFor(m_snack, w), std::max(0, bottom - 32));
        m_snack->setGeometry((width() - w) / 2, bottom - h - 16, w, h);
        m_snack->raise();
        inset = h + 12;
    }
    // A floating button moves up out of the message's way, as on a phone.
    for (Page* page : std::as_const(m_pages))
        page->setFloatingInset(page == top() ? inset : 0);
}
