#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

class QSqlDatabase;
struct sqlite3;

// A stored value: a text, a 64-bit integer or a list of texts.
using PrefValue = std::variant<QString, qint64, QStringList>;

// Several changes that land together or not at all.
class PrefBatch final
{
public:
    PrefBatch& setString(const QString& key, const QString& value);
    PrefBatch& setInt(const QString& key, qint64 value);
    PrefBatch& setStringList(const QString& key, const QStringList& value);
    // A text given as its UTF-8 bytes: stored exactly as setString() stores the same text, without the
    // conversion (for large texts kept encoded by their owner).
    PrefBatch& setUtf8String(const QString& key, const QByteArray& utf8);
    // A text made as UTF-8 when the batch is written, on the thread that writes it: a large value is encoded
    // there from the copy of the data `make` holds, not on the thread that asks for the save.
    using Maker = std::function<QByteArray()>;
    PrefBatch& setUtf8String(const QString& key, Maker make);
    PrefBatch& remove(const QString& key);
    bool isEmpty() const { return m_ops.empty(); }

    using Value = std::variant<QString, qint64, QStringList, QByteArray, Maker>;
    struct Op
    {
        QString key;
        std::optional<Value> value; // nullopt removes the key; a QByteArray is a text as UTF-8
    };
    const std::vector<Op>& ops() const { return m_ops; }
    // Runs every Maker, so that each op holds what it writes.
    void make();

private:
    std::vector<Op> m_ops;
};

// The per-user key-value preferences store: one SQLite file, every write one transaction, so a crash or a
// power cut never leaves half a save.
//
// Opening never fails outward and never gives up a healthy file. Only a file SQLite calls corrupt or not a
// database is moved aside (never deleted) and a fresh one started. A file that is busy, on a full disk, in a
// read-only folder or behind a failing disk is left exactly as it is: this run then reads what it can of it
// into memory and keeps its changes there. Whether changes reach the file is told by canSave() and
// saveStateChanged(), so the shell can say so for every store at once.
//
// The two steps of opening that read or flush the whole file (the integrity check, and the write that proves
// the file takes changes) run on a second connection on a worker thread while the first frame is built. Their
// verdict is awaited by every write, by the asynchronous reads the stores load with, and by the state
// accessors (canSave(), problem(), isPersistent(), movedAsidePath()); until then only the plain reads answer,
// from pages SQLite checks as it reads them, and nothing is written.
//
// The writes, and the asynchronous reads, run in the order they were asked for on a writer thread that owns a
// connection of its own, so a save never holds the thread that asks for it: the asynchronous forms answer on
// that thread once the writer is done, commit() waits for it. The plain reads answer at once on the asking
// thread's connection and already see every write asked for before (what a write still in flight holds is
// answered from memory). finish() waits for everything asked for and delivers every answer; it runs when the
// store closes, and the owners of tasks that await a write call it before they go.
class Preferences final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Preferences)

public:
    // Why changes cannot be saved now.
    enum class Problem { None, InUse, DiskFull, ReadOnly, Damaged, DiskError };

    struct Options
    {
        int busyTimeoutMs = 5000;   // how long one statement waits for another program's lock
        int lockWaitMs = 10000;     // how long opening keeps trying a file another program holds
        int checkpointPages = 1000; // log pages after which a background connection folds the log into the file
        int maxLogPages = 4000;     // log pages after which a commit first waits for that fold
    };

    explicit Preferences(const QString& path, QObject* parent = nullptr);
    Preferences(const QString& path, const Options& options, QObject* parent = nullptr);
    ~Preferences() override;

    // The file in the per-user application-data folder.
    static QString defaultPath();

    QString path() const { return m_path; }
    // The file backs this run; false when it lives in memory.
    bool isPersistent() const;
    // Changes reach the file: persistent, and the last write landed.
    bool canSave() const;
    Problem problem() const;
    // Where an unreadable file was moved at open, or empty.
    QString movedAsidePath() const;
    // The same two as far as they are known now, without waiting for the file's check that runs beside the first
    // frame: what the open found, and the check's outcome once something has waited for it. A problem the check
    // finds later is told by saveStateChanged() and movedAside().
    Problem problemSoFar() const { return m_problem; }
    QString movedAsidePathSoFar() const { return m_movedAside; }

    std::optional<PrefValue> value(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    // Writes the batch in one transaction, after every write asked for before, and waits for it; true only
    // when it reached the file. A failed write changes nothing; in a run without a usable file the batch is
    // kept in memory for this run and the answer is false.
    bool commit(const PrefBatch& batch);
    // Folds the write-ahead log into the file and empties it, so no earlier version of a removed value is
    // left on disk (removed values are overwritten in the file itself). False when it could not be done now.
    bool scrub();
    // Waits for the background fold of the log started by earlier commits, if any; for tests and benchmarks.
    void waitForCheckpoint();
    // Waits for every write and read asked for, and for what their answers start in turn, and delivers the
    // answers now. After it nothing awaits this store.
    void finish();
    // finish() on `prefs` unless that store has already closed: for those that await it and may outlive it.
    static void finishIfOpen(const Preferences* prefs);

    using Values = std::vector<std::optional<PrefValue>>;
    // Reads the keys on the writer thread, after every write asked for before, then hands their values to
    // `parse` on a thread of the global pool; answers what `parse` made, on this thread. Large stored values are
    // read and decoded this way without holding this thread.
    template <typename T, typename Parse> QCoro::Task<T> load(QStringList keys, Parse parse);
    // The values of the keys, read as load() reads them.
    QCoro::Task<Values> read(QStringList keys);

    QCoro::Task<std::optional<PrefValue>> get(QString key);
    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<qint64>> getInt(QString key);
    QCoro::Task<std::optional<QStringList>> getStringList(QString key);
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> setInt(QString key, qint64 value);
    QCoro::Task<bool> setStringList(QString key, QStringList value);
    QCoro::Task<bool> remove(QString key);
    // Writes the batch in one transaction on the writer thread; answers, on this thread, whether it reached the
    // file, as commit() does.
    QCoro::Task<bool> write(PrefBatch batch);

Q_SIGNALS:
    // Saving stopped working, or works again.
    void saveStateChanged(bool canSave);
    // The file was found unreadable once this run had started, and moved aside.
    void movedAside();

private:
    class Checkpointer;
    class Writer;
    struct Job;
    // Why an open failed: SQLite's primary code, and whether the file itself is unreadable.
    struct Failure
    {
        int code = 0;
        bool damaged = false;
    };

    // What a coroutine awaits of a job: resumed on this store's thread once the job's answer is delivered.
    class Answer
    {
    public:
        explicit Answer(std::shared_ptr<Job> job)
            : m_job(std::move(job))
        {}
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter) noexcept;
        bool await_resume() const noexcept; // a write's answer; true for a read
    private:
        std::shared_ptr<Job> m_job;
    };
    using Parser = std::function<void(Values&)>;

    // Where the threads that do the jobs hand them back. Shared with those threads, so one that hands a job back
    // as this store closes never touches what is gone.
    struct Arrivals
    {
        std::mutex lock;
        std::condition_variable arrived;
        std::deque<std::shared_ptr<Job>> jobs; // guarded by lock
        bool deliveryPosted = false;           // guarded by lock
        Preferences* owner = nullptr;          // guarded by lock; null once the store has closed

        // From any thread: the job is done with its work; its answer is delivered on the store's thread.
        void arrive(std::shared_ptr<Job> job);
    };

    Answer post(std::shared_ptr<Job> job);
    Answer postRead(QStringList keys, Parser parse);
    std::shared_ptr<Job> postWrite(PrefBatch batch);
    // Resumes the coroutines awaiting the answers taken in, in order: one a turn, or all of them now.
    enum class Delivery { OneWaiter, All };
    void deliver();
    void deliverAnswers(Delivery delivery);
    // Takes in the answers that have arrived and does, in order, what each tells this store; their awaiting
    // coroutines are resumed by deliver().
    void takeArrivals();
    void keep(Job& job);
    void waitFor(const std::shared_ptr<Job>& job);
    Values readHere(const QStringList& keys) const;
    bool commitHere(const PrefBatch& batch);
    bool scrubHere();
    // One transaction of the batch over a connection, directly through SQLite when `direct` is its handle.
    static bool applyTo(QSqlDatabase& db, sqlite3* direct, Checkpointer* checkpointer, const PrefBatch& batch,
                        int* code);
    // The fold of the log that commits over `committer` fill, or null when it cannot be had.
    static std::unique_ptr<Checkpointer> checkpointerFor(sqlite3* committer, const Options& options);
    // Stops the fold of a connection's log, then closes the connection and forgets its name.
    static void closeConnection(const QString& name, sqlite3* handle, std::unique_ptr<Checkpointer>& checkpointer);

    std::optional<Failure> openAt(const QString& file, bool readOnly);
    std::optional<Failure> initSchema();
    std::optional<Failure> checkAndProbe() const;
    void settle();
    void fallBack(Failure failure, bool existed);
    bool apply(const PrefBatch& batch, int* code);
    void closeDb();
    QString moveAside(const QString& file);
    void openInMemory(const QString& copyFrom, bool asItStands);
    void setProblem(Problem problem);
    void startCheckpointer();
    void startWriter(bool afterVerdict);

    QString m_path;
    QString m_connection;
    QString m_movedAside;
    Options m_options;
    bool m_persistent = false;
    Problem m_problem = Problem::None;
    void* m_handle = nullptr; // the connection's sqlite3, when it is the SQLite this program links
    std::unique_ptr<Checkpointer> m_checkpointer;
    std::shared_future<std::optional<Failure>> m_verdict; // the worker's check, until settle() takes it
    std::unique_ptr<Writer> m_writer; // null in a run without a usable file: then this thread writes

    // The writes asked for and not yet done, by key: what a plain read answers meanwhile.
    struct InFlight
    {
        quint64 seq = 0;
        std::optional<PrefBatch::Value> value;
    };
    QHash<QString, InFlight> m_inFlight;
    quint64 m_lastSeq = 0;
    int m_awaited = 0; // jobs posted whose answers have not been delivered yet

    std::shared_ptr<Arrivals> m_arrivals;
    std::deque<std::shared_ptr<Job>> m_kept; // answers taken in, their coroutines not yet resumed
};

template <typename T, typename Parse> QCoro::Task<T> Preferences::load(QStringList keys, Parse parse)
{
    auto made = std::make_shared<std::optional<T>>();
    // Named apart: g++ 12 destroys a capturing lambda made in the awaited expression twice.
    Parser decode = [made, parse = std::move(parse)](Values& values) mutable { made->emplace(parse(values)); };
    Answer answer = postRead(std::move(keys), std::move(decode));
    co_await answer;
    co_return std::move(**made);
}
