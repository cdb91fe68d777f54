/*
 * Turns a client record and the yoga document into what leaves the client book: a JSON payload, a
 * text for sharing, a PDF file name and a routine to play. The payload joins the client's items,
 * which hold keys and amounts, with the document's names and cautions. The shared text is built on
 * that payload, so both leave out the same unknown poses and practices. Cautions are stored and
 * compared as English texts and translated only on the way out. Nothing here changes the client.
 */
#include "engine/clients/Plan.h"

#include "engine/yoga/YogaData.h"
#include "i18n/I18n.h"

#include <QStringList>

namespace {

// An absent member becomes null, so the output object still carries the key.
Json memberOrNull(const Json& object, const char* key)
{
    const Json* v = json::member(object, key);
    return v ? *v : Json();
}

// The English text is itself the lookup key for the translation, so pass stored text, not text
// already translated.
Json tJson(const QString& text)
{
    return json::fromString(t(text));
}

} // namespace

Json planPayload(const Client& client, const YogaData& yoga, const QString& coach, const QDateTime& now)
{
    Json cautions = Json::array();
    for (const QString& c : client.cautions)
        cautions.push_back(tJson(c));
    Json person = Json::object();
    person["name"] = json::fromString(client.name);
    person["age"] = json::fromString(client.age);
    person["goal"] = json::fromString(client.goal);
    person["notes"] = json::fromString(client.notes);
    person["cautions"] = std::move(cautions);

    Json poses = Json::array();
    for (const Json& item : client.yoga) {
        // The item holds only a key; a pose the document no longer has is skipped here, while the
        // client's own list keeps it.
        const Json* pose = yoga.pose(json::text(item, "pose"));
        if (!pose)
            continue;
        Json out = Json::object();
        out["name"] = tJson(json::text(*pose, "name"));
        // The duration is the client's own, while the name and caution come from the document.
        out["secs"] = memberOrNull(item, "secs");
        out["caution"] = tJson(json::text(*pose, "caution"));
        poses.push_back(std::move(out));
    }
    Json plan = Json::object();
    plan["name"] = json::fromString(client.planName);
    plan["items"] = std::move(poses);

    Json breaths = Json::array();
    for (const Json& item : client.breath) {
        const Json* practice = YogaData::byKey(yoga.breaths(), json::text(item, "key"));
        if (!practice)
            continue;
        Json out = Json::object();
        out["name"] = tJson(json::text(*practice, "name"));
        out["minutes"] = memberOrNull(item, "minutes");
        out["caution"] = tJson(json::text(*practice, "caution"));
        breaths.push_back(std::move(out));
    }

    // This is a freshly parsed list, so translating the kinds in place leaves the stored sessions
    // in English.
    Json sessions = client.sessions.list(6);
    for (Json& entry : sessions)
        if (entry.contains("kind"))
            entry["kind"] = tJson(json::text(entry, "kind"));

    Json p = Json::object();
    p["lang"] = json::fromString(appLang());
    p["coach"] = json::fromString(coach);
    // The day is the Indian one: 20:00 UTC on 1 January gives 2 January, as 5 h 30 min are added.
    p["date"] = json::fromString(istYmd(now));
    p["next"] = json::fromString(client.next);
    p["client"] = std::move(person);
    p["yoga"] = std::move(plan);
    p["breath"] = std::move(breaths);
    p["habits"] = client.habits;
    p["sessions"] = std::move(sessions);
    return p;
}

QString planText(const Client& client, const YogaData& yoga)
{
    // Only the yoga items and breathing practices are taken from the payload, so the empty coach
    // never shows. Their names are already translated and must not go through t() again.
    const Json p = planPayload(client, yoga, QString());
    const QString dash = QStringLiteral(" — ");
    QStringList lines;
    lines << t("Practice plan") + dash + client.name;
    if (!client.goal.isEmpty())
        lines << t("Goal") + QStringLiteral(": ") + client.goal;
    if (!client.cautions.isEmpty()) {
        QStringList shown;
        for (const QString& c : client.cautions)
            shown << t(c);
        lines << QStringLiteral("⚠ ") + t("Health cautions") + QStringLiteral(": ") + shown.join(QStringLiteral(", "));
    }
    // Reading through a const object cannot add a missing key; this relies on planPayload writing
    // "yoga" and "items" even when no pose is left.
    const Json& items = p["yoga"]["items"];
    if (!items.empty()) {
        lines << QString();
        QString heading = QStringLiteral("🧘 ") + t("Yoga practice");
        if (!client.planName.isEmpty())
            heading += dash + client.planName;
        lines << heading;
        for (const Json& item : items)
            lines << QStringLiteral("• ") + json::text(item, "name") + dash + json::text(item, "secs") +
                         QStringLiteral(" s");
    }
    const Json& breaths = p["breath"];
    if (!breaths.empty()) {
        lines << QString() << QStringLiteral("🌬️ ") + t("Breathing practice");
        for (const Json& item : breaths)
            lines << QStringLiteral("• ") + json::text(item, "name") + dash + json::text(item, "minutes") +
                         QLatin1Char(' ') + t("min");
    }
    if (!client.habits.empty()) {
        lines << QString() << QStringLiteral("🎯 ") + t("Habit plan");
        for (const Json& habit : client.habits) {
            QString line = QStringLiteral("• ") + json::text(habit, "name");
            const QString cue = json::text(habit, "cue");
            if (!cue.isEmpty())
                line += dash + t("When") + QStringLiteral(": ") + cue;
            lines << line;
        }
    }
    if (!client.next.isEmpty())
        lines << QString() << QStringLiteral("📅 ") + t("Next session") + QStringLiteral(": ") + client.next;
    return lines.join(QLatin1Char('\n'));
}

// With day 2025-01-05, "Asha  R." gives "plan-Asha-R--2025-01-05.pdf": the two spaces become one
// dash, and the final dot adds another before the day.
QString planFileName(const QString& name, const QString& day)
{
    QString part;
    bool inRun = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (kept) {
            part += c;
            inRun = false;
        } else if (!inRun) {
            part += QLatin1Char('-');
            inRun = true;
        }
    }
    // Tests the name, not the result: a name with no ASCII letter or digit is reduced to a single
    // "-" and does not become "client".
    if (name.isEmpty())
        part = QStringLiteral("client");
    // A file name of thousands of characters cannot be written anywhere; the start of the name still tells
    // whose plan it is.
    part.truncate(planFileNameMaxNameChars);
    return QStringLiteral("plan-") + part + QLatin1Char('-') + day + QStringLiteral(".pdf");
}

QStringList cautionChoices(const YogaData& yoga)
{
    QStringList out = yoga.gateConditions();
    for (const char* own : {"Back or disc problem", "Neck injury", "Knee injury", "Glaucoma or eye pressure",
                            "Diabetes", "Anxiety or panic", "Other (see notes)"})
        out << QString::fromUtf8(own);
    return out;
}

// Matches by exact English text, so a caution saved in translation would not be found.
QStringList gateCautions(const Client& client, const YogaData& yoga)
{
    const QStringList conditions = yoga.gateConditions();
    QStringList out;
    for (const QString& c : client.cautions)
        if (conditions.contains(c))
            out << c;
    return out;
}

// Any value but null counts as a gate, even false or an empty text.
bool isGated(const Json& practice)
{
    const Json* gate = json::member(practice, "gate");
    return gate && !gate->is_null();
}

Json planRoutine(const Client& client)
{
    Json r = Json::object();
    r["key"] = "client";
    r["name"] = json::fromString(client.planName.isEmpty() ? client.name : client.planName);
    // The items are copied unfiltered, including poses that planPayload would leave out.
    r["items"] = client.yoga;
    return r;
}
