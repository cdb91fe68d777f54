#include "platform/Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <future>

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
    } else if (const auto* i = std::get_if<qint64>(&*op.value)) {
        put.bindValue(1, int(KindInt));
        put.bindValue(2, *i);
    } else {
        put.bindValue(1, int(KindList));
        put.bindValue(2, encodeList(std::get<QStringList>(*op.value)));
    }
}

// A table with row ids, so a key's lookup walks an index of keys alone and reads only its own row. Keyed by
// the key itself (as files of earlier versions are), every row would sit whole in the search tree, and SQLite
// reads the whole of each row a search compares against when it spills onto overflow pages: with a
// multi-megabyte habit log, reading any one small value read the log too.
const QString kColumns = QStringLiteral("(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB NOT NULL)");
const QString kCreateTable = QStringLiteral("CREATE TABLE IF NOT EXISTS prefs ") + kColumns;

} // namespace

PrefBatch& PrefBatch::setString(const QString& key, const QString& value)
{
    m_ops.push_back({key, PrefValue(value)});
    return *this;
}

PrefBatch& PrefBatch::setInt(const QString& key, qint64 value)
{
    m_ops.push_back({key, PrefValue(value)});
    return *this;
}

PrefBatch& PrefBatch::setStringList(const QString& key, const QStringList& value)
{
    m_ops.push_back({key, PrefValue(value)});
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
                if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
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
        // write leaves it exactly as it was, and a file that cannot be written is read as it stands.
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
    // The transaction is run by hand: the driver's own commit drops SQLite's code, and that code tells a full
    // disk from a lock held elsewhere. The write lock is taken first, so a busy file is found before any work.
    QSqlQuery control(db);
    if (!control.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *code = primaryCode(control.lastError());
        return false;
    }
    bool ok = true;
    {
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
