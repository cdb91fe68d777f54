#include "screens/clients/CardColumn.h"

#include <QAbstractScrollArea>
#include <QEvent>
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

} // namespace

CardColumn::CardColumn(int spacing, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardColumn::setCards(const QList<QWidget*>& cards)
{
    for (QWidget* old : std::as_const(m_cards)) {
        old->hide();
        old->deleteLater(); // one of them may have sent the signal that asked for the change
    }
    m_cards = cards;
    m_listed = QList<bool>(cards.size(), true);
    m_live.clear();
    m_heights.clear();
    for (QWidget* card : cards) {
        card->setParent(this);
        card->hide();
        card->ensurePolished();
        markShown(card);
    }
    updateGeometry();
    place();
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

const QList<int>& CardColumn::heightsAt(int width) const
{
    // A layout pass can ask at more than one width (a scroll area tries with and without its scroll bar).
    for (const auto& [w, heights] : m_heights)
        if (w == width)
            return heights;
    QList<int> heights;
    heights.reserve(m_cards.size());
    for (QWidget* card : m_cards) {
        const int h = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
        heights << std::max(h, card->minimumSizeHint().height());
    }
    if (m_heights.size() >= 4)
        m_heights.removeFirst();
    m_heights.append({width, std::move(heights)});
    return m_heights.last().second;
}

int CardColumn::heightForWidth(int width) const
{
    const QList<int>& heights = heightsAt(width);
    int total = 0;
    int listed = 0;
    for (qsizetype i = 0; i < heights.size(); ++i) {
        if (m_listed.value(i)) {
            total += heights[i];
            ++listed;
        }
    }
    return listed > 0 ? total + m_spacing * (listed - 1) : 0;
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
    const QList<int> heights = heightsAt(width());
    QList<qsizetype> live;
    int y = 0;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (!m_listed.value(i))
            continue;
        const int h = heights[i];
        if (isVisible() && y + h > view.top() && y < view.bottom()) {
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
}
