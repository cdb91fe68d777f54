/*
 * Counts down from a monotonic reading taken at construction; each tick recomputes the remaining
 * time from it instead of subtracting a step, so late or dropped ticks cause no drift.
 */
#include "engine/habits/UrgeCountdown.h"

#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "platform/PracticeCues.h"

#include <algorithm>
#include <cmath>

UrgeCountdown::UrgeCountdown(const Clock& clock, int urgeMinutes, PracticeCues* cues, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_cues(cues)
    , m_startedMs(clock.monotonicMs())
    , m_total(std::max(0, urgeMinutes) * 60)
{
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &UrgeCountdown::tick);
}

void UrgeCountdown::start()
{
    if (m_ended || m_timer.isActive())
        return;
    // The full length shows only until the first tick, which also subtracts the time that passed
    // before start().
    m_left = m_total;
    m_timer.start();
}

void UrgeCountdown::stop()
{
    m_timer.stop();
}

void UrgeCountdown::tick()
{
    if (m_ended)
        return;
    // The monotonic reading never runs backwards; the guard only keeps a broken clock from adding time.
    m_shownMs = std::max<qint64>(0, m_clock.monotonicMs() - m_startedMs);
    // Whole elapsed seconds are subtracted: with 10 minutes, 1999 ms leave 599 s, shown as "9:59".
    const qint64 s = qint64(m_total) - m_shownMs / 1000;
    m_left = static_cast<int>(std::clamp<qint64>(s, 0, m_total));
    if (s < 1) {
        m_timer.stop();
        m_ended = true;
        if (m_cues)
            m_cues->haptic(PracticeCues::Haptic::Heavy);
    }
    Q_EMIT ticked();
    // Sent after ticked(), so listeners hear of the final state first.
    if (m_ended)
        Q_EMIT ended();
}

QString UrgeCountdown::countdownText() const
{
    if (m_left < 1)
        return t("Passed");
    return QString::number(m_left / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(m_left % 60, 2, 10, QLatin1Char('0'));
}

double UrgeCountdown::discDiameter() const
{
    return (0.72 + 0.2 * std::sin(double(m_shownMs) / 1600.0)) * discBox;
}
