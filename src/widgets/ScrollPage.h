#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// A vertically scrolling column, 16 left and right, 14 on top and 32 below, at most `maxWidth` wide and centred.
// Widgets are added to column().
class ScrollPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrollPage)

public:
    explicit ScrollPage(int maxWidth = 820, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }
    QScrollArea* scroll() const { return m_scroll; }
    void add(QWidget* w);
    // Empties the column; the old widgets go once the current event is done (one of them may be its sender).
    void clear();
    // Lays the column, its holder and the scroll area out at once on each change of the column and on showing,
    // so whatever measures or scrolls right after a change sees the column at its new height.
    void setLayoutAtOnce(bool atOnce) { m_atOnce = atOnce; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();

    QScrollArea* m_scroll;
    QWidget* m_holder;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    bool m_atOnce = false;
};
