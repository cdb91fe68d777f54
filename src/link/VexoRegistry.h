#pragma once

#include "link/VexoApps.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ContentFiles;
class Preferences;
class QNetworkAccessManager;

namespace vexo_detail {
// The end of one registry fetch, told once to everyone waiting for it.
class FetchNotice final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FetchNotice)

public:
    using QObject::QObject;
    bool done = false;
    bool applied = false;

Q_SIGNALS:
    void finished(bool applied);
};
} // namespace vexo_detail

// The maker's applications, this one included: the built-in list until a published list applies, from the
// cache ("vexo.registry") at the first ensureVexoRegistry of the run and from the site's
// "/static/vexo-apps.json" afterwards. One object per process; every reader takes the list from here.
class VexoRegistry final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoRegistry)

public:
    static constexpr const char* cacheKey = "vexo.registry";

    // `content` may be null (tests): then no content refresh is started.
    VexoRegistry(Preferences& prefs, ContentFiles* content, QString siteBase, QObject* parent = nullptr);
    ~VexoRegistry() override;

    const QString& siteBase() const { return m_base; }
    // Bounds the fetch and its whole answer (20 s unless a test shortens it).
    void setFetchTimeout(int ms) { m_fetchTimeoutMs = ms; }

    const QList<VexoApp>& vexoApps() const { return m_apps; }
    // Makes the list current; an empty list is ignored.
    void setVexoApps(QList<VexoApp> list);
    std::optional<VexoApp> vexoAppById(const QString& id) const;
    // How many published lists were applied in this run.
    int vexoRegistryVersion() const { return m_version; }

    // Applies the cached list once per process, then starts the run's fetch and content refresh without
    // waiting for either.
    QCoro::Task<> ensureVexoRegistry();
    // Whether a fetched list was applied. Not forced: the run's one fetch, shared while it runs and its
    // result remembered after; forced: a new fetch every time.
    QCoro::Task<bool> refreshVexoRegistry(bool force = false);

    // The number of available updates shown on the apps button; the update check writes it.
    int vexoUpdateCount() const { return m_updateCount; }
    void setVexoUpdateCount(int count);

Q_SIGNALS:
    void vexoRegistryVersionChanged(int version);
    void vexoUpdateCountChanged(int count);
    void cacheApplied();

private:
    QCoro::Task<> loadCached();
    QCoro::Task<bool> fetch();
    QCoro::Task<bool> waitForFetch(quint64 fetch);
    quint64 startFetch();
    bool apply(const QString& text);

    Preferences& m_prefs;
    ContentFiles* m_content;
    QString m_base;
    QNetworkAccessManager* m_nam;
    int m_fetchTimeoutMs = 20'000;
    QList<VexoApp> m_apps;
    int m_version = 0;
    int m_updateCount = 0;
    bool m_cacheApplied = false;
    bool m_cacheLoadStarted = false;
    quint64 m_lastFetch = 0;          // the latest fetch started; 0: none yet
    std::optional<bool> m_remembered; // the result of the latest fetch completed
    // One notice per fetch, so each is told exactly once: a waiter on a signal that fires for every fetch
    // could be told twice before it runs.
    QHash<quint64, vexo_detail::FetchNotice*> m_fetches;
};
