#include "engine/clients/Client.h"

#include "utils/DayKey.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 9> kTexts = {"id",    "name", "phone",     "age",    "goal",
                                                    "notes", "next", "plan_name", "created"};
constexpr std::array<std::string_view, 4> kObjectLists = {"yoga", "breath", "habits", "sessions"};

bool isKnown(std::string_view key)
{
    return key == "cautions" || std::find(kTexts.begin(), kTexts.end(), key) != kTexts.end() ||
           std::find(kObjectLists.begin(), kObjectLists.end(), key) != kObjectLists.end();
}

bool isStructured(const Json& value)
{
    return value.is_object() || value.is_array();
}

} // namespace

QString istYmd(const QDateTime& moment)
{
    // A fixed offset from UTC, as the book has always kept its days: no zone rules are involved.
    return dayKey(moment.toUTC().addSecs(19800).date());
}

Json objectsOf(const Json& value)
{
    Json out = Json::array();
    if (!value.is_array())
        return out;
    for (const Json& e : value)
        if (e.is_object())
            out.push_back(e);
    return out;
}

Json Client::toJson() const
{
    Json cautionList = Json::array();
    for (const QString& c : cautions)
        cautionList.push_back(json::fromString(c));
    Json o = Json::object();
    o["id"] = json::fromString(id);
    o["name"] = json::fromString(name);
    o["phone"] = json::fromString(phone);
    o["age"] = json::fromString(age);
    o["goal"] = json::fromString(goal);
    o["notes"] = json::fromString(notes);
    o["next"] = json::fromString(next);
    o["cautions"] = std::move(cautionList);
    o["plan_name"] = json::fromString(planName);
    o["yoga"] = yoga;
    o["breath"] = breath;
    o["habits"] = habits;
    o["sessions"] = sessions;
    o["created"] = json::fromString(created);
    return o;
}

QByteArray Client::toJsonBytes() const
{
    QByteArray out = json::dumpBytes(toJson());
    if (unknown.isEmpty())
        return out;
    out.chop(1); // the closing brace
    for (const auto& [key, value] : unknown)
        out += ',' + key + ':' + value;
    out += '}';
    return out;
}

bool Client::readsWhole(const Json& object)
{
    for (const std::string_view key : kTexts)
        if (const Json* v = json::member(object, key.data()); v && isStructured(*v))
            return false;
    if (const Json* list = json::member(object, "cautions"); list && list->is_array())
        for (const Json& e : *list)
            if (isStructured(e))
                return false;
    for (const std::string_view key : kObjectLists) {
        const Json* list = json::member(object, key.data());
        if (!list || list->is_null())
            continue;
        if (!list->is_array())
            return false;
        for (const Json& e : *list)
            if (!e.is_object())
                return false;
    }
    return true;
}

Result<Client> Client::fromJson(const Json& object, const json::RawMembers* raw)
{
    Client c;
    QStringList cautions;
    if (const Json* list = json::member(object, "cautions"); list && !list->is_null()) {
        if (!list->is_array())
            return Result<Client>::failure(QStringLiteral("\"cautions\" is not a list"));
        for (const Json& e : *list)
            cautions << json::textForm(e);
    }
    c.id = json::text(object, "id");
    c.name = json::text(object, "name");
    c.phone = json::text(object, "phone");
    c.age = json::text(object, "age");
    c.goal = json::text(object, "goal");
    c.notes = json::text(object, "notes");
    c.next = json::text(object, "next");
    c.cautions = std::move(cautions);
    c.planName = json::text(object, "plan_name");
    c.yoga = objectsOf(json::array(object, "yoga"));
    c.breath = objectsOf(json::array(object, "breath"));
    c.habits = objectsOf(json::array(object, "habits"));
    c.sessions = objectsOf(json::array(object, "sessions"));
    c.created = json::text(object, "created");
    if (raw) {
        for (const auto& [key, value] : *raw) {
            const Result<Json> name = json::parse(key);
            if (name && name->is_string() && !isKnown(name->get_ref<const std::string&>()))
                c.unknown.append({key, value});
        }
    } else if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!isKnown(it.key()))
                c.unknown.append({json::dumpBytes(Json(it.key())), json::dumpBytes(it.value())});
    }
    return c;
}

bool clientMatches(const Client& client, const QString& query)
{
    if (query.isEmpty())
        return true;
    const QString q = query.toLower();
    return client.name.toLower().contains(q) || client.phone.contains(q);
}

QString clientInitial(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : name.size()).toUpper();
}
