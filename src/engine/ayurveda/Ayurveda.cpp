/*
 * Turns the text of an Ayurveda document into a checked, read-only object and answers lookups on
 * it. A load settles the language, tries the cache, awaits the text and has a worker run parse(),
 * which decodes, checks the shape and only then constructs the document. A text that fails can be
 * replaced by the installed copy, and only a success enters the cache. The accessors lean on that
 * shape check: several use at(), which throws on a missing member.
 */
#include "engine/ayurveda/Ayurveda.h"

#include "engine/ayurveda/AyurvedaShape.h"
#include "i18n/I18n.h"
#include "platform/VexoContent.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>
#include <exception>
#include <memory>

namespace {

// No lock guards this map. The worker does not touch it; load(), cached() and forgetCached() do,
// so they must share one thread.
QHash<QString, Ayurveda::Ptr>& cache()
{
    static QHash<QString, Ayurveda::Ptr> held;
    return held;
}

QCoro::Task<QString> resourceText(QString path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        co_return QString();
    co_return QString::fromUtf8(f.readAll());
}

// Decoding and checking a document takes milliseconds: a worker does it over its own copy of the text, and the
// document it makes is handed back whole (it is never changed after).
QFuture<Ayurveda::Loaded> parseOnWorker(QString text, QString lang)
{
    // Shared with the worker's lambda, so the promise outlives this function and lasts until the
    // result is delivered.
    auto promise = std::make_shared<QPromise<Ayurveda::Loaded>>();
    QFuture<Ayurveda::Loaded> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, text = std::move(text), lang = std::move(lang)] {
        Ayurveda::Loaded out;
        // An exception must not leave a pool thread, as that would end the program; it becomes an
        // ordinary failed load instead.
        try {
            Result<Ayurveda::Ptr> doc = Ayurveda::parse(text, lang);
            out = doc ? Ayurveda::Loaded{*doc, {}} : Ayurveda::Loaded{nullptr, doc.error()};
        } catch (const std::exception& e) { // out of memory: the caller is told, as of any document that fails
            out = Ayurveda::Loaded{nullptr, Ayurveda::contentName(lang) + QStringLiteral(": ") + QString::fromUtf8(e.what())};
        }
        promise->addResult(std::move(out));
        promise->finish();
    });
    return future;
}

// Linear search that skips entries whose slug is missing or not a string. The pointer refers into
// the list itself, so it is valid only while the document is held.
const Json* bySlug(const Json& list, const QString& slug)
{
    const std::string key = slug.toStdString();
    for (const Json& e : list) {
        const Json* v = json::member(e, "slug");
        if (v && v->is_string() && v->get_ref<const std::string&>() == key)
            return &e;
    }
    return nullptr;
}

} // namespace

bool isDosha(const QString& name)
{
    return doshaNames().contains(name);
}

quint32 hexArgb(const std::optional<QString>& text)
{
    if (!text)
        return defaultDoshaArgb;
    static const QRegularExpression re(QStringLiteral("^#?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    const auto m = re.match(*text);
    if (!m.hasMatch())
        return defaultDoshaArgb;
    const QString digits = m.captured(1);
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    if (!ok)
        return defaultDoshaArgb;
    // Six digits get a full alpha byte: "#102030" gives 0xFF102030, while "80102030" is kept as
    // 0x80102030.
    return digits.size() == 6 ? 0xFF000000u | value : value;
}

double shareOf(double part, double whole)
{
    return whole > 0 ? part / whole : 0.0;
}

std::optional<QString> validRoutineTime(const QString& text)
{
    // Both digits of the hour are required, so "6:30" is refused, as is "24:00".
    static const QRegularExpression re(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    return text;
}

QString routineTime(const Json& slot, const QMap<QString, QString>& chosen)
{
    // An invalid choice does not end the search; it falls through to the slot's own time.
    const auto it = chosen.constFind(json::textForm(json::member(slot, "key") ? slot.at("key") : Json()));
    if (it != chosen.constEnd())
        if (auto t = validRoutineTime(*it))
            return *t;
    if (const Json* own = json::member(slot, "time"))
        if (auto t = validRoutineTime(json::textForm(*own)))
            return *t;
    return QStringLiteral("06:00");
}

QString Ayurveda::documentLanguage(const QString& code)
{
    return code == QLatin1String("hi") ? QStringLiteral("hi") : QStringLiteral("en");
}

QString Ayurveda::contentName(const QString& lang)
{
    return QStringLiteral("ayurveda_") + lang + QStringLiteral(".json");
}

QString Ayurveda::assetPath(const QString& lang)
{
    return QStringLiteral("assets/data/") + contentName(lang);
}

Result<Ayurveda::Ptr> Ayurveda::parse(const QString& text, const QString& lang)
{
    const QString name = contentName(lang);
    auto parsed = json::parse(text);
    if (!parsed)
        return Result<Ptr>::failure(name + QStringLiteral(": ") + parsed.error());
    if (QString error = checkAyurvedaShape(*parsed, name); !error.isEmpty())
        return Result<Ptr>::failure(error);
    // The constructor is private, so std::make_shared could not reach it; the pointer is made from
    // a plain new.
    return Ptr(new Ayurveda(lang, std::move(parsed).value()));
}

QCoro::Task<Ayurveda::Loaded> Ayurveda::load(QString lang, TextSource source, QString fallbackResource)
{
    // Settled before the cache is asked, so that "fr" and "en" share one entry.
    lang = documentLanguage(lang);
    if (Ptr held = cache().value(lang))
        co_return Loaded{held, {}};
    const QString text = co_await source();
    Loaded doc = co_await parseOnWorker(text, lang);
    if (!doc.ok() && !fallbackResource.isEmpty()) {
        const QString installed = co_await resourceText(fallbackResource);
        // An installed copy identical to the text that just failed would fail again, so it is not
        // parsed twice. If the installed copy fails too, the first error is the one reported.
        if (installed != text)
            if (Loaded asset = co_await parseOnWorker(installed, lang); asset.ok())
                doc = std::move(asset);
    }
    if (doc.ok())
        cache().insert(lang, doc.data);
    co_return doc;
}

QCoro::Task<Ayurveda::Loaded> Ayurveda::load(ContentFiles& content, QString code)
{
    // The language is fixed before anything is awaited, so a switch during the load cannot mix one
    // language's text with another's fallback.
    const QString lang = documentLanguage(code.isEmpty() ? appLang() : code);
    ContentFiles* files = &content; // lives for the process
    return load(
        lang, [files, lang] { return vexoContent(*files, contentName(lang), assetPath(lang)); },
        QStringLiteral(":/") + assetPath(lang));
}

Ayurveda::Ptr Ayurveda::cached(const QString& lang)
{
    return cache().value(documentLanguage(lang));
}

void Ayurveda::forgetCached()
{
    // Documents already handed out live on through their shared pointers.
    cache().clear();
}

QStringList Ayurveda::dinacharya() const
{
    QStringList out;
    for (const Json& s : m_data.at("dinacharya"))
        out << json::textForm(s);
    return out;
}

std::vector<Json> Ayurveda::maps(const char* key) const
{
    const Json& list = json::array(m_data, key);
    return std::vector<Json>(list.begin(), list.end());
}

QString Ayurveda::ashtavidhaNote() const
{
    return json::str(m_data, "ashtavidha_note");
}

QString Ayurveda::ashtavidhaBalanced() const
{
    return json::str(m_data, "ashtavidha_balanced");
}

QString Ayurveda::disclaimer() const
{
    return json::str(m_data, "disclaimer");
}

QString Ayurveda::hiName(const QString& dosha) const
{
    // The check must come first: dosha() uses at(), which throws for an unknown name.
    return isDosha(dosha) ? json::str(this->dosha(dosha), "hi") : QString();
}

quint32 Ayurveda::doshaArgb(const QString& dosha) const
{
    if (!isDosha(dosha))
        return defaultDoshaArgb;
    const Json* colour = json::member(this->dosha(dosha), "colour");
    return hexArgb(colour ? std::optional<QString>(json::toQString(*colour)) : std::nullopt);
}

const Json* Ayurveda::disease(const QString& slug) const
{
    return bySlug(diseases(), slug);
}

const Json* Ayurveda::formulation(const QString& slug) const
{
    return bySlug(formulations(), slug);
}
