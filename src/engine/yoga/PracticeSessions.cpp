/*
 * Turns the state of a step runner into what the breath, yoga and meditation players draw, and
 * ties the recorded time to a kind and a key. The base session owns the runner and gives it a
 * callback for the record. The subclasses keep no timing of their own: they derive sizes, texts
 * and jumps from the runner's step index and milliseconds. The free functions at the top hold no
 * state, so a breath session can also ask them how the circle will look at a later moment.
 */
#include "engine/yoga/PracticeSessions.h"

#include <algorithm>
#include <cmath>

double easeInOutBezier(double x)
{
    // Written as a negation so that NaN ends here too and gives 0.
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    // x(t) rises monotonically on 0..1, so halving the interval finds t; 40 halvings are far below a pixel.
    constexpr double x1 = 0.42, x2 = 0.58;
    const auto bx = [](double t) { return 3 * (1 - t) * (1 - t) * t * x1 + 3 * (1 - t) * t * t * x2 + t * t * t; };
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (bx(mid) < x ? lo : hi) = mid;
    }
    const double t = (lo + hi) / 2;
    // y1 = 0 and y2 = 1.
    return 3 * (1 - t) * t * t + t * t * t;
}

double breathCircleScale(const QList<PracticeStep>& steps, int index, qint64 stepMs)
{
    if (index < 0 || index >= steps.size())
        return 0.5;
    const PracticeStep& step = steps[index];
    // A step of 0 seconds is treated as one second, which keeps the divisions below away from
    // zero.
    const double length = double(std::max(1, step.secs)) * 1000;
    const double ms = double(std::max<qint64>(0, stepMs));
    if (step.still)
        return 0.72 + 0.03 * std::sin(ms / 700);
    if (step.pulse > 0) {
        // With 30 pulses in 60 s a pulse lasts 2000 ms: the circle jumps to 0.80 at its start, is
        // at 0.755 after 500 ms and sinks towards 0.62.
        const double perPulse = length / step.pulse;
        return 0.62 + 0.18 * (1 - std::fmod(ms, perPulse) / perPulse);
    }
    const QString label = step.label.toLower();
    const double e = easeInOutBezier(ms / length);
    if (label.startsWith(QLatin1String("inhale")))
        return 0.5 + 0.5 * e;
    // Only the step directly before counts: a hold that follows another hold gets 0.5, even when
    // an inhale came before both.
    if (label.startsWith(QLatin1String("hold")))
        return index == 0 || steps[index - 1].label.toLower().startsWith(QLatin1String("inhale")) ? 1.0 : 0.5;
    if (label.startsWith(QLatin1String("rest")))
        return 0.6;
    return 1 - 0.5 * e;
}

std::optional<int> pulseCount(const PracticeStep& step, qint64 stepMs)
{
    if (step.pulse < 1)
        return std::nullopt;
    const double length = double(std::max(1, step.secs)) * 1000;
    // Counts completed pulses: 5 s into 30 pulses over 60 s is 2.5, so 2. The clamp keeps a late
    // tick's overshoot from counting past the last pulse.
    const double count = std::floor(double(std::max<qint64>(0, stepMs)) / length * step.pulse);
    return int(std::clamp(count, 0.0, double(step.pulse)));
}

PracticeSession::PracticeSession(QString kind, Json subject, QList<PracticeStep> steps, const Clock& clock,
                                 PracticeCues* cues, PracticeRecorder recorder, QObject* parent)
    : QObject(parent)
    , m_kind(std::move(kind))
    , m_subject(std::move(subject))
{
    // The callback captures copies instead of the session, so a record made while the session is
    // being destroyed does not reach into its members.
    const QString key = logKey();
    const QString what = m_kind;
    auto record = std::move(recorder.session);
    m_runner = std::make_unique<StepRunner>(std::move(steps), clock, cues, [record, what, key](qint64 secs) {
        // Handed over without waiting for the save; the log drops what is too short to count.
        if (record)
            record(what, key, secs);
    });
}

PracticeSession::~PracticeSession()
{
    // Records a started practice that has not been saved yet. The runner's own destructor calls
    // leave() again, which then does nothing.
    m_runner->leave();
}

QString PracticeSession::logKey() const
{
    return json::text(m_subject, "key");
}

QString PracticeSession::title() const
{
    return json::text(m_subject, "name");
}

QString PracticeSession::progressText() const
{
    return practiceClock(m_runner->elapsedMs()) + QStringLiteral(" / ") + practiceClock(m_runner->totalMs());
}

BreathSession::BreathSession(Json breath, QList<PracticeStep> steps, const Clock& clock, PracticeCues* cues,
                             PracticeRecorder recorder, QObject* parent)
    : PracticeSession(QStringLiteral("breath"), std::move(breath), std::move(steps), clock, cues, std::move(recorder),
                      parent)
{}

double BreathSession::circleScale() const
{
    return breathCircleScale(runner().steps(), runner().stepIndex(), runner().stepMs());
}

QString BreathSession::sideText() const
{
    const PracticeStep* step = runner().currentStep();
    if (!step || !step->hasSide())
        return {};
    return step->side == QLatin1String("left") ? QStringLiteral("Left nostril") : QStringLiteral("Right nostril");
}

QString BreathSession::counterText() const
{
    const PracticeStep* step = runner().currentStep();
    if (!step)
        return practiceClock(0);
    if (const auto n = pulseCount(*step, runner().stepMs()))
        return QString::number(*n) + QStringLiteral(" / ") + QString::number(step->pulse);
    return practiceClock(runner().stepLeftMs());
}

// Works out when the texts turn next, then looks through the ticks before that moment for an
// earlier move of the circle or the bar. The answer may be shorter than a tick; the runner raises
// what a pacer returns to at least one.
qint64 BreathSession::nextChangeMs(double radiusPx, double barPx) const
{
    const StepRunner& r = runner();
    const PracticeStep* step = r.currentStep();
    const qint64 left = r.stepLeftMs();
    if (!step || left <= 0 || r.totalMs() <= 0)
        return StepRunner::tickMs;
    const qint64 stepMs = r.stepMs();
    const qint64 elapsed = r.elapsedMs();
    const qint64 length = r.stepLengthMs();

    // The texts turn at known moments. The counter's countdown turns on the step's whole seconds and the
    // clock line a millisecond after them, so both are woken for together.
    qint64 texts = StepRunner::maxWaitMs;
    if (step->pulse > 0) {
        const auto count = pulseCount(*step, stepMs).value_or(0);
        // Rounded up because a pulse can end between two milliseconds: 7 pulses in 10 s put the
        // first at 1428.57 ms, so the count has turned only at 1429.
        const double at = std::ceil(double(count + 1) * double(length) / step->pulse);
        texts = std::max<qint64>(1, qint64(at) - stepMs);
    } else {
        // With 4500 ms left the counter reads 0:05 and turns to 0:04 after 500 ms; the result is
        // 501, when the clock line has turned as well.
        texts = (left - 1) % 1000 + 2;
    }
    const qint64 shownSecs = (elapsed + 999) / 1000;
    texts = std::min(texts, shownSecs * 1000 + 1 - elapsed);

    const auto radius = [&](qint64 ms) {
        return radiusPx * std::clamp(breathCircleScale(r.steps(), r.stepIndex(), ms), 0.0, 1.2);
    };
    const auto bar = [&](qint64 ms) { return std::lround(double(ms) / double(r.totalMs()) * barPx); };
    const double radiusNow = radius(stepMs);
    const long barNow = bar(elapsed);
    // Bounded by the time left in the step, because the radius below is computed for the current
    // step index only.
    const qint64 until = std::min({texts, left, qint64(StepRunner::maxWaitMs)});
    // Each tick is compared with the present state, not with the tick before, so slow movement
    // adds up until it reaches a pixel. At most 19 ticks are tried.
    for (qint64 t = StepRunner::tickMs; t < until; t += StepRunner::tickMs)
        if (std::abs(radius(stepMs + t) - radiusNow) >= 1 || bar(elapsed + t) != barNow)
            return t;
    return until;
}

const char* BreathSession::closingText() const
{
    return "Notice how you feel now. Sit quietly for a few breaths before you get up.";
}

YogaSession::YogaSession(Json routine, QList<PracticeStep> steps, QString note, const Clock& clock, PracticeCues* cues,
                         PracticeRecorder recorder, QObject* parent)
    : PracticeSession(QStringLiteral("yoga"), std::move(routine), std::move(steps), clock, cues, std::move(recorder),
                      parent)
    , m_note(std::move(note))
{}

bool YogaSession::canPrevious() const
{
    return !runner().finished() && runner().stepIndex() >= 1;
}

bool YogaSession::canNext() const
{
    return !runner().finished() && runner().stepIndex() + 1 < runner().steps().size();
}

void YogaSession::previous()
{
    if (!canPrevious())
        return;
    // A step of no length is passed as soon as it is reached: going back lands on the step before it.
    const auto& steps = runner().steps();
    // From index 2 of steps lasting 30, 0 and 40 s the target becomes 0. The search stops at index
    // 0 whatever that step's length.
    int target = runner().stepIndex() - 1;
    while (target > 0 && steps[target].secs <= 0)
        --target;
    runner().jump(target);
}

void YogaSession::next()
{
    // Steps of no length need no skipping in this direction, since a running runner crosses them
    // forwards by itself.
    if (canNext())
        runner().jump(runner().stepIndex() + 1);
}

const PracticeStep* YogaSession::nextPoseStep() const
{
    const auto& steps = runner().steps();
    for (int i = runner().stepIndex() + 1; i < steps.size(); ++i)
        if (!steps[i].rest)
            return &steps[i];
    return nullptr;
}

const Json* YogaSession::shownPose() const
{
    const PracticeStep* step = runner().currentStep();
    if (!step)
        return nullptr;
    // A rest carries no pose of its own, so the coming step's is used. The returned pointer is
    // borrowed from the runner's steps and must not outlive the session.
    if (step->rest) {
        const PracticeStep* coming = nextPoseStep();
        return coming && coming->pose ? coming->pose.get() : nullptr;
    }
    return step->pose.get();
}

double YogaSession::stepRing() const
{
    const qint64 length = runner().stepLengthMs();
    // 7.5 s into a 30 s step gives 0.75; a step of no length gives an empty ring.
    return length > 0 ? std::clamp(1 - double(runner().stepMs()) / double(length), 0.0, 1.0) : 0.0;
}

const char* YogaSession::closingText() const
{
    return "Rest for a moment, then get up slowly by rolling to one side.";
}

// 25 minutes with a bell every 10 become steps of 10, 10 and 5 minutes. The bell sounds on the
// change to a following step; the last step ends with the finish cue instead.
MeditationSession::MeditationSession(Json meditation, int minutes, int bell, const Clock& clock, PracticeCues* cues,
                                     PracticeRecorder recorder, QObject* parent)
    : PracticeSession(QStringLiteral("meditate"), std::move(meditation), meditationSteps(minutes, bell), clock, cues,
                      std::move(recorder), parent)
    , m_minutes(minutes)
    , m_bell(bell)
{
    // Each step of a meditation ends at an interval bell.
    runner().setStepMoment(PracticeCues::Moment::Bell);
}

qint64 MeditationSession::leftMs() const
{
    // A late last tick leaves its overshoot in the elapsed time, which can then exceed the total;
    // the lower bound keeps the countdown at 0.
    return std::max<qint64>(0, runner().totalMs() - runner().elapsedMs());
}

const char* MeditationSession::closingText() const
{
    return "Take a few slow breaths and open the eyes gently.";
}
