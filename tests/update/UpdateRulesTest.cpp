// The rules of an update offer that need no network: which registry blocks make an offer, the archive's file
// name, the build date, the progress line, the archive's entry names and the install scripts' text.

#include "i18n/I18n.h"
#include "link/VexoSignature.h"
#include "link/VexoUpdate.h"
#include "link/VexoUpdateScript.h"
#include "support/ZipWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

VexoApp appWith(const char* windowsBlock)
{
    VexoApp app;
    app.id = u"health"_s;
    app.name = u"Health"_s;
    if (windowsBlock)
        app.windows = Json::parse(windowsBlock);
    return app;
}

} // namespace

TEST(UpdateOffer, WhichBlocksMakeAnOffer)
{
    struct Case
    {
        const char* block;
        bool offered;
        qint64 build;
        qint64 size;
    };
    const QByteArray sig = QByteArray(64, 'x').toBase64();
    const std::string good = R"("zip": "https://vexo.example/static/updates/health-429563.zip")";
    const std::string withSig = "{\"build\": 429563, " + good + ", \"sig\": \"" + sig.toStdString() + "\"}";
    const Case cases[] = {
        {nullptr, false, 0, 0},
        {R"({"build": 429562, "zip": "https://vexo.example/u/a.zip"})", false, 0, 0},
        {R"({"build": 429563, "zip": "https://vexo.example/u/a.zip"})", true, 429563, 0},
        {R"({"build": 429563.9, "zip": "https://vexo.example/u/a.zip", "size": 10.7})", true, 429563, 10},
        {R"({"build": 429563, "zip": "http://vexo.example/u/a.zip", "size": 2048})", true, 429563, 2048},
        {R"({"build": 429563})", false, 0, 0},
        {R"({"build": 429563, "zip": ""})", false, 0, 0},
        {R"({"build": 429563, "zip": 5})", false, 0, 0},
        {R"({"zip": "https://vexo.example/u/a.zip"})", false, 0, 0},
        // Bad input: builds that are no numbers, sizes out of range, addresses that are not on the web.
        {R"({"build": "429563", "zip": "https://vexo.example/u/a.zip"})", false, 0, 0},
        {R"({"build": true, "zip": "https://vexo.example/u/a.zip"})", false, 0, 0},
        {R"({"build": 1e300, "zip": "https://vexo.example/u/a.zip"})", false, 0, 0},
        {R"({"build": 429563, "zip": "https://vexo.example/u/a.zip", "size": -1})", false, 0, 0},
        {R"({"build": 429563, "zip": "https://vexo.example/u/a.zip", "size": 1e18})", false, 0, 0},
        {R"({"build": 429563, "zip": "https://vexo.example/u/a.zip", "size": "12"})", false, 0, 0},
        {R"({"build": 429563, "zip": "file:///C:/Windows/evil.zip"})", false, 0, 0},
        {R"({"build": 429563, "zip": "ftp://vexo.example/u/a.zip"})", false, 0, 0},
        {R"({"build": 429563, "zip": "/static/updates/a.zip"})", false, 0, 0},
        {withSig.c_str(), true, 429563, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block ? c.block : "no block");
        const std::optional<VexoUpdate> offer = vexoOffer(appWith(c.block), vexoOwnBuild);
        ASSERT_EQ(offer.has_value(), c.offered);
        if (!offer)
            continue;
        EXPECT_EQ(offer->build, c.build);
        EXPECT_EQ(offer->size, c.size);
        EXPECT_FALSE(offer->install);
        EXPECT_TRUE(offer->isSelf());
    }
    EXPECT_EQ(vexoOffer(appWith(withSig.c_str()), vexoOwnBuild)->sig, QByteArray(64, 'x'));
}

TEST(UpdateOffer, SignatureThatIsNotBase64OfSixtyFourBytesIsNoSignature)
{
    for (const char* sig : {"not base64 at all!", "c2hvcnQ=", "", "\u00e9\u00e9"}) {
        SCOPED_TRACE(sig);
        const std::string block =
            std::string(R"({"build": 429563, "zip": "https://vexo.example/a.zip", "sha256": "ab", "sig": ")") + sig +
            "\"}";
        const std::optional<VexoUpdate> offer = vexoOffer(appWith(block.c_str()), vexoOwnBuild);
        ASSERT_TRUE(offer);
        EXPECT_TRUE(offer->sig.isEmpty());
        EXPECT_TRUE(offer->sha256.isEmpty()); // not 64 hex digits either
    }
}

TEST(UpdateTexts, BuildDateAndProgressLine)
{
    EXPECT_EQ(vexoBuildDate(0), u"01-01-2026"_s);
    EXPECT_EQ(vexoBuildDate(429562), u"26-10-2026"_s);
    // 18:30 UTC on the last day of the year is already the next day at +05:30.
    EXPECT_EQ(vexoBuildDate(364 * 1440 + 18 * 60 + 30), u"01-01-2027"_s);
    EXPECT_EQ(vexoDownloadingText(std::nullopt), u"Downloading…"_s);
    EXPECT_EQ(vexoDownloadingText(0.125), u"Downloading…  13%"_s);
    EXPECT_EQ(vexoDownloadingText(1.0), u"Downloading…  100%"_s);
}

TEST(UpdateArchiveName, OnlyPlainFileNames)
{
    const struct
    {
        const char* address;
        const char* name;
    } cases[] = {
        {"https://vexo.example/static/updates/health-429563.zip", "health-429563.zip"},
        {"https://vexo.example/u/health%20new.zip?x=1#y", "health new.zip"},
        {"https://vexo.example/u/..%5Cx", ""},
        {"https://vexo.example/u/%2E%2E", ""},
        {"https://vexo.example/u/a%2Fb.zip", ""},
        {"https://vexo.example/u/c%3A.zip", ""},
        {"https://vexo.example/u/a%00.zip", ""},
        {"https://vexo.example/u/", ""},
        {"https://vexo.example/u/name.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(vexoArchiveName(QString::fromUtf8(c.address)), QString::fromUtf8(c.name));
    }
}

TEST(UpdateArchiveCheck, EntriesThatLeaveTheUnpackFolderAreRefused)
{
    QTemporaryDir dir;
    const struct
    {
        const char* entry;
        bool safe;
    } cases[] = {
        {"health/bin/health.exe", true},
        {"health/..data/x", true},
        {"../evil", false},
        {"health/../../evil", false},
        {"health\\..\\..\\evil", false},
        {"/etc/evil", false},
        {"\\evil", false},
        {"C:/Windows/evil", false},
        {"c:evil", false},
        {"health/ev\nil", false},
        {"health/ev\x7Fil", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString path = dir.filePath(u"a.zip"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(makeZip({{"health/", {}}, {c.entry, "x"}}));
        f.close();
        EXPECT_EQ(vexoArchiveProblem(path).isEmpty(), c.safe) << vexoArchiveProblem(path).toStdString();
    }
    const QString notZip = dir.filePath(u"a.exe"_s);
    QFile::copy(dir.filePath(u"a.zip"_s), notZip);
    EXPECT_FALSE(vexoArchiveProblem(notZip).isEmpty());
    const QString junk = dir.filePath(u"junk.zip"_s);
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("PK not really an archive, just some bytes long enough to search");
    j.close();
    EXPECT_FALSE(vexoArchiveProblem(junk).isEmpty());
}

namespace {

quint32 le32At(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<quint8>(b[at + k]);
    return v;
}

void put16At(QByteArray& b, qsizetype at, quint32 v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32At(QByteArray& b, qsizetype at, quint32 v)
{
    put16At(b, at, v & 0xFFFF);
    put16At(b, at + 2, v >> 16);
}

// Where the end record and the directory of an archive made by makeZip lie.
struct Layout
{
    qsizetype end;
    qsizetype dir;
    quint32 dirSize;
};

Layout layoutOf(const QByteArray& zip)
{
    const qsizetype end = zip.size() - 22;
    return {end, static_cast<qsizetype>(le32At(zip, end + 16)), le32At(zip, end + 12)};
}

// An archive whose end record points at a clean directory, while the directory an unpacker finds right before
// the record (by its size) names an entry that climbs out.
QByteArray withDecoyDirectory()
{
    const QByteArray evil = makeZip({{"health/", {}}, {"../evil", "x"}});
    const QByteArray clean = makeZip({{"health/", {}}, {"health/a.txt", "x"}});
    const Layout e = layoutOf(evil);
    const Layout c = layoutOf(clean);
    QByteArray decoy = clean.mid(c.dir, c.dirSize);
    QByteArray out = evil.left(e.dir);
    const auto decoyAt = static_cast<quint32>(out.size());
    out += decoy;
    out += evil.mid(e.dir); // the real directory and its end record
    const qsizetype end = out.size() - 22;
    put32At(out, end + 16, decoyAt);
    return out;
}

QByteArray withCount(QByteArray zip, quint32 count)
{
    const Layout l = layoutOf(zip);
    put16At(zip, l.end + 8, count);
    put16At(zip, l.end + 10, count);
    return zip;
}

} // namespace

TEST(UpdateArchiveCheck, ReadsWhatTheUnpackerReads)
{
    QTemporaryDir dir;
    const QByteArray clean = makeZip({{"health/", {}}, {"health/bin/health.exe", "x"}, {"health/lib/data.txt", "y"}});
    const struct
    {
        const char* what;
        QByteArray zip;
        bool accepted;
    } cases[] = {
        {"a clean archive", clean, true},
        {"a decoy directory at the stated offset", withDecoyDirectory(), false},
        {"an end record counting fewer entries than its directory holds",
         withCount(makeZip({{"health/", {}}, {"health/a.txt", "x"}, {"../evil", "x"}}), 2), false},
        {"an end record counting more", withCount(clean, 4), false},
        {"bytes after the end record", clean + QByteArray("PK\x05\x06 and more", 14), false},
        {"an archive after the archive", clean + clean, false},
        {"a symlink entry", makeZip({{"health/", {}}, {"health/lib", "/etc", false, 0120777u}}), false},
        {"a device entry", makeZip({{"health/", {}}, {"health/tty", {}, false, 020644u}}), false},
        {"a fifo entry", makeZip({{"health/", {}}, {"health/pipe", {}, false, 010644u}}), false},
        {"local and central names differ",
         makeZip({{"health/", {}}, {"health/readme.txt", "x", false, 0, "../../evil.txt"}}), false},
        {"the same name twice", makeZip({{"health/", {}}, {"health/a.txt", "1"}, {"health/a.txt", "2"}}), false},
        {"names that differ in case only",
         makeZip({{"health/", {}}, {"health/Setup.exe", "1"}, {"health/SETUP.EXE", "2"}}), false},
        {"a folder and a file of one name", makeZip({{"health/", {}}, {"Health", "x"}}), false},
        {"a backslash in a name", makeZip({{"health/", {}}, {"health\\evil.exe", "x"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(u"a.zip"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.zip);
        f.close();
        const QString problem = vexoArchiveProblem(path);
        EXPECT_EQ(problem.isEmpty(), c.accepted) << problem.toStdString();
    }
}

TEST(UpdateSignature, VerifiesOnlyTheSignedTextWithAListedKey)
{
    QFile keyFile(QStringLiteral(HEALTH_TEST_DATA "/update/update-test-key.pem"));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray pem = keyFile.readAll();
    const QByteArray publicKey = vexoPublicKeyOf(pem);
    ASSERT_EQ(publicKey.size(), 32);
    const QByteArray text = vexoSignedText(u"health"_s, 429563, 1234, QByteArray(64, 'a'));
    EXPECT_EQ(text, "vexo-update-v1\nhealth\n429563\n1234\n" + QByteArray(64, 'a') + "\n");
    const QByteArray sig = vexoSign(pem, text);
    ASSERT_EQ(sig.size(), 64);

    const QByteArray otherKey = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    EXPECT_TRUE(vexoVerifySignature(text, sig, {publicKey}));
    EXPECT_TRUE(vexoVerifySignature(text, sig, {otherKey, publicKey})); // a rotated list still accepts it
    EXPECT_FALSE(vexoVerifySignature(text, sig, {otherKey}));
    EXPECT_FALSE(vexoVerifySignature(text, sig, {}));
    EXPECT_FALSE(vexoVerifySignature(vexoSignedText(u"health"_s, 429564, 1234, QByteArray(64, 'a')), sig, {publicKey}));
    QByteArray flipped = sig;
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    EXPECT_FALSE(vexoVerifySignature(text, flipped, {publicKey}));
    EXPECT_FALSE(vexoVerifySignature(text, sig.left(63), {publicKey}));
    // The application's own list holds the test key's public half until a release key exists.
    EXPECT_TRUE(vexoReleaseKeys().contains(publicKey));
}

TEST(UpdateSignature, StreamedDigestEqualsTheWholeFilesDigest)
{
    VexoSha256 empty;
    EXPECT_EQ(empty.hexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    VexoSha256 pieces;
    pieces.add("ab", 2);
    pieces.add(QByteArray("c"));
    EXPECT_EQ(pieces.hexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// ---------------------------------------------------------------------------------------------------------

namespace {

VexoScriptInputs inputs(const QString& user)
{
    VexoScriptInputs in;
    const QString base = u"C:\\Users\\"_s + user + u"\\AppData\\Local"_s;
    in.installDir = base + u"\\Programs\\Health"_s;
    in.exePath = in.installDir + u"\\health.exe"_s;
    in.pid = 9876;
    in.restart = true;
    in.workDir = base + u"\\Temp\\vexo_updates\\unpacked_health"_s;
    in.zipPath = base + u"\\Temp\\vexo_updates\\health-429563.zip"_s;
    in.sha256 = QString(64, u'a');
    return in;
}

} // namespace

TEST(UpdateScript, WindowsScriptIsThePartsLinesWithCrLf)
{
    VexoScriptInputs in = inputs(u"asha"_s);
    const QString text = *vexoApplyScript(in);
    const QString t = u"C:\\Users\\asha\\AppData\\Local"_s;
    const QStringList expected = {
        u"$zip = '"_s + t + u"\\Temp\\vexo_updates\\health-429563.zip'; $work = '"_s + t +
            u"\\Temp\\vexo_updates\\unpacked_health'; $dest = '"_s + t + u"\\Programs\\Health'; $exe = '"_s + t +
            u"\\Programs\\Health\\health.exe'; $sha = '"_s + QString(64, u'a') + u"'"_s,
        u"Wait-Process -Id 9876 -Timeout 120 -ErrorAction SilentlyContinue"_s,
        u"if (Get-Process -Id 9876 -ErrorAction SilentlyContinue) { exit 1 }"_s,
        u"Start-Sleep -Milliseconds 700"_s,
        u"try {"_s,
        u"  if (Test-Path -LiteralPath $work) { Remove-Item -LiteralPath $work -Recurse -Force }"_s,
        u"  if ((Get-FileHash -LiteralPath $zip -Algorithm SHA256).Hash -ne $sha) "
        u"{ throw \"archive changed after its check\" }"_s,
        u"  Expand-Archive -LiteralPath $zip -DestinationPath $work -Force -ErrorAction Stop"_s,
        u"  $src = Get-ChildItem -LiteralPath $work -Directory | Select-Object -First 1"_s,
        u"  if (-not $src) { throw \"empty update\" }"_s,
        u"  robocopy $src.FullName $dest /E /R:5 /W:1 /NFL /NDL /NJH /NJS /NP | Out-Null"_s,
        u"  if ($LASTEXITCODE -ge 8) { throw \"copy failed (robocopy $LASTEXITCODE)\" }"_s,
        u"  Remove-Item -LiteralPath $work -Recurse -Force; Remove-Item -LiteralPath $zip -Force"_s,
        u"} catch {"_s,
        u"  if (Test-Path -LiteralPath $work) { Remove-Item -LiteralPath $work -Recurse -Force "
        u"-ErrorAction SilentlyContinue }"_s,
        u"  Add-Content -LiteralPath ($zip + \".log\") -Value (\"\" + (Get-Date) + \" \" + $_)"_s,
        u"}"_s,
        u"Start-Process -FilePath $exe"_s,
    };
    EXPECT_EQ(text, expected.join(u"\r\n"_s) + u"\r\n"_s);
    EXPECT_FALSE(text.contains(QRegularExpression(u"[^\r]\n"_s)));

    in.restart = false;
    const QString noRestart = *vexoApplyScript(in);
    EXPECT_FALSE(noRestart.contains(u"Start-Process"_s));
    EXPECT_TRUE(noRestart.endsWith(u"$_)\r\n}\r\n"_s));

    const VexoWindowsInstallStep step;
    const QByteArray bytes = step.scriptBytes(inputs(u"asha"_s));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF$zip = 'C:"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), text);
    EXPECT_EQ(step.scriptName(), u"health_apply.ps1"_s);
    EXPECT_EQ(step.program(), u"powershell.exe"_s);
    EXPECT_EQ(step.arguments(u"C:\\T\\health_apply.ps1"_s),
              (QStringList{u"-NoProfile"_s, u"-ExecutionPolicy"_s, u"Bypass"_s, u"-WindowStyle"_s, u"Hidden"_s,
                           u"-File"_s, u"C:\\T\\health_apply.ps1"_s}));
}

TEST(UpdateScript, QuotesEverySingleQuoteKindAndRefusesLineBreaks)
{
    const QString oneil = *vexoApplyScript(inputs(u"O'Neil"_s));
    EXPECT_TRUE(oneil.startsWith(u"$zip = 'C:\\Users\\O''Neil\\AppData"_s));
    EXPECT_EQ(oneil.count(u"O''Neil"_s), 4);

    for (const char16_t quote : {u'\u2018', u'\u2019', u'\u201A', u'\u201B'}) {
        const QString q{QChar(quote)};
        const QString name = u"D"_s + q + u"Souza"_s;
        SCOPED_TRACE(name.toStdString());
        const QString text = *vexoApplyScript(inputs(name));
        EXPECT_EQ(text.count(u"D"_s + q + q + u"Souza"_s), 4);
        EXPECT_EQ(vexoPsQuote(name), u"'D"_s + q + q + u"Souza'"_s);
    }

    for (const QString& bad : {u"a\nb"_s, u"a\rb"_s, QString(u"a"_s + QChar(0) + u"b"_s)}) {
        EXPECT_FALSE(vexoApplyScript(inputs(bad)));
        EXPECT_FALSE(vexoApplyShellScript(inputs(bad)));
        EXPECT_TRUE(VexoWindowsInstallStep().scriptBytes(inputs(bad)).isEmpty());
    }
    // The digest goes into the script as it is compared: only 64 lower-case hex digits are one.
    for (const QString& sha : {QString(), QString(63, u'a'), QString(64, u'A'), QString(QString(63, u'a') + u"'"_s)}) {
        VexoScriptInputs in = inputs(u"asha"_s);
        in.sha256 = sha;
        EXPECT_FALSE(vexoApplyScript(in)) << sha.toStdString();
        EXPECT_FALSE(vexoApplyShellScript(in)) << sha.toStdString();
    }
}

TEST(UpdateScript, ShellScriptQuotesForTheShell)
{
    VexoScriptInputs in;
    in.installDir = u"/home/o'neil/health"_s;
    in.exePath = u"/home/o'neil/health/health"_s;
    in.pid = 77;
    in.workDir = u"/tmp/$(rm -rf ~)/unpacked_health"_s;
    in.zipPath = u"/tmp/`x`/health-1.zip"_s;
    in.sha256 = QString(64, u'0');
    const QString text = *vexoApplyShellScript(in);
    EXPECT_TRUE(text.startsWith(u"#!/bin/sh\nzip='/tmp/`x`/health-1.zip'; work='/tmp/$(rm -rf ~)/unpacked_health'; "
                                u"dest='/home/o'\\''neil/health'; exe='/home/o'\\''neil/health/health'; sha='"_s +
                                QString(64, u'0') + u"'\n"_s));
    EXPECT_FALSE(text.contains(u"nohup"_s));
    in.restart = true;
    EXPECT_TRUE(vexoApplyShellScript(in)->endsWith(u"nohup \"$exe\" </dev/null >/dev/null 2>&1 &\n"_s));
}
