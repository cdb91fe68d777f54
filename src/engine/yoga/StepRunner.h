#pragma once

#include "engine/yoga/PracticeSteps.h"
#include "platform/PracticeCues.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class Clock;

// Minutes, a colon and two-digit seconds of a duration, rounded up to the next whole second: 1 ms is 0:01,
// 59,001 ms is 1:00, an hour is 60:00.
QString practiceClock(qint64 ms);

// Plays a list of steps against the monotonic clock in 50 ms ticks (fewer when a pacer is set). A late tick that covers
// several steps crosses them all, each with its step-change cue; paused time is never counted; changing the wall clock
// changes nothing. The practised time is handed to `record` exactly once: at the finish with the whole length,
// or, when left earlier (leave(), destruction, the application quitting), with the time played so far.
class StepRunner final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepRunner)

public:
    using Recorder = std::function<void(qint64 secs)>;
    // Milliseconds from now until what the page shows next changes.
    using Pacer = std::function<qint64()>;
    static constexpr int tickMs = 50;
    static constexpr int maxWaitMs = 1000;

    StepRunner(QList<PracticeStep> steps, const Clock& clock, PracticeCues* cues, Recorder record,
               QObject* parent = nullptr);
    ~StepRunner() override;

    // Steps of no length at all cannot be played: nothing would be practised.
    bool canStart() const { return totalMs() > 0; }
    // Starts the ticker with the start cue; once, and only when canStart().
    void start();
    void tick();
    void togglePause();
    // Moves to step `index` (the yoga player's Previous and Next); a paused runner stays paused.
    void jump(int index);
    // Stops for good and records what was practised, once.
    void leave();
    void setCuesOn(bool on);
    // The cue of a change of step: a step by default, the interval bell for a meditation.
    void setStepMoment(PracticeCues::Moment moment) { m_stepMoment = moment; }
    // While running, the next tick comes when the pacer says the page changes next (never sooner than a tick,
    // never later than the end of the step or maxWaitMs), so a page that stands still between changes does
    // not wake 20 times a second for nothing. Without a pacer, and while paused, it ticks every tickMs.
    void setPacer(Pacer pacer) { m_pacer = std::move(pacer); }
    // The wait until the next tick, as it was last set.
    int nextTickMs() const { return m_ticker.interval(); }

    const QList<PracticeStep>& steps() const { return m_steps; }
    const PracticeStep* currentStep() const;
    int stepIndex() const { return m_stepIndex; }
    qint64 stepMs() const { return m_stepMs; }
    qint64 doneMs() const { return m_doneMs; }
    qint64 elapsedMs() const { return m_doneMs + m_stepMs; }
    qint64 totalMs() const { return m_totalMs; }
    qint64 stepLengthMs() const;
    qint64 stepLeftMs() const { return std::max<qint64>(0, stepLengthMs() - m_stepMs); }
    double progress() const;
    bool started() const { return m_started; }
    bool running() const { return m_running; }
    bool finished() const { return m_finished; }
    bool left() const { return m_left; }
    bool cuesOn() const { return m_cuesOn; }
    bool saved() const { return m_saved; }

Q_SIGNALS:
    // After every change of what a player shows: a tick while running, pause, jump, the finish, the cue switch.
    void changed();

private:
    void advance();
    void schedule();
    void cue(PracticeCues::Moment moment);
    void save(qint64 ms);

    QList<PracticeStep> m_steps;
    const Clock& m_clock;
    PracticeCues* m_cues;
    Recorder m_record;
    Pacer m_pacer;
    QTimer m_ticker;
    qint64 m_totalMs = 0;
    qint64 m_lastTick = 0;
    int m_stepIndex = 0;
    qint64 m_stepMs = 0;
    qint64 m_doneMs = 0;
    bool m_started = false;
    bool m_running = true;
    bool m_finished = false;
    bool m_left = false;
    bool m_cuesOn = true;
    PracticeCues::Moment m_stepMoment = PracticeCues::Moment::Step;
    bool m_saved = false;
};
