/*
 * Keeps chips side by side in a content widget that the scroll area moves sideways. The layout's
 * last item is a stretch, which packs the chips to the left: adding inserts before it, listing
 * skips it. Height comes from the content's hint, so adding or taking chips ends with
 * updateGeometry().
 */
#include "widgets/ChipRow.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

ChipRow::ChipRow(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("chipRow"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* content = new QWidget;
    m_row = new QHBoxLayout(content);
    m_row->setContentsMargins(0, 0, 0, 4);
    m_row->setSpacing(8);
    m_row->addStretch(1);
    setWidget(content);
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void ChipRow::addChip(QWidget* chip)
{
    // Whole, never shortened: the row scrolls instead.
    chip->setSizePolicy(QSizePolicy::Fixed, chip->sizePolicy().verticalPolicy());
    // The stretch sits at count() - 1, so with two chips in the row the third goes in at index 2.
    m_row->insertWidget(m_row->count() - 1, chip);
    chip->show();
    updateGeometry();
}

QList<QWidget*> ChipRow::takeChips()
{
    QList<QWidget*> out = chips();
    for (QWidget* chip : out)
        m_row->removeWidget(chip);
    updateGeometry();
    return out;
}

QList<QWidget*> ChipRow::chips() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_row->count(); ++i)
        if (QWidget* w = m_row->itemAt(i)->widget())
            out << w;
    return out;
}

QSize ChipRow::sizeHint() const
{
    // Room for the scroll bar is kept whether it shows or not, so the list under the row never moves.
    const int bar = horizontalScrollBar()->sizeHint().height();
    return QSize(QScrollArea::sizeHint().width(), widget()->sizeHint().height() + bar);
}

QSize ChipRow::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

// With width 200, spacing 8 and chips of 90, 90 and 60, x is 196 after two and 196 + 60 passes
// 200, so the answer is 2. A chip wider than the width counts as the width; no chips give 0.
int ChipRow::wrappedRows(const QList<QWidget*>& chips, int width, int spacing)
{
    int rows = 0;
    int x = 0;
    for (const QWidget* chip : chips) {
        const int w = std::min(chip->sizeHint().width(), std::max(1, width));
        if (rows == 0 || x + w > width) {
            ++rows;
            x = 0;
        }
        x += w + spacing;
    }
    return rows;
}

void ChipRow::wheelEvent(QWheelEvent* event)
{
    // A mouse has only the up-and-down wheel; over a row that runs sideways it moves the row.
    QPoint delta = event->angleDelta();
    if (std::abs(delta.y()) > std::abs(delta.x()))
        delta = QPoint(delta.y(), 0);
    QScrollBar* bar = horizontalScrollBar();
    // When all chips fit, the ignored event goes on to the parent, which can scroll instead.
    if (delta.x() == 0 || bar->maximum() == bar->minimum()) {
        event->ignore();
        return;
    }
    // A usual wheel notch is 120, which makes three single steps; setValue() keeps the result
    // within the bar's range.
    bar->setValue(bar->value() - delta.x() * bar->singleStep() / 40);
    event->accept();
}
