/*
 * Runs write-ahead log checkpoints on a separate thread and connection. A commit hook passes the
 * log's length to committed(), which raises a request counter once the log is long enough; run()
 * folds the log and records the count it served, which drain() waits for. The hook holds a bare
 * pointer, so it must be cleared before the Checkpointer is destroyed.
 */
#include "platform/PreferencesFold.h"
#include "platform/PreferencesWriter.h"

#include <algorithm>
#include <sqlite3.h>

Preferences::Checkpointer::Checkpointer(sqlite3* connection, int startAt, int waitAt)
    : m_db(connection)
    , m_startAt(startAt)
    , m_waitAt(waitAt)
    , m_thread([this] { run(); })
{}

Preferences::Checkpointer::~Checkpointer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread may be in the middle of a fold on m_db, so it must end before that connection
    // closes.
    m_thread.join();
    sqlite3_close(m_db);
}

void Preferences::Checkpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || m_asked > m_finished; });
        if (m_stop)
            return;
        // Requests made during a fold stay pending: if m_asked goes from 4 to 6 meanwhile,
        // m_finished becomes 4 and one more fold serves both.
        const quint64 target = m_asked;
        lock.unlock();
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        // Advances even when the checkpoint failed, so drain() does not wait forever.
        m_finished = target;
        m_done.notify_all();
    }
}

std::unique_ptr<Preferences::Checkpointer> Preferences::checkpointerFor(sqlite3* committer, const Options& options)
{
    if (!committer)
        return nullptr; // SQLite folds the log itself after the commit that fills it
    sqlite3* second = nullptr;
    const char* file = sqlite3_db_filename(committer, "main");
    if (!file || sqlite3_open_v2(file, &second, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(second, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle to free; closing null does nothing.
        sqlite3_close(second);
        return nullptr;
    }
    auto fold = std::make_unique<Checkpointer>(second, std::max(1, options.checkpointPages),
                                               std::max(1, options.maxLogPages));
    // Takes the place of SQLite's own fold after commits.
    const auto onCommit = [](void* checkpointer, sqlite3*, const char*, int logPages) {
        static_cast<Checkpointer*>(checkpointer)->committed(logPages);
        return SQLITE_OK;
    };
    sqlite3_wal_hook(committer, onCommit, fold.get());
    return fold;
}

void Preferences::startCheckpointer()
{
    m_checkpointer = checkpointerFor(static_cast<sqlite3*>(m_handle), m_options);
}

void Preferences::waitForCheckpoint()
{
    if (!m_writer) {
        if (m_checkpointer)
            m_checkpointer->drain();
        return;
    }
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::Fold;
    post(job);
    waitFor(job);
}
