/*
 * Turns the answer that ranks sweeteners into typed entries and chooses the colour for a verdict.
 * readSweetenersAnswer checks from the outside in and stops at the first thing it cannot read, so
 * a caller gets a whole ranking or a failure text, never half a list. The values an entry must
 * have pass through shown; the verdict is kept apart as an optional, which verdictColour can take
 * as it is.
 */
#include "engine/diet/Sweeteners.h"

namespace {

// A value shown as it is: any text, number or truth value, never a list or an object.
std::optional<QString> shown(const Json& entry, const char* key)
{
    const Json* v = json::member(entry, key);
    if (!v || v->is_null() || v->is_array() || v->is_object())
        return std::nullopt;
    return json::textForm(*v);
}

} // namespace

Result<SweetenersAnswer> readSweetenersAnswer(const Json& answer)
{
    using Failure = Result<SweetenersAnswer>;
    if (!answer.is_object())
        return Failure::failure(QStringLiteral("not an object"));
    SweetenersAnswer out;
    const Json* reason = json::member(answer, "reason");
    if (!reason || !reason->is_string())
        return Failure::failure(QStringLiteral("no reason"));
    out.reason = json::toQString(*reason);
    // Conditions may be absent, which leaves the list empty; once given, a single entry that is no
    // text fails the whole answer.
    if (const Json* conditions = json::member(answer, "conditions")) {
        if (!conditions->is_array())
            return Failure::failure(QStringLiteral("the conditions are not a list"));
        for (const Json& c : *conditions) {
            if (!c.is_string())
                return Failure::failure(QStringLiteral("a condition is not a text"));
            out.conditions << json::toQString(c);
        }
    }
    const Json* list = json::member(answer, "sweeteners");
    if (!list || !list->is_array())
        return Failure::failure(QStringLiteral("no sweeteners"));
    // The pick is not checked here: without one the answer still reads, and no entry is marked.
    const Json* pick = json::member(answer, "pick");
    out.sweeteners.reserve(list->size());
    for (const Json& entry : *list) {
        if (!entry.is_object())
            return Failure::failure(QStringLiteral("a sweetener is not an object"));
        SweetenerEntry s;
        // The two arrays run in step: keys[i] is read into *into[i], so "gi" at index 2 fills
        // s.gi. A new value needs its place in both, at the same index.
        const char* keys[] = {"key", "name", "gi", "kcal", "speed", "diabetic", "note"};
        QString* into[] = {&s.key, &s.name, &s.gi, &s.kcal, &s.speed, &s.diabetic, &s.note};
        for (size_t i = 0; i < std::size(keys); ++i) {
            std::optional<QString> v = shown(entry, keys[i]);
            if (!v)
                return Failure::failure(QStringLiteral("a sweetener lacks its %1").arg(QString::fromLatin1(keys[i])));
            *into[i] = std::move(*v);
        }
        if (const Json* verdict = json::member(entry, "verdict")) {
            if (!verdict->is_string())
                return Failure::failure(QStringLiteral("a verdict is not a text"));
            s.verdict = json::toQString(*verdict);
        }
        // The star goes to the entry whose key is the pick itself, not merely the same text of another type.
        s.picked = pick && *pick == *json::member(entry, "key");
        out.sweeteners.push_back(std::move(s));
    }
    return out;
}

// No verdict and an unknown one share the last colour, so "Best" with a capital gets the same
// outline as none.
quint32 verdictColour(const std::optional<QString>& verdict)
{
    if (verdict) {
        if (*verdict == u"best")
            return 0xFF2BF0A0u;
        if (*verdict == u"avoid")
            return 0xFFFF4D6Du;
        if (*verdict == u"caution" || *verdict == u"energy-only")
            return 0xFFFFB23Fu;
    }
    return 0xFF34D399u;
}
