#pragma once

#include "utils/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Every document, server answer and stored JSON value: member order and 2.0 versus 2 are kept.
using Json = nlohmann::ordered_json;

namespace json {

// Decodes a whole body as UTF-8; any malformed sequence (overlong, surrogate, truncated) fails.
std::optional<QString> decodeUtf8Strict(const QByteArray& bytes);

// Strict UTF-8, then JSON. The error text says which of the two failed. Linear in the text however many members
// an object has (see IndexedObject); a key given twice in one object keeps its first place and takes its last
// value, as nlohmann's own parser does.
Result<Json> parse(const QByteArray& bytes);
Result<Json> parse(const QString& text);

// Compact JSON text as UTF-8 / QString.
QByteArray dumpBytes(const Json& value);
QString dump(const Json& value);

// The "text form" of a value: a text as it is, 42 -> "42", 2.5 -> "2.5", null -> "null",
// true -> "true"; lists and objects as compact JSON.
QString textForm(const Json& value);

Json fromString(const QString& s);
QString toQString(const Json& stringValue); // the text of a JSON string, "" for anything else

// Member access with defaults; `obj` may be any value (a non-object yields the default).
const Json* member(const Json& obj, const char* key);
const Json* member(const Json& obj, const QString& key);
QString str(const Json& obj, const char* key, const QString& def = {});
// Like str, but any scalar is taken in its text form (numbers, booleans); null and absent give def.
QString text(const Json& obj, const char* key, const QString& def = {});
std::optional<double> number(const Json& obj, const char* key); // finite numbers only
double num(const Json& obj, const char* key, double def);
std::optional<std::int64_t> integer(const Json& obj, const char* key); // whole numbers only
std::int64_t integer(const Json& obj, const char* key, std::int64_t def);
bool boolean(const Json& obj, const char* key, bool def);
// Only the JSON value true counts as true (the rule of several stored switches).
bool isTrue(const Json& obj, const char* key);
const Json& array(const Json& obj, const char* key);      // an empty array when absent or not an array
const Json& object(const Json& obj, const char* key);     // an empty object when absent or not an object
QStringList stringList(const Json& obj, const char* key); // the text elements, others skipped

// A finite double from a JSON number; nullopt for other values.
std::optional<double> asNumber(const Json& v);

// The members of one object as written: the JSON text of each key and of its value exactly as they stand in the
// text (without the blanks around them), in order.
using RawMembers = QList<QPair<QByteArray, QByteArray>>;
// The raw members of each element of a JSON array text; an element that is no object has none. For a text that
// parse() reads as an array; any other text gives an empty list.
QList<RawMembers> rawArrayMembers(const QByteArray& text);
// The raw members of one object's text; for a text that parse() reads as an object, any other gives none.
RawMembers rawObjectMembers(const QByteArray& text);
// Where each element of an array's text begins and how long it is, in order; nullopt for a text that parse() of
// the same text as a QString does not read as an array. Checks the text without building it, so a large array
// can be read one element at a time.
using Span = std::pair<qsizetype, qsizetype>;
std::optional<QList<Span>> arrayElements(const QByteArray& utf8);
// The same for a text known to be a JSON array (as dumpBytes writes one), which is not checked again: the first
// `most` elements, or all of them when `most` is negative.
QList<Span> elementsOf(const QByteArray& arrayText, qsizetype most = -1);

// Large ordered objects. nlohmann's ordered object finds a key by walking the members before it, so filling an
// object of n members one by one (operator[], emplace) costs n² key comparisons: a value with a member per day,
// client or session is read and built through these instead.

// Appends a member whose key the caller knows is not in `object` yet (the keys of a map, or of another object);
// a null `object` becomes an object first.
void appendMember(Json& object, std::string key, Json value);

// An object kept with an index of its keys: finding a member, or setting one, costs the same however many
// members there are. A key set again keeps its place and takes the new value (as operator[] does), a new key goes
// last, so the object's text is what the same steps on a plain object would give.
class IndexedObject final
{
public:
    IndexedObject() = default;
    // Indexes the members of `object`; anything but an object gives an empty one.
    explicit IndexedObject(Json object);

    const Json& json() const { return m_object; }
    // The object, leaving this one empty.
    Json take();
    size_t size() const { return m_object.size(); }
    bool empty() const { return m_object.empty(); }
    void reserve(size_t members);

    const Json* find(std::string_view key) const;
    // The member's value, set to `value`.
    Json& set(std::string key, Json value);

private:
    Json m_object = Json::object();
    std::unordered_multimap<size_t, size_t> m_places; // the hash of a key -> the place of its member
};

} // namespace json
