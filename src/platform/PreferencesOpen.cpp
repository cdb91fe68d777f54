#include "platform/Preferences.h"

#include "platform/LogWriteBuffer.h"
#include "platform/PreferencesFold.h"
#include "platform/PreferencesSql.h"
#include "platform/PreferencesWriter.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <mutex>
#include <set>
#include <sqlite3.h>

using namespace prefs_sql;

namespace {

// The stores open in this process, so that one that has closed is known as such.
std::set<const Preferences*>& openStores()
{
    static std::set<const Preferences*> stores;
    return stores;
}

std::mutex& openStoresLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

Preferences::Preferences(const QString& path, QObject* parent)
    : Preferences(path, Options{}, parent)
{}

Preferences::Preferences(const QString& path, const Options& options, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_connection(QStringLiteral("prefs-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_options(options)
    , m_arrivals(std::make_shared<Arrivals>())
{
    m_arrivals->owner = this;
    {
        std::lock_guard lock(openStoresLock());
        openStores().insert(this);
    }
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
            m_verdict = std::async(std::launch::async, [this] { return checkAndProbe(); }).share();
            startWriter(true);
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
                // Found at open: the writer takes the fresh file. Found by the check once the run had started:
                // the writer has already given up the file, and this thread writes the fresh one itself.
                if (m_writer)
                    startCheckpointer();
                else
                    startWriter(false);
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
    m_verdict = {};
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
    finish();
    {
        std::lock_guard lock(openStoresLock());
        openStores().erase(this);
    }
    {
        std::lock_guard lock(m_arrivals->lock);
        m_arrivals->owner = nullptr;
    }
    m_writer.reset();
    if (m_verdict.valid())
        m_verdict.wait();
    closeDb();
}

void Preferences::finishIfOpen(const Preferences* prefs)
{
    {
        std::lock_guard lock(openStoresLock());
        if (!openStores().contains(prefs))
            return;
    }
    const_cast<Preferences*>(prefs)->finish();
}

void Preferences::startWriter(bool afterVerdict)
{
    m_writer = std::make_unique<Writer>(m_path, m_options,
                                        afterVerdict ? m_verdict : std::shared_future<std::optional<Failure>>(),
                                        [arrivals = m_arrivals](std::shared_ptr<Job> job) {
                                            arrivals->arrive(std::move(job));
                                        });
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

void Preferences::closeDb()
{
    closeConnection(m_connection, static_cast<sqlite3*>(m_handle), m_checkpointer);
    m_handle = nullptr;
}

void Preferences::closeConnection(const QString& name, sqlite3* handle, std::unique_ptr<Checkpointer>& checkpointer)
{
    if (checkpointer) {
        sqlite3_wal_hook(handle, nullptr, nullptr);
        checkpointer.reset();
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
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
