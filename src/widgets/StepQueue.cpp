#include "widgets/StepQueue.h"

#include <QElapsedTimer>
#include <QTimer>

StepQueue::StepQueue(QObject* parent)
    : QObject(parent)
{}

void StepQueue::add(std::function<void()> piece)
{
    m_pieces.push_back(std::move(piece));
    turnSoon();
}

void StepQueue::turnSoon()
{
    if (m_turnQueued || m_pieces.empty())
        return;
    m_turnQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_turnQueued = false;
        runSome();
    });
}

void StepQueue::runSome()
{
    QElapsedTimer spent;
    spent.start();
    // At least one piece a turn, so a piece longer than the budget still gets its turn.
    do {
        if (m_pieces.empty())
            break;
        std::function<void()> piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        piece();
    } while (spent.elapsed() < budgetMs);
    turnSoon();
}

void StepQueue::clear()
{
    m_pieces.clear();
}
