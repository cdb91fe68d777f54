#include "i18n/I18n.h"

#include "platform/Preferences.h"
#include "platform/VexoContent.h"
#include "utils/Json.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <map>

namespace {

// Each language's lookup table is built the first time that language is asked for, so start-up in English (or
// in one language) does not pay for all sixteen. The installed translations are split by language at build
// time and a table is read from its own document; a downloaded or given document is kept whole and parsed once.
struct Catalogue
{
    bool installed = false; // tables come from ":/assets/i18n/<code>.json"
    QJsonObject document;
    // A map, not a QHash: a table handed out by catalogueFor must stay where it is when another is added.
    std::map<QString, QHash<QString, QString>> tables;
};

Catalogue& catalogue()
{
    static Catalogue c;
    return c;
}

// A translation that is not a text is taken in its text form, as everywhere else in the application.
QString textFormOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    const auto parsed = json::parse(wrapped);
    return parsed.ok() && parsed->is_array() && !parsed->empty() ? json::textForm((*parsed)[0]) : QString();
}

// The installed document of one language, {"<code>": {...}}; the build checked its shape.
QJsonObject installedDocument(const QString& code)
{
    if (!isKnownLanguage(code))
        return {};
    QFile file(QStringLiteral(":/assets/i18n/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

const QHash<QString, QString>* tableFor(const QString& code)
{
    auto& c = catalogue();
    auto it = c.tables.find(code);
    if (it != c.tables.end())
        return &it->second;
    const QJsonObject source = c.installed ? installedDocument(code) : c.document;
    const auto entry = source.constFind(code);
    if (entry == source.constEnd() || !entry->isObject())
        return nullptr;
    const QJsonObject entries = entry->toObject();
    QHash<QString, QString> table;
    table.reserve(entries.size());
    for (auto e = entries.constBegin(); e != entries.constEnd(); ++e)
        table.insert(e.key(), textFormOf(e.value()));
    return &c.tables.emplace(code, std::move(table)).first->second;
}

} // namespace

AppLang& AppLang::instance()
{
    static AppLang lang;
    return lang;
}

void AppLang::set(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT changed(m_code);
}

const std::vector<LanguageInfo>& languages()
{
    static const std::vector<LanguageInfo> list = {
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("EN")},
        {QStringLiteral("hi"), QStringLiteral("हिंदी"), QStringLiteral("हिं")},
        {QStringLiteral("mr"), QStringLiteral("मराठी"), QStringLiteral("मरा")},
        {QStringLiteral("bn"), QStringLiteral("বাংলা"), QStringLiteral("বাং")},
        {QStringLiteral("te"), QStringLiteral("తెలుగు"), QStringLiteral("తెలు")},
        {QStringLiteral("ta"), QStringLiteral("தமிழ்"), QStringLiteral("தமி")},
        {QStringLiteral("gu"), QStringLiteral("ગુજરાતી"), QStringLiteral("ગુજ")},
        {QStringLiteral("kn"), QStringLiteral("ಕನ್ನಡ"), QStringLiteral("ಕನ್")},
        {QStringLiteral("ml"), QStringLiteral("മലയാളം"), QStringLiteral("മല")},
        {QStringLiteral("pa"), QStringLiteral("ਪੰਜਾਬੀ"), QStringLiteral("ਪੰ")},
        {QStringLiteral("or"), QStringLiteral("ଓଡ଼ିଆ"), QStringLiteral("ଓଡ଼ି")},
        {QStringLiteral("as"), QStringLiteral("অসমীয়া"), QStringLiteral("অস")},
        {QStringLiteral("ne"), QStringLiteral("नेपाली"), QStringLiteral("ने")},
        {QStringLiteral("sa"), QStringLiteral("संस्कृतम्"), QStringLiteral("सं")},
        {QStringLiteral("mai"), QStringLiteral("मैथिली"), QStringLiteral("मै")},
        {QStringLiteral("kok"), QStringLiteral("कोंकणी"), QStringLiteral("कों")},
        {QStringLiteral("doi"), QStringLiteral("डोगरी"), QStringLiteral("डो")},
    };
    return list;
}

const QList<QPair<QString, QString>>& languageNames()
{
    static const QList<QPair<QString, QString>> table = [] {
        QList<QPair<QString, QString>> out;
        for (const auto& l : languages())
            out.append({l.code, l.name});
        return out;
    }();
    return table;
}

const QList<QPair<QString, QString>>& languageShortLabels()
{
    static const QList<QPair<QString, QString>> table = [] {
        QList<QPair<QString, QString>> out;
        for (const auto& l : languages())
            out.append({l.code, l.shortLabel});
        return out;
    }();
    return table;
}

QStringList languageCodes()
{
    QStringList out;
    for (const auto& l : languages())
        out << l.code;
    return out;
}

QString languageName(const QString& code)
{
    for (const auto& l : languages())
        if (l.code == code)
            return l.name;
    return {};
}

QString languageShortLabel(const QString& code)
{
    for (const auto& l : languages())
        if (l.code == code)
            return l.shortLabel;
    return {};
}

bool isKnownLanguage(const QString& code)
{
    for (const auto& l : languages())
        if (l.code == code)
            return true;
    return false;
}

QString shownEnglish(const QString& key)
{
    const qsizetype bar = key.lastIndexOf(QLatin1Char('|'));
    if (bar <= 0 || bar == key.size() - 1)
        return key;
    for (qsizetype i = bar + 1; i < key.size(); ++i) {
        const char16_t c = key[i].unicode();
        const bool contextChar = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!contextChar)
            return key;
    }
    return key.left(bar);
}

namespace {

// Fills each "{name}" of text with the value of the pair of that name, in one pass.
template <typename Pairs> QString filled(const QString& text, const Pairs& values)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            if (close > i) {
                const QStringView name = QStringView(text).mid(i + 1, close - i - 1);
                const std::pair<QString, QString>* hit = nullptr;
                for (const auto& v : values)
                    if (v.first == name)
                        hit = &v;
                if (hit) {
                    out += hit->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// The translation of the text itself or of its template.
std::optional<QString> ownOrTemplate(const QHash<QString, QString>& table, const QString& text)
{
    if (auto it = table.constFind(text); it != table.constEnd())
        return *it;
    if (const std::optional<TextTemplate> shape = textTemplate(text))
        if (auto it = table.constFind(shape->key); it != table.constEnd())
            return filled(*it, shape->values);
    return std::nullopt;
}

// The sentences of a text: a sentence ends at ".", "!" or "?" followed by blanks and a capital letter.
QStringList sentencesOf(const QString& text)
{
    // Most texts that miss the catalogue are one sentence (names, values); they are told apart without the
    // expression, which every lookup of such a text would otherwise run.
    bool mark = false;
    for (qsizetype i = 0; i + 1 < text.size() && !mark; ++i)
        mark = (text[i] == QLatin1Char('.') || text[i] == QLatin1Char('!') || text[i] == QLatin1Char('?')) &&
               text[i + 1].isSpace();
    if (!mark)
        return text.isEmpty() ? QStringList{} : QStringList{text};
    static const QRegularExpression end(QStringLiteral("(?<=[.!?])\\s+(?=[A-Z])"));
    return text.split(end, Qt::SkipEmptyParts);
}

} // namespace

std::optional<TextTemplate> textTemplate(const QString& text)
{
    bool digit = false;
    for (const QChar c : text)
        digit = digit || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    if (!digit)
        return std::nullopt;
    static const QRegularExpression value(QStringLiteral(
        "(?<![\\p{L}\\p{N}])(?:(\\d{4}-\\d{2}-\\d{2})|(\\d{1,2}:\\d{2})|(\\d+(?:\\.\\d+)?))(?![\\p{L}\\p{N}])"));
    TextTemplate out;
    int dates = 0, times = 0, numbers = 0;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : value.globalMatch(text)) {
        const int kind = m.hasCaptured(1) ? 1 : m.hasCaptured(2) ? 2 : 3;
        int& count = kind == 1 ? dates : kind == 2 ? times : numbers;
        const QString base = kind == 1   ? QStringLiteral("date")
                             : kind == 2 ? QStringLiteral("time")
                                         : QStringLiteral("n");
        const QString name = ++count == 1 ? base : base + QString::number(count);
        out.key += QStringView(text).mid(from, m.capturedStart() - from);
        out.key += QLatin1Char('{') + name + QLatin1Char('}');
        out.values.append({name, m.captured()});
        from = m.capturedEnd();
    }
    if (out.values.isEmpty())
        return std::nullopt;
    out.key += QStringView(text).mid(from);
    return out;
}

std::optional<QString> translationIn(const QString& code, const QString& text)
{
    if (code == QLatin1String("en") || text.isEmpty())
        return std::nullopt;
    const QHash<QString, QString>* table = tableFor(code);
    if (!table)
        return std::nullopt;
    if (std::optional<QString> whole = ownOrTemplate(*table, text))
        return whole;
    const QStringList sentences = sentencesOf(text);
    if (sentences.size() < 2)
        return std::nullopt;
    QStringList out;
    for (const QString& sentence : sentences) {
        std::optional<QString> one = ownOrTemplate(*table, sentence);
        if (!one)
            return std::nullopt;
        out << *one;
    }
    return out.join(QLatin1Char(' '));
}

QString t(const QString& text)
{
    return translationIn(appLang(), text).value_or(shownEnglish(text));
}

QString t(const char* text)
{
    return t(QString::fromUtf8(text));
}

QString fillPlaceholders(const QString& text, std::initializer_list<std::pair<QString, QString>> values)
{
    return filled(text, values);
}

QString tf(const QString& text, std::initializer_list<std::pair<QString, QString>> values)
{
    return fillPlaceholders(t(text), values);
}

QString tf(const char* text, std::initializer_list<std::pair<QString, QString>> values)
{
    return tf(QString::fromUtf8(text), values);
}

void loadCatalogue(const QString& documentText)
{
    auto& c = catalogue();
    c = Catalogue();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(documentText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject languages = doc.object();
    for (auto it = languages.constBegin(); it != languages.constEnd(); ++it)
        if (!it.value().isObject())
            return; // one malformed language leaves every language untranslated
    c.document = languages;
}

void useInstalledCatalogue()
{
    auto& c = catalogue();
    c = Catalogue();
    c.installed = true;
}

const QHash<QString, QString>& catalogueFor(const QString& code)
{
    static const QHash<QString, QString> none;
    const QHash<QString, QString>* table = tableFor(code);
    return table ? *table : none;
}

QCoro::Task<> initI18n(Preferences& prefs, ContentFiles& content)
{
    // The copy in force is chosen now, once per run; a later switch of language reads from the same copy.
    if (const auto downloaded = downloadedContent(content, QStringLiteral("i18n.json")))
        loadCatalogue(*downloaded);
    else
        useInstalledCatalogue();
    // An absent, unknown or unreadable choice leaves English and the stored value as it is.
    // A plain read: it needs no verdict on the whole file, so the first frame does not wait for that.
    const auto stored = prefs.string(QStringLiteral("app_lang"));
    if (stored && isKnownLanguage(*stored))
        AppLang::instance().set(*stored);
    // The language shown is read now, before anything is drawn.
    if (appLang() != QLatin1String("en"))
        tableFor(appLang());
    co_return;
}

QCoro::Task<> setLang(Preferences& prefs, QString code)
{
    if (!isKnownLanguage(code))
        code = QStringLiteral("en");
    AppLang::instance().set(code);
    co_await prefs.setString(QStringLiteral("app_lang"), code);
}
