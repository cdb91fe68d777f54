#include "engine/yoga/PracticeSteps.h"

#include "engine/yoga/YogaData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int maxRounds = 10000;
constexpr int maxStepSecs = 3600;

// A whole number that fits an int, or nullopt (also for 4.0: the document's seconds are integers).
std::optional<int> wholeInt(const Json& obj, const char* key)
{
    const Json* v = json::member(obj, key);
    if (!v || !v->is_number_integer())
        return std::nullopt;
    if (v->is_number_unsigned())
        return v->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                   ? std::optional<int>(int(v->get<std::uint64_t>()))
                   : std::nullopt;
    const auto i = v->get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(i);
}

} // namespace

QList<PracticeStep> breathTimeline(const Json& breath, double minutes, double pace)
{
    const Json& phases = json::array(breath, "phases");
    if (!std::isfinite(pace) || phases.empty())
        return {};
    if (!std::isfinite(minutes) || minutes < 0)
        minutes = 0;

    struct Phase
    {
        QString label;
        int secs;
        QString side;
        int pulse;
        bool still;
    };
    QList<Phase> cycleSteps;
    double cycle = 0;
    for (const Json& p : phases) {
        const auto secs = wholeInt(p, "secs");
        const Json* side = json::member(p, "side");
        const Json* pulse = json::member(p, "pulse");
        if (!p.is_object() || !secs || (side && !side->is_string()) || (pulse && !wholeInt(p, "pulse")))
            return {};
        cycle += *secs * pace;
        const double scaled = std::round(*secs * pace);
        cycleSteps.append({json::text(p, "do"), int(std::clamp(scaled, 1.0, double(maxStepSecs))),
                           side ? json::toQString(*side) : QString(), pulse ? std::max(0, *wholeInt(p, "pulse")) : 0,
                           json::str(p, "style") == QLatin1String("still")});
    }
    // A cycle of no length (a pace of 0, or only zero-second phases) has no number of rounds of its own: it is
    // played once, as a negative cycle (a pace below 0) is by the clamp.
    const int rounds = cycle > 0 ? int(std::clamp(std::round(minutes * 60 / cycle), 1.0, double(maxRounds))) : 1;

    QList<PracticeStep> steps;
    steps.reserve(qsizetype(rounds) * cycleSteps.size());
    for (int r = 0; r < rounds; ++r)
        for (const Phase& p : cycleSteps)
            steps.append(PracticeStep{p.label, p.secs, p.side, p.pulse, p.still, nullptr, false});
    return steps;
}

QList<PracticeStep> routineSteps(const YogaData& data, const Json& routine)
{
    QList<PracticeStep> steps;
    for (const Json& item : json::array(routine, "items")) {
        const Json* pose = data.pose(json::text(item, "pose"));
        const auto secs = wholeInt(item, "secs");
        // A pose of 0 seconds still gives its step (the runner passes it at once); a negative length is none.
        if (!pose || !secs || *secs < 0)
            continue;
        const auto shared = std::make_shared<const Json>(*pose);
        const bool sided = json::isTrue(*pose, "sides");
        const QStringList passes =
            sided ? QStringList{QStringLiteral("right"), QStringLiteral("left")} : QStringList{QString()};
        for (const QString& side : passes) {
            if (!steps.isEmpty() && data.restBetween() >= 0)
                steps.append(
                    PracticeStep{QStringLiteral("Change pose"), data.restBetween(), {}, 0, false, nullptr, true});
            steps.append(PracticeStep{json::text(*pose, "name"), *secs, side, 0, false, shared, false});
        }
    }
    return steps;
}

QList<PracticeStep> meditationSteps(int minutes, int bell)
{
    QList<PracticeStep> steps;
    const auto step = [](int mins) {
        return PracticeStep{QStringLiteral("Meditate"), mins * 60, {}, 0, true, nullptr, false};
    };
    // A day is the longest sitting the timer offers room for; beyond it the steps would overflow.
    minutes = std::min(minutes, 24 * 60);
    if (minutes <= 0)
        return steps;
    if (bell <= 0) {
        steps.append(step(minutes));
        return steps;
    }
    for (int left = minutes; left > 0; left -= bell)
        steps.append(step(std::min(bell, left)));
    return steps;
}

qint64 totalSecs(const QList<PracticeStep>& steps)
{
    qint64 sum = 0;
    for (const PracticeStep& s : steps)
        sum += s.secs;
    return sum;
}
