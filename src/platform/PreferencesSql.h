#pragma once

// The SQLite details the preferences store's parts share: the row layout, SQLite's result codes and the ways
// a batch is written. Only the store's own files include this.

#include "platform/Preferences.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
struct sqlite3;

namespace prefs_sql {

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

QByteArray encodeList(const QStringList& list);
// The stored value of a key over a connection, or nullopt when there is none (or it cannot be read).
std::optional<PrefValue> readValue(const QSqlDatabase& db, const QString& key);
std::optional<QStringList> decodeList(const QByteArray& bytes);
int primaryCode(const QSqlError& error);
Preferences::Problem problemOf(int code);
void bindOp(QSqlQuery& put, const PrefBatch::Op& op);

// The driver's connection as SQLite's own handle, or null. Only a connection of the SQLite linked into this
// program may be used directly: two copies of SQLite in one process would keep separate locks on one file. A
// connection's file layer is registered with the library that serves it, so finding that very layer here by
// its name shows the library is the same.
sqlite3* sqliteOf(const QSqlDatabase& db);

// Writes the batch's changes through SQLite itself inside the open transaction; answers SQLite's primary code
// of the first that failed, or 0. Texts are bound as UTF-8, the form SQLite keeps them in, so a large text is
// not converted a character at a time from UTF-16 (as the driver's binding does) but handed over as it is; the
// stored rows are those the driver writes: the key and a text value as TEXT, the kind as INTEGER, a list's
// JSON as a BLOB.
int applyDirect(sqlite3* db, const PrefBatch& batch);

// A table with row ids, so a key's lookup walks an index of keys alone and reads only its own row. Keyed by
// the key itself (as files of earlier versions are), every row would sit whole in the search tree, and SQLite
// reads the whole of each row a search compares against when it spills onto overflow pages: with a
// multi-megabyte habit log, reading any one small value read the log too.
inline const QString kColumns =
    QStringLiteral("(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB NOT NULL)");
inline const QString kCreateTable = QStringLiteral("CREATE TABLE IF NOT EXISTS prefs ") + kColumns;

} // namespace prefs_sql
