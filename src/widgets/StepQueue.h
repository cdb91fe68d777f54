#pragma once

#include <QObject>
#include <deque>
#include <functional>

// Work a screen leaves for after its first frame, a piece at a time: each turn of the event loop runs the
// pieces in the order they were added until a few milliseconds have gone, then lets input and painting in
// before the next turn. A long list is built this way without holding the window.
class StepQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepQueue)

public:
    // What one turn may take before it gives way.
    static constexpr int budgetMs = 8;

    explicit StepQueue(QObject* parent = nullptr);

    // Queues a piece; the next turn is asked for when none is.
    void add(std::function<void()> piece);
    // Runs pieces now, in order, until the budget has gone; the rest stay queued.
    void runSome();
    void clear();
    bool isEmpty() const { return m_pieces.empty(); }

private:
    void turnSoon();

    std::deque<std::function<void()>> m_pieces;
    bool m_turnQueued = false;
};
