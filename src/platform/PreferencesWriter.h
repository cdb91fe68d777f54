#pragma once

#include "platform/Preferences.h"

#include <QSqlDatabase>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

// One write or read asked of the store: filled in by the thread that does it, then answered on the store's thread.
struct Preferences::Job
{
    enum class Kind { Write, Read, Scrub, Fold };
    Kind kind = Kind::Write;
    quint64 seq = 0;
    PrefBatch batch;   // Write
    QStringList keys;  // Read
    Parser parse;      // Read: run on a thread of the pool once the values are read
    // Done by the writer: it found no file it may use (this store's thread then does the job), or the outcome.
    bool noFile = false;
    bool applied = false;
    int code = 0;
    Values values;
    // On the store's thread.
    bool kept = false;   // keep() has run
    bool answer = false; // what a write answers
    std::coroutine_handle<> waiter;
};

// The thread that writes: it owns a connection of its own to the file, opened once the file's check has found
// it sound, and runs the jobs one after the other in the order they were posted. Until then, and for the whole
// run when the check fails, it answers each job with noFile, so that the store's thread does it in order.
class Preferences::Writer final
{
public:
    using Arrive = std::function<void(std::shared_ptr<Job>)>;
    Writer(QString path, Options options, std::shared_future<std::optional<Failure>> verdict, Arrive arrive);
    // Runs every job posted, then closes the connection.
    ~Writer();

    void post(std::shared_ptr<Job> job);

private:
    void run();
    bool open();
    void close();
    void work(Job& job);
    // Gives the page cache back once no job waits.
    void releaseCacheWhenIdle();

    const QString m_path;
    const Options m_options;
    const QString m_name;
    std::shared_future<std::optional<Failure>> m_verdict; // waited for before the first job; empty: none
    Arrive m_arrive;
    bool m_usable = false;
    sqlite3* m_handle = nullptr;
    std::unique_ptr<Checkpointer> m_checkpointer;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
    bool m_stop = false;
    std::thread m_thread; // last: it starts running in the constructor
};
