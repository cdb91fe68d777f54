#pragma once

#include "utils/Json.h"
#include "utils/Result.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ContentFiles;

// The three doshas, in the order every list, count and ranking keeps; it is also every ranking's tie-break.
inline const QStringList& doshaNames()
{
    static const QStringList names{QStringLiteral("Vata"), QStringLiteral("Pitta"), QStringLiteral("Kapha")};
    return names;
}
bool isDosha(const QString& name);

// The colour of the Ayurveda pages when a document gives none or one that cannot be read.
inline constexpr quint32 defaultDoshaArgb = 0xFF34D399;
// "#RRGGBB" as an opaque colour, "#AARRGGBB" with its own alpha (the "#" may be left out); any other text,
// or none, gives defaultDoshaArgb.
quint32 hexArgb(const std::optional<QString>& text);

// part / whole, or 0 when there is nothing to divide by: no answers, no steps.
double shareOf(double part, double whole);

// A reminder time "HH:MM" (two digits each, 00:00 to 23:59), or nullopt.
std::optional<QString> validRoutineTime(const QString& text);
// The time of a daily-routine slot: the user's choice when it is a valid time, else the slot's own "time",
// else 06:00.
QString routineTime(const Json& slot, const QMap<QString, QString>& chosen);

// The Ayurveda knowledge document of one language ("hi" or "en"), checked whole against its shape when it is
// read, so no accessor or scoring method can meet a missing member afterwards. The scoring methods are pure:
// each answers a new JSON object whose keys and key order the screens rely on.
class Ayurveda final
{
public:
    using Ptr = std::shared_ptr<const Ayurveda>;
    using TextSource = std::function<QCoro::Task<QString>()>;
    // The outcome of a load: the document, or the reason there is none.
    struct Loaded
    {
        Ptr data;
        QString error;
        bool ok() const { return data != nullptr; }
    };

    // "hi" for Hindi, "en" for every other language code.
    static QString documentLanguage(const QString& code);
    // "ayurveda_<lang>.json" and "assets/data/ayurveda_<lang>.json".
    static QString contentName(const QString& lang);
    static QString assetPath(const QString& lang);

    // Decodes and checks one document text; the error names the first member that does not fit.
    static Result<Ptr> parse(const QString& text, const QString& lang);

    // The document of a language (the current language when `code` is empty) through the content files: a
    // downloaded copy, else the installed asset. Kept per language for the process; a failure keeps nothing,
    // so the next call reads again. Two loads that overlap both read; the one that finishes last is kept. The text
    // is read on the calling thread and decoded on a worker; the answer comes back on the calling thread.
    static QCoro::Task<Loaded> load(ContentFiles& content, QString code = {});
    // The same over any source of text. A text that does not fit gives way to the installed copy at
    // `fallbackResource` when that one fits.
    static QCoro::Task<Loaded> load(QString lang, TextSource source, QString fallbackResource = {});
    // The document kept for a language, or null.
    static Ptr cached(const QString& lang);
    static void forgetCached(); // tests only

    const QString& lang() const { return m_lang; }
    const Json& data() const { return m_data; }

    const Json& doshas() const { return m_data.at("doshas"); }
    const Json& questions() const { return m_data.at("questions"); }
    const Json& symptoms() const { return m_data.at("symptoms"); }
    const Json& diseases() const { return m_data.at("diseases"); }
    const Json& formulations() const { return m_data.at("formulations"); }
    const Json& herbs() const { return m_data.at("herbs"); }
    // The routine's step texts; a step is known by its index here.
    QStringList dinacharya() const;
    // Fresh copies of the elements; empty when the document has no such list.
    std::vector<Json> dinaSlots() const { return maps("dina_slots"); }
    std::vector<Json> vikritiSigns() const { return maps("vikriti_signs"); }
    std::vector<Json> vikritiFreq() const { return maps("vikriti_freq"); }
    std::vector<Json> vikritiLevels() const { return maps("vikriti_levels"); }
    std::vector<Json> ashtavidhaExams() const { return maps("ashtavidha"); }
    QString ashtavidhaNote() const;
    QString ashtavidhaBalanced() const;
    QString disclaimer() const;

    // The dosha's Hindi name, "" for a text that is no dosha.
    QString hiName(const QString& dosha) const;
    // The dosha's colour as ARGB (hexArgb of its "colour").
    quint32 doshaArgb(const QString& dosha) const;
    // The first condition or formulation with that slug in document order, or null.
    const Json* disease(const QString& slug) const;
    const Json* formulation(const QString& slug) const;

    // The constitution quiz: answers are question id -> dosha; values that name no dosha are ignored.
    // Keys: counts, pct, ranked, dominant, second, primary, type_key, type_name.
    Json prakriti(const QMap<QString, QString>& answers) const;
    // The current-imbalance check over sign id -> answer (0 to 2; other values leave the sign unanswered), or
    // nullopt when no sign is answered. `primary`: the saved constitution's primary doshas, if any.
    // Keys: pct, levels, order, raised, main, relation, note, care, answered, total, and with a main dosha
    // pacify, eat, avoid, do.
    std::optional<Json> vikriti(const QMap<QString, qint64>& signs, const std::optional<QStringList>& primary) const;
    // The symptom checker over ticked symptom ids, or nullopt when none is a symptom of the document.
    // Keys: counts, pct, dominant, ranked, selected, conditions.
    std::optional<Json> symptomCheck(const QStringList& ids) const;
    // One examination's findings (examination key -> dosha or "balanced"), or nullopt when none is valid.
    // Keys: counts, balanced, examined, total, leading.
    std::optional<Json> ashtavidhaSummary(const QMap<QString, QString>& findings) const;
    // The conditions matching the primary doshas, flaring ones (of a `rise` dosha) first, then by the number
    // of matching doshas, then by slug. Each: slug, name, ayur, dosha, match, flare.
    Json proneDiseases(const QStringList& primary, const QStringList& rise) const;
    // The season of the local date's month. Keys: index, season, dosha, care, rise.
    Json currentRitu(const QDate& today) const;
    // The day's card for a dosha (Vata when the text is no dosha). Keys: dominant, hi, colour, season,
    // season_care, season_flare, eat, avoid, do, favour_taste, reduce_taste.
    Json dailyCard(const QString& dominant, const QDate& today) const;

private:
    Ayurveda(QString lang, Json data)
        : m_lang(std::move(lang))
        , m_data(std::move(data))
    {}
    std::vector<Json> maps(const char* key) const;
    const Json& dosha(const QString& name) const { return m_data.at("doshas").at(name.toStdString()); }

    QString m_lang;
    Json m_data;
};
