#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <utility>

#include "widgets/Access.h"

class Chip;
class ViewWatch;

// Chips left to right, row under row, as a FlowLayout places them, under a scroll area, making only the chips in
// the scroll area's view (and, in the turns after, those near it). A chip not made yet stands at its measured
// size: the chips are measured a few milliseconds a turn from the turn after they were given, and until then one
// stands as large as those measured on average. A list of a thousand chips then opens with a screenful of them
// made and measures the rest while the window keeps answering. A chip made late takes its place in the flow's
// order for Tab and for screen readers, and Tab and the arrow keys go from chip to chip, making the next one when
// it is not there.
class ChipFlow final : public QWidget, public a11y::TabContainer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChipFlow)

public:
    // Makes the chip at an index, without a parent, with its label.
    using Make = std::function<Chip*(qsizetype index)>;
    // The label that Make gives the chip at an index.
    using Label = std::function<QString(qsizetype index)>;

    ChipFlow(int hSpacing, int vSpacing, QWidget* parent = nullptr);

    // Takes `count` chips, made by `make` as they are needed; earlier chips are deleted.
    void setChips(qsizetype count, Make make, Label label);
    qsizetype count() const { return m_chips.size(); }
    // The chip at the index, or null while it has not been made.
    Chip* chip(qsizetype index) const { return m_chips.value(index); }
    // Where the chip at the index stands (made or not), at the flow's width.
    QRect chipRect(qsizetype index) const;
    // Whether every chip has been measured or made, so that each stands where a flow of all of them puts it.
    bool isMeasured() const { return m_measured == m_chips.size(); }

    QWidget* tabWithin(QWidget* focus, bool next) override;
    QWidget* tabEntry(bool next) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Chip* make(qsizetype index);
    // The chip at the index made, placed, shown and scrolled into view.
    Chip* reach(qsizetype index);
    void setSize(qsizetype index, QSize size);
    QSize sizeOf(qsizetype index) const;
    // Places every chip in a row of that width; the height of the rows.
    int flow(int width, QList<QRect>* rects) const;
    const QList<QRect>& rectsAt(int width) const;
    void measureSoon();
    void measureSome();
    // Shows and places the chips that reach into the view or near it (a view's height above and below it), making
    // those in view that are not made yet, and those near it too with `nearToo`, for a few milliseconds; hides the
    // others that were shown.
    void place(bool nearToo = false);
    qsizetype chipHolding(const QWidget* widget) const;

    int m_hSpacing;
    int m_vSpacing;
    Make m_make;
    Label m_label;
    QList<Chip*> m_chips; // null until made
    QList<QSize> m_sizes; // invalid until measured
    qsizetype m_measured = 0;
    qint64 m_widthSum = 0; // of the sizes measured
    qint64 m_heightSum = 0;
    int m_least = 0;             // Chip::leastWidth() of the chips
    qsizetype m_nextMeasure = 0; // where the next turn's measuring starts
    quint64 m_resized = 0;       // counts the changes of a chip's size
    bool m_measureQueued = false;
    QList<qsizetype> m_live; // the chips shown now
    ViewWatch* m_view;
    mutable int m_rectsWidth = -1;
    mutable QList<QRect> m_rects;
    mutable QList<std::pair<int, int>> m_heights; // the height at each of the last few widths asked for
};
