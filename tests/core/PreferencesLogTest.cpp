// The preferences store's write path: how texts reach the file, and the write-ahead log folded into the file by
// a background connection while commits go on.

#include "platform/Preferences.h"
#include "support/ChildMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A background fold after every few pages, and a short log before commits wait for it, so a few commits of a
// few hundred kilobytes exercise both.
const Preferences::Options kSmallLog{50, 200, 8, 128};

// A text of about `kb` kilobytes that tells which commit wrote it.
QString bigText(qint64 n, int kb)
{
    const QString unit = u"commit "_s + QString::number(n) + u" अभ्यास 🙂 "_s;
    return unit.repeated(kb * 1024 / int(unit.toUtf8().size()) + 1);
}

struct Row
{
    qint64 kind = -1;
    QString type; // SQLite's storage class of the value
    QByteArray bytes;
};

// The stored row as any other reader of the file sees it.
Row rawRow(const QString& file, const QString& key)
{
    const QString name = u"raw-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Row row;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(file);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare(u"SELECT kind, typeof(value), CAST(value AS BLOB) FROM prefs WHERE key = ?"_s);
        q.addBindValue(key);
        if (q.exec() && q.next())
            row = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toByteArray()};
    }
    QSqlDatabase::removeDatabase(name);
    return row;
}

qint64 logSize(const QString& file)
{
    return QFileInfo(file + u"-wal"_s).size();
}

void say(const QByteArray& line)
{
    // Unbuffered, so a line the parent reads was really written before the kill.
    const QByteArray out = line + '\n';
    [[maybe_unused]] const auto n = ::write(STDOUT_FILENO, out.constData(), size_t(out.size()));
}

} // namespace

TEST(PreferencesLog, StoredRowsAreTheOnesEveryReaderOfTheFileKnows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"preferences.sqlite"_s);
    const QString text = u"Asha अभ्यास 🙂 \"quoted\"\n"_s;
    {
        Preferences prefs(file);
        ASSERT_TRUE(prefs.commit(PrefBatch()
                                     .setString(u"text"_s, text)
                                     .setUtf8String(u"utf8"_s, text.toUtf8())
                                     .setString(u"empty"_s, QString())
                                     .setInt(u"int"_s, -42)
                                     .setStringList(u"list"_s, {u"a"_s, u"ब"_s})));
        EXPECT_EQ(prefs.string(u"utf8"_s), text);
        EXPECT_EQ(prefs.string(u"empty"_s), QString());
    }
    const struct
    {
        const char* key;
        qint64 kind;
        const char* type;
        QByteArray bytes;
    } cases[] = {
        {"text", 0, "text", text.toUtf8()},
        {"utf8", 0, "text", text.toUtf8()},
        {"empty", 0, "text", QByteArray()},
        {"int", 1, "integer", "-42"},
        {"list", 2, "blob", u"[\"a\",\"ब\"]"_s.toUtf8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Row row = rawRow(file, QString::fromLatin1(c.key));
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_EQ(row.type, QString::fromLatin1(c.type));
        EXPECT_EQ(row.bytes, c.bytes);
    }
    Preferences again(file);
    EXPECT_EQ(again.string(u"text"_s), text);
    EXPECT_EQ(again.string(u"utf8"_s), text);
    EXPECT_EQ(again.integer(u"int"_s), -42);
    EXPECT_EQ(again.stringList(u"list"_s), (QStringList{u"a"_s, u"ब"_s}));
}

TEST(PreferencesLog, BackToBackCommitsKeepTheLogShortAndTheFoldReachesTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"preferences.sqlite"_s);
    Preferences prefs(file, kSmallLog);
    // 60 commits of about 50 pages each, faster than a fold of the log with its flushes: without commits that
    // wait for the fold now and then, the log would never start over and would grow to some 12 MB.
    qint64 longest = 0;
    for (int n = 1; n <= 60; ++n) {
        ASSERT_TRUE(prefs.commit(PrefBatch().setString(u"book"_s, bigText(n, 200)).setInt(u"n"_s, n)));
        longest = std::max(longest, logSize(file));
    }
    EXPECT_LE(longest, (128 + 2 * 60) * (4096 + 24)) << "the log outgrew its limit";

    // Once the fold has run, the file itself holds the last commit: a copy of it without its log reads it.
    prefs.waitForCheckpoint();
    const QString copy = dir.filePath(u"copy.sqlite"_s);
    ASSERT_TRUE(QFile::copy(file, copy));
    Preferences alone(copy);
    EXPECT_EQ(alone.integer(u"n"_s), 60);
    EXPECT_EQ(alone.string(u"book"_s), bigText(60, 200));
}

TEST(PreferencesLog, ARemovedValueIsScrubbedWhileTheLogIsBeingFolded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"preferences.sqlite"_s);
    Preferences prefs(file, kSmallLog);
    ASSERT_TRUE(prefs.commit(PrefBatch().setString(u"secret"_s, u"tok-0123456789abcdef"_s)));
    // Large commits keep the background fold busy when the secret goes.
    for (int n = 1; n <= 4; ++n)
        ASSERT_TRUE(prefs.commit(PrefBatch().setString(u"book"_s, bigText(n, 300))));
    ASSERT_TRUE(prefs.commit(PrefBatch().remove(u"secret"_s)));
    EXPECT_TRUE(prefs.scrub());
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("tok-0123456789abcdef")) << name.toStdString();
    }
}

// Commits large values from the given number on, until it is killed.
HEALTH_CHILD_MAIN(log_saver)
{
    if (args.size() != 2)
        return 2;
    Preferences prefs(args[0], kSmallLog);
    if (!prefs.canSave())
        return 3;
    for (qint64 n = args[1].toLongLong() + 1;; ++n) {
        if (!prefs.commit(PrefBatch().setString(u"book"_s, bigText(n, 150)).setInt(u"n"_s, n)))
            return 4;
        say("done " + QByteArray::number(n));
    }
}

TEST(PreferencesLog, EveryCommitSurvivesAKillWhileTheLogIsFoldedOrNot)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"preferences.sqlite"_s);
    QRandomGenerator random(20261216);
    qint64 last = 0;
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    childArguments("log_saver", {file, QString::number(last)}));
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("done") && waited.elapsed() < 20000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(20);
            out += child.readAllStandardOutput();
        }
        QThread::msleep(random.bounded(20, 200));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child ended by itself";
        out += child.readAllStandardOutput();
        qint64 done = last;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("done "))
                done = line.mid(5).toLongLong();
        ASSERT_GT(done, last) << "the child committed nothing";

        // The last commit it told of, or the one after it that was in flight, whole.
        Preferences reopened(file);
        ASSERT_TRUE(reopened.canSave());
        EXPECT_TRUE(reopened.movedAsidePath().isEmpty());
        const qint64 found = reopened.integer(u"n"_s).value_or(-1);
        EXPECT_TRUE(found == done || found == done + 1) << "found " << found << ", told " << done;
        EXPECT_EQ(reopened.string(u"book"_s), bigText(found, 150));
        last = found;
    }
}
