#include "i18n/I18n.h"

#include "link/VexoContent.h"
#include "store/Preferences.h"
#include "utils/Json.h"

#include <QHash>

namespace {

QHash<QString, QHash<QString, QString>>& catalogue()
{
    static QHash<QString, QHash<QString, QString>> c;
    return c;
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

QString t(const QString& text)
{
    const QString& lang = appLang();
    if (lang == QLatin1String("en") || text.isEmpty())
        return text;
    const auto& c = catalogue();
    auto langIt = c.constFind(lang);
    if (langIt == c.constEnd())
        return text;
    auto it = langIt->constFind(text);
    return it == langIt->constEnd() ? text : *it;
}

QString t(const char* text)
{
    return t(QString::fromUtf8(text));
}

QString fillPlaceholders(const QString& text, std::initializer_list<std::pair<QString, QString>> values)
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
    c.clear();
    const auto doc = json::parse(documentText);
    if (!doc.ok() || !doc->is_object())
        return;
    QHash<QString, QHash<QString, QString>> next;
    for (const auto& [lang, entries] : doc->items()) {
        if (!entries.is_object())
            return; // one malformed language leaves every language untranslated
        auto& map = next[QString::fromStdString(lang)];
        map.reserve(static_cast<qsizetype>(entries.size()));
        for (const auto& [en, tr] : entries.items())
            map.insert(QString::fromStdString(en), json::textForm(tr));
    }
    c = std::move(next);
}

const QHash<QString, QString>& catalogueFor(const QString& code)
{
    static const QHash<QString, QString> none;
    const auto& c = catalogue();
    auto it = c.constFind(code);
    return it == c.constEnd() ? none : *it;
}

QCoro::Task<> initI18n(Preferences& prefs, ContentFiles& content)
{
    const QString text = co_await vexoContent(content, QStringLiteral("i18n.json"), QStringLiteral("assets/i18n.json"));
    loadCatalogue(text);
    // An absent, unknown or unreadable choice leaves English and the stored value as it is.
    const auto stored = co_await prefs.getString(QStringLiteral("app_lang"));
    if (stored && isKnownLanguage(*stored))
        AppLang::instance().set(*stored);
}

QCoro::Task<> setLang(Preferences& prefs, QString code)
{
    if (!isKnownLanguage(code))
        code = QStringLiteral("en");
    AppLang::instance().set(code);
    co_await prefs.setString(QStringLiteral("app_lang"), code);
}
