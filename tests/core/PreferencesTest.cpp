#include "support/TempPrefs.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>


TEST(Preferences, ValuesSurviveAReopen)
{
    TempPrefs prefs;
    EXPECT_TRUE(prefs->isPersistent());
    EXPECT_TRUE(QCoro::waitFor(prefs->setString(QStringLiteral("app_lang"), QStringLiteral("हिं"))));
    EXPECT_TRUE(QCoro::waitFor(prefs->setInt(QStringLiteral("n"), Q_INT64_C(-9007199254740993))));
    EXPECT_TRUE(QCoro::waitFor(prefs->setStringList(QStringLiteral("l"), {QStringLiteral("a"), QString()})));

    Preferences& again = prefs.reopen();
    EXPECT_EQ(again.string(QStringLiteral("app_lang")), QStringLiteral("हिं"));
    EXPECT_EQ(again.integer(QStringLiteral("n")), Q_INT64_C(-9007199254740993));
    EXPECT_EQ(again.stringList(QStringLiteral("l")), (QStringList{QStringLiteral("a"), QString()}));
    // A value read as the wrong kind is absent, not converted.
    EXPECT_FALSE(again.integer(QStringLiteral("app_lang")).has_value());
    EXPECT_FALSE(QCoro::waitFor(again.getString(QStringLiteral("missing"))).has_value());
}

TEST(Preferences, BatchLandsWhole)
{
    TempPrefs prefs;
    PrefBatch batch;
    batch.setString(QStringLiteral("yb.log"), QStringLiteral("[]")).setString(QStringLiteral("yb.japa"), QStringLiteral("{}"))
        .remove(QStringLiteral("yb.old"));
    ASSERT_TRUE(prefs->commit(batch));
    ASSERT_TRUE(prefs->commit(PrefBatch().remove(QStringLiteral("yb.japa"))));
    Preferences& again = prefs.reopen();
    EXPECT_EQ(again.keys(), QStringList{QStringLiteral("yb.log")});
}

TEST(Preferences, CorruptFileIsMovedAsideAndStoreStartsEmpty)
{
    TempPrefs prefs;
    ASSERT_TRUE(prefs->commit(PrefBatch().setString(QStringLiteral("k"), QStringLiteral("v"))));
    prefs.reopen(); // release the file
    {
        QFile f(prefs.file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("this is not a database, it is a text file that someone copied here\n").repeated(200));
    }
    Preferences& fresh = prefs.reopen();
    EXPECT_TRUE(fresh.isPersistent());
    EXPECT_TRUE(fresh.keys().isEmpty());
    ASSERT_FALSE(fresh.movedAsidePath().isEmpty());
    QFile kept(fresh.movedAsidePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("this is not a database"));
    EXPECT_TRUE(fresh.commit(PrefBatch().setString(QStringLiteral("k"), QStringLiteral("new"))));
    EXPECT_EQ(prefs.reopen().string(QStringLiteral("k")), QStringLiteral("new"));
}

TEST(Preferences, UnusableFolderFallsBackToMemory)
{
    // A folder that cannot be created (its parent is a file) stands for a read-only or full disk, even as root.
    TempPrefs base;
    QFile blocker(base.dir() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Preferences prefs(blocker.fileName() + QStringLiteral("/sub/preferences.sqlite"));
    EXPECT_FALSE(prefs.isPersistent());
    EXPECT_TRUE(prefs.commit(PrefBatch().setString(QStringLiteral("k"), QStringLiteral("v"))));
    EXPECT_EQ(prefs.string(QStringLiteral("k")), QStringLiteral("v"));
}
