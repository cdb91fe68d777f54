/*
 * Wraps items into rows with one routine, doLayout(), that either only measures or also places
 * them. heightForWidth() and setGeometry() both go through it, so the height asked for matches the
 * rows laid out at that width. The layout owns its items until takeAt() hands one to the caller.
 */
#include "widgets/FlowLayout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing, Narrowed narrowed)
    : QLayout(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
    , m_narrowed(narrowed)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The height a flow needs follows the width it is given (heightForWidth); standing alone, the least it needs
    // is its tallest item. Measuring the rows at the narrowest width would make a long wrap of chips ask for
    // many times the height it takes.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        QSize least = item->minimumSize();
        // An item that needs 200 counts as 120 here, so the flow can be made narrower than it;
        // doLayout() then wraps it.
        if (m_narrowed == Narrowed::Wrap)
            least.setWidth(std::min(least.width(), 120));
        size = size.expandedTo(least);
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int w = 0;
    for (const QLayoutItem* item : m_items)
        w += item->sizeHint().width() + m_hSpacing;
    // The loop adds a spacing after every item, so the last is taken off: widths 50 and 60 with
    // spacing 8 give 118. With no items the result would be negative, hence the floor of 0.
    w = std::max(0, w - m_hSpacing);
    const QMargins m = contentsMargins();
    w += m.left() + m.right();
    return QSize(w, heightForWidth(w));
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint();
        if (m_narrowed == Narrowed::Wrap) {
            if (hint.width() > area.width()) {
                hint.setWidth(std::max(1, area.width()));
                if (item->hasHeightForWidth())
                    hint.setHeight(item->heightForWidth(hint.width()));
            }
        } else {
            hint.setWidth(std::min(hint.width(), std::max(1, area.width())));
        }
        // The first item of a row never wraps, or it would leave an empty row above it. In a width
        // of 100 with spacing 8, a 40 after a 60 would end at 108, so it starts a new row.
        if (x > area.x() && x + hint.width() > area.x() + area.width()) {
            x = area.x();
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_hSpacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    // The top margin is already in y, so only the bottom one is added. Two rows of 20 with spacing
    // 8 and no margins give 48.
    return y + lineHeight - rect.y() + m.bottom();
}
