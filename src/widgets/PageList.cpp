#include "widgets/PageList.h"

#include <QWidget>
#include <algorithm>

namespace {

// Stacks items top to bottom, each as wide as the area allows up to a maximum and centred.
class CentredColumn final : public QLayout
{
public:
    CentredColumn(QWidget* parent, int maxWidth, int spacing)
        : QLayout(parent)
        , m_maxWidth(maxWidth)
        , m_gap(spacing)
    {}
    ~CentredColumn() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override
    {
        m_items.append(item);
        invalidate();
    }
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < m_items.size() ? m_items[i] : nullptr; }
    QLayoutItem* takeAt(int i) override
    {
        if (i < 0 || i >= m_items.size())
            return nullptr;
        QLayoutItem* item = m_items.takeAt(i);
        invalidate();
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return run(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        const int w = m_maxWidth + m.left() + m.right();
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSize() const override
    {
        int w = 0;
        for (const QLayoutItem* item : m_items)
            w = std::max(w, item->minimumSize().width());
        const QMargins m = contentsMargins();
        return QSize(std::min(w, m_maxWidth) + m.left() + m.right(), 0);
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        run(rect, true);
    }

private:
    int run(const QRect& rect, bool apply) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        const int w = std::max(0, std::min(m_maxWidth, area.width()));
        const int x = area.left() + (area.width() - w) / 2;
        int y = area.top();
        bool first = true;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            if (!first)
                y += m_gap;
            first = false;
            const int itemW = std::min(w, item->maximumSize().width());
            const int h = std::max(item->minimumSize().height(),
                                   item->hasHeightForWidth() ? item->heightForWidth(itemW) : item->sizeHint().height());
            if (apply)
                item->setGeometry(QRect(x + (w - itemW) / 2, y, itemW, h));
            y += h;
        }
        return y - rect.top() + contentsMargins().bottom();
    }

    QList<QLayoutItem*> m_items;
    int m_maxWidth;
    int m_gap;
};

} // namespace

PageList::PageList(const QList<QWidget*>& children, int spacing, QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    m_column = new CentredColumn(content, maxChildWidth, spacing);
    m_column->setContentsMargins(16, 16, 16, 96);
    setWidget(content);
    // QScrollArea paints its content opaque; the page backdrop must show through.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setChildren(children);
}

void PageList::addWidget(QWidget* child)
{
    child->setParent(widget());
    m_column->addWidget(child);
    child->show();
}

void PageList::setChildren(const QList<QWidget*>& children)
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !children.contains(w))
            w->deleteLater();
        delete item;
    }
    for (QWidget* child : children)
        addWidget(child);
}

QList<QWidget*> PageList::items() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget* w = m_column->itemAt(i)->widget())
            out << w;
    return out;
}
