#include "link/VexoRegistry.h"

#include "api/VexoHttp.h"
#include "platform/Preferences.h"
#include "platform/VexoContent.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QPointer>
#include <algorithm>

VexoRegistry::VexoRegistry(Preferences& prefs, ContentFiles* content, QString siteBase, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_content(content)
    , m_base(std::move(siteBase))
    , m_nam(new QNetworkAccessManager(this))
    , m_apps(builtInVexoApps())
{
    while (m_base.endsWith(QLatin1Char('/')))
        m_base.chop(1);
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// A fetch still under way ends with the manager, a child, as one without an answer; it changes nothing then.
VexoRegistry::~VexoRegistry()
{
    // Its reads and writes in flight are answered while it is still here to take the answers.
    Preferences::finishIfOpen(&m_prefs);
}

void VexoRegistry::setVexoApps(QList<VexoApp> list)
{
    if (list.isEmpty())
        return;
    m_apps = std::move(list);
}

std::optional<VexoApp> VexoRegistry::vexoAppById(const QString& id) const
{
    for (const VexoApp& app : m_apps)
        if (app.id == id)
            return app;
    return std::nullopt;
}

void VexoRegistry::setVexoUpdateCount(int count)
{
    if (count == m_updateCount)
        return;
    m_updateCount = count;
    Q_EMIT vexoUpdateCountChanged(count);
}

bool VexoRegistry::apply(const QString& text)
{
    const auto doc = json::parse(text);
    if (!doc.ok() || !doc->is_object())
        return false;
    const Json* apps = json::member(*doc, "apps");
    if (!apps || !apps->is_array())
        return false;
    QList<VexoApp> list;
    for (const Json& entry : *apps) {
        VexoApp app;
        switch (VexoApp::fromJson(entry, app)) {
        case VexoApp::Read::Broken:
            return false;
        case VexoApp::Read::Skipped:
            continue;
        case VexoApp::Read::Ok:
            list << std::move(app);
            break;
        }
    }
    // One record is no list of companion apps: most likely a publishing slip, so the list in force stays.
    if (list.size() < 2)
        return false;
    if (std::none_of(list.cbegin(), list.cend(), [](const VexoApp& a) { return a.id == vexoOwnId; }))
        list << builtInOwnApp();
    setVexoApps(std::move(list));
    ++m_version;
    Q_EMIT vexoRegistryVersionChanged(m_version);
    return true;
}

QCoro::Task<bool> VexoRegistry::fetch()
{
    QPointer<VexoRegistry> self(this);
    // The minute in the address lets caches in between serve the document for a minute at most.
    const qint64 minutes = QDateTime::currentMSecsSinceEpoch() / 60'000;
    const QUrl url(m_base + QStringLiteral("/static/vexo-apps.json?t=") + QString::number(minutes));
    const VexoHttpAnswer answer = co_await vexoHttp(m_nam, url, m_fetchTimeoutMs);
    if (!self || !answer.ok || answer.status != 200)
        co_return false;
    const auto text = json::decodeUtf8Strict(answer.body);
    if (!text || !apply(*text))
        co_return false;
    co_return co_await m_prefs.setString(QString::fromLatin1(cacheKey), *text);
}

quint64 VexoRegistry::startFetch()
{
    const quint64 id = ++m_lastFetch;
    auto* notice = new vexo_detail::FetchNotice(this);
    m_fetches.insert(id, notice);
    QCoro::connect(fetch(), this, [this, notice](bool applied) {
        m_remembered = applied;
        notice->done = true;
        notice->applied = applied;
        Q_EMIT notice->finished(applied);
    });
    return id;
}

QCoro::Task<bool> VexoRegistry::waitForFetch(quint64 id)
{
    QPointer<vexo_detail::FetchNotice> notice = m_fetches.value(id);
    if (!notice || notice->done)
        co_return notice && notice->applied;
    if (!co_await SignalOrGone(notice.data(), &vexo_detail::FetchNotice::finished))
        co_return false; // the registry went away first
    co_return notice->applied;
}

QCoro::Task<bool> VexoRegistry::refreshVexoRegistry(bool force)
{
    if (!force && m_remembered)
        co_return *m_remembered;
    const quint64 id = !force && m_lastFetch > 0 ? m_lastFetch : startFetch();
    co_return co_await waitForFetch(id);
}

QCoro::Task<> VexoRegistry::loadCached()
{
    // A cached text that no longer applies is left where it is until a fetched document replaces it.
    if (const auto cached = co_await m_prefs.getString(QString::fromLatin1(cacheKey)))
        apply(*cached);
    m_cacheApplied = true;
    // The run's own fetch starts before those waiting for the cache go on, so a fetch one of them forces is a
    // second one, as when the cache was there before they asked.
    refreshVexoRegistry();
    if (m_content)
        refreshVexoContent(*m_content);
    Q_EMIT cacheApplied();
}

QCoro::Task<> VexoRegistry::ensureVexoRegistry()
{
    if (m_cacheApplied)
        co_return;
    if (!m_cacheLoadStarted) {
        m_cacheLoadStarted = true;
        loadCached();
    }
    if (!m_cacheApplied)
        co_await SignalOrGone(this, &VexoRegistry::cacheApplied);
}
