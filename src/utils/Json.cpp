#include "utils/Json.h"

#include <QStringDecoder>
#include <cmath>

namespace json {

namespace {

const Json& emptyArray()
{
    static const Json v = Json::array();
    return v;
}

const Json& emptyObject()
{
    static const Json v = Json::object();
    return v;
}

} // namespace

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

Result<Json> parse(const QByteArray& bytes)
{
    if (!decodeUtf8Strict(bytes))
        return Result<Json>::failure(QStringLiteral("malformed UTF-8"));
    Json value = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return Result<Json>::failure(QStringLiteral("not JSON"));
    return value;
}

Result<Json> parse(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    Json value = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    if (value.is_discarded())
        return Result<Json>::failure(QStringLiteral("not JSON"));
    return value;
}

QByteArray dumpBytes(const Json& value)
{
    // Invalid UTF-8 cannot get in (every string comes from a QString or strict parsing), but never throw.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QString dump(const Json& value)
{
    return QString::fromUtf8(dumpBytes(value));
}

QString textForm(const Json& value)
{
    if (value.is_string())
        return toQString(value);
    return dump(value);
}

Json fromString(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return Json(std::string(b.constData(), static_cast<size_t>(b.size())));
}

QString toQString(const Json& v)
{
    if (!v.is_string())
        return {};
    const auto& s = v.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const Json* member(const Json& obj, const char* key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const Json* member(const Json& obj, const QString& key)
{
    const QByteArray k = key.toUtf8();
    return member(obj, k.constData());
}

QString str(const Json& obj, const char* key, const QString& def)
{
    const Json* v = member(obj, key);
    return v && v->is_string() ? toQString(*v) : def;
}

QString text(const Json& obj, const char* key, const QString& def)
{
    const Json* v = member(obj, key);
    if (!v || v->is_null())
        return def;
    return textForm(*v);
}

std::optional<double> asNumber(const Json& v)
{
    if (!v.is_number())
        return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<double> number(const Json& obj, const char* key)
{
    const Json* v = member(obj, key);
    return v ? asNumber(*v) : std::nullopt;
}

double num(const Json& obj, const char* key, double def)
{
    return number(obj, key).value_or(def);
}

std::optional<std::int64_t> integer(const Json& obj, const char* key)
{
    const Json* v = member(obj, key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                   ? std::nullopt
                   : std::optional<std::int64_t>(v->get<std::int64_t>());
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // Whole doubles within the exact range only; nothing converts an out-of-range double.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::int64_t integer(const Json& obj, const char* key, std::int64_t def)
{
    return integer(obj, key).value_or(def);
}

bool boolean(const Json& obj, const char* key, bool def)
{
    const Json* v = member(obj, key);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

bool isTrue(const Json& obj, const char* key)
{
    const Json* v = member(obj, key);
    return v && v->is_boolean() && v->get<bool>();
}

const Json& array(const Json& obj, const char* key)
{
    const Json* v = member(obj, key);
    return v && v->is_array() ? *v : emptyArray();
}

const Json& object(const Json& obj, const char* key)
{
    const Json* v = member(obj, key);
    return v && v->is_object() ? *v : emptyObject();
}

QStringList stringList(const Json& obj, const char* key)
{
    QStringList out;
    for (const Json& e : array(obj, key))
        if (e.is_string())
            out << toQString(e);
    return out;
}

namespace {

// Walks a text that is known to be JSON, only far enough to find where each value begins and ends.
struct RawScanner
{
    const QByteArray& s;
    qsizetype i = 0;

    bool atEnd() const { return i >= s.size(); }
    char peek() const { return atEnd() ? '\0' : s.at(i); }
    void blanks()
    {
        while (!atEnd() && (s.at(i) == ' ' || s.at(i) == '\t' || s.at(i) == '\n' || s.at(i) == '\r'))
            ++i;
    }
    bool string()
    {
        ++i; // the opening quote
        while (!atEnd()) {
            const char c = s.at(i);
            if (c == '\\')
                i += 2;
            else if (c == '"') {
                ++i;
                return true;
            } else {
                ++i;
            }
        }
        return false;
    }
    bool value()
    {
        const char first = peek();
        if (first == '"')
            return string();
        if (first == '{' || first == '[') {
            int depth = 0;
            while (!atEnd()) {
                const char c = s.at(i);
                if (c == '"') {
                    if (!string())
                        return false;
                    continue;
                }
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0) {
                    ++i;
                    return true;
                }
                ++i;
            }
            return false;
        }
        const qsizetype start = i;
        const auto ends = [](char c) {
            return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
        };
        while (!atEnd() && !ends(s.at(i)))
            ++i;
        return i > start;
    }
    bool object(RawMembers& out)
    {
        ++i; // the brace
        blanks();
        if (peek() == '}') {
            ++i;
            return true;
        }
        for (;;) {
            blanks();
            const qsizetype keyAt = i;
            if (peek() != '"' || !string())
                return false;
            const QByteArray key = s.mid(keyAt, i - keyAt);
            blanks();
            if (peek() != ':')
                return false;
            ++i;
            blanks();
            const qsizetype valueAt = i;
            if (!value())
                return false;
            out.append({key, s.mid(valueAt, i - valueAt)});
            blanks();
            if (peek() == ',') {
                ++i;
                continue;
            }
            if (peek() != '}')
                return false;
            ++i;
            return true;
        }
    }
};

} // namespace

QList<RawMembers> rawArrayMembers(const QByteArray& text)
{
    RawScanner scan{text};
    QList<RawMembers> out;
    scan.blanks();
    if (scan.peek() != '[')
        return {};
    ++scan.i;
    scan.blanks();
    if (scan.peek() == ']')
        return out;
    for (;;) {
        scan.blanks();
        RawMembers members;
        if (scan.peek() == '{' ? !scan.object(members) : !scan.value())
            return {};
        out.append(std::move(members));
        scan.blanks();
        if (scan.peek() == ',') {
            ++scan.i;
            continue;
        }
        return scan.peek() == ']' ? out : QList<RawMembers>{};
    }
}

} // namespace json
