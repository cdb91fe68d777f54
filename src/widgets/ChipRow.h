#pragma once

#include <QList>
#include <QScrollArea>

class QHBoxLayout;

// One row of chips that scrolls sideways when it is wider than its place, for a narrow window where a wrap of
// many chips would fill the screen: a turn of the wheel over it moves it sideways, and a chip that takes the
// focus is scrolled into view. The row is as tall as its chips and the thin scroll bar under them.
class ChipRow final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChipRow)

public:
    explicit ChipRow(QWidget* parent = nullptr);

    // Puts the chip at the end of the row; the row becomes its parent.
    void addChip(QWidget* chip);
    // Takes every chip out of the row, in order, leaving them without a parent layout.
    QList<QWidget*> takeChips();
    QList<QWidget*> chips() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How many rows the chips would take wrapped into the width (as a flow with the spacing lays them out).
    static int wrappedRows(const QList<QWidget*>& chips, int width, int spacing = 8);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QHBoxLayout* m_row;
};
