#include "widgets/PageList.h"

#include "widgets/StepQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <utility>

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
        // A deferred child appended stands at its estimate below the last one: the column's end moves by that
        // much, and is known without running the column again.
        const std::optional<End> end = m_end;
        m_items.append(item);
        invalidate();
        if (const auto deferred = m_deferred.constFind(item->widget()); end && deferred != m_deferred.cend()) {
            const int top = end->any ? end->y + m_gap : end->y;
            m_end = End{end->width, top + deferred->estimate, true, top};
        }
    }
    void invalidate() override
    {
        m_end.reset();
        QLayout::invalidate();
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
    // Where the last child starts at a width, when the column has been run at that width since it last changed
    // other than by deferred children appended.
    std::optional<int> lastTop(int width) const
    {
        if (!m_end || m_end->width != width)
            return std::nullopt;
        return m_end->lastTop;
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
        int lastTop = y;
        bool first = true;
        // Laid out or looked through at the content's own place, not asked for a trial width's height.
        const bool real = rect.top() == 0 && (apply || visit);
        for (QLayoutItem* item : m_items) {
            // A child still to be filled stands at its estimate, hidden or not; it is empty, so there is nothing
            // to measure.
            const auto deferred = m_deferred.constFind(item->widget());
            if (deferred == m_deferred.cend() && item->isEmpty())
                continue;
            if (!first)
                y += m_gap;
            first = false;
            // A hidden child's item has no size: a held one stands as wide as the child may be.
            const int itemW = std::min(w, deferred != m_deferred.cend() && deferred->held && item->widget()
                                              ? item->widget()->maximumWidth()
                                              : item->maximumSize().width());
            const int h = deferred != m_deferred.cend()
                              ? deferred->estimate
                              : std::max(item->minimumSize().height(), item->hasHeightForWidth()
                                                                           ? item->heightForWidth(itemW)
                                                                           : item->sizeHint().height());
            const QRect place(x + (w - itemW) / 2, y, itemW, h);
            if (real && deferred != m_deferred.cend())
                deferred->place = place;
            if (apply && (deferred == m_deferred.cend() || !deferred->held))
                item->setGeometry(place);
            if (visit)
                visit(item, y, h);
            lastTop = y;
            y += h;
        }
        // What the place of a child appended next follows from.
        if (real)
            m_end = End{rect.width(), y, !first, lastTop};
        return y - rect.top() + contentsMargins().bottom();
    }

    struct End
    {
        int width;   // of the content
        int y;       // below the last child
        bool any;    // whether a child stands in the column
        int lastTop; // where the last child starts
    };

    QList<QLayoutItem*> m_items;
    int m_maxWidth;
    int m_gap;
    const Deferred& m_deferred;
    mutable std::optional<End> m_end;
};

// Holds a column while children are filled: showing one then lays out only itself, not the whole column again, and
// the column is laid out once for all of them.
class ColumnHold final
{
public:
    explicit ColumnHold(QLayout* column)
        : m_column(column)
        , m_was(column->isEnabled())
    {
        column->setEnabled(false);
    }
    ~ColumnHold() { release(); }
    ColumnHold(const ColumnHold&) = delete;
    ColumnHold& operator=(const ColumnHold&) = delete;

    void release()
    {
        if (m_column)
            m_column->setEnabled(m_was);
        m_column = nullptr;
    }

private:
    QLayout* m_column;
    bool m_was;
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
    // A child added to a list not shown yet is shown with it, and styled then, where it is shown: shown here, it
    // would be styled now, and styled again when the page it is in is placed in the window. One added to a shown
    // list, or hidden before, is shown now.
    if (child->isHidden())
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
    m_fillCursor = 0;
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
    m_deferred.insert(child, Deferred{std::move(fill), std::max(0, estimate), held, QRect()});
    m_fillCursor = 0; // it can stand anywhere in the page
    m_column->invalidate();
    // Shown already: what is in view is filled before the next frame, the rest after it.
    if (isVisible()) {
        fillNear();
        fillRestSoon();
    }
}

void PageList::addDeferred(QWidget* child, std::function<void()> fill, int estimate)
{
    // Hidden on purpose before it joins the list (else it would be shown, and polished, with the list), so that
    // hiding it does not unsettle the column's known end.
    child->hide();
    child->setParent(widget());
    m_deferred.insert(child, Deferred{std::move(fill), std::max(0, estimate), true, QRect()});
    m_column->addWidget(child);
    if (isVisible()) {
        // It stands below every other child: unless the column's end is in or near the view, nothing that comes
        // into the band is new, and the column is not looked through again for each child a rebuild adds.
        const std::optional<int> top = static_cast<CentredColumn*>(m_column)->lastTop(viewport()->width());
        if (!top || *top < verticalScrollBar()->value() + viewport()->height() + nearMargin)
            fillNear();
        fillRestSoon();
    }
}

void PageList::placeDeferred()
{
    // Laid out if anything changed since it last was (else nothing is done), so each deferred child's place is
    // known before it is filled.
    if (isVisible())
        m_column->activate();
}

bool PageList::fillNow(QWidget* child)
{
    placeDeferred();
    ColumnHold held(m_column);
    const Filled filled = fill(child);
    held.release();
    if (filled == Filled::Held && isVisible())
        layOut();
    return filled != Filled::No;
}

PageList::Filled PageList::fill(QWidget* child)
{
    const auto it = m_deferred.find(child);
    if (it == m_deferred.end())
        return Filled::No;
    const std::function<void()> fill = std::move(it->fill);
    const bool held = it->held;
    const QRect place = it->place;
    m_deferred.erase(it);
    fill();
    if (held) {
        if (isVisible()) {
            // Put where it stood before it is shown, so that showing it lays out only itself at the column's width
            // and marks only its own place to be drawn; the column (held by the caller) places it for good once
            // for everything filled with it.
            if (place.isValid())
                child->setGeometry(place);
            child->show();
        } else {
            // Measured and laid out now, in the turns the list is filled in, at the width it takes in a wide list,
            // so the first layout of a list shown later finds every child's sizes and places worked out instead of
            // working them all out at once.
            child->show();
            const int w = std::min(child->maximumWidth(), maxChildWidth);
            const int h = child->hasHeightForWidth() ? child->heightForWidth(w) : child->sizeHint().height();
            child->resize(w, std::max(h, child->minimumSizeHint().height()));
            if (QLayout* own = child->layout())
                own->activate();
        }
        child->updateGeometry();
        m_column->invalidate();
        return Filled::Held;
    }
    // On screen, a layout shows what it was given on a later turn, and measures it as nothing until then. Shown
    // here, with the column held, so that each does not lay the whole column out again.
    if (child->isVisible() && child->layout())
        showLaidOut(child->layout());
    // The child's place in the column is its own height from now on.
    child->updateGeometry();
    m_column->invalidate();
    return Filled::Shown;
}

void PageList::layOut()
{
    // Placed now, not on a later turn, so that no frame draws a filled child where it was not put.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(widget(), &request);
}

void PageList::fillAllNow()
{
    // In page order, so that what a fill adds follows what the ones above it added; the column laid out once.
    placeDeferred();
    ColumnHold held(m_column);
    bool placed = false;
    for (QWidget* w : items())
        placed = fill(w) == Filled::Held || placed;
    held.release();
    if (placed && isVisible())
        layOut();
}

void PageList::fillNear()
{
    if (m_deferred.isEmpty())
        return;
    bool filled = false;
    // Each fill moves what is below it: look again until the band in view holds no deferred child. The column is
    // held while a round fills, and looked through (not laid out) between rounds.
    for (qsizetype round = 0, most = m_deferred.size(); round < most; ++round) {
        const int top = verticalScrollBar()->value() - nearMargin;
        const QList<QWidget*> near = static_cast<CentredColumn*>(m_column)
                                         ->deferredIn(viewport()->width(), top, top + viewport()->height() + 2 * nearMargin);
        if (near.isEmpty())
            break;
        ColumnHold held(m_column);
        for (QWidget* w : near)
            filled = fill(w) != Filled::No || filled;
    }
    // The area takes the new height now, not on a later turn, so the frame about to be drawn holds it.
    if (filled)
        layOut();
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
    // In page order, a few milliseconds a turn, so a page of hundreds of parts never holds the window. A turn goes
    // on from where the last one stopped, and the column is laid out once for what it filled.
    QElapsedTimer spent;
    spent.start();
    placeDeferred();
    ColumnHold held(m_column);
    bool placed = false;
    for (int looked = 0; looked <= m_column->count() && spent.elapsed() < StepQueue::budgetMs; ++looked) {
        if (m_fillCursor >= m_column->count())
            m_fillCursor = 0;
        QLayoutItem* item = m_column->itemAt(int(m_fillCursor++));
        if (QWidget* w = item ? item->widget() : nullptr)
            placed = fill(w) == Filled::Held || placed;
        if (m_deferred.isEmpty())
            break;
    }
    held.release();
    if (placed && isVisible())
        layOut();
    fillRestSoon();
}

bool PageList::event(QEvent* event)
{
    // A list restyled while it is not shown (a page built away from the window and then placed in it, a theme
    // change behind another tab) would measure its whole content at the size it has until it is laid out; the
    // content is measured for the scroll bars when the list is shown, at the width it is shown at.
    if (event->type() == QEvent::StyleChange && !isVisible()) {
        m_barsStale = true;
        return QAbstractScrollArea::event(event);
    }
    return QScrollArea::event(event);
}

void PageList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event); // sets the scroll bars for the content as it is
    m_barsStale = false;
    fillNear();
}

void PageList::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (std::exchange(m_barsStale, false)) {
        QEvent request(QEvent::LayoutRequest);
        QScrollArea::event(&request);
    }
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
