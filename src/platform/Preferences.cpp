#include "platform/Preferences.h"

#include "platform/LogWriteBuffer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {

enum Kind : int { KindText = 0, KindInt = 1, KindList = 2 };

// SQLite's primary result codes: the low byte of the extended code the driver reports.
enum SqliteCode : int {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADb = 26,
};

// Written at every open: a write that proves the file takes changes before the run relies on it.
constexpr int kSchemaVersion = 1;

QByteArray encodeList(const QStringList& list)
{
    return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> decodeList(const QByteArray& bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isArray())
        return std::nullopt;
    QStringList out;
    for (const auto& v : doc.array()) {
        if (!v.isString())
            return std::nullopt;
        out << v.toString();
    }
    return out;
}

int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : 0;
}

Preferences::Problem problemOf(int code)
{
    switch (code) {
    case SqliteBusy:
    case SqliteLocked:
        return Preferences::Problem::InUse;
    case SqliteFull:
        return Preferences::Problem::DiskFull;
    case SqliteReadOnly:
    case SqliteCantOpen:
        return Preferences::Problem::ReadOnly;
    default:
        return Preferences::Problem::DiskError;
    }
}

void bindOp(QSqlQuery& put, const PrefBatch::Op& op)
{
    put.bindValue(0, op.key);
    if (const auto* s = std::get_if<QString>(&*op.value)) {
        put.bindValue(1, int(KindText));
        put.bindValue(2, *s);
    } else if (const auto* u = std::get_if<QByteArray>(&*op.value)) {
        put.bindValue(1, int(KindText));
        put.bindValue(2, QString::fromUtf8(*u));
    } else if (const auto* i = std::get_if<qint64>(&*op.value)) {
        put.bindValue(1, int(KindInt));
        put.bindValue(2, *i);
    } else {
        put.bindValue(1, int(KindList));
        put.bindValue(2, encodeList(std::get<QStringList>(*op.value)));
    }
}

// The driver's connection as SQLite's own handle, or null. Only a connection of the SQLite linked into this
// program may be used directly: two copies of SQLite in one process would keep separate locks on one file. A
// connection's file layer is registered with the library that serves it, so finding that very layer here by
// its name shows the library is the same.
sqlite3* sqliteOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_vfs* vfs = nullptr;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs ||
        sqlite3_vfs_find(vfs->zName) != vfs)
        return nullptr;
    return connection;
}

struct Statement
{
    sqlite3_stmt* q = nullptr;
    ~Statement() { sqlite3_finalize(q); }
};

// Writes the batch's changes through SQLite itself inside the open transaction; answers SQLite's primary code
// of the first that failed, or 0. Texts are bound as UTF-8, the form SQLite keeps them in, so a large text is
// not converted a character at a time from UTF-16 (as the driver's binding does) but handed over as it is; the
// stored rows are those the driver writes: the key and a text value as TEXT, the kind as INTEGER, a list's
// JSON as a BLOB.
int applyDirect(sqlite3* db, const PrefBatch& batch)
{
    Statement put;
    Statement del;
    if (const int rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)", -1,
                                          &put.q, nullptr))
        return rc & 0xff;
    if (const int rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?", -1, &del.q, nullptr))
        return rc & 0xff;
    for (const auto& op : batch.ops()) {
        sqlite3_stmt* q = op.value ? put.q : del.q;
        const QByteArray key = op.key.toUtf8();
        QByteArray converted; // lives until the step that reads it
        sqlite3_bind_text64(q, 1, key.constData(), sqlite3_uint64(key.size()), SQLITE_STATIC, SQLITE_UTF8);
        if (op.value) {
            const auto bindText = [&](const QByteArray& utf8) {
                sqlite3_bind_int(q, 2, KindText);
                sqlite3_bind_text64(q, 3, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
            };
            if (const auto* s = std::get_if<QString>(&*op.value)) {
                converted = s->toUtf8();
                bindText(converted);
            } else if (const auto* u = std::get_if<QByteArray>(&*op.value)) {
                bindText(*u);
            } else if (const auto* i = std::get_if<qint64>(&*op.value)) {
                sqlite3_bind_int(q, 2, KindInt);
                sqlite3_bind_int64(q, 3, *i);
            } else {
                converted = encodeList(std::get<QStringList>(*op.value));
                sqlite3_bind_int(q, 2, KindList);
                sqlite3_bind_blob64(q, 3, converted.constData(), sqlite3_uint64(converted.size()), SQLITE_STATIC);
            }
        }
        const int rc = sqlite3_step(q);
        sqlite3_reset(q);
        sqlite3_clear_bindings(q);
        if (rc != SQLITE_DONE)
            return (rc & 0xff) == 0 ? SQLITE_ERROR : (rc & 0xff);
    }
    return 0;
}

// A table with row ids, so a key's lookup walks an index of keys alone and reads only its own row. Keyed by
// the key itself (as files of earlier versions are), every row would sit whole in the search tree, and SQLite
// reads the whole of each row a search compares against when it spills onto overflow pages: with a
// multi-megabyte habit log, reading any one small value read the log too.
const QString kColumns = QStringLiteral("(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB NOT NULL)");
const QString kCreateTable = QStringLiteral("CREATE TABLE IF NOT EXISTS prefs ") + kColumns;

} // namespace

// Why an open failed: SQLite's primary code, and whether the file itself is unreadable.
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
    Checkpointer(sqlite3* connection, int startAt, int waitAt)
        : m_db(connection)
        , m_startAt(startAt)
        , m_waitAt(waitAt)
        , m_thread([this] { run(); })
    {}

    ~Checkpointer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        sqlite3_close(m_db);
    }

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
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_asked > m_finished; });
            if (m_stop)
                return;
            const quint64 target = m_asked;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
            m_finished = target;
            m_done.notify_all();
        }
    }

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

PrefBatch& PrefBatch::setString(const QString& key, const QString& value)
{
    m_ops.push_back({key, value});
    return *this;
}

PrefBatch& PrefBatch::setInt(const QString& key, qint64 value)
{
    m_ops.push_back({key, value});
    return *this;
}

PrefBatch& PrefBatch::setStringList(const QString& key, const QStringList& value)
{
    m_ops.push_back({key, value});
    return *this;
}

PrefBatch& PrefBatch::setUtf8String(const QString& key, const QByteArray& utf8)
{
    m_ops.push_back({key, utf8});
    return *this;
}

PrefBatch& PrefBatch::remove(const QString& key)
{
    m_ops.push_back({key, std::nullopt});
    return *this;
}

Preferences::Preferences(const QString& path, QObject* parent)
    : Preferences(path, Options{}, parent)
{}

Preferences::Preferences(const QString& path, const Options& options, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_connection(QStringLiteral("prefs-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_options(options)
{
    installLogWriteBuffer();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        openInMemory({}, false);
        m_problem = Problem::ReadOnly;
        return;
    }
    const bool existed = QFileInfo::exists(path);

    // Another program's lock is waited out for a while; any other failure is final for this run.
    QElapsedTimer waited;
    waited.start();
    std::optional<Failure> failure;
    for (;;) {
        failure = openAt(path, false);
        if (!failure) {
            m_persistent = true;
            startCheckpointer();
            m_verdict = std::async(std::launch::async, [this] { return checkAndProbe(); });
            return;
        }
        closeDb();
        const bool busy = failure->code == SqliteBusy || failure->code == SqliteLocked;
        if (!busy || waited.elapsed() >= m_options.lockWaitMs)
            break;
        QThread::msleep(20);
    }
    fallBack(*failure, existed);
}

void Preferences::fallBack(Failure failure, bool existed)
{
    if (failure.damaged && existed) {
        // Not a database, or damaged: kept for recovery, and a fresh file started.
        m_movedAside = moveAside(m_path);
        if (!m_movedAside.isEmpty()) {
            auto again = openAt(m_path, false);
            if (!again)
                again = checkAndProbe(); // a fresh file: checked at once
            if (!again) {
                m_persistent = true;
                m_problem = Problem::None;
                startCheckpointer();
                return;
            }
            failure = *again;
            closeDb();
        }
    }
    // A file this open created holds nothing; it must not be left behind to fail the same way next time.
    const bool created = !existed || !m_movedAside.isEmpty();
    if (created && QFileInfo(m_path).size() == 0) {
        QFile::remove(m_path);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(m_path + QLatin1String(suffix));
    }
    // Whatever could be read of a file left in place is shown; nothing is ever written back to it.
    m_persistent = false;
    m_problem = failure.damaged ? Problem::Damaged : problemOf(failure.code);
    openInMemory(created || failure.damaged ? QString() : m_path, m_problem != Problem::InUse);
}

std::optional<Preferences::Failure> Preferences::checkAndProbe() const
{
    // Its own connection, made and closed in the thread that runs it.
    const QString name = m_connection + QStringLiteral("-check");
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        std::optional<Failure> failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(m_options.busyTimeoutMs));
            if (!db.open()) {
                failure = Failure{primaryCode(db.lastError()), false};
            } else {
                QSqlQuery q(db);
                const auto failed = [&q] {
                    const int code = primaryCode(q.lastError());
                    return Failure{code, code == SqliteCorrupt || code == SqliteNotADb};
                };
                // Every page, the large values' included: a damaged file is found before anything writes to it.
                if (!q.exec(QStringLiteral("PRAGMA cache_size = -64")) ||
                    !q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
                    failure = failed();
                else if (q.value(0).toString() != QStringLiteral("ok"))
                    failure = Failure{SqliteCorrupt, true};
                q.finish();
                // Reading works even where writing does not (a full disk, a read-only folder, another program's
                // lock): only a write tells whether this run's changes will last.
                if (!failure && (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
                                 !q.exec(QStringLiteral("PRAGMA user_version = ") + QString::number(kSchemaVersion))))
                    failure = failed();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        const bool busy = failure && (failure->code == SqliteBusy || failure->code == SqliteLocked);
        if (!busy || waited.elapsed() >= m_options.lockWaitMs)
            return failure;
        QThread::msleep(20);
    }
}

void Preferences::settle()
{
    if (!m_verdict.valid())
        return;
    const std::optional<Failure> failure = m_verdict.get();
    if (!failure)
        return;
    // Found once the run had started: the same outcome as at open, told to whoever already shows the state.
    closeDb();
    fallBack(*failure, true);
    if (!m_movedAside.isEmpty())
        Q_EMIT movedAside();
    if (!canSave())
        Q_EMIT saveStateChanged(false);
}

bool Preferences::isPersistent() const
{
    const_cast<Preferences*>(this)->settle();
    return m_persistent;
}

bool Preferences::canSave() const
{
    return problem() == Problem::None;
}

Preferences::Problem Preferences::problem() const
{
    const_cast<Preferences*>(this)->settle();
    return m_problem;
}

QString Preferences::movedAsidePath() const
{
    const_cast<Preferences*>(this)->settle();
    return m_movedAside;
}

Preferences::~Preferences()
{
    if (m_verdict.valid())
        m_verdict.wait();
    closeDb();
}

QString Preferences::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.sqlite");
}

std::optional<Preferences::Failure> Preferences::openAt(const QString& file, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(m_options.busyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open())
        return Failure{primaryCode(db.lastError()), false};
    m_handle = sqliteOf(db);
    if (readOnly)
        return std::nullopt;
    return initSchema();
}

std::optional<Preferences::Failure> Preferences::initSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    const auto failed = [&q]() -> std::optional<Failure> {
        const int code = primaryCode(q.lastError());
        return Failure{code, code == SqliteCorrupt || code == SqliteNotADb};
    };
    // The first statement that reads the file is what tells a foreign file apart; damage further in is the
    // integrity check's to find (checkAndProbe).
    // WAL with full sync: each commit is one append and one flush, and a crash never tears a save.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return failed();
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return failed();
    q.finish();
    // Removed values are overwritten, not left readable in freed pages (an old installation kept a secret here).
    if (!q.exec(QStringLiteral("PRAGMA secure_delete=ON")))
        return failed();
    // Room for a large value (a client book of a few MiB) in one transaction: with SQLite's default 2 MiB the
    // write spills pages to the log before its commit and reads the old value's pages back from the file.
    if (!q.exec(QStringLiteral("PRAGMA cache_size=-16384")))
        return failed();
    if (!q.exec(kCreateTable))
        return failed();
    if (!q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'")) || !q.next())
        return failed();
    const bool keyedByKey = q.value(0).toString().contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive);
    q.finish();
    if (keyedByKey) {
        // A file of an earlier version is copied into the new layout in one transaction: a crash or a failed
        // write leaves it exactly as it was, and a file that cannot be written is read as it stands. The copy is
        // a write, so this once the file's check runs first, here: a damaged file is never written to.
        if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
            return failed();
        if (q.value(0).toString() != QStringLiteral("ok"))
            return Failure{SqliteCorrupt, true};
        q.finish();
        const QStringList steps = {
            QStringLiteral("BEGIN IMMEDIATE"),
            QStringLiteral("DROP TABLE IF EXISTS prefs_rows"),
            QStringLiteral("CREATE TABLE prefs_rows ") + kColumns,
            QStringLiteral("INSERT INTO prefs_rows (key, kind, value) SELECT key, kind, value FROM prefs"),
            QStringLiteral("DROP TABLE prefs"),
            QStringLiteral("ALTER TABLE prefs_rows RENAME TO prefs"),
            QStringLiteral("COMMIT"),
        };
        for (const QString& step : steps) {
            if (!q.exec(step)) {
                const auto failure = failed();
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                return failure;
            }
        }
    }
    return std::nullopt;
}

void Preferences::openInMemory(const QString& copyFrom, bool asItStands)
{
    closeDb();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            return;
        m_handle = sqliteOf(db);
        QSqlQuery(db).exec(kCreateTable);
    }
    if (copyFrom.isEmpty())
        return;

    const QString source = m_connection + QStringLiteral("-source");
    // A plain read first. Where the folder cannot even hold SQLite's side files, the file is read as it stands,
    // which is safe only while no other program writes it.
    QStringList names = {copyFrom};
    if (asItStands)
        names << QStringLiteral("file:") +
                     QString::fromUtf8(
                         QUrl::fromLocalFile(copyFrom).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)) +
                     QStringLiteral("?immutable=1");
    for (const QString& name : names) {
        bool copied = false;
        {
            QSqlDatabase from = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), source);
            from.setDatabaseName(name);
            // Opening has waited out the lock already; a reader left behind by it only waits a moment.
            QString options = QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=") +
                              QString::number(std::min(m_options.busyTimeoutMs, 250));
            if (name != copyFrom)
                options += QStringLiteral(";QSQLITE_OPEN_URI");
            from.setConnectOptions(options);
            if (from.open()) {
                QSqlQuery read(from);
                QSqlDatabase to = QSqlDatabase::database(m_connection, false);
                QSqlQuery put(to);
                put.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)"));
                if (read.exec(QStringLiteral("SELECT key, kind, value FROM prefs"))) {
                    to.transaction();
                    while (read.next()) {
                        put.bindValue(0, read.value(0));
                        put.bindValue(1, read.value(1));
                        put.bindValue(2, read.value(2));
                        put.exec();
                    }
                    copied = read.lastError().type() == QSqlError::NoError;
                    to.commit();
                }
                read.finish();
                from.close();
            }
        }
        QSqlDatabase::removeDatabase(source);
        if (copied)
            return;
    }
}

void Preferences::startCheckpointer()
{
    auto* main = static_cast<sqlite3*>(m_handle);
    if (!main)
        return; // SQLite folds the log itself after the commit that fills it
    sqlite3* second = nullptr;
    const char* file = sqlite3_db_filename(main, "main");
    if (!file || sqlite3_open_v2(file, &second, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(second, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(second);
        return;
    }
    m_checkpointer = std::make_unique<Checkpointer>(second, std::max(1, m_options.checkpointPages),
                                                    std::max(1, m_options.maxLogPages));
    // Takes the place of SQLite's own fold after commits.
    const auto onCommit = [](void* checkpointer, sqlite3*, const char*, int logPages) {
        static_cast<Checkpointer*>(checkpointer)->committed(logPages);
        return SQLITE_OK;
    };
    sqlite3_wal_hook(main, onCommit, m_checkpointer.get());
}

void Preferences::waitForCheckpoint()
{
    if (m_checkpointer)
        m_checkpointer->drain();
}

void Preferences::closeDb()
{
    if (m_checkpointer) {
        sqlite3_wal_hook(static_cast<sqlite3*>(m_handle), nullptr, nullptr);
        m_checkpointer.reset();
    }
    m_handle = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

QString Preferences::moveAside(const QString& file)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = file + QStringLiteral(".broken-") + stamp;
    for (int i = 1; QFileInfo::exists(target); ++i)
        target = file + QStringLiteral(".broken-") + stamp + QLatin1Char('-') + QString::number(i);
    if (!QFile::rename(file, target))
        return {};
    // The journal files belong to the moved file, not to the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = file + QLatin1String(suffix);
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    return target;
}

void Preferences::setProblem(Problem problem)
{
    if (problem == m_problem)
        return;
    const bool could = canSave();
    m_problem = problem;
    if (could != canSave())
        Q_EMIT saveStateChanged(canSave());
}

std::optional<PrefValue> Preferences::value(const QString& key) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT kind, value FROM prefs WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return std::nullopt;
    switch (q.value(0).toInt()) {
    case KindText:
        return PrefValue(q.value(1).toString());
    case KindInt:
        return PrefValue(q.value(1).toLongLong());
    case KindList:
        if (auto list = decodeList(q.value(1).toByteArray()))
            return PrefValue(*list);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QString> Preferences::string(const QString& key) const
{
    auto v = value(key);
    if (v && std::holds_alternative<QString>(*v))
        return std::get<QString>(*v);
    return std::nullopt;
}

std::optional<qint64> Preferences::integer(const QString& key) const
{
    auto v = value(key);
    if (v && std::holds_alternative<qint64>(*v))
        return std::get<qint64>(*v);
    return std::nullopt;
}

std::optional<QStringList> Preferences::stringList(const QString& key) const
{
    auto v = value(key);
    if (v && std::holds_alternative<QStringList>(*v))
        return std::get<QStringList>(*v);
    return std::nullopt;
}

bool Preferences::contains(const QString& key) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT 1 FROM prefs WHERE key = ?"));
    q.addBindValue(key);
    return q.exec() && q.next();
}

QStringList Preferences::keys() const
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("SELECT key FROM prefs ORDER BY key")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

bool Preferences::scrub()
{
    settle();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return false;
    // A background fold holds the checkpoint lock while it runs; SQLite would answer busy rather than wait.
    waitForCheckpoint();
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
}

bool Preferences::commit(const PrefBatch& batch)
{
    settle();
    if (batch.isEmpty())
        return m_persistent;
    int code = 0;
    const bool applied = apply(batch, &code);
    if (!m_persistent)
        return false; // kept in memory for this run only
    setProblem(applied ? Problem::None : problemOf(code));
    return applied;
}

bool Preferences::apply(const PrefBatch& batch, int* code)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return false;
    // A log the background folds could not empty starts over only at a write that begins with it folded.
    if (m_checkpointer && m_checkpointer->logIsLong())
        m_checkpointer->drain();
    // The transaction is run by hand: the driver's own commit drops SQLite's code, and that code tells a full
    // disk from a lock held elsewhere. The write lock is taken first, so a busy file is found before any work.
    QSqlQuery control(db);
    if (!control.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *code = primaryCode(control.lastError());
        return false;
    }
    bool ok = true;
    if (auto* direct = static_cast<sqlite3*>(m_handle)) {
        if (const int rc = applyDirect(direct, batch)) {
            *code = rc;
            ok = false;
        }
    } else {
        QSqlQuery put(db);
        QSqlQuery del(db);
        put.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)"));
        del.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
        for (const auto& op : batch.ops()) {
            QSqlQuery& q = op.value ? put : del;
            if (op.value)
                bindOp(put, op);
            else
                del.bindValue(0, op.key);
            if (!q.exec()) {
                *code = primaryCode(q.lastError());
                ok = false;
                break;
            }
        }
    }
    if (ok && !control.exec(QStringLiteral("COMMIT"))) {
        *code = primaryCode(control.lastError());
        ok = false;
    }
    if (!ok)
        control.exec(QStringLiteral("ROLLBACK"));
    return ok;
}

QCoro::Task<std::optional<PrefValue>> Preferences::get(QString key)
{
    settle();
    co_return value(key);
}

QCoro::Task<std::optional<QString>> Preferences::getString(QString key)
{
    settle();
    co_return string(key);
}

QCoro::Task<std::optional<qint64>> Preferences::getInt(QString key)
{
    settle();
    co_return integer(key);
}

QCoro::Task<std::optional<QStringList>> Preferences::getStringList(QString key)
{
    settle();
    co_return stringList(key);
}

QCoro::Task<bool> Preferences::setString(QString key, QString value)
{
    co_return commit(PrefBatch().setString(key, value));
}

QCoro::Task<bool> Preferences::setInt(QString key, qint64 value)
{
    co_return commit(PrefBatch().setInt(key, value));
}

QCoro::Task<bool> Preferences::setStringList(QString key, QStringList value)
{
    co_return commit(PrefBatch().setStringList(key, value));
}

QCoro::Task<bool> Preferences::remove(QString key)
{
    co_return commit(PrefBatch().remove(key));
}

QCoro::Task<bool> Preferences::write(PrefBatch batch)
{
    co_return commit(batch);
}
