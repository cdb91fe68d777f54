#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>
#include <utility>

#include "widgets/Access.h"
#include "widgets/PressTarget.h"

class Chip;
class ViewWatch;

// A chip of a ChipFlow: drawn as the kit's chip (widgets/Chip.h) is, at the same size, with the same label cut
// short the same way, by a plain widget that the flow sizes by what it measured. A flow of forty chips spent most
// of its first frame polishing a styled button for each. It is a tab stop, answers Space and Return (and the
// arrows move on, as from a push button), and reads to a screen reader as a push button with its label.
class FlowChip final : public PressTarget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlowChip)
    Q_CLASSINFO("a11yRole", "button")
    Q_PROPERTY(QString a11yText READ readText)

public:
    // `face` is the flow's hidden chip; `text` is given to it as a chip's label is (an "&" marks a shortcut).
    FlowChip(const QString& text, Chip* face, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // The label as drawn at the current width.
    QString shownText() const;
    // As a press and release on it: clicked(), unless the chip is disabled.
    void click() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ChipFlow;
    // What a reader hears: the label without its shortcut marks, as of a push button.
    QString readText() const;
    // The face, holding this chip's label at this chip's size.
    Chip* face() const;

    QString m_text;
    QPointer<Chip> m_face;
    mutable QSize m_hint; // as the face measures the label; the flow gives it when it has measured it
};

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
    // A text of the chip at an index: its label, its tooltip.
    using Label = std::function<QString(qsizetype index)>;
    // The chip at an index was tapped, or pressed from the keyboard.
    using Tapped = std::function<void(qsizetype index)>;

    ChipFlow(int hSpacing, int vSpacing, QWidget* parent = nullptr);

    // Takes `count` chips, made as they are needed with their label and tooltip; earlier chips are deleted.
    void setChips(qsizetype count, Label label, Label tip, Tapped tapped);
    qsizetype count() const { return m_chips.size(); }
    // The chip at the index, or null while it has not been made.
    FlowChip* chip(qsizetype index) const { return m_chips.value(index); }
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
    FlowChip* make(qsizetype index);
    // The chip at the index made, placed, shown and scrolled into view.
    FlowChip* reach(qsizetype index);
    void setSize(qsizetype index, QSize size);
    QSize sizeOf(qsizetype index) const;
    // Places every chip in a row of that width; the height of the rows.
    int flow(int width, QList<QRect>* rects) const;
    const QList<QRect>& rectsAt(int width) const;
    void measureSoon();
    void measureSome();
    // Measures the chips not measured yet, in order, for that long.
    void measureFor(int budgetMs);
    // Shows and places the chips that reach into the view or near it (a view's height above and below it), making
    // those in view that are not made yet, and those near it too with `nearToo`, for a few milliseconds; hides the
    // others that were shown.
    void place(bool nearToo = false);
    qsizetype chipHolding(const QWidget* widget) const;

    int m_hSpacing;
    int m_vSpacing;
    Label m_label;
    Label m_tip;
    Tapped m_tapped;
    Chip* m_face = nullptr; // hidden: the chips are measured and drawn by it
    QList<FlowChip*> m_chips; // null until made
    QList<QSize> m_sizes; // invalid until measured
    qsizetype m_measured = 0;
    qint64 m_widthSum = 0; // of the sizes measured
    qint64 m_heightSum = 0;
    int m_least = 0;             // Chip::leastWidth() of the chips, the same for every label
    qsizetype m_nextMeasure = 0; // where the next turn's measuring starts
    quint64 m_resized = 0;       // counts the changes of a chip's size
    bool m_measureQueued = false;
    QList<qsizetype> m_live; // the chips shown now
    ViewWatch* m_view;
    mutable int m_rectsWidth = -1;
    mutable QList<QRect> m_rects;
    mutable QList<std::pair<int, int>> m_heights; // the height at each of the last few widths asked for
};
