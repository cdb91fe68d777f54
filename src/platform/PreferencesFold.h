#pragma once

#include "platform/Preferences.h"

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Folds the write-ahead log into the file on a thread of its own, over a second connection, so that a commit on
// the UI thread is one append to the log and one flush, not also the copy of the log into the file and that
// file's flush every thousand pages. This gives up nothing: a commit is durable once its log append is flushed,
// whoever folds the log later. The fold is SQLite's passive checkpoint, which never blocks a writer; with
// synchronous=FULL on this connection too, it flushes the log before copying and the file before marking the
// log folded, and SQLite starts the log over only once it is wholly folded, so a crash or power cut at any
// moment finds every committed change in the log or in the file.
class Preferences::Checkpointer final
{
public:
    Checkpointer(sqlite3* connection, int startAt, int waitAt);
    ~Checkpointer();

    // After each commit, on the committing thread, with the pages the log now holds.
    void committed(int logPages)
    {
        m_logPages = logPages;
        if (logPages < m_startAt)
            return;
        {
            std::lock_guard lock(m_mutex);
            ++m_asked;
        }
        m_wake.notify_all();
    }

    // SQLite starts the log over only at a write that begins with the log wholly folded. Commits that keep
    // coming while a fold runs never give it that moment, and the log would grow without end.
    bool logIsLong() const { return m_logPages >= m_waitAt; }

    // Returns once a fold asked for now has run.
    void drain()
    {
        std::unique_lock lock(m_mutex);
        const quint64 want = ++m_asked;
        m_wake.notify_all();
        m_done.wait(lock, [&] { return m_finished >= want; });
    }

private:
    void run();

    sqlite3* m_db;
    const int m_startAt;
    const int m_waitAt;
    int m_logPages = 0; // the committing thread's alone
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    quint64 m_asked = 0;
    quint64 m_finished = 0;
    bool m_stop = false;
    std::thread m_thread; // last: it starts running in the constructor
};
