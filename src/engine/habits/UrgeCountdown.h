#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Clock;
class PracticeCues;

// The timing of the urge surfer: a countdown of the document's urge length that follows the monotonic clock
// from the moment it was made, so setting the wall clock neither ends nor stretches it. It cannot be paused.
// The page calls start() when it is first shown and redraws on ticked(); ended() comes once, when the
// countdown reaches zero, with one heavy impact on `cues` (when given), and the ticker stops then (the disc
// stands still from that moment).
class UrgeCountdown final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UrgeCountdown)

public:
    static constexpr int tickMs = 200;
    static constexpr double discBox = 220.0;

    UrgeCountdown(const Clock& clock, int urgeMinutes, PracticeCues* cues, QObject* parent = nullptr);

    void start();
    void stop();
    // One step of the 200 ms ticker; public so that the page's tests can step it by hand.
    void tick();

    int total() const { return m_total; }
    int left() const { return m_left; }
    bool isRunning() const { return m_timer.isActive(); }
    bool hasEnded() const { return m_ended; }

    // "Passed" (translated) once nothing is left, else minutes, ":" and two-digit seconds ("9:59").
    QString countdownText() const;
    // The breathing disc's diameter: (0.72 + 0.2 sin(ms / 1600)) × 220, at the time of the last tick.
    double discDiameter() const;

Q_SIGNALS:
    void ticked();
    void ended();

private:
    const Clock& m_clock;
    PracticeCues* m_cues;
    QTimer m_timer;
    qint64 m_startedMs = 0;
    qint64 m_shownMs = 0; // elapsed ms at the last tick
    int m_total = 0;
    int m_left = 0;
    bool m_ended = false;
};
