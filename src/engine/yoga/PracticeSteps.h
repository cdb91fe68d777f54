#pragma once

#include "utils/Json.h"

#include <QList>
#include <QString>
#include <memory>

class YogaData;

// One timed step of a practice.
struct PracticeStep
{
    QString label;      // a phase's "do" text, a pose's name, "Change pose" or "Meditate"; translated when shown
    int secs = 0;       // whole seconds
    QString side;       // "left" or "right" (a nostril or a body side); empty for none
    int pulse = 0;      // counted pulses that fill the step; 0 for none
    bool still = false; // no breathing motion
    std::shared_ptr<const Json> pose; // the pose object of a pose step; null otherwise
    bool rest = false;                // the "Change pose" rest between two pose steps

    bool hasSide() const { return !side.isEmpty(); }
};

// The steps of a breathing pattern played for `minutes` at `pace` (1.0 as taught, larger is slower). The
// number of rounds rests on the unrounded cycle, each step's length is rounded and kept within 1..3600 s, and
// the rounds within 1..10000; a cycle that is not longer than zero (only zero-second phases, a pace that is
// not above 0) gives one round. A pattern without phases, with malformed phases, or a pace that is not a
// number has no steps.
QList<PracticeStep> breathTimeline(const Json& breath, double minutes, double pace = 1.0);

// The steps of a routine: each item's pose for its seconds, both sides of a sided pose (right first), and a
// "Change pose" rest of the document's "rest_between" before every pose step but the first. Steps of 0 seconds
// are kept (the runner passes them at once); items whose pose is unknown or whose seconds are not a
// non-negative whole number add nothing.
QList<PracticeStep> routineSteps(const YogaData& data, const Json& routine);

// The meditation timer: `minutes` cut into steps of `bell` minutes (the last may be shorter), or one step
// when there is no bell.
QList<PracticeStep> meditationSteps(int minutes, int bell);

qint64 totalSecs(const QList<PracticeStep>& steps);
