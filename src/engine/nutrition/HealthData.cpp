/*
 * Turns three JSON documents (foods, nutrients, conditions) into one in-memory reference with
 * lookups by key. Each document is checked while it is read, and the first hard error ends the
 * whole parse with a message naming the document. The lookups are built last, from the finished
 * lists. Loading reads the texts through an exchangeable reader and keeps the latest successful
 * result in a single process-wide slot, shared with callers as a read-only pointer.
 */
#include "engine/nutrition/HealthData.h"

#include "platform/VexoContent.h"

#include <algorithm>
#include <optional>

namespace {

using Fail = std::optional<QString>;

QString at(const char* doc, const QString& where)
{
    return QString::fromLatin1(doc) + QStringLiteral(": ") + where;
}

QString quoted(const char* key)
{
    return u'"' + QString::fromUtf8(key) + u'"';
}

// The document name is put in front of the parser's message too, so an error can be traced to one
// of the three inputs.
Result<Json> object(const QString& text, const char* doc)
{
    Result<Json> parsed = json::parse(text);
    if (!parsed)
        return Result<Json>::failure(at(doc, parsed.error()));
    if (!parsed->is_object())
        return Result<Json>::failure(at(doc, QStringLiteral("not an object")));
    return parsed;
}

// A list of texts; an absent member gives an empty list only when it is optional.
Fail textList(const Json& obj, const char* key, bool required, QStringList& out, const QString& where)
{
    const Json* v = json::member(obj, key);
    // For an optional member null means absent. A required member that is null passes this test
    // and is reported below as not a list.
    if (!v || (v->is_null() && !required)) {
        if (required)
            return where + QStringLiteral(": ") + quoted(key) + QStringLiteral(" is missing");
        return std::nullopt;
    }
    if (!v->is_array())
        return where + QStringLiteral(": ") + quoted(key) + QStringLiteral(" is not a list");
    for (const Json& e : *v) {
        if (!e.is_string())
            return where + QStringLiteral(": ") + quoted(key) + QStringLiteral(" holds a value that is not a text");
        // Texts are appended as they are checked, so a later bad element leaves a partly filled
        // list; the callers then give up the whole result.
        out << json::toQString(e);
    }
    return std::nullopt;
}

Fail text(const Json& obj, const char* key, bool required, QString& out, const QString& where)
{
    const Json* v = json::member(obj, key);
    // Null is treated as in textList. An absent optional text leaves the target as it was, which
    // is empty for a newly made entry.
    if (!v || (v->is_null() && !required)) {
        if (required)
            return where + QStringLiteral(": ") + quoted(key) + QStringLiteral(" is missing");
        return std::nullopt;
    }
    if (!v->is_string())
        return where + QStringLiteral(": ") + quoted(key) + QStringLiteral(" is not a text");
    out = json::toQString(*v);
    return std::nullopt;
}

QString keyText(const std::string& k)
{
    return QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size()));
}

Fail parseFoods(const Json& doc, HealthData& d)
{
    const Json* list = json::member(doc, "foods");
    if (!list || !list->is_array())
        return at("foods.json", QStringLiteral("\"foods\" is not a list"));
    d.foods.reserve(list->size());
    for (const Json& e : *list) {
        // An element that is not an object fails the document, whereas an object with unusable
        // fields is merely skipped below.
        if (!e.is_object())
            return at("foods.json", QStringLiteral("a food is not an object"));
        const Json* n = json::member(e, "n");
        const Json* c = json::member(e, "c");
        const Json* v = json::member(e, "v");
        // A food that cannot be named or filed is left out rather than failing the whole reference.
        if (!n || !n->is_string() || n->get_ref<const std::string&>().empty() || !c || !c->is_string() ||
            c->get_ref<const std::string&>().empty())
            continue;
        // Missing or null values are accepted and become an empty object, so the food stays listed
        // without figures. A number, text or list in this place drops the food.
        if (v && !v->is_object() && !v->is_null())
            continue;
        d.foods.push_back({json::toQString(*n), json::toQString(*c), v && v->is_object() ? *v : Json::object()});
    }
    const Json* labels = json::member(doc, "labels");
    // The labels object is required even if it is empty, and one label that is not a text fails
    // the document.
    if (!labels || !labels->is_object())
        return at("foods.json", QStringLiteral("\"labels\" is not an object"));
    for (const auto& [key, value] : labels->items()) {
        if (!value.is_string())
            return at("foods.json",
                      QStringLiteral("the label of \"") + keyText(key) + QStringLiteral("\" is not a text"));
        d.labels.emplace_back(keyText(key), json::toQString(value));
    }
    return std::nullopt;
}

Fail parseNutrients(const Json& doc, HealthData& d)
{
    const QString where = QStringLiteral("nutrients.json");
    if (Fail f = textList(doc, "order", true, d.order, where))
        return f;
    if (Fail f = textList(doc, "groups", true, d.groups, where))
        return f;
    const Json* effects = json::member(doc, "effects");
    if (!effects || !effects->is_object())
        return at("nutrients.json", QStringLiteral("\"effects\" is not an object"));
    for (const auto& [key, value] : effects->items()) {
        // Entries that are not objects are passed over without an error; one that is an object
        // must have a group and a label, while its three lists may be absent.
        if (!value.is_object())
            continue;
        // The entry's key becomes part of the message, for example: nutrients.json: "iron":
        // "label" is missing.
        const QString entry = where + QStringLiteral(": \"") + keyText(key) + u'"';
        NutrientEffect e;
        if (Fail f = text(value, "group", true, e.group, entry))
            return f;
        if (Fail f = text(value, "label", true, e.label, entry))
            return f;
        if (Fail f = textList(value, "deficiency", false, e.deficiency, entry))
            return f;
        if (Fail f = textList(value, "excess", false, e.excess, entry))
            return f;
        if (Fail f = textList(value, "sources", false, e.sources, entry))
            return f;
        d.effects.emplace_back(keyText(key), std::move(e));
    }
    return std::nullopt;
}

Fail parseConditions(const Json& doc, HealthData& d)
{
    // The conditions are the members of the document itself, with no list around them, so a
    // top-level member that is not an object is simply skipped.
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_object())
            continue;
        const QString entry = QStringLiteral("conditions.json: \"") + keyText(key) + u'"';
        Condition c;
        c.key = keyText(key);
        if (Fail f = text(value, "label", true, c.label, entry))
            return f;
        if (Fail f = text(value, "note", false, c.note, entry))
            return f;
        if (Fail f = textList(value, "prefer", false, c.prefer, entry))
            return f;
        if (Fail f = textList(value, "avoid", false, c.avoid, entry))
            return f;
        d.conditions.push_back(std::move(c));
    }
    return std::nullopt;
}

// Holds one result at a time. The key is an address that is only compared, never dereferenced, so
// it can be of any type.
struct Cache
{
    const void* key = nullptr;
    std::shared_ptr<const HealthData> data;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Name and path are taken by value so that the coroutine owns them across its suspension. The
// content files are held by pointer and must outlive the read.
QCoro::Task<QString> readContent(ContentFiles* content, QString name, QString assetPath)
{
    co_return co_await vexoContent(*content, std::move(name), std::move(assetPath));
}

} // namespace

// An unknown key gives an empty text, which the food sheet takes as its cue to fall back to the
// key itself.
QString HealthData::label(const QString& key) const
{
    const auto it = m_labelAt.constFind(key);
    return it == m_labelAt.cend() ? QString() : labels[static_cast<size_t>(*it)].second;
}

// The pointer refers to an element of this object's own list, so it is valid only while the object
// lives and the list is unchanged. An unknown key gives null.
const NutrientEffect* HealthData::effect(const QString& key) const
{
    const auto it = m_effectAt.constFind(key);
    return it == m_effectAt.cend() ? nullptr : &effects[static_cast<size_t>(*it)].second;
}

const Condition* HealthData::condition(const QString& key) const
{
    const auto it = m_conditionAt.constFind(key);
    return it == m_conditionAt.cend() ? nullptr : &conditions[static_cast<size_t>(*it)];
}

// Must run after the lists are complete. It stores positions rather than pointers, so the lookups
// still fit after the whole object has been copied or moved.
void HealthData::index()
{
    // A key that appears twice in a document keeps its first entry (a JSON parser keeps one of them anyway).
    for (size_t i = 0; i < labels.size(); ++i)
        m_labelAt.insert(labels[i].first, static_cast<qsizetype>(i));
    for (size_t i = 0; i < effects.size(); ++i)
        m_effectAt.insert(effects[i].first, static_cast<qsizetype>(i));
    for (size_t i = 0; i < conditions.size(); ++i)
        m_conditionAt.insert(conditions[i].key, static_cast<qsizetype>(i));
    QStringList cats;
    for (const Food& f : foods)
        cats << f.category;
    // std::unique removes only neighbouring duplicates, hence the sort first: Nuts, Fruit, Nuts
    // becomes Fruit, Nuts.
    std::sort(cats.begin(), cats.end());
    cats.erase(std::unique(cats.begin(), cats.end()), cats.end());
    m_categories = std::move(cats);
}

// The documents are checked in a fixed order, so with several bad ones only the first is reported.
// The partly filled object is dropped on failure and never reaches the caller.
Result<HealthData> HealthData::parse(const QString& foodsText, const QString& nutrientsText,
                                     const QString& conditionsText)
{
    HealthData d;
    Result<Json> foods = object(foodsText, "foods.json");
    if (!foods)
        return Result<HealthData>::failure(foods.error());
    if (Fail f = parseFoods(*foods, d))
        return Result<HealthData>::failure(*f);
    Result<Json> nutrients = object(nutrientsText, "nutrients.json");
    if (!nutrients)
        return Result<HealthData>::failure(nutrients.error());
    if (Fail f = parseNutrients(*nutrients, d))
        return Result<HealthData>::failure(*f);
    Result<Json> conditions = object(conditionsText, "conditions.json");
    if (!conditions)
        return Result<HealthData>::failure(conditions.error());
    if (Fail f = parseConditions(*conditions, d))
        return Result<HealthData>::failure(*f);
    d.index();
    return d;
}

QCoro::Task<Result<std::shared_ptr<const HealthData>>> HealthData::load(ContentFiles* content)
{
    using std::placeholders::_1;
    using std::placeholders::_2;
    // The address of the content files doubles as the cache key, so loading through a different
    // object reads the documents again.
    co_return co_await loadWith(content, std::bind(&readContent, content, _1, _2));
}

QCoro::Task<Result<std::shared_ptr<const HealthData>>> HealthData::loadWith(const void* cacheKey, Reader read)
{
    using Answer = Result<std::shared_ptr<const HealthData>>;
    // The slot is filled only at the end of a load, so a second call made while the first is still
    // waiting reads the documents as well, and whichever finishes last stays in the slot.
    if (cache().data && cache().key == cacheKey)
        co_return Answer(cache().data);
    // One after the other, in this order. A reader that fails outright fails the load like a bad document.
    QString foods, nutrients, conditions;
    // Exceptions derived from std::exception become an ordinary failure here, so callers have just
    // the result to check for them.
    try {
        foods = co_await read(QStringLiteral("foods.json"), QStringLiteral("assets/data/foods.json"));
        nutrients = co_await read(QStringLiteral("nutrients.json"), QStringLiteral("assets/data/nutrients.json"));
        conditions = co_await read(QStringLiteral("conditions.json"), QStringLiteral("assets/data/conditions.json"));
    } catch (const std::exception& e) {
        co_return Answer::failure(QString::fromUtf8(e.what()));
    }
    Result<HealthData> parsed = parse(foods, nutrients, conditions);
    if (!parsed)
        co_return Answer::failure(parsed.error());
    auto data = std::make_shared<const HealthData>(std::move(parsed).value());
    // Reached only after a successful parse, so a failure is not remembered and the next call
    // reads again. Callers still holding the previous data keep it alive through their own
    // pointer.
    cache() = {cacheKey, data};
    co_return Answer(data);
}

void HealthData::resetCache()
{
    // Gives up only the slot's share of the data; pointers already handed out stay valid, and the
    // next load reads afresh.
    cache() = {};
}
