#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <future>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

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
    PrefBatch& remove(const QString& key);
    bool isEmpty() const { return m_ops.empty(); }

    struct Op
    {
        QString key;
        // nullopt removes the key; a QByteArray is a text as UTF-8
        std::optional<std::variant<QString, qint64, QStringList, QByteArray>> value;
    };
    const std::vector<Op>& ops() const { return m_ops; }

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
    // Writes the batch in one transaction; true only when it reached the file. A failed write changes nothing;
    // in a run without a usable file the batch is kept in memory for this run and the answer is false.
    bool commit(const PrefBatch& batch);
    // Folds the write-ahead log into the file and empties it, so no earlier version of a removed value is
    // left on disk (removed values are overwritten in the file itself). False when it could not be done now.
    bool scrub();
    // Waits for the background fold of the log started by earlier commits, if any; for tests and benchmarks.
    void waitForCheckpoint();

    QCoro::Task<std::optional<PrefValue>> get(QString key);
    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<qint64>> getInt(QString key);
    QCoro::Task<std::optional<QStringList>> getStringList(QString key);
    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> setInt(QString key, qint64 value);
    QCoro::Task<bool> setStringList(QString key, QStringList value);
    QCoro::Task<bool> remove(QString key);
    QCoro::Task<bool> write(PrefBatch batch);

Q_SIGNALS:
    // Saving stopped working, or works again.
    void saveStateChanged(bool canSave);
    // The file was found unreadable once this run had started, and moved aside.
    void movedAside();

private:
    class Checkpointer;
    // Why an open failed: SQLite's primary code, and whether the file itself is unreadable.
    struct Failure
    {
        int code = 0;
        bool damaged = false;
    };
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

    QString m_path;
    QString m_connection;
    QString m_movedAside;
    Options m_options;
    bool m_persistent = false;
    Problem m_problem = Problem::None;
    void* m_handle = nullptr; // the connection's sqlite3, when it is the SQLite this program links
    std::unique_ptr<Checkpointer> m_checkpointer;
    std::future<std::optional<Failure>> m_verdict; // the worker's check, until settle() takes it
};
