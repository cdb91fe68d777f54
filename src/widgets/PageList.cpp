#include "widgets/PageList.h"

#include "widgets/StepQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// Stacks items top to bottom, each as wide as the area allows up to a maximum and centred.
class CentredColumn final : public QLayout
{
public:
    using Deferred = QHash<const QWidget*, PageList::Deferred>;

    CentredColumn(QWidget* parent, int maxWidth, int spacing, const Deferred& deferred)
        : QLayout(parent)
        , m_maxWidth(maxWidth)
        , m_gap(spacing)
        , m_deferred(deferred)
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
            if (!m_deferred.contains(item->widget()))
                w = std::max(w, item->minimumSize().width());
        const QMargins m = contentsMargins();
        return QSize(std::min(w, m_maxWidth) + m.left() + m.right(), 0);
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        run(rect, true);
    }

    // The deferred children whose place at a width meets the band [top, bottom) of the content.
    QList<QWidget*> deferredIn(int width, int top, int bottom) const
    {
        QList<QWidget*> out;
        run(QRect(0, 0, width, 0), false, [&](QLayoutItem* item, int y, int h) {
            if (y < bottom && y + h > top && m_deferred.contains(item->widget()))
                out << item->widget();
        });
        return out;
    }

private:
    int run(const QRect& rect, bool apply,
            const std::function<void(QLayoutItem*, int, int)>& visit = std::function<void(QLayoutItem*, int, int)>())
        const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        const int w = std::max(0, std::min(m_maxWidth, area.width()));
        const int x = area.left() + (area.width() - w) / 2;
        int y = area.top();
        bool first = true;
        for (QLayoutItem* item : m_items) {
            // A child still to be filled stands at its estimate, hidden or not; it is empty, so there is nothing
            // to measure.
            const auto deferred = m_deferred.constFind(item->widget());
            if (deferred == m_deferred.cend() && item->isEmpty())
                continue;
            if (!first)
                y += m_gap;
            first = false;
            const int itemW = std::min(w, item->maximumSize().width());
            const int h = deferred != m_deferred.cend()
                              ? deferred->estimate
                              : std::max(item->minimumSize().height(), item->hasHeightForWidth()
                                                                           ? item->heightForWidth(itemW)
                                                                           : item->sizeHint().height());
            if (apply && (deferred == m_deferred.cend() || !deferred->held))
                item->setGeometry(QRect(x + (w - itemW) / 2, y, itemW, h));
            if (visit)
                visit(item, y, h);
            y += h;
        }
        return y - rect.top() + contentsMargins().bottom();
    }

    QList<QLayoutItem*> m_items;
    int m_maxWidth;
    int m_gap;
    const Deferred& m_deferred;
};

// How far beyond the visible part a deferred child is filled as it comes near.
constexpr int nearMargin = 48;

void showLaidOut(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget(); w && w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
        else if (QLayout* inner = item->layout())
            showLaidOut(inner);
    }
}

} // namespace

PageList::PageList(const QList<QWidget*>& children, int spacing, QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    m_column = new CentredColumn(content, maxChildWidth, spacing, m_deferred);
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
        if (QWidget* w = item->widget(); w && !children.contains(w)) {
            m_deferred.remove(w);
            w->deleteLater();
        }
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

void PageList::defer(QWidget* child, std::function<void()> fill, int estimate)
{
    const bool held = m_deferred.value(child).held;
    m_deferred.insert(child, Deferred{std::move(fill), std::max(0, estimate), held});
    m_column->invalidate();
    // Shown already: what is in view is filled before the next frame, the rest after it.
    if (isVisible()) {
        fillNear();
        fillRestSoon();
    }
}

void PageList::addDeferred(QWidget* child, std::function<void()> fill, int estimate)
{
    child->setParent(widget());
    // Hidden on purpose: else it would be shown, and polished, with the list.
    child->hide();
    m_deferred.insert(child, Deferred{std::move(fill), std::max(0, estimate), true});
    m_column->addWidget(child);
    if (isVisible()) {
        fillNear();
        fillRestSoon();
    }
}

bool PageList::fillNow(QWidget* child)
{
    const auto it = m_deferred.find(child);
    if (it == m_deferred.end())
        return false;
    const std::function<void()> fill = std::move(it->fill);
    const bool held = it->held;
    m_deferred.erase(it);
    fill();
    if (held) {
        // Shown with what it was given, and placed at once on screen, so no frame draws it where it was not put.
        child->show();
        child->updateGeometry();
        m_column->invalidate();
        if (isVisible()) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(widget(), &request);
        } else {
            // Measured and laid out now, in the turns the list is filled in, at the width it takes in a wide list,
            // so the first layout of a list shown later finds every child's sizes and places worked out instead of
            // working them all out at once.
            const int w = std::min(child->maximumWidth(), maxChildWidth);
            const int h = child->hasHeightForWidth() ? child->heightForWidth(w) : child->sizeHint().height();
            child->resize(w, std::max(h, child->minimumSizeHint().height()));
            if (QLayout* own = child->layout())
                own->activate();
        }
        return true;
    }
    // On screen, a layout shows what it was given on a later turn, and measures it as nothing until then. Shown
    // here, with the column held, so that each does not lay the whole column out again.
    if (child->isVisible() && child->layout()) {
        m_column->setEnabled(false);
        showLaidOut(child->layout());
        m_column->setEnabled(true);
    }
    // The child's place in the column is its own height from now on.
    child->updateGeometry();
    m_column->invalidate();
    return true;
}

void PageList::fillAllNow()
{
    // In page order, so that what a fill adds follows what the ones above it added.
    for (QWidget* w : items())
        fillNow(w);
}

void PageList::fillNear()
{
    if (m_deferred.isEmpty())
        return;
    bool filled = false;
    // Each fill moves what is below it: look again until the band in view holds no deferred child.
    for (qsizetype round = 0, most = m_deferred.size(); round < most; ++round) {
        const int top = verticalScrollBar()->value() - nearMargin;
        const QList<QWidget*> near = static_cast<CentredColumn*>(m_column)
                                         ->deferredIn(viewport()->width(), top, top + viewport()->height() + 2 * nearMargin);
        if (near.isEmpty())
            break;
        for (QWidget* w : near)
            filled = fillNow(w) || filled;
    }
    // The area takes the new height now, not on a later turn, so the frame about to be drawn holds it.
    if (filled) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(widget(), &request);
    }
}

void PageList::fillInSteps()
{
    fillRestSoon();
}

void PageList::fillRestSoon()
{
    if (m_deferred.isEmpty() || m_restQueued)
        return;
    m_restQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_restQueued = false;
        fillSome();
    });
}

void PageList::fillSome()
{
    // In page order, a few milliseconds a turn, so a page of hundreds of parts never holds the window.
    QElapsedTimer spent;
    spent.start();
    for (QWidget* w : items()) {
        if (fillNow(w) && spent.elapsed() >= StepQueue::budgetMs)
            break;
    }
    fillRestSoon();
}

void PageList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fillNear();
}

void PageList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    fillNear();
}

void PageList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    fillNear();
}

bool PageList::viewportEvent(QEvent* event)
{
    // Once the list is on screen the rest is filled, so the keyboard, a screen reader and a search of the
    // page find the whole page.
    if (event->type() == QEvent::Paint)
        fillRestSoon();
    return QScrollArea::viewportEvent(event);
}
