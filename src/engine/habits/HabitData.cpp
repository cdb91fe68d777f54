/*
 * Reads the habit content document, checks its shape once and then answers questions about it.
 * load() gets the text and hands it to fromContent(), which tries parse() on it and then on the
 * file built into the app. parse() lets a document through only after validate() has found no
 * fault, and the getters rely on that: they read members without reporting errors. The first
 * document that loads well is kept for later calls of load().
 */
#include "engine/habits/HabitData.h"

#include "platform/VexoContent.h"

#include <QFile>
#include <optional>

namespace {

QString keyName(const char* key)
{
    return QString::fromLatin1(key);
}

// The check helpers answer nullopt when all is well and otherwise the reason, led by the member's
// name, as in "times: empty". A missing member and one of the wrong type give the same reason.
std::optional<QString> checkTexts(const Json& doc, const char* key, bool nonEmpty)
{
    const Json* v = json::member(doc, key);
    if (!v || !v->is_array())
        return keyName(key) + QStringLiteral(": not a list");
    if (nonEmpty && v->empty())
        return keyName(key) + QStringLiteral(": empty");
    for (const Json& e : *v)
        if (!e.is_string())
            return keyName(key) + QStringLiteral(": an entry is not a text");
    return std::nullopt;
}

std::optional<QString> checkText(const Json& doc, const char* key)
{
    const Json* v = json::member(doc, key);
    if (!v || !v->is_string())
        return keyName(key) + QStringLiteral(": not a text");
    return std::nullopt;
}

// A list of objects whose named members are texts; `optional` members may also be absent or null.
std::optional<QString> checkObjects(const Json& doc, const char* key, std::initializer_list<const char*> texts,
                                    std::initializer_list<const char*> optional = {})
{
    const Json* v = json::member(doc, key);
    if (!v || !v->is_array())
        return keyName(key) + QStringLiteral(": not a list");
    for (const Json& e : *v) {
        if (!e.is_object())
            return keyName(key) + QStringLiteral(": an entry is not an object");
        // The inner reason is put behind the list's name: a template without a name gives
        // "templates / name: not a text".
        for (const char* member : texts)
            if (auto bad = checkText(e, member))
                return keyName(key) + QStringLiteral(" / ") + *bad;
        for (const char* member : optional) {
            const Json* m = json::member(e, member);
            if (m && !m->is_null() && !m->is_string())
                return keyName(key) + QStringLiteral(" / ") + keyName(member) + QStringLiteral(": not a text");
        }
    }
    return std::nullopt;
}

// Both ends of the range are allowed.
std::optional<QString> checkWhole(const Json& doc, const char* key, qint64 low, qint64 high)
{
    const auto n = json::integer(doc, key);
    if (!n)
        return keyName(key) + QStringLiteral(": not a whole number");
    if (*n < low || *n > high)
        return keyName(key) + QStringLiteral(": out of range");
    return std::nullopt;
}

// Stops at the first fault and returns its reason. Members it does not name are let through
// unseen.
std::optional<QString> validate(const Json& doc)
{
    if (!doc.is_object())
        return QStringLiteral("not a JSON object");
    // Screens take the first area and the last time as a new habit's defaults, so neither list may be empty.
    for (const char* key : {"times", "areas"})
        if (auto bad = checkTexts(doc, key, true))
            return bad;
    // These must be there as lists of texts but may be empty.
    for (const char* key : {"loop", "slip_steps", "urge_steps"})
        if (auto bad = checkTexts(doc, key, false))
            return bad;
    if (auto bad = checkObjects(doc, "templates", {"name", "area", "kind", "time", "tiny", "cue", "tip"}, {"note"}))
        return bad;
    if (auto bad = checkObjects(doc, "milestones", {"text"}))
        return bad;
    // Runs after checkObjects, so the entries are known to be objects when their day is read.
    for (const Json& m : json::array(doc, "milestones"))
        if (!json::integer(m, "day"))
            return QStringLiteral("milestones / day: not a whole number");
    for (const char* key : {"laws_build", "laws_break"})
        if (auto bad = checkObjects(doc, key, {"law", "how"}))
            return bad;
    for (const char* key : {"never_miss_twice", "scorecard_help", "disclaimer"})
        if (auto bad = checkText(doc, key))
            return bad;
    // The challenge is a ring of day / days; a day's urge is counted in seconds of an int.
    if (auto bad = checkWhole(doc, "challenge_days", 1, 36500))
        return bad;
    // The top of 1440 minutes makes 86400 seconds. Zero is allowed here, while the challenge needs
    // at least one day to divide by.
    if (auto bad = checkWhole(doc, "urge_minutes", 0, 24 * 60))
        return bad;
    return std::nullopt;
}

} // namespace

Result<HabitData> HabitData::parse(const QString& text)
{
    auto parsed = json::parse(text);
    if (!parsed)
        return Result<HabitData>::failure(QStringLiteral("habits.json: ") + parsed.error());
    if (auto bad = validate(*parsed))
        return Result<HabitData>::failure(QStringLiteral("habits.json: ") + *bad);
    // The document is moved out of the result once validate() is done with it, and is const from
    // here on.
    return HabitData(std::make_shared<const Json>(std::move(parsed).value()));
}

// When the given text is bad, the built-in file stands in. If that cannot be opened, decoded or
// parsed either, the caller gets the error of the given text, not that of the built-in one.
Result<HabitData> HabitData::fromContent(const QString& text)
{
    auto data = parse(text);
    if (data)
        return data;
    QFile asset(QStringLiteral(":/assets/data/habits.json"));
    if (!asset.open(QIODevice::ReadOnly))
        return data;
    const auto installedText = json::decodeUtf8Strict(asset.readAll());
    // The same text would fail the same way, so it is not parsed a second time.
    if (!installedText || *installedText == text)
        return data;
    auto installed = parse(*installedText);
    return installed ? installed : data;
}

QCoro::Task<Result<HabitData>> HabitData::load(ContentFiles& content)
{
    // Lives as long as the program. Once it is set, later calls answer from it whatever `content`
    // they pass.
    static std::optional<HabitData> loaded;
    // A copy: co_return of an lvalue would move the kept document out into the first caller's answer.
    if (loaded)
        co_return Result<HabitData>(*loaded);
    const QString text =
        co_await vexoContent(content, QStringLiteral("habits.json"), QStringLiteral("assets/data/habits.json"));
    auto data = fromContent(text);
    // Two loads that overlap at the start each read the file; both answer an equal document.
    if (data && !loaded)
        loaded = *data;
    co_return data;
}

QStringList HabitData::texts(const char* key) const
{
    QStringList out;
    for (const Json& e : json::array(*m_d, key))
        out << json::textForm(e);
    return out;
}

// Copies the entries out, so a caller may change or keep them without touching the document. They
// come in the order of the file.
std::vector<Json> HabitData::maps(const char* key) const
{
    const Json& list = json::array(*m_d, key);
    return std::vector<Json>(list.begin(), list.end());
}

QStringList HabitData::times() const
{
    return texts("times");
}

QStringList HabitData::areas() const
{
    return texts("areas");
}

std::vector<Json> HabitData::templates() const
{
    return maps("templates");
}

std::vector<Json> HabitData::milestones() const
{
    return maps("milestones");
}

std::vector<Json> HabitData::lawsBuild() const
{
    return maps("laws_build");
}

std::vector<Json> HabitData::lawsBreak() const
{
    return maps("laws_break");
}

QStringList HabitData::loop() const
{
    return texts("loop");
}

QStringList HabitData::slipSteps() const
{
    return texts("slip_steps");
}

QStringList HabitData::urgeSteps() const
{
    return texts("urge_steps");
}

QString HabitData::neverMissTwice() const
{
    return json::text(*m_d, "never_miss_twice");
}

QString HabitData::scorecardHelp() const
{
    return json::text(*m_d, "scorecard_help");
}

QString HabitData::disclaimer() const
{
    return json::text(*m_d, "disclaimer");
}

// validate() holds the number between 1 and 36500, so the cast to int loses nothing.
int HabitData::challengeDays() const
{
    return static_cast<int>(json::integer(*m_d, "challenge_days", 0));
}

// From 0 to 1440 by the same check; a caller must be ready for zero.
int HabitData::urgeMinutes() const
{
    return static_cast<int>(json::integer(*m_d, "urge_minutes", 0));
}
