#include "store/ClientStore.h"

#include "platform/Preferences.h"

#include <QRandomGenerator>
#include <chrono>

ClientStore::ClientStore(Preferences& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{}

QString ClientStore::newId()
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
    return QString::number(qint64(micros.count())) + QString::number(QRandomGenerator::global()->bounded(999));
}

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
