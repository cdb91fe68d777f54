#include "engine/clients/Client.h"

#include "utils/DayKey.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace {

struct TextMember
{
    std::string_view key;
    QString Client::*field;
};
struct ListMember
{
    std::string_view key;
    Json Client::*field;
};
const TextMember kTexts[] = {{"id", &Client::id},     {"name", &Client::name},          {"phone", &Client::phone},
                             {"age", &Client::age},   {"goal", &Client::goal},          {"notes", &Client::notes},
                             {"next", &Client::next}, {"plan_name", &Client::planName}, {"created", &Client::created}};
const ListMember kPlanLists[] = {{"yoga", &Client::yoga}, {"breath", &Client::breath}, {"habits", &Client::habits}};
constexpr std::string_view kSessions = "sessions";
// The members in the order they are stored.
constexpr std::array<std::string_view, 14> kOrder = {"id",     "name",   "phone",    "age",       "goal",
                                                     "notes",  "next",   "cautions", "plan_name", "yoga",
                                                     "breath", "habits", "sessions", "created"};

const TextMember* textMember(std::string_view key)
{
    for (const TextMember& m : kTexts)
        if (m.key == key)
            return &m;
    return nullptr;
}

const ListMember* listMember(std::string_view key)
{
    for (const ListMember& m : kPlanLists)
        if (m.key == key)
            return &m;
    return nullptr;
}

bool isText(std::string_view key)
{
    return textMember(key) != nullptr;
}

bool isKnown(std::string_view key)
{
    return key == "cautions" || key == kSessions || isText(key) || listMember(key);
}

bool isStructured(const Json& value)
{
    return value.is_object() || value.is_array();
}

// A text member reads absent or null as empty and any other value as its text form.
QString readText(const Json* value)
{
    return !value || value->is_null() ? QString() : json::textForm(*value);
}

// "cautions": a list of texts, each element in its text form; null reads as none. The caller has refused any
// other value.
QStringList readCautions(const Json* value)
{
    QStringList out;
    if (value && value->is_array())
        for (const Json& e : *value)
            out << json::textForm(e);
    return out;
}

// Whether the stored value is in another form than this version writes, yet reads whole: a number, true, false or
// null where a text is kept, null or such scalars among the cautions, null for a plan list or the sessions. Such a
// member is written back as it was stored. (An object or list where a text is kept, or a list element of the
// wrong kind, is read flattened or dropped: the book is kept aside and the user told instead.)
bool keptAsStored(std::string_view key, const Json& value)
{
    if (isText(key))
        return value.is_primitive() && !value.is_string();
    if (value.is_null())
        return true;
    if (key != "cautions" || !value.is_array())
        return false;
    bool other = false;
    for (const Json& e : value) {
        if (isStructured(e))
            return false;
        other = other || !e.is_string();
    }
    return other;
}

const QString* textField(const Client& c, std::string_view key)
{
    const TextMember* m = textMember(key);
    return m ? &(c.*(m->field)) : nullptr;
}

const Json* listField(const Client& c, std::string_view key)
{
    const ListMember* m = listMember(key);
    return m ? &(c.*(m->field)) : nullptr;
}

// The member's value as this version writes it.
Json writtenValue(const Client& c, std::string_view key)
{
    if (const QString* text = textField(c, key))
        return json::fromString(*text);
    if (const Json* list = listField(c, key))
        return *list;
    if (key == kSessions)
        return c.sessions.list();
    Json cautions = Json::array();
    for (const QString& e : c.cautions)
        cautions.push_back(json::fromString(e));
    return cautions;
}

// Whether the member still holds what reading `stored` gave it, so that writing `stored` back loses no change.
bool readsAs(const Client& c, std::string_view key, const Json& stored)
{
    if (const QString* text = textField(c, key))
        return *text == readText(&stored);
    if (const Json* list = listField(c, key))
        return *list == objectsOf(stored);
    if (key == kSessions)
        return c.sessions == SessionList(stored);
    return c.cautions == readCautions(&stored);
}

// The member's stored text, when it is to be written as stored; none when it is to be written as it reads now.
const Client::Stored* storedForm(const Client& c, std::string_view key, Json* parsed = nullptr)
{
    for (const Client::Stored& s : c.asStored) {
        if (s.key != key)
            continue;
        const Result<Json> value = json::parse(s.value);
        if (!value || !readsAs(c, key, *value))
            return nullptr;
        if (parsed)
            *parsed = *value;
        return &s;
    }
    return nullptr;
}

// The name a member's key text gives, or none when it is no JSON string. Keys of this version are plain, so the
// common key is taken as it stands; one written with escapes is decoded.
std::optional<std::string> keyName(const QByteArray& keyText)
{
    if (keyText.size() >= 2 && keyText.front() == '"' && keyText.back() == '"' && !keyText.contains('\\'))
        return std::string(keyText.constData() + 1, size_t(keyText.size() - 2));
    const Result<Json> name = json::parse(keyText);
    if (!name || !name->is_string())
        return std::nullopt;
    return name->get<std::string>();
}

} // namespace

QString istYmd(const QDateTime& moment)
{
    // A fixed offset from UTC, as the book has always kept its days: no zone rules are involved.
    return dayKey(moment.toUTC().addSecs(19800).date());
}

SessionList::SessionList(const Json& list)
{
    if (!list.is_array() || list.empty())
        return;
    if (std::all_of(list.begin(), list.end(), [](const Json& e) { return e.is_object(); }))
        m_text = json::dumpBytes(list); // not copied first
    else if (const Json objects = objectsOf(list); !objects.empty())
        m_text = json::dumpBytes(objects);
}

Json SessionList::list(qsizetype most) const
{
    if (empty() || most == 0)
        return Json::array();
    if (most < 0)
        return json::parse(m_text).value(); // written by this class: it reads
    // The list's own text, read element by element where it stands: a list of clients reads the newest session
    // of each.
    Json out = Json::array();
    for (const auto& [at, size] : json::elementsOf(m_text, most))
        out.push_back(Json::parse(m_text.constData() + at, m_text.constData() + at + size, nullptr, false));
    return out;
}

Json SessionList::first() const
{
    const Json newest = list(1);
    return newest.empty() ? Json() : newest.front();
}

QByteArray SessionList::text() const
{
    return empty() ? QByteArrayLiteral("[]") : m_text;
}

void SessionList::prepend(const Json& entry)
{
    // The compact text of a list is its elements' compact texts between brackets, joined by commas.
    const QByteArray added = json::dumpBytes(entry);
    QByteArray out;
    out.reserve(added.size() + m_text.size() + 2);
    out += '[';
    out += added;
    if (empty()) {
        out += ']';
    } else {
        out += ',';
        out.append(m_text.constData() + 1, m_text.size() - 1); // the others and the closing bracket
    }
    m_text = std::move(out);
}

bool SessionList::removeAt(qsizetype index)
{
    if (empty() || index < 0)
        return false;
    const QList<json::Span> elements = json::elementsOf(m_text);
    if (index >= elements.size())
        return false;
    if (elements.size() == 1) {
        m_text.clear();
        return true;
    }
    // With the comma after it, or the one before it for the last.
    const auto [at, size] = elements.at(index);
    const bool last = index + 1 == elements.size();
    const qsizetype from = last ? at - 1 : at;
    const qsizetype to = last ? at + size : elements.at(index + 1).first;
    m_text.remove(from, to - from);
    return true;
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
    Json o = Json::object();
    for (const std::string_view key : kOrder) {
        Json stored;
        o[std::string(key)] = storedForm(*this, key, &stored) ? std::move(stored) : writtenValue(*this, key);
    }
    return o;
}

QByteArray Client::toJsonBytes() const
{
    QByteArray out;
    appendJsonBytes(out);
    return out;
}

void Client::appendJsonBytes(QByteArray& out) const
{
    out += '{';
    bool first = true;
    for (const std::string_view key : kOrder) {
        if (!std::exchange(first, false))
            out += ',';
        out += '"';
        out.append(key.data(), qsizetype(key.size()));
        out += "\":";
        if (const Stored* stored = storedForm(*this, key))
            out += stored->value;
        else if (key == kSessions)
            out += sessions.text();
        else if (const Json* list = listField(*this, key))
            out += json::dumpBytes(*list); // not copied first
        else
            out += json::dumpBytes(writtenValue(*this, key));
    }
    for (const auto& [key, value] : unknown) {
        out += ',';
        out += key;
        out += ':';
        out += value;
    }
    out += '}';
}

bool Client::readsWhole(const Json& object, const json::RawMembers* raw)
{
    for (const TextMember& m : kTexts)
        if (const Json* v = json::member(object, m.key.data()); v && isStructured(*v))
            return false;
    if (const Json* list = json::member(object, "cautions"); list && list->is_array())
        for (const Json& e : *list)
            if (isStructured(e))
                return false;
    for (const std::string_view key : {kPlanLists[0].key, kPlanLists[1].key, kPlanLists[2].key, kSessions}) {
        const Json* list = json::member(object, key.data());
        if (!list || list->is_null())
            continue;
        if (!list->is_array())
            return false;
        for (const Json& e : *list)
            if (!e.is_object())
                return false;
    }
    if (!raw) {
        // Only the stored text keeps a number as it was written (1e308 reads back as 1e+308).
        for (const std::string_view key : kOrder)
            if (const Json* v = json::member(object, key.data()); v && keptAsStored(key, *v))
                return false;
        return true;
    }
    // A member written twice is read once: the other one would not be written back.
    std::array<bool, kOrder.size()> seen{};
    for (const auto& member : *raw) {
        const std::optional<std::string> name = keyName(member.first);
        if (!name)
            continue;
        const auto at = std::find(kOrder.begin(), kOrder.end(), std::string_view(*name));
        if (at == kOrder.end())
            continue;
        if (std::exchange(seen[size_t(at - kOrder.begin())], true))
            return false;
    }
    return true;
}

Result<Client> Client::fromJson(const Json& object, const json::RawMembers* raw)
{
    Client c;
    const Json* cautionList = json::member(object, "cautions");
    if (cautionList && !cautionList->is_null() && !cautionList->is_array())
        return Result<Client>::failure(QStringLiteral("\"cautions\" is not a list"));
    for (const TextMember& m : kTexts)
        c.*(m.field) = readText(json::member(object, m.key.data()));
    c.cautions = readCautions(cautionList);
    for (const ListMember& m : kPlanLists)
        c.*(m.field) = objectsOf(json::array(object, m.key.data()));
    c.sessions = SessionList(json::array(object, kSessions.data()));

    QList<std::pair<std::string, QByteArray>> rawKnown; // this version's members as written, the last of a key last
    if (raw) {
        for (const auto& [key, value] : *raw) {
            const std::optional<std::string> name = keyName(key);
            if (!name)
                continue;
            if (isKnown(*name))
                rawKnown.append({*name, value});
            else
                c.unknown.append({key, value});
        }
    } else if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!isKnown(it.key()))
                c.unknown.append({json::dumpBytes(Json(it.key())), json::dumpBytes(it.value())});
    }
    for (const std::string_view key : kOrder) {
        const Json* value = json::member(object, key.data());
        if (!value || !keptAsStored(key, *value))
            continue;
        // A key written twice reads as its last value, as the parser keeps it.
        QByteArray text;
        for (const auto& [name, written] : rawKnown)
            if (name == key)
                text = written;
        if (text.isNull())
            text = json::dumpBytes(*value);
        c.asStored.append({std::string(key), std::move(text)});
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
