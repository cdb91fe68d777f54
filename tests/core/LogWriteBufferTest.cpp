// The file layer that gathers a commit's appends to the write-ahead log: what SQLite reads back, what other
// connections see and what a later open finds must be as if every write had gone straight to the file.

#include "platform/LogWriteBuffer.h"

#include "support/FakeDisk.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

struct Db
{
    sqlite3* db = nullptr;
    explicit Db(const QByteArray& path)
    {
        installLogWriteBuffer();
        EXPECT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
    }
    ~Db() { sqlite3_close(db); }
    int exec(const std::string& sql) const { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string text(const std::string& sql) const
    {
        sqlite3_stmt* q = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        return out;
    }
    // One number from a query, or -1.
    sqlite3_int64 number(const std::string& sql) const
    {
        sqlite3_stmt* q = nullptr;
        sqlite3_int64 out = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            out = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return out;
    }
};

// Rows of 20 KB whose contents tell them apart: the sum of their lengths and of one byte each checks them.
std::string insertRows(int from, int to)
{
    return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) + " UNION ALL SELECT i+1 FROM n WHERE i<" +
           std::to_string(to) + ") INSERT INTO t SELECT i, printf('%d', i) || hex(zeroblob(10000)) FROM n;";
}
const char* kCheck = "SELECT count(*) * 1000000 + sum(length(v)) % 1000000 + sum(unicode(v)) FROM t";

} // namespace

// With the log flushed at each commit and without: a transaction far larger than the page cache spills pages
// to the log and reads them back before it commits; a second connection sees each commit at once; a later
// open finds every row.
TEST(LogWriteBuffer, ReadsBackSpilledPagesAndShowsEachCommitToOtherConnections)
{
    for (const char* sync : {"FULL", "NORMAL"}) {
        SCOPED_TRACE(sync);
        QTemporaryDir dir;
        const QByteArray path = dir.filePath(QStringLiteral("t.sqlite")).toUtf8();
        sqlite3_int64 expected = 0;
        {
            Db a(path);
            ASSERT_EQ(a.exec("PRAGMA journal_mode=WAL; PRAGMA cache_size=8; PRAGMA synchronous=" + std::string(sync) +
                             "; CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB)"),
                      SQLITE_OK);
            Db b(path);
            ASSERT_EQ(a.exec("BEGIN; " + insertRows(1, 300)), SQLITE_OK);
            EXPECT_EQ(a.number("SELECT count(*) FROM t WHERE length(v) > 20000"), 300) << "spilled pages read back";
            EXPECT_EQ(b.number("SELECT count(*) FROM t"), 0);
            ASSERT_EQ(a.exec("COMMIT"), SQLITE_OK);
            // The other connection reads first: before the writer itself reads anything back.
            const sqlite3_int64 seen = b.number(kCheck);
            expected = a.number(kCheck);
            EXPECT_EQ(seen, expected);
            for (int i = 0; i < 40; ++i) {
                ASSERT_EQ(a.exec("UPDATE t SET v = printf('%d', k + " + std::to_string(i) +
                                 ") || hex(zeroblob(10000)) WHERE k % 7 = " + std::to_string(i % 7)),
                          SQLITE_OK);
                const sqlite3_int64 seenNow = b.number(kCheck);
                expected = a.number(kCheck);
                ASSERT_EQ(seenNow, expected) << "commit " << i;
            }
        }
        Db again(path);
        EXPECT_EQ(again.text("PRAGMA quick_check"), "ok");
        EXPECT_EQ(again.number(kCheck), expected);
    }
}

// A full disk found when the gathered appends are written fails that commit; the commits before it stay, and
// once there is room again the next commit lands whole.
TEST(LogWriteBuffer, AFullDiskFailsTheCommitAndTheNextOneLandsWhole)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("t.sqlite")).toUtf8();
    sqlite3_int64 before = 0;
    sqlite3_int64 after = 0;
    {
        Db a(path);
        ASSERT_EQ(a.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE t(k INTEGER PRIMARY KEY, v "
                         "BLOB); " +
                         insertRows(1, 50)),
                  SQLITE_OK);
        before = a.number(kCheck);
        {
            fakedisk::Scope disk(fakedisk::Mode::Full);
            EXPECT_EQ(a.exec(insertRows(51, 100)), SQLITE_FULL);
        }
        EXPECT_EQ(a.number(kCheck), before);
        ASSERT_EQ(a.exec(insertRows(101, 120)), SQLITE_OK);
        after = a.number(kCheck);
        EXPECT_NE(after, before);
    }
    Db again(path);
    EXPECT_EQ(again.number(kCheck), after);
    EXPECT_EQ(again.number("SELECT count(*) FROM t WHERE k BETWEEN 51 AND 100"), 0);
}
