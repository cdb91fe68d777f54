#include "platform/PreferencesWriter.h"

#include "platform/PreferencesFold.h"
#include "platform/PreferencesSql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>
#include <QUuid>
#include <sqlite3.h>

using namespace prefs_sql;

Preferences::Writer::Writer(QString path, Options options, std::shared_future<std::optional<Failure>> verdict,
                            Arrive arrive)
    : m_path(std::move(path))
    , m_options(options)
    , m_name(QStringLiteral("prefs-writer-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_verdict(std::move(verdict))
    , m_arrive(std::move(arrive))
    , m_thread([this] { run(); })
{}

Preferences::Writer::~Writer()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void Preferences::Writer::post(std::shared_ptr<Job> job)
{
    {
        std::lock_guard lock(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void Preferences::Writer::run()
{
    // Nothing is written before the file's check has found it sound; a file it finds unreadable is moved aside
    // by the store's thread, and this thread never opens it.
    const bool sound = !m_verdict.valid() || !m_verdict.get();
    m_verdict = {};
    m_usable = sound && open();
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        work(*job);
        if (job->kind == Job::Kind::Read && job->parse && !job->noFile) {
            // Decoded on the pool, so the next save need not wait for it.
            QThreadPool::globalInstance()->start([job, arrive = m_arrive] {
                job->parse(job->values);
                arrive(job);
            });
        } else {
            m_arrive(std::move(job));
        }
        releaseCacheWhenIdle();
    }
    close();
}

void Preferences::Writer::releaseCacheWhenIdle()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_jobs.empty())
            return;
    }
    // The page cache is large so that a save of a large value does not read its pages twice, but between bursts
    // it would only keep pages of values the stores already hold: several megabytes of a large book read once
    // at start-up. Pages still in use are kept; the next job reads the rest again from the file.
    if (m_handle)
        sqlite3_db_release_memory(m_handle);
}

bool Preferences::Writer::open()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(m_options.busyTimeoutMs));
    if (!db.open())
        return false;
    // The same settings as the store's own connection; they hold per connection.
    QSqlQuery q(db);
    for (const char* pragma : {"PRAGMA synchronous=FULL", "PRAGMA secure_delete=ON", "PRAGMA cache_size=-16384"}) {
        if (!q.exec(QString::fromLatin1(pragma)))
            return false;
        q.finish();
    }
    m_handle = sqliteOf(db);
    m_checkpointer = checkpointerFor(m_handle, m_options);
    return true;
}

void Preferences::Writer::close()
{
    closeConnection(m_name, m_handle, m_checkpointer);
    m_handle = nullptr;
}

void Preferences::Writer::work(Job& job)
{
    // The texts are made here, whoever then writes them.
    if (job.kind == Job::Kind::Write)
        job.batch.make();
    if (!m_usable) {
        job.noFile = true;
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    switch (job.kind) {
    case Job::Kind::Write:
        job.applied = applyTo(db, m_handle, m_checkpointer.get(), job.batch, &job.code);
        break;
    case Job::Kind::Read:
        job.values.reserve(size_t(job.keys.size()));
        for (const QString& key : std::as_const(job.keys))
            job.values.push_back(readValue(db, key));
        break;
    case Job::Kind::Scrub: {
        // A background fold holds the checkpoint lock while it runs; SQLite would answer busy rather than wait.
        if (m_checkpointer)
            m_checkpointer->drain();
        QSqlQuery q(db);
        job.applied =
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
        break;
    }
    case Job::Kind::Fold:
        if (m_checkpointer)
            m_checkpointer->drain();
        break;
    }
}
