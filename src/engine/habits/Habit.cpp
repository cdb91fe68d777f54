/*
 * Holds a habit's fields and the day marks of the habits, and carries both in and out of JSON.
 * Stored log text enters through HabitLogs::parse, which streams it by LogReader into DayLog::set
 * and turns to the document reader when a day value is a list or an object. A DayLog keeps its
 * marks in stored order; m_byDay and m_keyed hold places in that list and m_odd holds texts a mark
 * cannot, so set() and remove() must keep the four in step. Going out, appendJson writes UTF-8
 * straight from the marks, while toJson builds a document.
 */
#include "engine/habits/Habit.h"

#include "utils/DayKey.h"

#include <algorithm>
#include <iterator>

namespace {

// The byte count is passed along, so a text with a null character inside is not cut there.
std::string utf8(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// The day of a key exactly as dayKey writes it (plain year, two-digit month and day); anything else names
// no day. Read by hand: a log of years of days is indexed at every start.
std::optional<qint64> canonicalDay(const QString& key)
{
    // Both dashes are found from the end, since the year may have one to four digits: "2024-03-05"
    // has n = 10, dashes at 4 and 7, and four year digits.
    const qsizetype n = key.size();
    if (n < 7 || n > 10 || key.at(n - 3) != QLatin1Char('-') || key.at(n - 6) != QLatin1Char('-'))
        return std::nullopt;
    // Reads the characters from `from` up to but not including `to`; -1 marks a character that is
    // no digit, which no real number here can be. Four digits at most, so v cannot overflow.
    const auto number = [&key](qsizetype from, qsizetype to) {
        int v = 0;
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = key.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const qsizetype yearDigits = n - 6;
    const int year = number(0, yearDigits);
    const int month = number(n - 5, n - 3);
    const int day = number(n - 2, n);
    // No leading zero on the year, as dayKey writes none.
    if (year <= 0 || month < 0 || day < 0 || (yearDigits > 1 && key.at(0) == QLatin1Char('0')))
        return std::nullopt;
    // A month or day of 00, or a 30 February, gets through the digit checks and is turned away by
    // QDate.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date.toJulianDay();
}

// The statuses the app writes, by their code in a day log's marks.
const QString kStatusTexts[] = {QStringLiteral("done"), QStringLiteral("held"), QStringLiteral("slip")};
// In the order of kStatusTexts and with the quotes already on, so appendJson can copy them without
// escaping.
const char* const kStatusJson[] = {"\"done\"", "\"held\"", "\"slip\""};
// The code is the place in all three tables: "held" is 1 in each. A status added or moved in one
// must be added or moved in the others.
const DayStatus kStatusOf[] = {DayStatus::Done, DayStatus::Held, DayStatus::Slip};

// The code of a status the app writes, or the number of them for any other text.
quint32 statusCode(const QString& status)
{
    for (quint32 i = 0; i < std::size(kStatusTexts); ++i)
        if (status == kStatusTexts[i])
            return i;
    // This answer equals kOdd, which set() asserts, so a caller tests `code < kOdd` to learn
    // whether the text has a code.
    return quint32(std::size(kStatusTexts));
}

// Appends `s` as a JSON string in UTF-8, escaped as json::dump escapes it.
void appendJsonUtf8(QByteArray& out, const QString& s)
{
    // The whole text is escaped before it is converted: a character outside the basic plane is two
    // QChars, and they must reach toUtf8 together to become one UTF-8 sequence.
    QString escaped;
    appendJsonString(escaped, s);
    out += escaped.toUtf8();
}

// The Julian day a mark holds for `day`: only days whose key canonicalDay reads back.
std::optional<qint32> markDay(const QDate& day)
{
    // Years 1 to 9999 are the ones canonicalDay can read from one to four digits. Their Julian
    // days lie far inside a qint32 and never meet kNoDay.
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        return std::nullopt;
    return qint32(day.toJulianDay());
}

QString fromUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Reads a stored log text straight into day logs, without holding years of marks a second time as a document
// first. A day value that is itself a list or an object (never written by this store) hands the text back to the
// document reader.
class LogReader final : public nlohmann::json_sax<Json>
{
public:
    // NotAnObject also stands for text that is not JSON; NeedsDocument makes HabitLogs::parse
    // start again with the document reader.
    enum class Outcome { Read, NotAnObject, NeedsDocument };

    // Keeps references to both, so they must outlive the reader; the logs are filled while the
    // text is still being read and mean nothing if the read fails.
    LogReader(HabitLogs& logs, int& skipped)
        : m_logs(logs)
        , m_skipped(skipped)
    {}
    Outcome outcome() const { return m_outcome; }

    bool null() override { return scalar(QStringLiteral("null")); }
    bool boolean(bool v) override { return scalar(v ? QStringLiteral("true") : QStringLiteral("false")); }
    // Numbers go through json::textForm as in DayLog::fromJson, so a number gives the same status
    // text whichever reader meets it.
    bool number_integer(number_integer_t v) override { return scalar(json::textForm(Json(v))); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(json::textForm(Json(v))); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(json::textForm(Json(v))); }
    bool string(string_t& v) override { return scalar(fromUtf8(v)); }
    // JSON text has no binary values; the base class asks for the handler all the same.
    bool binary(binary_t&) override { return scalar(QString()); }

    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override
    {
        // A list is skipped where a habit's log should be. As the outermost value it fails the
        // read, and as a day's value it needs the document reader.
        if (m_skipping == 0 && m_depth != 1)
            return fail(m_depth == 0 ? Outcome::NotAnObject : Outcome::NeedsDocument);
        // Only the outermost skipped list counts. For "a":[[1],{}] m_skipping goes 1, 2, 1, 2, 1,
        // 0 and m_skipped rises by one.
        if (m_skipping++ == 0) {
            // An earlier member of the same id is dropped too, so the last one decides.
            m_logs.remove(m_id);
            ++m_skipped;
        }
        return true;
    }
    bool end_array() override
    {
        --m_skipping;
        return true;
    }
    bool end_object() override
    {
        // Inside a skipped list an object's end closes a skipped level and leaves m_depth alone.
        if (m_skipping > 0) {
            --m_skipping;
            return true;
        }
        // A depth of 2 before the step down means a habit's log has ended; at 1 it is the outer
        // object.
        if (m_depth-- == 2)
            m_log->squeeze();
        return true;
    }
    bool key(string_t& k) override
    {
        if (m_skipping > 0)
            return true;
        // Names in the outer object are habit ids, those one level down are day keys.
        if (m_depth == 1)
            m_id = fromUtf8(k);
        else
            m_day = fromUtf8(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return fail(Outcome::NotAnObject);
    }

private:
    bool open()
    {
        // Counted like a nested list, so that the matching end_object finds its level.
        if (m_skipping > 0) {
            ++m_skipping;
            return true;
        }
        if (m_depth == 2)
            return fail(Outcome::NeedsDocument);
        if (m_depth == 1) {
            // An id met a second time keeps its place in the order but starts empty: the later log
            // replaces the earlier one and is not merged with it.
            DayLog& log = m_logs.entry(m_id);
            log = DayLog();
            m_log = &log;
        }
        ++m_depth;
        return true;
    }
    bool scalar(const QString& text)
    {
        if (m_skipping > 0)
            return true;
        if (m_depth == 0)
            return fail(Outcome::NotAnObject);
        if (m_depth == 1) {
            // A habit whose log is not an object: skipped (a later member of the same id may still be read).
            m_logs.remove(m_id);
            ++m_skipped;
            return true;
        }
        // At depth 2 open() has set m_log, and a day key that comes twice keeps its first place
        // with the last status.
        m_log->set(m_day, text);
        return true;
    }
    bool fail(Outcome outcome)
    {
        // Returning false from a handler makes the parser stop at once, so the outcome set here is
        // the one parse() sees.
        m_outcome = outcome;
        return false;
    }

    HabitLogs& m_logs;
    int& m_skipped;
    Outcome m_outcome = Outcome::Read;
    // 0 outside the outer object, 1 among the habit ids, 2 inside a habit's log.
    int m_depth = 0;
    // How many lists and objects are open inside a skipped value, that value included; 0 when
    // nothing is being skipped.
    int m_skipping = 0;
    QString m_id;
    QString m_day;
    // Points into m_logs, whose entry() and remove() can move the logs. Both are called at depth 1
    // alone, so it holds while a log is being read.
    DayLog* m_log = nullptr;
};

} // namespace

// Ten texts in a row have the same type, so the compiler does not notice two that are swapped; a
// caller must keep this order.
Habit::Habit(QString id, QString name, QString area, QString kind, QString time, QString tiny, QString cue, QString tip,
             QString note, QString start, bool archived)
    : m_id(std::move(id))
    , m_name(std::move(name))
    , m_area(std::move(area))
    , m_kind(std::move(kind))
    , m_time(std::move(time))
    , m_tiny(std::move(tiny))
    , m_cue(std::move(cue))
    , m_tip(std::move(tip))
    , m_note(std::move(note))
    , m_start(std::move(start))
    , m_archived(archived)
{}

Habit Habit::fromJson(const Json& map)
{
    return Habit(json::text(map, "id"), json::text(map, "name"), json::text(map, "area", QStringLiteral("Health")),
                 json::text(map, "kind", QStringLiteral("build")), json::text(map, "time", QStringLiteral("Any time")),
                 json::text(map, "tiny"), json::text(map, "cue"), json::text(map, "tip"), json::text(map, "note"),
                 json::text(map, "start"), json::isTrue(map, "archived"));
}

// No defaults are given for area, kind and time: HabitData::parse accepts a template only when
// these are texts.
Habit Habit::fromTemplate(const Json& tpl, const QString& id, const QDateTime& now)
{
    return Habit(id, json::text(tpl, "name"), json::text(tpl, "area"), json::text(tpl, "kind"), json::text(tpl, "time"),
                 json::text(tpl, "tiny"), json::text(tpl, "cue"), json::text(tpl, "tip"), json::text(tpl, "note"),
                 dayKey(now), false);
}

Json Habit::toJson() const
{
    Json out = Json::object();
    out["id"] = utf8(m_id);
    out["name"] = utf8(m_name);
    out["area"] = utf8(m_area);
    out["kind"] = utf8(m_kind);
    out["time"] = utf8(m_time);
    out["tiny"] = utf8(m_tiny);
    out["cue"] = utf8(m_cue);
    out["tip"] = utf8(m_tip);
    out["note"] = utf8(m_note);
    out["start"] = utf8(m_start);
    out["archived"] = m_archived;
    return out;
}

// The id, tip, note and archived flag are carried over. A start that is given replaces the old one
// even when it is an empty text.
Habit Habit::copyWith(const Changes& c) const
{
    return Habit(m_id, c.name, c.area, c.kind, c.time, c.tiny, c.cue, m_tip, m_note, c.start.value_or(m_start),
                 m_archived);
}

// The match is exact, so "Done" is Other. An empty text is None, which is also what an unmarked
// day gives.
DayStatus dayStatusOf(const QString& status)
{
    if (status.isEmpty())
        return DayStatus::None;
    if (status == QLatin1String("done"))
        return DayStatus::Done;
    if (status == QLatin1String("held"))
        return DayStatus::Held;
    if (status == QLatin1String("slip"))
        return DayStatus::Slip;
    return DayStatus::Other;
}

void appendJsonString(QString& out, const QString& s)
{
    static const char hex[] = "0123456789abcdef";
    out += QLatin1Char('"');
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20) {
                out += QLatin1String("\\u00");
                out += QLatin1Char(hex[u >> 4]);
                out += QLatin1Char(hex[u & 0xF]);
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

// Goes through set(), so the order of the members becomes the stored order and day keys are sorted
// into the index on the way.
DayLog DayLog::fromJson(const Json& obj)
{
    DayLog log;
    if (!obj.is_object())
        return log;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        log.set(QString::fromStdString(it.key()), json::textForm(it.value()));
    log.squeeze();
    return log;
}

Json DayLog::toJson() const
{
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(static_cast<size_t>(m_marks.size()));
    for (qsizetype i = 0; i < m_marks.size(); ++i)
        json::appendMember(out, utf8(keyAt(i)), Json(utf8(statusAt(i))));
    return out;
}

QString DayLog::jsonText() const
{
    QByteArray out;
    appendJson(out);
    return QString::fromUtf8(out);
}

void DayLog::appendJson(QByteArray& out) const
{
    // A usual member such as "2024-03-05":"done" takes 20 bytes with its comma, so 21 for each
    // mark and 2 for the braces are enough. Longer odd texts make the array grow.
    out.reserve(out.size() + m_marks.size() * 21 + 2);
    out += '{';
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        if (i > 0)
            out += ',';
        const Mark m = m_marks.at(i);
        if (m.day == kNoDay) {
            appendJsonUtf8(out, m_odd.at(m.text - kOdd).key);
        } else {
            // The key as dayKey writes it: the year's plain number, month and day in two digits.
            int y = 0, mo = 0, d = 0;
            QDate::fromJulianDay(m.day).getDate(&y, &mo, &d);
            // Filled from the back, since the year's length is not known beforehand. The longest
            // key takes 12 characters with its quotes.
            char buf[16];
            char* p = buf + sizeof buf;
            *--p = '"';
            *--p = char('0' + d % 10);
            *--p = char('0' + d / 10);
            *--p = '-';
            *--p = char('0' + mo % 10);
            *--p = char('0' + mo / 10);
            *--p = '-';
            // Marks hold years from 1, so this writes the year's digits without leading zeros: 987
            // gives three digits and a key of 11 characters with quotes.
            do {
                *--p = char('0' + y % 10);
                y /= 10;
            } while (y > 0);
            *--p = '"';
            out.append(p, buf + sizeof buf - p);
        }
        out += ':';
        if (m.text < kOdd)
            out += kStatusJson[m.text];
        else
            appendJsonUtf8(out, m_odd.at(m.text - kOdd).status);
    }
    out += '}';
}

DayLog::Entry DayLog::entry(qsizetype i) const
{
    return {keyAt(i), statusAt(i)};
}

QList<DayLog::Entry> DayLog::entries() const
{
    QList<Entry> out;
    out.reserve(m_marks.size());
    for (qsizetype i = 0; i < m_marks.size(); ++i)
        out.append(entry(i));
    return out;
}

QString DayLog::value(const QString& key) const
{
    const qsizetype at = find(key);
    return at < 0 ? QString() : statusAt(at);
}

QString DayLog::value(const QDate& day) const
{
    // A day whose key is no day key (no year 1 to 9999) can only be under its text.
    const auto jd = markDay(day);
    if (!jd)
        return value(dayKey(day));
    const qsizetype at = findDay(*jd);
    return at < 0 ? QString() : statusAt(at);
}

DayStatus DayLog::status(const QDate& day) const
{
    const auto jd = markDay(day);
    const qsizetype at = jd ? findDay(*jd) : -1;
    if (at < 0)
        return DayStatus::None;
    // A code goes to its enum value without comparing texts. An odd text is read by dayStatusOf,
    // so a mark kept with an empty status answers None although it is in the log.
    const quint32 text = m_marks.at(at).text;
    return text < kOdd ? kStatusOf[text] : dayStatusOf(m_odd.at(text - kOdd).status);
}

void DayLog::set(const QString& key, const QString& status)
{
    // statusCode answers the table's size for a text without a code, and the tests against kOdd
    // below rely on that being the same number.
    static_assert(kOdd == std::size(kStatusTexts));
    if (const auto day = canonicalDay(key)) {
        const qint32 jd = qint32(*day);
        // Compares a place in m_marks with a day: m_byDay holds places, sorted by the days of the
        // marks they point to.
        const auto byDay = [this](qint32 at, qint32 d) { return m_marks.at(at).day < d; };
        // Marks are mostly added day after day: then the new one goes at the end of the days.
        auto it = m_byDay.isEmpty() || m_marks.at(m_byDay.last()).day < jd
                      ? m_byDay.end()
                      : std::lower_bound(m_byDay.begin(), m_byDay.end(), jd, byDay);
        if (it != m_byDay.end() && m_marks.at(*it).day == jd) {
            setAt(*it, status);
            return;
        }
        // The new mark's place is the size before the append. The mark goes last in stored order
        // while its place goes into the index by day, so an older day added late changes no other
        // place.
        const qint32 at = qint32(m_marks.size());
        m_byDay.insert(it, at);
        m_marks.append({jd, kOdd});
        if (const quint32 code = statusCode(status); code < kOdd) {
            m_marks.last().text = code;
        } else {
            // The place in m_odd is taken before the append: with two odd texts there the new code
            // is 3 + 2 = 5. The key stays empty because the mark has its day.
            m_marks.last().text = kOdd + quint32(m_odd.size());
            m_odd.append({QString(), status});
        }
        return;
    }
    if (const auto it = m_keyed.constFind(key); it != m_keyed.cend()) {
        setAt(*it, status);
        return;
    }
    m_keyed.insert(key, qint32(m_marks.size()));
    // A key that names no day takes a side table entry even when its status is "done", as the key
    // itself has to be kept there.
    m_marks.append({kNoDay, kOdd + quint32(m_odd.size())});
    m_odd.append({key, status});
}

// Takes the mark out of its index, its text out of m_odd and then the mark itself; an unknown key
// changes nothing. Each removal walks the whole log, unlike a set() at the end.
void DayLog::remove(const QString& key)
{
    const qsizetype at = find(key);
    if (at < 0)
        return;
    // A copy, as the mark is still needed while the lists around it change.
    const Mark m = m_marks.at(at);
    if (m.day == kNoDay)
        m_keyed.remove(key);
    else
        m_byDay.removeOne(qint32(at));
    if (m.text >= kOdd)
        dropOdd(m.text);
    m_marks.removeAt(at);
    // The marks after it move up one place.
    for (qint32& place : m_byDay)
        if (place > at)
            --place;
    // The same step for keys that name no day: with place 2 removed, a key at place 4 now points
    // to 3.
    for (auto it = m_keyed.begin(); it != m_keyed.end(); ++it)
        if (*it > at)
            --*it;
}

void DayLog::squeeze()
{
    m_marks.squeeze();
    m_byDay.squeeze();
}

// Order counts: the same days marked in another order are not equal. Codes from kOdd up are places
// in each log's own m_odd and may differ for equal texts, so such marks are compared by key and
// status text.
bool DayLog::operator==(const DayLog& other) const
{
    if (m_marks.size() != other.m_marks.size())
        return false;
    for (qsizetype i = 0; i < m_marks.size(); ++i) {
        const Mark a = m_marks.at(i);
        const Mark b = other.m_marks.at(i);
        if (a.text < kOdd && b.text < kOdd) {
            if (a.day != b.day || a.text != b.text)
                return false;
        } else if (entry(i) != other.entry(i)) {
            return false;
        }
    }
    return true;
}

qsizetype DayLog::find(const QString& key) const
{
    // A day key is never in m_keyed, since set() sorts keys by the same test; -1 from findDay is
    // therefore final.
    if (const auto day = canonicalDay(key))
        return findDay(qint32(*day));
    const auto it = m_keyed.constFind(key);
    return it == m_keyed.cend() ? -1 : *it;
}

// Binary search for the first mark not before `day`, which is a hit only if it is that very day;
// -1 otherwise.
qsizetype DayLog::findDay(qint32 day) const
{
    const auto it = std::lower_bound(m_byDay.cbegin(), m_byDay.cend(), day,
                                     [this](qint32 at, qint32 d) { return m_marks.at(at).day < d; });
    return it != m_byDay.cend() && m_marks.at(*it).day == day ? *it : -1;
}

QString DayLog::keyAt(qsizetype i) const
{
    const Mark m = m_marks.at(i);
    return m.day == kNoDay ? m_odd.at(m.text - kOdd).key : dayKey(QDate::fromJulianDay(m.day));
}

QString DayLog::statusAt(qsizetype i) const
{
    const quint32 text = m_marks.at(i).text;
    return text < kOdd ? kStatusTexts[text] : m_odd.at(text - kOdd).status;
}

// Changes the status of the mark at `i` and leaves its key and place alone. A day mark may gain,
// keep or lose its entry in m_odd, depending on whether the old and the new status have a code.
void DayLog::setAt(qsizetype i, const QString& status)
{
    Mark& m = m_marks[i];
    // A key that names no day keeps its status beside it, whatever the status.
    if (m.day == kNoDay) {
        m_odd[m.text - kOdd].status = status;
        return;
    }
    const quint32 code = statusCode(status);
    if (m.text >= kOdd && code >= kOdd) {
        m_odd[m.text - kOdd].status = status;
    } else if (m.text >= kOdd) {
        // The drop comes before the new code is written, as it needs the old place. It shrinks
        // m_odd and not m_marks, so `m` still refers to the same mark.
        dropOdd(m.text);
        m.text = code;
    } else if (code >= kOdd) {
        m.text = kOdd + quint32(m_odd.size());
        m_odd.append({QString(), status});
    } else {
        m.text = code;
    }
}

// Removes one side text and closes the gap: of the codes 3, 4 and 5, dropping 4 leaves 3 and turns
// 5 into 4. The mark that used the dropped text is not changed here; the caller gives it a new
// code or removes it.
void DayLog::dropOdd(quint32 text)
{
    m_odd.removeAt(text - kOdd);
    for (Mark& m : m_marks)
        if (m.text > text)
            --m.text;
}

HabitLogs HabitLogs::fromJson(const Json& obj, int* skipped)
{
    HabitLogs logs;
    if (!obj.is_object())
        return logs;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!it.value().is_object()) {
            if (skipped)
                ++*skipped;
            continue;
        }
        logs.entry(QString::fromStdString(it.key())) = DayLog::fromJson(it.value());
    }
    return logs;
}

// Takes the text in one pass. `skipped` is added to, not reset, and is left alone when the answer
// is nullopt.
std::optional<HabitLogs> HabitLogs::parse(const QString& text, int* skipped)
{
    const QByteArray bytes = text.toUtf8();
    HabitLogs logs;
    // Counted apart from `skipped`, because a fallback to the document reader counts again from
    // the start.
    int bad = 0;
    LogReader reader(logs, bad);
    const bool ok = Json::sax_parse(bytes.cbegin(), bytes.cend(), &reader);
    if (!ok && reader.outcome() == LogReader::Outcome::NeedsDocument) {
        // The stream stopped at the nested value, so the rest of the text is still unchecked; this
        // parse decides whether it is JSON at all.
        auto doc = json::parse(text);
        if (!doc || !doc->is_object())
            return std::nullopt;
        return fromJson(*doc, skipped);
    }
    if (!ok)
        return std::nullopt;
    if (skipped)
        *skipped += bad;
    return logs;
}

Json HabitLogs::toJson() const
{
    Json out = Json::object();
    for (const auto& [id, log] : m_logs)
        json::appendMember(out, utf8(id), log.toJson());
    return out;
}

QString HabitLogs::jsonText() const
{
    return QString::fromUtf8(jsonUtf8());
}

QByteArray HabitLogs::jsonUtf8() const
{
    qsizetype marks = 0;
    for (const auto& entry : m_logs)
        marks += entry.second.size();
    QByteArray out;
    // To the room for the marks come 32 bytes for each habit, for its id with quotes, colon, comma
    // and braces.
    out.reserve(marks * 21 + m_logs.size() * 32 + 2);
    out += '{';
    for (qsizetype i = 0; i < m_logs.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonUtf8(out, m_logs.at(i).first);
        out += ':';
        m_logs.at(i).second.appendJson(out);
    }
    out += '}';
    return out;
}

// The reference points either to the shared empty log or into m_logs, so it must not be kept
// across an entry() or remove().
const DayLog& HabitLogs::of(const QString& id) const
{
    static const DayLog empty;
    const auto it = m_pos.constFind(id);
    return it == m_pos.cend() ? empty : m_logs.at(*it).second;
}

DayLog& HabitLogs::entry(const QString& id)
{
    const auto it = m_pos.constFind(id);
    if (it != m_pos.cend())
        return m_logs[*it].second;
    // The size before the append is the place the new log will have.
    m_pos.insert(id, m_logs.size());
    m_logs.append({id, DayLog()});
    return m_logs.last().second;
}

void HabitLogs::remove(const QString& id)
{
    const auto it = m_pos.constFind(id);
    if (it == m_pos.cend())
        return;
    // The place is copied out first, as the iterator does not outlive the removal from m_pos.
    const qsizetype at = *it;
    m_logs.removeAt(at);
    m_pos.remove(id);
    // Later logs moved up by one, so their places are written anew: with place 1 of 4 removed, the
    // old 2 and 3 become 1 and 2.
    for (qsizetype i = at; i < m_logs.size(); ++i)
        m_pos[m_logs.at(i).first] = i;
}

QStringList HabitLogs::ids() const
{
    QStringList out;
    out.reserve(m_logs.size());
    for (const auto& entry : m_logs)
        out << entry.first;
    return out;
}
