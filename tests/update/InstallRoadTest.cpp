// The whole road on this machine with the POSIX install step: an offered build is downloaded, checked and
// installed over a temporary installation once a process standing in for the application has ended, and
// the application is started again; a broken update logs one line and starts the old build again.

#include "UpdaterFixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The installed application: a shell script that, when started, writes which build it is beside itself.
QByteArray launcher(const QByteArray& build)
{
    return "#!/bin/sh\necho " + build + " > \"$(dirname \"$0\")/restarted\"\n";
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class InstallRoadTest : public UpdaterFixture
{
protected:
    InstallRoadTest()
    {
        put(install.filePath(u"health"_s), launcher("old"));
        QFile::setPermissions(install.filePath(u"health"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        put(install.filePath(u"keep.txt"_s), "a file the new build lacks");
        put(install.filePath(u"lib/data.txt"_s), "old data");
        app.start(u"/bin/sleep"_s, {u"60"_s});
        app.waitForStarted();
        process.exe = install.filePath(u"health"_s);
        process.pid = app.processId();
        process.reallyStart = true;
        // Ending "the application" ends the stand-in, as the real process would end itself.
        process.onExit = [this](int) {
            app.kill();
            app.waitForFinished();
        };
    }
    ~InstallRoadTest() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished();
        }
    }

    // Runs the run's check against a registry that offers `zip`, then takes "Restart now".
    void checkAndRestart(const QByteArray& zip)
    {
        serve(zip);
        publish(blockOf(offerFor(zip)));
        QList<std::function<void()>> actions;
        VexoUpdateView view;
        view.shown = [] { return true; };
        view.message = [](const QString&) {};
        view.lasting = [&](const QString&, const QString&, std::function<void()> run) { actions << std::move(run); };
        await(posixUpdater.vexoCheckForUpdates(view));
        ASSERT_EQ(actions.size(), 1);
        actions.first()();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !process.exitCodes.isEmpty(); }, 20'000));
    }

    // The script's inputs for an install of `zip`, lying in the update folder, over the temporary installation,
    // waiting for a process that has ended.
    VexoScriptInputs inputsFor(const QByteArray& zip, QStringList names = {}) const
    {
        VexoScriptInputs in;
        in.zipPath = inUpdates(u"health-429600.zip"_s);
        in.workDir = inUpdates(u"unpacked_health"_s);
        in.installDir = install.path();
        in.exePath = install.filePath(u"health"_s);
        in.pid = 999999;
        in.sha256 = QString::fromLatin1(sha(zip));
        in.names = std::move(names);
        return in;
    }
    // Writes the script into the update folder and runs it to its end; answers its exit code.
    int runScript(const QString& text)
    {
        put(inUpdates(u"health_apply.sh"_s), text.toUtf8());
        QProcess sh;
        sh.start(u"/bin/sh"_s, {inUpdates(u"health_apply.sh"_s)});
        EXPECT_TRUE(sh.waitForFinished(10000));
        return sh.exitCode();
    }
    QList<QByteArray> logLines() const { return readAll(inUpdates(u"health-429600.zip.log"_s)).split('\n'); }

    QTemporaryDir install;
    QProcess app;
    VexoPosixInstallStep posix;
    VexoUpdater posixUpdater{*prefs, registry, process, posix, {vexoPublicKeyOf(pem)}};
};

TEST_F(InstallRoadTest, OfferedBuildIsInstalledOverTheInstallationAndRestarted)
{
    if (!QFile::exists(u"/usr/bin/unzip"_s) && QStandardPaths::findExecutable(u"python3"_s).isEmpty())
        GTEST_SKIP() << "neither unzip nor python3";
    posixUpdater.setUpdateFolder(updates());
    const QByteArray zip = makeZip({
        {"health-429600/", {}},
        {"health-429600/health", launcher("new"), true},
        {"health-429600/lib/", {}},
        {"health-429600/lib/data.txt", "new data"},
        {"health-429600/empty/", {}},
    });
    checkAndRestart(zip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(install.filePath(u"restarted"_s)) == "new\n"; }, 15000))
        << readAll(inUpdates(u"health-429600.zip.log"_s)).toStdString();
    EXPECT_EQ(readAll(install.filePath(u"lib/data.txt"_s)), "new data");
    EXPECT_EQ(readAll(install.filePath(u"keep.txt"_s)), "a file the new build lacks");
    EXPECT_TRUE(QFileInfo(install.filePath(u"empty"_s)).isDir());
    EXPECT_FALSE(QFile::exists(inUpdates(u"health-429600.zip"_s)));
    EXPECT_FALSE(QFile::exists(inUpdates(u"unpacked_health"_s)));
    EXPECT_FALSE(QFile::exists(inUpdates(u"health-429600.zip.log"_s)));
    EXPECT_EQ(prefs->integer(QString::fromLatin1(VexoUpdater::triedKey)), 429600);
}

TEST_F(InstallRoadTest, UpdateWithoutAFolderLogsOneLineAndRestartsTheOldBuild)
{
    posixUpdater.setUpdateFolder(updates());
    const QByteArray zip = makeZip({{"health.exe", "a file at the top, no folder"}});
    checkAndRestart(zip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(install.filePath(u"restarted"_s)) == "old\n"; }, 15000));
    const QList<QByteArray> lines = readAll(inUpdates(u"health-429600.zip.log"_s)).split('\n');
    ASSERT_EQ(lines.size(), 2); // one line and its end
    EXPECT_TRUE(lines.first().endsWith(" empty update")) << lines.first().toStdString();
    EXPECT_TRUE(QFile::exists(inUpdates(u"health-429600.zip"_s))); // kept for the next try
    EXPECT_EQ(readAll(install.filePath(u"lib/data.txt"_s)), "old data");
}

TEST_F(InstallRoadTest, ScriptDoesNothingWhileTheApplicationStillRuns)
{
    posixUpdater.setUpdateFolder(updates());
    const QByteArray zip = goodZip();
    put(inUpdates(u"health-429600.zip"_s), zip);
    // Started without restart and with the application never ending: the script's wait is cut short by
    // ending it by hand, as its limit would; nothing may be copied.
    VexoScriptInputs in = inputsFor(zip);
    in.pid = app.processId();
    QString text = *vexoApplyShellScript(in);
    text.replace(u"$n -lt 1200"_s, u"$n -lt 3"_s);
    EXPECT_EQ(runScript(text), 1);
    EXPECT_FALSE(QFile::exists(inUpdates(u"unpacked_health"_s)));
    EXPECT_TRUE(QFile::exists(inUpdates(u"health-429600.zip"_s)));
    EXPECT_FALSE(QFile::exists(inUpdates(u"health-429600.zip.log"_s)));
}

// The archive is swapped between the check and the unpacking: the script compares it with the digest it was
// written with, installs nothing, logs why and leaves no unpacked files.
TEST_F(InstallRoadTest, ScriptRefusesAnArchiveChangedAfterTheCheck)
{
    if (QStandardPaths::findExecutable(u"sha256sum"_s).isEmpty() ||
        (!QFile::exists(u"/usr/bin/unzip"_s) && QStandardPaths::findExecutable(u"python3"_s).isEmpty()))
        GTEST_SKIP() << "no sha256sum, or neither unzip nor python3";
    const QByteArray checked = makeZip({{"health-429600/", {}}, {"health-429600/lib/data.txt", "checked"}});
    const QByteArray swapped = makeZip({{"health-429600/", {}}, {"health-429600/lib/data.txt", "swapped!"}});
    const QStringList names = {u"health-429600"_s, u"health-429600/lib"_s, u"health-429600/lib/data.txt"_s};
    put(inUpdates(u"health-429600.zip"_s), swapped);
    app.kill();
    app.waitForFinished();
    VexoScriptInputs in = inputsFor(checked, names);
    runScript(*vexoApplyShellScript(in));
    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.first().endsWith(" archive changed after its check")) << lines.first().toStdString();
    EXPECT_EQ(readAll(install.filePath(u"lib/data.txt"_s)), "old data");
    EXPECT_FALSE(QFile::exists(inUpdates(u"unpacked_health"_s))) << "what a failed install unpacked goes";

    // An install that fails later, after unpacking, removes what it unpacked as well.
    in.sha256 = QString::fromLatin1(sha(swapped));
    in.installDir = install.filePath(u"keep.txt"_s); // a file: the copy into it fails
    runScript(*vexoApplyShellScript(in));
    EXPECT_TRUE(readAll(inUpdates(u"health-429600.zip.log"_s)).contains(" copy failed"));
    EXPECT_FALSE(QFile::exists(inUpdates(u"unpacked_health"_s)));
}

// The unpacker made something the check did not read (as another unpacker might): a link where the check saw a
// file, or a name it did not see. The script looks at what it unpacked before it copies anything: it copies
// nothing, removes the unpack folder, logs why and leaves the installation as it was.
TEST_F(InstallRoadTest, ScriptRefusesAnUnpackFolderThatHoldsALinkOrAnotherName)
{
    if (QStandardPaths::findExecutable(u"sha256sum"_s).isEmpty() || !QFile::exists(u"/usr/bin/unzip"_s))
        GTEST_SKIP() << "no sha256sum or no unzip";
    app.kill();
    app.waitForFinished();
    QTemporaryDir outside;
    const struct
    {
        const char* what;
        QByteArray zip;
        QStringList names; // what the check read
        const char* logged;
    } cases[] = {
        {"a link where the check read a file",
         makeZip({{"health-429600/", {}},
                  {"health-429600/health", launcher("new")},
                  {"health-429600/lib", outside.path().toUtf8(), false, 0120777u}}),
         {u"health-429600"_s, u"health-429600/health"_s, u"health-429600/lib"_s},
         " unpacked files are not plain files and folders"},
        {"a name the check did not read",
         makeZip({{"health-429600/", {}},
                  {"health-429600/health", launcher("new")},
                  {"health-429600/lib/data.txt", "new data"},
                  {"health-429600/planted.sh", "#!/bin/sh\n"}}),
         {u"health-429600"_s, u"health-429600/health"_s, u"health-429600/lib"_s, u"health-429600/lib/data.txt"_s},
         " unpacked names differ from the checked archive"},
        {"a name the check read that is not there",
         makeZip({{"health-429600/", {}}, {"health-429600/health", launcher("new")}}),
         {u"health-429600"_s, u"health-429600/health"_s, u"health-429600/lib"_s},
         " unpacked names differ from the checked archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(inUpdates(u"health-429600.zip.log"_s));
        put(inUpdates(u"health-429600.zip"_s), c.zip);
        runScript(*vexoApplyShellScript(inputsFor(c.zip, c.names)));
        const QList<QByteArray> lines = logLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.first().endsWith(c.logged)) << lines.first().toStdString();
        EXPECT_FALSE(QFile::exists(inUpdates(u"unpacked_health"_s)));
        EXPECT_TRUE(QFile::exists(inUpdates(u"health-429600.zip"_s)));
        // The installation as it was: nothing copied, nothing linked.
        EXPECT_EQ(readAll(install.filePath(u"health"_s)), launcher("old"));
        EXPECT_EQ(readAll(install.filePath(u"lib/data.txt"_s)), "old data");
        EXPECT_FALSE(QFileInfo(install.filePath(u"lib"_s)).isSymLink());
        EXPECT_EQ(QDir(install.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{u"health"_s, u"keep.txt"_s, u"lib"_s}));
        EXPECT_TRUE(QDir(outside.path()).isEmpty());
    }
}
