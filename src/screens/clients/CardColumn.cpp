#include "screens/clients/CardColumn.h"

#include "screens/clients/ViewWatch.h"
#include "widgets/StepQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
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
    , m_view(new ViewWatch(this, [this] { place(); }))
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
    m_cards = QList<QWidget*>(count, nullptr);
    m_listed = QList<bool>(count, true);
    m_exemplars.clear();
    m_live.clear();
    m_heights.clear();
    // Each card's shape is asked once; one card of each shape is made now, so every card not made yet has a
    // height to stand at.
    m_shapes = QList<int>(count, 0);
    for (qsizetype i = 0; i < count; ++i) {
        m_shapes[i] = shape ? shape(i) : 0;
        if (!m_exemplars.contains(m_shapes[i]))
            this->make(i);
    }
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
    putInOrder(card, index, m_cards.size(), [this](qsizetype j) { return m_cards[j]; });
    card->ensurePolished();
    markShown(card);
    m_cards[index] = card;
    m_exemplars.insert(m_shapes[index], index);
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
            const qsizetype like = m_exemplars.value(m_shapes[index], -1);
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

void CardColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void CardColumn::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    place();
}

void CardColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_view->attach();
    place();
}

qsizetype CardColumn::cardHolding(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->parentWidget() == this)
            return m_cards.indexOf(w);
    return -1;
}

void CardColumn::place(bool nearToo)
{
    if (width() <= 0) {
        for (qsizetype i : std::as_const(m_live))
            m_cards[i]->hide();
        m_live.clear();
        return;
    }
    const QRect seen = m_view->inView();
    const QRect near = m_view->nearView();
    const auto meets = [](int y, int h, const QRect& part) { return y + h > part.top() && y < part.bottom(); };
    // The card that holds the focus stays shown wherever it is scrolled, so the focus does not jump away.
    const qsizetype focused = cardHolding(QApplication::focusWidget());
    Heights& at = heightsAt(width());
    QElapsedTimer spent;
    spent.start();
    QList<qsizetype> live;
    bool moved = false;
    bool later = false;
    int y = 0;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (!m_listed.value(i))
            continue;
        int h = heightOf(i, at);
        // The cards in view are made now, those near it in the turns after, a few milliseconds a turn.
        const bool now = meets(y, h, seen) || i == focused;
        if (isVisible() && (now || meets(y, h, near))) {
            if (!m_cards[i] && (now || (nearToo && spent.elapsed() < StepQueue::budgetMs))) {
                make(i);
                const int own = heightOf(i, at);
                moved = moved || own != h;
                h = own;
            }
            if (m_cards[i]) {
                live << i;
                m_cards[i]->setGeometry(0, y, width(), h);
            } else {
                later = true;
            }
        }
        y += h + m_spacing;
    }
    for (qsizetype i : std::as_const(m_live))
        if (!live.contains(i))
            m_cards[i]->hide();
    for (qsizetype i : std::as_const(live))
        m_cards[i]->show();
    m_live = std::move(live);
    if (later)
        m_view->nearSoon([this] { place(true); });
    // A card taller or shorter than the one it was measured by moves the rest: the column takes its new height.
    if (moved)
        updateGeometry();
}

QList<QWidget*> CardColumn::reach(qsizetype index)
{
    QWidget* card = make(index);
    card->setGeometry(cardRect(index));
    card->show();
    if (!m_live.contains(index))
        m_live << index;
    return stopsIn(card);
}

QWidget* CardColumn::scrolledTo(QWidget* stop) const
{
    if (QScrollArea* area = m_view->scrollArea())
        area->ensureWidgetVisible(stop, 0, m_spacing);
    return stop;
}

QWidget* CardColumn::tabWithin(QWidget* focus, bool next)
{
    const qsizetype at = cardHolding(focus);
    if (at < 0)
        return nullptr;
    // Within the card first.
    const QList<QWidget*> own = stopsIn(m_cards[at]);
    const qsizetype k = own.indexOf(focus);
    if (k >= 0 && (next ? k + 1 < own.size() : k > 0))
        return scrolledTo(own[next ? k + 1 : k - 1]);
    // Then the next listed card that has a stop, made and placed when it is not there yet.
    for (qsizetype j = at + (next ? 1 : -1); j >= 0 && j < m_cards.size(); j += next ? 1 : -1) {
        if (!m_listed.value(j))
            continue;
        if (const QList<QWidget*> stops = reach(j); !stops.isEmpty())
            return scrolledTo(next ? stops.first() : stops.last());
    }
    return nullptr;
}

QWidget* CardColumn::tabEntry(bool next)
{
    for (qsizetype j = next ? 0 : m_cards.size() - 1; j >= 0 && j < m_cards.size(); j += next ? 1 : -1) {
        if (!m_listed.value(j))
            continue;
        if (const QList<QWidget*> stops = reach(j); !stops.isEmpty())
            return scrolledTo(next ? stops.first() : stops.last());
    }
    return nullptr;
}
