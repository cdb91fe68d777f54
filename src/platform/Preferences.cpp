#include "platform/Preferences.h"

#include "platform/PreferencesFold.h"
#include "platform/PreferencesSql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

using namespace prefs_sql;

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
