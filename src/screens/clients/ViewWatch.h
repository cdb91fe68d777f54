#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

// For a widget that makes only what is near its scroll area's view: tells it whenever the part of it in view may
// have changed (a scroll, a new size of the view, or a move of the widget's parents inside the scrolled page, as
// when a part above it takes a new height), and says which part that is.
class ViewWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewWatch)

public:
    ViewWatch(QWidget* widget, std::function<void()> changed);

    // Finds the scroll area around the widget, once it is in its window; nothing after the first time.
    void attach();
    // The part of the widget in view, in its own coordinates; without a scroll area, the whole widget.
    QRect inView() const;
    // That part with a view's height to spare above and below it, so a scroll by a wheel step or a page finds its
    // parts already there.
    QRect nearView() const;
    // Asks for a turn of the event loop for what is near the view but not in it, once until it is given.
    void nearSoon(std::function<void()> turn);
    // The scroll area, when it is a QScrollArea (which can bring a child into view).
    QScrollArea* scrollArea() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
    std::function<void()> m_changed;
    QPointer<QAbstractScrollArea> m_area;
    // The area's viewport, held as an object: events reach the filter while the area is being destroyed, when it
    // may no longer be read as a scroll area.
    QPointer<QObject> m_port;
    bool m_nearQueued = false;
};

// Puts a widget made out of its turn between the ones made before and after it (`made(j)`: the widget at index
// j, or null while it is not made), among its siblings and in the focus chain, so Tab and a screen reader meet
// them in the list's order whenever each was made.
void putInOrder(QWidget* widget, qsizetype index, qsizetype count, const std::function<QWidget*(qsizetype)>& made);
