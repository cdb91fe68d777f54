#include "screens/clients/CardColumn.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {

// Marks every widget under `w` that nobody hid on purpose as shown, so that its layout counts it before the
// card is first shown: a child of a never-shown widget counts as hidden, and the card would measure too short.
void markShown(QWidget* w)
{
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->setVisible(true);
        markShown(child);
    }
}

int measure(const QWidget* card, int width)
{
    const int h = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
    return std::max(h, card->minimumSizeHint().height());
}

bool takesTab(const QWidget* w, const QWidget* within)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(within) &&
           !w->focusProxy();
}

// The card's own stops for Tab, the card first, then its children in their order.
QList<QWidget*> stopsIn(QWidget* card)
{
    QList<QWidget*> stops;
    if (takesTab(card, card))
        stops << card;
    for (QWidget* w : card->findChildren<QWidget*>())
        if (!w->isWindow() && takesTab(w, card))
            stops << w;
    return stops;
}

} // namespace

CardColumn::CardColumn(int spacing, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardColumn::setCards(qsizetype count, Make make, Shape shape)
{
    for (QWidget* old : std::as_const(m_cards)) {
        if (!old)
            continue;
        old->hide();
        old->deleteLater(); // one of them may have sent the signal that asked for the change
    }
    m_make = std::move(make);
    m_shape = std::move(shape);
    m_cards = QList<QWidget*>(count, nullptr);
    m_listed = QList<bool>(count, true);
    m_exemplars.clear();
    m_live.clear();
    m_heights.clear();
    // One card of each shape is made now, so every card not made yet has a height to stand at.
    for (qsizetype i = 0; i < count; ++i)
        if (!m_exemplars.contains(m_shape ? m_shape(i) : 0))
            this->make(i);
    updateGeometry();
    place();
}

QWidget* CardColumn::make(qsizetype index) const
{
    if (QWidget* made = m_cards[index])
        return made;
    QWidget* card = m_make(index);
    auto* self = const_cast<CardColumn*>(this);
    card->setParent(self);
    card->hide();
    card->ensurePolished();
    markShown(card);
    m_cards[index] = card;
    m_exemplars.insert(m_shape ? m_shape(index) : 0, index);
    // Its own height replaces the estimate it stood at.
    for (Heights& at : m_heights)
        at.of[index] = -1;
    return card;
}

void CardColumn::setListed(const QList<bool>& listed)
{
    if (listed == m_listed)
        return;
    m_listed = listed;
    m_listed.resize(m_cards.size(), false);
    updateGeometry();
    place();
}

CardColumn::Heights& CardColumn::heightsAt(int width) const
{
    // A layout pass can ask at more than one width (a scroll area tries with and without its scroll bar).
    for (Heights& at : m_heights)
        if (at.width == width)
            return at;
    if (m_heights.size() >= 4)
        m_heights.removeFirst();
    m_heights.append(Heights{width, QList<int>(m_cards.size(), -1)});
    return m_heights.last();
}

int CardColumn::heightOf(qsizetype index, Heights& at) const
{
    int& h = at.of[index];
    if (h < 0) {
        const QWidget* card = m_cards[index];
        if (!card) {
            const qsizetype like = m_exemplars.value(m_shape ? m_shape(index) : 0, -1);
            card = like >= 0 ? m_cards[like] : make(index);
        }
        h = measure(card, at.width);
    }
    return h;
}

int CardColumn::heightForWidth(int width) const
{
    Heights& at = heightsAt(width);
    int total = 0;
    int listed = 0;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (m_listed.value(i)) {
            total += heightOf(i, at);
            ++listed;
        }
    }
    return listed > 0 ? total + m_spacing * (listed - 1) : 0;
}

QRect CardColumn::cardRect(qsizetype index) const
{
    if (index < 0 || index >= m_cards.size() || !m_listed.value(index))
        return {};
    Heights& at = heightsAt(width());
    int y = 0;
    for (qsizetype i = 0; i < index; ++i)
        if (m_listed.value(i))
            y += heightOf(i, at) + m_spacing;
    return QRect(0, y, width(), heightOf(index, at));
}

QSize CardColumn::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return QSize(w, heightForWidth(w));
}

QSize CardColumn::minimumSizeHint() const
{
    return QSize(0, heightForWidth(width() > 0 ? width() : 400));
}

bool CardColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void CardColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void CardColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchScrollArea();
    place();
}

void CardColumn::watchScrollArea()
{
    if (m_area)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            m_area = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &CardColumn::place);
            area->viewport()->installEventFilter(this);
            return;
        }
    }
}

qsizetype CardColumn::cardHolding(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->parentWidget() == this)
            return m_cards.indexOf(w);
    return -1;
}

void CardColumn::place()
{
    // The part of the column in view, and a view's height above and below it, so a scroll by a wheel step or
    // a page finds its cards already there. Without a scroll area the whole column counts as in view.
    if (width() <= 0) {
        for (qsizetype i : std::as_const(m_live))
            m_cards[i]->hide();
        m_live.clear();
        return;
    }
    QRect view = rect();
    if (m_area && m_area->viewport()) {
        const QWidget* port = m_area->viewport();
        const QRect seen(mapFrom(port, QPoint(0, 0)), port->size());
        view = seen.adjusted(0, -seen.height(), 0, seen.height());
    }
    // The card that holds the focus stays shown wherever it is scrolled, so the focus does not jump away.
    const qsizetype focused = cardHolding(QApplication::focusWidget());
    Heights& at = heightsAt(width());
    QList<qsizetype> live;
    bool moved = false;
    int y = 0;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (!m_listed.value(i))
            continue;
        int h = heightOf(i, at);
        if (isVisible() && ((y + h > view.top() && y < view.bottom()) || i == focused)) {
            if (!m_cards[i]) {
                make(i);
                const int own = heightOf(i, at);
                moved = moved || own != h;
                h = own;
            }
            live << i;
            m_cards[i]->setGeometry(0, y, width(), h);
        }
        y += h + m_spacing;
    }
    for (qsizetype i : std::as_const(m_live))
        if (!live.contains(i))
            m_cards[i]->hide();
    for (qsizetype i : std::as_const(live))
        m_cards[i]->show();
    m_live = std::move(live);
    // A card taller or shorter than the one it was measured by moves the rest: the column takes its new height.
    if (moved)
        updateGeometry();
}

bool CardColumn::focusNextPrevChild(bool next)
{
    QWidget* focus = QApplication::focusWidget();
    const qsizetype at = cardHolding(focus);
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    const auto go = [&](QWidget* target) {
        target->setFocus(reason);
        if (auto* area = qobject_cast<QScrollArea*>(m_area.data()))
            area->ensureWidgetVisible(target, 0, m_spacing);
        return true;
    };

    // Within the card first.
    const QList<QWidget*> own = stopsIn(m_cards[at]);
    const qsizetype k = own.indexOf(focus);
    if (k >= 0 && (next ? k + 1 < own.size() : k > 0))
        return go(own[next ? k + 1 : k - 1]);

    // Then the next listed card that has a stop, made and placed when it is not there yet.
    for (qsizetype j = at + (next ? 1 : -1); j >= 0 && j < m_cards.size(); j += next ? 1 : -1) {
        if (!m_listed.value(j))
            continue;
        QWidget* card = make(j);
        const QRect r = cardRect(j);
        card->setGeometry(r);
        card->show();
        if (!m_live.contains(j))
            m_live << j;
        const QList<QWidget*> stops = stopsIn(card);
        if (!stops.isEmpty())
            return go(next ? stops.first() : stops.last());
    }

    // Off either end of the column: the next stop outside it, in the window's order.
    for (QWidget* w = focus;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == focus)
            break;
        if (w != this && !isAncestorOf(w) && w->isVisible() && takesTab(w, w->window())) {
            w->setFocus(reason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
