#include "engine/yoga/StepRunner.h"

#include "platform/Clock.h"
#include "platform/PracticeCues.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

qint64 roundedSecs(qint64 ms)
{
    return ms <= 0 ? 0 : (ms + 500) / 1000;
}

} // namespace

QString practiceClock(qint64 ms)
{
    const qint64 s = ms <= 0 ? 0 : (ms + 999) / 1000;
    return QString::number(s / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

StepRunner::StepRunner(QList<PracticeStep> steps, const Clock& clock, PracticeCues* cues, Recorder record,
                       QObject* parent)
    : QObject(parent)
    , m_steps(std::move(steps))
    , m_clock(clock)
    , m_cues(cues)
    , m_record(std::move(record))
{
    for (const PracticeStep& s : m_steps)
        m_totalMs += qint64(std::max(0, s.secs)) * 1000;
    m_lastTick = m_clock.monotonicMs();
    m_ticker.setInterval(tickMs);
    m_ticker.setSingleShot(true);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &StepRunner::tick);
    // Closing the window quits without closing the page first; the practice still counts.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StepRunner::leave);
}

StepRunner::~StepRunner()
{
    leave();
}

const PracticeStep* StepRunner::currentStep() const
{
    return m_stepIndex >= 0 && m_stepIndex < m_steps.size() ? &m_steps[m_stepIndex] : nullptr;
}

qint64 StepRunner::stepLengthMs() const
{
    const PracticeStep* s = currentStep();
    return s ? qint64(std::max(0, s->secs)) * 1000 : 0;
}

double StepRunner::progress() const
{
    return m_totalMs > 0 ? std::clamp(double(elapsedMs()) / double(m_totalMs), 0.0, 1.0) : 0.0;
}

void StepRunner::start()
{
    if (m_started || m_left || !canStart())
        return;
    m_started = true;
    m_lastTick = m_clock.monotonicMs();
    cue(PracticeCues::Moment::Start);
    // Steps of no length at the start are passed at once.
    advance();
    Q_EMIT changed();
    schedule();
}

void StepRunner::tick()
{
    const qint64 now = m_clock.monotonicMs();
    // Taken on every tick, also while paused, so paused time is never counted.
    const qint64 delta = std::max<qint64>(0, now - m_lastTick);
    m_lastTick = now;
    if (!m_started || m_finished || m_left)
        return;
    if (m_running) {
        m_stepMs += delta;
        advance();
        Q_EMIT changed();
    }
    schedule();
}

void StepRunner::schedule()
{
    if (!m_started || m_finished || m_left)
        return;
    qint64 wait = tickMs;
    if (m_pacer && m_running) {
        // The step's end is a change of its own: its cue comes on time.
        wait = std::clamp<qint64>(std::min(m_pacer(), stepLeftMs()), tickMs, maxWaitMs);
    }
    m_ticker.start(int(wait));
}

void StepRunner::advance()
{
    // A step of no length is crossed as soon as it is reached, with its step-change cue.
    while (!m_finished) {
        const qint64 length = stepLengthMs();
        if (m_stepMs < length)
            break;
        m_stepMs -= length;
        m_doneMs += length;
        if (m_stepIndex + 1 < m_steps.size()) {
            ++m_stepIndex;
            cue(m_stepMoment);
        } else {
            m_finished = true;
            m_ticker.stop();
            cue(PracticeCues::Moment::Finish);
            // The overshoot past the end stays in stepMs and is never recorded.
            save(m_doneMs);
        }
    }
}

void StepRunner::togglePause()
{
    if (m_finished || m_left)
        return;
    m_running = !m_running;
    Q_EMIT changed();
    // Paused, the ticker keeps the last tick's time current; resumed, the page moves again at once.
    schedule();
}

void StepRunner::jump(int index)
{
    if (index < 0 || index >= m_steps.size() || m_finished || m_left)
        return;
    qint64 before = 0;
    for (int i = 0; i < index; ++i)
        before += qint64(std::max(0, m_steps[i].secs)) * 1000;
    m_doneMs = before;
    m_stepIndex = index;
    m_stepMs = 0;
    cue(PracticeCues::Moment::Step);
    if (m_started && m_running)
        advance();
    Q_EMIT changed();
    schedule();
}

void StepRunner::leave()
{
    if (m_left)
        return;
    m_left = true;
    m_ticker.stop();
    if (m_started)
        save(elapsedMs());
}

void StepRunner::setCuesOn(bool on)
{
    if (m_cuesOn == on)
        return;
    m_cuesOn = on;
    Q_EMIT changed();
}

void StepRunner::cue(PracticeCues::Moment moment)
{
    if (!m_cuesOn || !m_cues)
        return;
    m_cues->moment(moment);
}

void StepRunner::save(qint64 ms)
{
    if (m_saved)
        return;
    m_saved = true;
    if (m_record)
        m_record(roundedSecs(ms));
}
