#include "platform/Preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace {

enum Kind : int { KindText = 0, KindInt = 1, KindList = 2 };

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
    : QObject(parent)
    , m_path(path)
    , m_connection(QStringLiteral("prefs-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (!path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (openAt(path)) {
            m_persistent = true;
            return;
        }
        closeDb();
        // Not a database, or damaged: keep the file for recovery and start afresh.
        if (QFileInfo::exists(path))
            m_movedAside = moveAside(path);
        if (openAt(path)) {
            m_persistent = true;
            return;
        }
        closeDb();
    }
    // No usable file (read-only or full disk): this run keeps its preferences in memory.
    openAt(QStringLiteral(":memory:"));
}

Preferences::~Preferences()
{
    closeDb();
}

QString Preferences::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.sqlite");
}

bool Preferences::openAt(const QString& file)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(file);
    if (!db.open())
        return false;
    return initSchema();
}

bool Preferences::initSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // The first statement that reads the file is what tells a foreign or damaged file apart.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() || q.value(0).toString() != QStringLiteral("ok"))
        return false;
    q.finish();
    // WAL with full sync: each commit is one append and one flush, and a crash never tears a save.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return false;
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
        return false;
    q.finish();
    // Removed values are overwritten, not left readable in freed pages (an old installation kept a secret here).
    if (!q.exec(QStringLiteral("PRAGMA secure_delete=ON")))
        return false;
    return q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS prefs ("
                                 "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB NOT NULL"
                                 ") WITHOUT ROWID"));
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
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
}

bool Preferences::commit(const PrefBatch& batch)
{
    if (batch.isEmpty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen() || !db.transaction())
        return false;
    QSqlQuery put(db);
    QSqlQuery del(db);
    put.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?, ?, ?)"));
    del.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
    for (const auto& op : batch.ops()) {
        bool ok = false;
        if (!op.value) {
            del.bindValue(0, op.key);
            ok = del.exec();
        } else {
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
            ok = put.exec();
        }
        if (!ok) {
            put.finish();
            del.finish();
            db.rollback();
            return false;
        }
    }
    put.finish();
    del.finish();
    if (!db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

QCoro::Task<std::optional<PrefValue>> Preferences::get(QString key)
{
    co_return value(key);
}

QCoro::Task<std::optional<QString>> Preferences::getString(QString key)
{
    co_return string(key);
}

QCoro::Task<std::optional<qint64>> Preferences::getInt(QString key)
{
    co_return integer(key);
}

QCoro::Task<std::optional<QStringList>> Preferences::getStringList(QString key)
{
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
