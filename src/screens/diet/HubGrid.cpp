/*
 * Lays out its items in rows of equal columns whose number depends on the width. Measuring and
 * placing share doLayout(), so the height asked for and the height used agree: heightForWidth()
 * runs it without moving anything, setGeometry() runs it for real. Items belong to the layout
 * until takeAt() hands them over.
 */
#include "screens/diet/HubGrid.h"

#include <QWidget>
#include <algorithm>

HubGridLayout::HubGridLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

HubGridLayout::~HubGridLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int HubGridLayout::columnsFor(int width)
{
    if (width >= 900)
        return 4;
    return width >= 560 ? 3 : 2;
}

void HubGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int HubGridLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* HubGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* HubGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize HubGridLayout::sizeHint() const
{
    const int width = 900;
    return QSize(width, heightForWidth(width));
}

// columnsFor() never gives fewer than two columns, so the widest tile counts twice plus one gap:
// 150 gives 312. The height is left to heightForWidth().
QSize HubGridLayout::minimumSize() const
{
    int w = 0;
    for (QLayoutItem* item : m_items)
        w = std::max(w, item->minimumSize().width());
    return QSize(2 * w + kSpacing, 0);
}

int HubGridLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

void HubGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int HubGridLayout::doLayout(const QRect& rect, bool apply) const
{
    const int cols = columnsFor(rect.width());
    // Only a real placement sets the count, so measuring some other width leaves columns() true to
    // what is shown.
    if (apply)
        m_columns = cols;
    const double cell = std::max(0.0, (rect.width() - kSpacing * (cols - 1)) / double(cols));
    int y = rect.top();
    for (int start = 0; start < m_items.size(); start += cols) {
        if (start > 0)
            y += kSpacing;
        const int end = std::min<int>(start + cols, static_cast<int>(m_items.size()));
        int rowHeight = 0;
        for (int i = start; i < end; ++i) {
            QLayoutItem* item = m_items[i];
            const int w = qRound(cell);
            rowHeight = std::max({rowHeight, item->hasHeightForWidth() ? item->heightForWidth(w) : 0,
                                  item->sizeHint().height(), item->minimumSize().height()});
        }
        if (apply) {
            for (int i = start; i < end; ++i) {
                const int c = i - start;
                // Both edges are rounded from the exact cell, so errors do not add up: a width of
                // 560 gives cells of 178.67, and tiles from 0 to 179, 191 to 369 and 381 to 560.
                const int x0 = rect.left() + qRound(c * (cell + kSpacing));
                const int x1 = rect.left() + qRound(c * (cell + kSpacing) + cell);
                m_items[i]->setGeometry(QRect(x0, y, x1 - x0, rowHeight));
            }
        }
        y += rowHeight;
    }
    return y - rect.top();
}
