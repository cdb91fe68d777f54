/*
 * Turns preference values into rows of the prefs table and back, and maps SQLite's result codes to
 * the store's problems. Each row carries a kind beside its value, and readValue picks the decoding
 * by it, so bindOp and applyDirect must agree on the kind and form they write. bindOp fills a
 * driver query for a single put, while applyDirect runs a whole batch on the raw handle that
 * sqliteOf yields; neither begins or commits a transaction.
 */
#include "platform/PreferencesSql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

namespace {

// Finalizes its statement on each way out of applyDirect; finalizing null does nothing, so a
// failed prepare needs no special case.
struct Statement
{
    sqlite3_stmt* q = nullptr;
    ~Statement() { sqlite3_finalize(q); }
};

} // namespace

namespace prefs_sql {

QByteArray encodeList(const QStringList& list)
{
    return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
}

// All or nothing: ["a",1] gives nullopt rather than a shortened list, while [] gives an empty
// list, which is not the same answer.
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

std::optional<PrefValue> readValue(const QSqlDatabase& db, const QString& key)
{
    QSqlQuery q(db);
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

// The driver reports the code as text. 517 becomes 517 & 0xff = 5, SqliteBusy; text that is no
// number gives 0, which problemOf would turn into DiskError.
int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : 0;
}

// Expects a primary code: an extended one such as 517 would miss its case and end as DiskError.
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

// Only for an op that has a value, as it is dereferenced unchecked; deletions need another
// statement. Positions count from 0 here, but from 1 in applyDirect.
void bindOp(QSqlQuery& put, const PrefBatch::Op& op)
{
    put.bindValue(0, op.key);
    if (const auto* s = std::get_if<QString>(&*op.value)) {
        put.bindValue(1, int(KindText));
        put.bindValue(2, *s);
    } else if (const auto* u = std::get_if<QByteArray>(&*op.value)) {
        put.bindValue(1, int(KindText));
        // The driver binds a QByteArray as a BLOB, so the bytes become a QString to be stored as
        // TEXT.
        put.bindValue(2, QString::fromUtf8(*u));
    } else if (const auto* m = std::get_if<PrefBatch::Maker>(&*op.value)) {
        put.bindValue(1, int(KindText));
        put.bindValue(2, QString::fromUtf8((*m)()));
    } else if (const auto* i = std::get_if<qint64>(&*op.value)) {
        put.bindValue(1, int(KindInt));
        put.bindValue(2, *i);
    } else {
        put.bindValue(1, int(KindList));
        put.bindValue(2, encodeList(std::get<QStringList>(*op.value)));
    }
}

sqlite3* sqliteOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked first because the cast below reads the variant's storage as a
    // sqlite3 pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_vfs* vfs = nullptr;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs ||
        sqlite3_vfs_find(vfs->zName) != vfs)
        return nullptr;
    return connection;
}


// Both statements are prepared once and reused for each op. The first failure ends the loop, and
// the changes before it stay in the caller's transaction.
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
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so key, like converted,
        // must live until the bindings are cleared below.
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
            } else if (const auto* m = std::get_if<PrefBatch::Maker>(&*op.value)) {
                converted = (*m)();
                bindText(converted);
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
        // A statement must be reset before it can be bound again, and clearing drops the pointers
        // to buffers that end with this pass.
        sqlite3_reset(q);
        sqlite3_clear_bindings(q);
        // Neither statement returns rows, so only SQLITE_DONE is success. A failure whose low byte
        // is 0 becomes SQLITE_ERROR, since 0 tells the caller that all went well.
        if (rc != SQLITE_DONE)
            return (rc & 0xff) == 0 ? SQLITE_ERROR : (rc & 0xff);
    }
    return 0;
}

} // namespace prefs_sql
