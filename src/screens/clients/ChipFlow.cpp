#include "screens/clients/ChipFlow.h"

#include "screens/clients/ViewWatch.h"
#include "widgets/Chip.h"
#include "widgets/StepQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>

namespace {

// As a layout item sizes a widget.
QSize hintOf(const QWidget* w)
{
    return w->sizeHint().expandedTo(w->minimumSizeHint()).boundedTo(w->maximumSize()).expandedTo(w->minimumSize());
}

} // namespace

ChipFlow::ChipFlow(int hSpacing, int vSpacing, QWidget* parent)
    : QWidget(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
    , m_view(new ViewWatch(this, [this] { place(); }))
{
    // As a widget holding a FlowLayout: its height is its height for the width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipFlow::setChips(qsizetype count, Make make, Label label)
{
    for (Chip* old : std::as_const(m_chips)) {
        if (!old)
            continue;
        old->hide();
        old->deleteLater(); // one of them may have sent the signal that asked for the change
    }
    m_make = std::move(make);
    m_label = std::move(label);
    m_chips = QList<Chip*>(count, nullptr);
    m_sizes = QList<QSize>(count);
    m_measured = 0;
    m_widthSum = 0;
    m_heightSum = 0;
    m_nextMeasure = 0;
    m_live.clear();
    m_rectsWidth = -1;
    m_heights.clear();
    // The first chip is made now: the others are measured by it.
    if (count > 0)
        m_least = this->make(0)->leastWidth();
    updateGeometry();
    place();
    measureSoon();
}

Chip* ChipFlow::make(qsizetype index)
{
    if (Chip* made = m_chips[index])
        return made;
    Chip* chip = m_make(index);
    chip->setParent(this);
    chip->hide();
    putInOrder(chip, index, m_chips.size(), [this](qsizetype j) { return m_chips[j]; });
    m_chips[index] = chip;
    // Its own size replaces what it was measured or estimated at.
    setSize(index, hintOf(chip));
    return chip;
}

void ChipFlow::setSize(qsizetype index, QSize size)
{
    QSize& at = m_sizes[index];
    if (at == size)
        return;
    if (at.isValid()) {
        m_widthSum -= at.width();
        m_heightSum -= at.height();
    } else {
        ++m_measured;
    }
    at = size;
    m_widthSum += size.width();
    m_heightSum += size.height();
    m_rectsWidth = -1;
    m_heights.clear();
    ++m_resized;
}

QSize ChipFlow::sizeOf(qsizetype index) const
{
    const QSize& at = m_sizes[index];
    if (at.isValid())
        return at;
    if (m_measured == 0)
        return QSize(0, 0);
    return QSize(int(m_widthSum / m_measured), int(m_heightSum / m_measured));
}

int ChipFlow::flow(int width, QList<QRect>* rects) const
{
    // As FlowLayout places its items: a chip wider than the row is narrowed to it, and a chip that does not fit
    // in what is left of a row starts the next one.
    int x = 0;
    int y = 0;
    int line = 0;
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        QSize size = sizeOf(i);
        size.setWidth(std::min(size.width(), std::max(1, width)));
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += line + m_vSpacing;
            line = 0;
        }
        if (rects)
            (*rects)[i] = QRect(QPoint(x, y), size);
        x += size.width() + m_hSpacing;
        line = std::max(line, size.height());
    }
    return y + line;
}

const QList<QRect>& ChipFlow::rectsAt(int width) const
{
    if (m_rectsWidth != width) {
        m_rects.resize(m_chips.size());
        flow(width, &m_rects);
        m_rectsWidth = width;
    }
    return m_rects;
}

QRect ChipFlow::chipRect(qsizetype index) const
{
    if (index < 0 || index >= m_chips.size())
        return {};
    return rectsAt(width())[index];
}

int ChipFlow::heightForWidth(int width) const
{
    // A layout pass can ask at more than one width (a scroll area tries with and without its scroll bar).
    for (const auto& [w, h] : std::as_const(m_heights))
        if (w == width)
            return h;
    if (m_heights.size() >= 4)
        m_heights.removeFirst();
    const int h = flow(width, nullptr);
    m_heights.append({width, h});
    return h;
}

QSize ChipFlow::sizeHint() const
{
    // As FlowLayout: every chip in one row.
    const qsizetype n = m_chips.size();
    qint64 w = m_widthSum;
    if (m_measured > 0)
        w += (n - m_measured) * (m_widthSum / m_measured); // as sizeOf() estimates
    w += n > 0 ? m_hSpacing * (n - 1) : 0;
    const int width = int(std::min<qint64>(w, QWIDGETSIZE_MAX));
    return QSize(width, heightForWidth(width));
}

QSize ChipFlow::minimumSizeHint() const
{
    // As FlowLayout: the widest least width of a chip and the tallest chip.
    int w = 0;
    int h = 0;
    for (const QSize& size : m_sizes) {
        if (!size.isValid())
            continue;
        w = std::max(w, std::min(size.width(), m_least));
        h = std::max(h, size.height());
    }
    return QSize(w, h);
}

void ChipFlow::measureSoon()
{
    if (m_measureQueued || isMeasured())
        return;
    m_measureQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_measureQueued = false;
        measureSome();
    });
}

void ChipFlow::measureSome()
{
    // In order, a few milliseconds a turn, by the first chip: a chip's size follows from its label alone.
    const Chip* by = m_chips.value(0);
    if (!by)
        return;
    QElapsedTimer spent;
    spent.start();
    const quint64 resized = m_resized;
    for (; m_nextMeasure < m_chips.size() && spent.elapsed() < StepQueue::budgetMs; ++m_nextMeasure)
        if (!m_sizes[m_nextMeasure].isValid())
            setSize(m_nextMeasure, by->sizeHintFor(m_label(m_nextMeasure)));
    if (m_resized != resized) {
        updateGeometry();
        place();
    }
    measureSoon();
}

void ChipFlow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void ChipFlow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    place();
}

void ChipFlow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_view->attach();
    place();
}

qsizetype ChipFlow::chipHolding(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->parentWidget() == this)
            return m_chips.indexOf(w);
    return -1;
}

void ChipFlow::place(bool nearToo)
{
    if (width() <= 0) {
        for (qsizetype i : std::as_const(m_live))
            m_chips[i]->hide();
        m_live.clear();
        return;
    }
    const QRect seen = m_view->inView();
    const QRect near = m_view->nearView();
    const auto meets = [](const QRect& r, const QRect& part) {
        return r.bottom() >= part.top() && r.top() <= part.bottom();
    };
    // The chip that holds the focus stays shown wherever it is scrolled, so the focus does not jump away.
    const qsizetype focused = chipHolding(QApplication::focusWidget());
    const quint64 resized = m_resized;
    QElapsedTimer spent;
    spent.start();
    QList<qsizetype> live;
    bool later = false;
    // The chips in view are made now, those near it in the turns after, a few milliseconds a turn. A chip made
    // stands at its own size, which can move those after it: again until none is made.
    for (bool made = true; made && isVisible();) {
        made = false;
        later = false;
        live.clear();
        const QList<QRect>& rects = rectsAt(width());
        for (qsizetype i = 0; i < rects.size(); ++i) {
            const QRect& r = rects[i];
            if (r.top() > near.bottom() && i > focused)
                break;
            const bool now = meets(r, seen) || i == focused;
            if (!now && !meets(r, near))
                continue;
            if (!m_chips[i]) {
                if (!now && !(nearToo && spent.elapsed() < StepQueue::budgetMs)) {
                    later = true;
                    continue;
                }
                make(i);
                made = true;
            }
            live << i;
        }
    }
    const QList<QRect>& rects = rectsAt(width());
    for (qsizetype i : std::as_const(live))
        m_chips[i]->setGeometry(rects[i]);
    for (qsizetype i : std::as_const(m_live))
        if (!live.contains(i))
            m_chips[i]->hide();
    for (qsizetype i : std::as_const(live))
        m_chips[i]->show();
    m_live = std::move(live);
    if (later)
        m_view->nearSoon([this] { place(true); });
    // A chip of another size than it stood at moves the rest: the flow takes its new height.
    if (m_resized != resized)
        updateGeometry();
}

Chip* ChipFlow::reach(qsizetype index)
{
    Chip* target = make(index);
    target->setGeometry(chipRect(index));
    target->show();
    if (!m_live.contains(index))
        m_live << index;
    if (QScrollArea* area = m_view->scrollArea())
        area->ensureWidgetVisible(target, 0, m_vSpacing);
    return target;
}

QWidget* ChipFlow::tabWithin(QWidget* focus, bool next)
{
    const qsizetype at = chipHolding(focus);
    const qsizetype to = at + (next ? 1 : -1);
    if (at < 0 || to < 0 || to >= m_chips.size())
        return nullptr;
    return reach(to);
}

QWidget* ChipFlow::tabEntry(bool next)
{
    if (m_chips.isEmpty())
        return nullptr;
    return reach(next ? 0 : m_chips.size() - 1);
}
