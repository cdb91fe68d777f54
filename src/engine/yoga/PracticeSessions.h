#pragma once

#include "engine/yoga/PracticeRecorder.h"
#include "engine/yoga/StepRunner.h"
#include "utils/Json.h"

#include <QObject>
#include <memory>
#include <optional>

class Clock;
class PracticeCues;

// The standard ease-in-out timing curve: the cubic Bézier through (0, 0), (0.42, 0), (0.58, 1), (1, 1), at x
// in 0..1.
double easeInOutBezier(double x);

// The size of the breathing circle (1.0 is the full ring) for step `index` of `steps`, `stepMs` into it: a
// faint sway for a still step, a sawtooth per pulse for a pulsed step, else growing on an inhale, full on a
// hold after an inhale (or at the start), half on a hold after an exhale, 0.6 on a rest, shrinking otherwise.
double breathCircleScale(const QList<PracticeStep>& steps, int index, qint64 stepMs);
// Pulses counted so far in a pulsed step; nullopt for a step without pulses.
std::optional<int> pulseCount(const PracticeStep& step, qint64 stepMs);

// One played practice: its steps on a StepRunner, recorded once under its kind and the
// key of what is played ("breath", "yoga" or "meditate"). What a player page draws is read from here.
class PracticeSession : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PracticeSession)

public:
    ~PracticeSession() override;

    StepRunner& runner() { return *m_runner; }
    const StepRunner& runner() const { return *m_runner; }
    const Json& subject() const { return m_subject; } // the pattern, routine or meditation played
    const QString& kind() const { return m_kind; }
    QString logKey() const;
    QString title() const;                       // the subject's "name", untranslated
    QString progressText() const;                // "1:05 / 5:00"
    virtual const char* closingText() const = 0; // the finished view's line, untranslated

protected:
    PracticeSession(QString kind, Json subject, QList<PracticeStep> steps, const Clock& clock, PracticeCues* cues,
                    PracticeRecorder recorder, QObject* parent);

private:
    QString m_kind;
    Json m_subject;
    std::unique_ptr<StepRunner> m_runner;
};

class BreathSession final : public PracticeSession
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BreathSession)

public:
    BreathSession(Json breath, QList<PracticeStep> steps, const Clock& clock, PracticeCues* cues,
                  PracticeRecorder recorder, QObject* parent = nullptr);

    double circleScale() const;
    // "Left nostril" or "Right nostril" for a sided step, else empty; untranslated.
    QString sideText() const;
    // "12 / 30" for a pulsed step, else the step's countdown.
    QString counterText() const;
    // Milliseconds from now until the breath page looks different: the circle's radius moved by a device
    // pixel, the counter or the clock line turned, or the progress bar grew by a device pixel. radiusPx is
    // the full ring's radius and barPx the bar's width, both in device pixels. Within the current step; the
    // radius is looked at in whole ticks from now, the texts at the millisecond they turn.
    qint64 nextChangeMs(double radiusPx, double barPx) const;
    const char* closingText() const override;
};

class YogaSession final : public PracticeSession
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(YogaSession)

public:
    YogaSession(Json routine, QList<PracticeStep> steps, QString note, const Clock& clock, PracticeCues* cues,
                PracticeRecorder recorder, QObject* parent = nullptr);

    const QString& note() const { return m_note; } // shown on the first step only; empty for none
    bool canPrevious() const;
    bool canNext() const;
    void previous();
    void next();
    // The first pose step after the current step, or null.
    const PracticeStep* nextPoseStep() const;
    // The pose to show: the current step's, or during a rest the coming pose's; null when there is none.
    const Json* shownPose() const;
    // The ring: 1 at the start of a step, emptying to 0 at its end.
    double stepRing() const;
    const char* closingText() const override;

private:
    QString m_note;
};

class MeditationSession final : public PracticeSession
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MeditationSession)

public:
    MeditationSession(Json meditation, int minutes, int bell, const Clock& clock, PracticeCues* cues,
                      PracticeRecorder recorder, QObject* parent = nullptr);

    int minutes() const { return m_minutes; }
    int bell() const { return m_bell; }
    qint64 leftMs() const;
    QString leftText() const { return practiceClock(leftMs()); }
    const char* closingText() const override;

private:
    int m_minutes;
    int m_bell;
};
