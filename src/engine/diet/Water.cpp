/*
 * Checks the water and drinks plan and copies it into plain texts for the page. readWaterAnswer
 * goes through the environments, the conditions and then the parts of the plan, and the first part
 * that cannot be read ends it with a failure naming that part. The helpers return an empty
 * optional for a bad value, so each group is read first, tested together and only then unpacked.
 * waterItemParts builds an item's second line and is also open to other callers.
 */
#include "engine/diet/Water.h"

namespace {

// A value shown as it is: a text, number or truth value; never null, a list or an object.
std::optional<QString> scalar(const Json* v)
{
    if (!v || v->is_null() || v->is_array() || v->is_object())
        return std::nullopt;
    return json::textForm(*v);
}

// All or nothing: one entry that is null, a list or an object spoils the whole list, while an
// empty list is fine. Numbers and truth values are taken in their text form.
std::optional<QStringList> texts(const Json* v)
{
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList out;
    for (const Json& e : *v) {
        std::optional<QString> s = scalar(&e);
        if (!s)
            return std::nullopt;
        out << *s;
    }
    return out;
}

// An optional member may be absent or null; anything but a plain value is a broken answer.
bool optionalScalar(const Json& obj, const char* key)
{
    const Json* v = json::member(obj, key);
    return !v || v->is_null() || scalar(v).has_value();
}

std::optional<std::vector<WaterItem>> items(const Json* v)
{
    if (!v || !v->is_array())
        return std::nullopt;
    std::vector<WaterItem> out;
    for (const Json& item : *v) {
        if (!item.is_object())
            return std::nullopt;
        std::optional<QString> name = scalar(json::member(item, "name"));
        if (!name)
            return std::nullopt;
        // These must be checked before waterItemParts runs, because it leaves out whatever is no
        // plain value and would hide a broken member.
        for (const char* key : {"qty", "freq", "when", "note"}) {
            if (!optionalScalar(item, key))
                return std::nullopt;
        }
        out.push_back({*name, waterItemParts(item)});
    }
    return out;
}

} // namespace

QStringList waterItemParts(const Json& item)
{
    QStringList parts;
    // The order here is the order on the line. With "1 glass", "daily", "—" and an empty note the
    // parts are "1 glass" and "daily".
    for (const char* key : {"qty", "freq", "when"}) {
        std::optional<QString> v = scalar(json::member(item, key));
        if (v && *v != u"—")
            parts << *v;
    }
    // Only the note is dropped when empty; an empty quantity, frequency or time stays as an empty
    // part.
    if (std::optional<QString> note = scalar(json::member(item, "note")); note && !note->isEmpty())
        parts << *note;
    return parts;
}

Result<WaterAnswer> readWaterAnswer(const Json& answer)
{
    using Failure = Result<WaterAnswer>;
    const auto broken = [](const char* what) { return Failure::failure(QString::fromLatin1(what)); };
    if (!answer.is_object())
        return broken("not an object");
    WaterAnswer out;
    const Json* envs = json::member(answer, "environments");
    // An empty list fails as well, since the page needs at least one environment to choose from.
    if (!envs || !envs->is_array() || envs->empty())
        return broken("no environments to choose from");
    for (const Json& e : *envs) {
        // The key must be a real text, while the label may be any plain value because it is only
        // shown.
        const Json* key = json::member(e, "key");
        std::optional<QString> label = scalar(json::member(e, "label"));
        if (!key || !key->is_string() || !label)
            return broken("an environment cannot be read");
        out.environments.append({json::toQString(*key), *label});
    }
    // Conditions are the one optional member at the top level: absent leaves the list empty, but
    // anything other than a list of plain values fails.
    if (const Json* conditions = json::member(answer, "conditions")) {
        std::optional<QStringList> list = texts(conditions);
        if (!list)
            return broken("the conditions are not a list of texts");
        out.conditions = *list;
    }
    const Json* plan = json::member(answer, "plan");
    if (!plan || !plan->is_object())
        return broken("no plan");

    const Json* water = json::member(*plan, "water");
    if (!water || !water->is_object())
        return broken("no water");
    std::optional<QString> glasses = scalar(json::member(*water, "glasses"));
    // Litres are kept as a number, unlike the glasses beside them, so a value json::number cannot
    // read fails the card.
    std::optional<double> litres = json::number(*water, "litres");
    std::optional<QStringList> schedule = texts(json::member(*water, "schedule"));
    std::optional<QString> waterNote = scalar(json::member(*water, "note"));
    if (!glasses || !litres || !schedule || !waterNote)
        return broken("the water card cannot be read");
    out.glasses = *glasses;
    out.litres = *litres;
    out.schedule = *schedule;
    out.waterNote = *waterNote;

    const Json* fruits = json::member(*plan, "fruits");
    if (!fruits || !fruits->is_object())
        return broken("no fruits");
    std::optional<QString> servings = scalar(json::member(*fruits, "servings"));
    std::optional<QStringList> when = texts(json::member(*fruits, "when"));
    std::optional<QStringList> picks = texts(json::member(*fruits, "picks"));
    std::optional<QString> fruitNote = scalar(json::member(*fruits, "note"));
    if (!servings || !when || !picks || !fruitNote)
        return broken("the fruit card cannot be read");
    out.servings = *servings;
    out.fruitWhen = *when;
    out.picks = *picks;
    out.fruitNote = *fruitNote;

    auto beverages = items(json::member(*plan, "beverages"));
    auto snacks = items(json::member(*plan, "snacks"));
    auto detox = items(json::member(*plan, "detox"));
    std::optional<QStringList> activities = texts(json::member(*plan, "activities"));
    // An empty list passes here, as only a missing or unreadable one gives no value; all four must
    // be present before they are unpacked below.
    if (!beverages || !snacks || !detox || !activities)
        return broken("a list of the plan cannot be read");
    out.beverages = std::move(*beverages);
    out.snacks = std::move(*snacks);
    out.detox = std::move(*detox);
    out.activities = *activities;
    return out;
}
