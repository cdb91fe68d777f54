#include "screens/clients/ChipFlow.h"

#include "screens/clients/ViewWatch.h"
#include "widgets/Access.h"
#include "widgets/Chip.h"
#include "widgets/StepQueue.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>

FlowChip::FlowChip(const QString& text, Chip* face, QWidget* parent)
    : PressTarget(parent)
    , m_text(text)
    , m_face(face)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

Chip* FlowChip::face() const
{
    Chip* face = m_face;
    if (!face)
        return nullptr;
    if (face->text() != m_text)
        face->setText(m_text);
    if (face->size() != size())
        face->resize(size());
    return face;
}

QString FlowChip::readText() const
{
    static const QRegularExpression marks(QStringLiteral("&(?!&)"));
    return QString(m_text).remove(marks);
}

QString FlowChip::shownText() const
{
    Chip* f = face();
    return f ? f->shownText() : m_text;
}

void FlowChip::click()
{
    if (isEnabled())
        Q_EMIT clicked();
}

QSize FlowChip::sizeHint() const
{
    if (!m_hint.isValid() && m_face)
        m_hint = m_face->sizeHintFor(m_text);
    return m_hint;
}

QSize FlowChip::minimumSizeHint() const
{
    // As the kit's chip: wide enough for the room around the label and a few letters.
    const QSize full = sizeHint();
    if (!m_face)
        return full;
    const QFontMetrics fm = m_face->fontMetrics();
    const QString flat = QString(m_text).replace(QLatin1String("&&"), QLatin1String("&"));
    const int least = full.width() - fm.horizontalAdvance(flat) + fm.horizontalAdvance(QStringLiteral("Mm…"));
    return QSize(std::min(full.width(), least), full.height());
}

void FlowChip::paintEvent(QPaintEvent*)
{
    if (Chip* f = face())
        f->paintAs(this, isDown(), false);
}

void FlowChip::resizeEvent(QResizeEvent* event)
{
    // The focus ring follows the chip's rounding, as it does on the kit's chip.
    a11y::setRingShape(this, std::min(hudTheme().radii.chip, std::min(width(), height()) / 2));
    QWidget::resizeEvent(event);
}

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

void ChipFlow::setChips(qsizetype count, Label label, Label tip, Tapped tapped)
{
    for (FlowChip* old : std::as_const(m_chips)) {
        if (!old)
            continue;
        old->hide();
        old->deleteLater(); // one of them may have sent the signal that asked for the change
    }
    m_label = std::move(label);
    m_tip = std::move(tip);
    m_tapped = std::move(tapped);
    if (!m_face) {
        // A chip of the kit among the flow's children, so it takes the fonts and palette its chips would have; hidden
        // for good, and out of what a screen reader meets.
        m_face = new Chip(QString(), this);
        m_face->setFocusPolicy(Qt::NoFocus);
        m_face->hide();
        a11y::setInert(m_face, true);
    }
    m_chips = QList<FlowChip*>(count, nullptr);
    m_sizes = QList<QSize>(count);
    m_measured = 0;
    m_widthSum = 0;
    m_heightSum = 0;
    m_nextMeasure = 0;
    m_live.clear();
    m_rectsWidth = -1;
    m_heights.clear();
    // The room around a label is measured on the first one.
    if (count > 0) {
        m_face->setText(m_label(0));
        m_least = m_face->leastWidth();
        setSize(0, m_face->sizeHintFor(m_label(0)));
    }
    // The first few milliseconds of measuring are spent now: a book's few dozen chips then stand at their own sizes
    // in the first layout, which otherwise flows them again, and moves all below them, a turn after the first frame.
    measureFor(2);
    updateGeometry();
    place();
    measureSoon();
}

FlowChip* ChipFlow::make(qsizetype index)
{
    if (FlowChip* made = m_chips[index])
        return made;
    auto* chip = new FlowChip(m_label(index), m_face, this);
    chip->hide();
    if (const QString tip = m_tip ? m_tip(index) : QString(); !tip.isEmpty())
        chip->setToolTip(tip);
    connect(chip, &FlowChip::clicked, this, [this, index] {
        if (m_tapped)
            m_tapped(index);
    });
    putInOrder(chip, index, m_chips.size(), [this](qsizetype j) { return m_chips[j]; });
    m_chips[index] = chip;
    // The chip stands at the size its label was measured at; one not measured yet is measured now.
    if (m_sizes[index].isValid())
        chip->m_hint = m_sizes[index];
    else
        setSize(index, chip->sizeHint());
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

void ChipFlow::measureFor(int budgetMs)
{
    // In order, by the face: a chip's size follows from its label alone.
    const Chip* by = m_face;
    if (!by)
        return;
    QElapsedTimer spent;
    spent.start();
    for (; m_nextMeasure < m_chips.size() && spent.elapsed() < budgetMs; ++m_nextMeasure)
        if (!m_sizes[m_nextMeasure].isValid())
            setSize(m_nextMeasure, by->sizeHintFor(m_label(m_nextMeasure)));
}

void ChipFlow::measureSome()
{
    // A few milliseconds a turn.
    const quint64 resized = m_resized;
    measureFor(StepQueue::budgetMs);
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
            return m_chips.indexOf(qobject_cast<FlowChip*>(const_cast<QWidget*>(w)));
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

FlowChip* ChipFlow::reach(qsizetype index)
{
    FlowChip* target = make(index);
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
