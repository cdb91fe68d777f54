#include "store/AyurStore.h"

#include "platform/Preferences.h"

namespace {

// A stored JSON text of the expected kind, or the fallback; a bad value never stops the others loading.
Json readJson(Preferences& prefs, const char* key, Json fallback)
{
    const auto text = prefs.string(QLatin1String(key));
    if (!text)
        return fallback;
    auto parsed = json::parse(*text);
    if (!parsed.ok() || parsed->type() != fallback.type())
        return fallback;
    return std::move(parsed).value();
}

} // namespace

AyurStore::AyurStore(Preferences& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{}

QCoro::Task<> AyurStore::init()
{
    m_vikriti = readJson(m_prefs, "ay.vikriti", Json::object());
    m_vikritiHistory = readJson(m_prefs, "ay.vikriti_hist", Json::array());
    m_dina = readJson(m_prefs, "ay.dina", Json::object());
    m_reminders = readJson(m_prefs, "ay.reminders", Json::object());
    m_exams = readJson(m_prefs, "ay.exams", Json::array());
    m_loaded = true;
    Q_EMIT changed();
    co_return;
}
