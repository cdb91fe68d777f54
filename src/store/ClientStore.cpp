#include "store/ClientStore.h"

#include "platform/Preferences.h"

ClientStore::ClientStore(Preferences& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{}

QCoro::Task<> ClientStore::init()
{
    if (const auto text = m_prefs.string(QStringLiteral("coach.clients"))) {
        auto parsed = json::parse(*text);
        if (parsed.ok() && parsed->is_array())
            m_clients = std::move(parsed).value();
    }
    m_name = m_prefs.string(QStringLiteral("coach.name")).value_or(QString());
    m_loaded = true;
    Q_EMIT changed();
    co_return;
}
