#pragma once

#include <QDateTime>

// Wall time and a monotonic reading, behind one interface so tests can move time by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;         // wall time, local zone
    virtual qint64 monotonicMs() const = 0;   // never runs backwards when the wall clock is changed

    QDateTime nowUtc() const { return now().toUTC(); }
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
};
