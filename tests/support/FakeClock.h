#pragma once

#include "platform/Clock.h"

// A clock the test moves by hand; wall time and the monotonic reading move independently.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(9, 0))) : m_now(std::move(start)) {}

    QDateTime now() const override { return m_now; }
    qint64 monotonicMs() const override { return m_mono; }

    void setNow(const QDateTime& t) { m_now = t; }
    // Moves both readings, as real time passing does.
    void advanceMs(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_mono += ms;
    }
    // Moves only the wall clock, as a user changing the system time does.
    void jumpWallMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
    qint64 m_mono = 0;
};
