#pragma once

#include "platform/Clock.h"

#include <QDateTime>

// Time the benchmark moves by hand: each iteration is one tick later.
class StepClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)).addMSecs(m_ms); }
    qint64 monotonicMs() const override { return m_ms; }
    void advance(qint64 ms) { m_ms += ms; }

private:
    qint64 m_ms = 0;
};
