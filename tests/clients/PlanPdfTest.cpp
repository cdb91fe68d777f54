/*
 * Checks that a practice plan is posted, answered with a PDF, saved and opened, using a site, a
 * coach service and a desktop that live inside the test. Most tests choose an answer first, then
 * call run(), which posts payload() and waits; after that they look at the outcome, the file in
 * the temporary folder, the requests the site recorded and the files the desktop was asked to
 * open. The last two tests leave the export aside and take apart the PDF bytes from
 * FakeCoach::planPdf: the offsets in the table lead to the objects, and the objects to streams,
 * fonts and character maps.
 */
#include "engine/clients/PlanPdf.h"

#include "support/Await.h"
#include "support/FakeCoach.h"
#include "support/FakeDesktop.h"
#include "support/FakeSite.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Outcome = PlanPdfResult::Outcome;

namespace {

const QString fileName = u"plan-Asha-Rao-2024-05-10.pdf"_s;

// A small plan with one entry each for yoga, breath and habits. Empty texts are present as members
// rather than left out, and the member order counts, because the first test compares the dumped
// text. No text in it holds a question mark, which the font test at the end relies on.
Json payload()
{
    return Json{
        {"lang", "en"},
        {"coach", "Meera"},
        {"date", "2024-05-10"},
        {"next", ""},
        {"client", Json{{"name", "Asha Rao"}, {"age", ""}, {"goal", ""}, {"notes", ""}, {"cautions", Json::array()}}},
        {"yoga", Json{{"name", "Mornings"},
                      {"items", Json::array({Json{{"name", "Tree pose"}, {"secs", 30}, {"caution", ""}}})}}},
        {"breath", Json::array({Json{{"name", "Long exhale"}, {"minutes", 5}, {"caution", ""}}})},
        {"habits", Json::array({Json{{"name", "Walk after dinner"}, {"cue", ""}, {"tiny", ""}, {"reward", ""}}})},
        {"sessions", Json::array()}};
}

// Where each object starts, by the file's cross-reference table (object 1 first); empty when it has none.
QList<qsizetype> objectOffsets(const QByteArray& pdf)
{
    // Searched from the end, since a PDF that was updated in place carries one startxref for each
    // revision and the last one counts.
    const qsizetype start = pdf.lastIndexOf("startxref\n");
    if (start < 0)
        return {};
    // The 10 skips "startxref" and its newline; what remains of that line is the byte offset of
    // the table.
    const qsizetype xref = pdf.mid(start + 10, pdf.indexOf('\n', start + 10) - start - 10).trimmed().toLongLong();
    if (!pdf.mid(xref).startsWith("xref\n0 "))
        return {};
    const QList<QByteArray> rows = pdf.mid(xref).split('\n');
    const int count = rows[1].split(' ').value(1).toInt();
    QList<qsizetype> out;
    // rows[0] is "xref", rows[1] is "0 count" and rows[2] is the entry of object 0, the head of
    // the free list. Object 1 is therefore rows[3], and a count of 8 gives seven offsets. The
    // offset is the first ten characters of a row.
    for (int i = 1; i < count && i + 2 < rows.size(); ++i)
        out << rows[i + 2].left(10).toLongLong();
    return out;
}

// Object n of the file, from its header to "endobj".
QByteArray pdfObject(const QByteArray& pdf, const QList<qsizetype>& at, int n)
{
    // Objects count from 1 and the list from 0. A number outside the table, such as the 0 that
    // toInt gives for text that is not a number, yields an empty object.
    if (n < 1 || n > at.size())
        return {};
    const qsizetype from = at[n - 1];
    return pdf.mid(from, pdf.indexOf("endobj", from) - from);
}

// The characters a font's map back to the text (its ToUnicode stream) gives its glyphs.
QSet<uint> mappedCharacters(const QByteArray& cmap)
{
    QSet<uint> out;
    // Drops the angle brackets around a token, so "<0BAE>" becomes 0x0BAE.
    const auto hex = [](const QByteArray& token) { return token.mid(1, token.size() - 2).toUInt(nullptr, 16); };
    const QList<QByteArray> lines = cmap.split('\n');
    enum { None, Chars, Ranges } in = None;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.simplified();
        if (line.endsWith("beginbfchar"))
            in = Chars;
        else if (line.endsWith("beginbfrange"))
            in = Ranges;
        else if (line.startsWith("end"))
            in = None;
        else if (in != None) {
            // Without its square brackets an array range is a plain row of tokens: "<01> <02>
            // [<0041> <0042>]" becomes four. A bracket that stood alone turns into an empty token,
            // which has to go before the tokens are counted.
            QList<QByteArray> t = line.split(' ');
            for (QByteArray& token : t)
                token.replace('[', "").replace(']', "");
            t.removeAll(QByteArray());
            if (in == Chars && t.size() == 2) {
                out.insert(hex(t[1]));
            } else if (in == Ranges && t.size() == 3) {
                // Glyph codes that run in step with the characters: "<03> <05> <0041>" gives 0x41,
                // 0x42 and 0x43.
                for (uint c = hex(t[0]); c <= hex(t[1]); ++c)
                    out.insert(hex(t[2]) + c - hex(t[0]));
            } else if (in == Ranges && t.size() > 3) {
                // The first two tokens are the glyph range; the characters listed one by one start
                // at index 2.
                for (qsizetype i = 2; i < t.size(); ++i)
                    out.insert(hex(t[i]));
            }
        }
    }
    return out;
}

// Gives each test its own site, coach, desktop and empty folder, so requests and opened files are
// counted from zero.
class PlanPdfTest : public ::testing::Test
{
protected:
    // The defaults, a minute and 50 MiB, are far above what the small plan needs, so a test that
    // passes neither does not run into a limit.
    PlanPdfResult run(std::chrono::milliseconds timeout = std::chrono::milliseconds(60'000), qint64 maxBytes = 50 << 20)
    {
        PlanPdfSettings s;
        s.baseUrl = site.baseUrl();
        s.folder = folder.path();
        s.timeout = timeout;
        s.maxBytes = maxBytes;
        return await(exportPlanPdf(payload(), fileName, s, &desktop));
    }
    QString path() const { return folder.path() + u"/"_s + fileName; }
    QByteArray saved() const
    {
        QFile f(path());
        // The marker tells a missing file from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
    // Puts known bytes where the export will write, replacing what is there. It returns void
    // because ASSERT_TRUE can only be used in such a function; a failure there ends this helper,
    // not the test that called it.
    void keepEarlierFile()
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF earlier plan");
    }

    // The site has to be declared before the coach, which is constructed with it; members are
    // built in this order and destroyed in reverse.
    FakeSite site;
    FakeCoach coach{site};
    FakeDesktop desktop;
    QTemporaryDir folder;
};

} // namespace

TEST_F(PlanPdfTest, ThePlanIsPostedWithoutTheSessionAndThePdfIsSavedAndOpened)
{
    const PlanPdfResult r = run();
    EXPECT_EQ(r.outcome, Outcome::Opened);
    EXPECT_EQ(r.path, path());
    EXPECT_TRUE(saved().startsWith("%PDF-1.4")) << saved().left(40).toStdString();
    EXPECT_EQ(saved(), coach.lastPdf()) << "the service's answer, whole";
    ASSERT_EQ(desktop.openedFiles.size(), 1);
    EXPECT_EQ(desktop.openedFiles[0], qMakePair(path(), u"application/pdf"_s));
    EXPECT_EQ(files(), QStringList{fileName}) << "nothing else is left in the folder";

    ASSERT_EQ(site.requests().size(), 1);
    const RecordedRequest& req = site.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, FakeCoach::pdfPath);
    EXPECT_EQ(req.header("Content-Type"), "application/json");
    // Compares the body as it went over the wire, while the next check goes through the plan as
    // the coach understood it.
    EXPECT_EQ(json::parse(req.body).value(), payload());
    EXPECT_EQ(json::dump(coach.lastPlan()), json::dump(payload())) << "members in their order";
    for (const char* header : {"Cookie", "X-Vexo-App", "Accept"})
        EXPECT_FALSE(req.hasHeader(header)) << header;
}

// Runs one export per row and checks outcome, file and desktop together. The type is matched
// without regard to case or parameters, but a PDF type does not help an answer with status 500.
// Refused stands for an answer that came and was not acceptable, Unreachable for one that did not
// arrive whole.
TEST_F(PlanPdfTest, OnlyAPdfAnswerIsSavedAndAnythingElseLeavesAnEarlierFileAsItWas)
{
    const QByteArray pdf = FakeCoach::planPdf(payload());
    struct Case
    {
        const char* what;
        FakeResponse answer;
        Outcome outcome;
    } cases[] = {
        {"a type in capitals", FakeResponse::bytes(pdf, "application/PDF"), Outcome::Opened},
        {"a type with parameters", FakeResponse::bytes(pdf, "Application/pdf; name=plan.pdf"), Outcome::Opened},
        {"a web page", FakeResponse::html("<html><body>Maintenance</body></html>"), Outcome::Refused},
        {"a PDF type on an error", FakeResponse::bytes(pdf, "application/pdf", 500), Outcome::Refused},
        {"not found", FakeResponse::json(R"({"detail":"Not found"})", 404), Outcome::Refused},
        {"a redirect", FakeResponse::redirect("/elsewhere.pdf"), Outcome::Refused},
        {"no type", FakeResponse::bytes(pdf, QByteArray()), Outcome::Refused},
        {"an answer cut short", FakeResponse::bytes(pdf, "application/pdf"), Outcome::Unreachable},
        {"a dropped connection", FakeResponse::drop(), Outcome::Unreachable},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in each round, since a row that ends in Opened has replaced the earlier file.
        keepEarlierFile();
        desktop.openedFiles.clear();
        // This row starts out equal to a good answer, so the cut at half its length is all that
        // makes it fail. It is found by its text, which must stay the same here and in the table.
        if (QByteArray(c.what) == "an answer cut short") {
            c.answer.mode = FakeResponse::Mode::Truncate;
            c.answer.truncateAt = pdf.size() / 2;
        }
        site.route("POST", FakeCoach::pdfPath, c.answer);
        const PlanPdfResult r = run();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(saved(), c.outcome == Outcome::Opened ? pdf : QByteArray("%PDF earlier plan"));
        EXPECT_EQ(desktop.openedFiles.size(), c.outcome == Outcome::Opened ? 1 : 0);
        EXPECT_EQ(files(), QStringList{fileName}) << "no half-written file is left";
    }
}

TEST_F(PlanPdfTest, TheFakeSiteSwitchesToAWebPageOrAServerError)
{
    coach.setAnswer(FakeCoach::Answer::Html);
    EXPECT_EQ(run().outcome, Outcome::Refused);
    coach.setAnswer(FakeCoach::Answer::ServerError);
    EXPECT_EQ(run().outcome, Outcome::Refused);
    // One request for each run: a server error is not tried again.
    EXPECT_EQ(site.requests().size(), 2);
}

// Covers the two limits, which end differently: running out of time is Unreachable, too many bytes
// is Refused. Neither touches the file saved before.
TEST_F(PlanPdfTest, AnAnswerThatTakesTooLongOrIsTooLargeIsGivenUp)
{
    keepEarlierFile();
    site.route("POST", FakeCoach::pdfPath, FakeResponse::hang());
    EXPECT_EQ(run(std::chrono::milliseconds(200)).outcome, Outcome::Unreachable);
    // A late answer changes nothing.
    site.releaseHeld(FakeResponse::bytes(FakeCoach::planPdf(payload()), "application/pdf"));
    EXPECT_EQ(saved(), "%PDF earlier plan");

    // 5000 bytes against a limit of 4000, with an accepted type, so the type is not what refuses
    // it.
    site.route("POST", FakeCoach::pdfPath, FakeResponse::bytes(QByteArray(5000, 'x'), "application/pdf"));
    EXPECT_EQ(run(std::chrono::milliseconds(60'000), 4000).outcome, Outcome::Refused);
    EXPECT_EQ(saved(), "%PDF earlier plan");
    EXPECT_EQ(files(), QStringList{fileName});
}

TEST_F(PlanPdfTest, ASavedPdfThatDoesNotOpenOrAFolderThatCannotBeWrittenIsSaid)
{
    // The file is written before the desktop is asked, so a refusal there still reports Saved and
    // the path.
    desktop.opensFiles = false;
    const PlanPdfResult notOpened = run();
    EXPECT_EQ(notOpened.outcome, Outcome::Saved);
    EXPECT_EQ(notOpened.path, path());

    PlanPdfSettings s;
    s.baseUrl = site.baseUrl();
    // The run above left a file at path(), and no folder can exist beneath a file. This fails
    // whatever rights the user has, but it depends on that first run.
    s.folder = path() + u"/inside-a-file"_s;
    EXPECT_EQ(await(exportPlanPdf(payload(), fileName, s, &desktop)).outcome, Outcome::NotSaved);

    // The folder is usable again, so the address is the one thing wrong; the test expects nothing
    // to listen on that local port.
    s.baseUrl = u"http://127.0.0.1:9"_s;
    s.folder = folder.path();
    EXPECT_EQ(await(exportPlanPdf(payload(), fileName, s, &desktop)).outcome, Outcome::Unreachable);
}

TEST(FakeCoachPdf, IsAWellFormedPdfWhoseTableFindsEachObject)
{
    const QByteArray pdf = FakeCoach::planPdf(payload());
    ASSERT_TRUE(pdf.startsWith("%PDF-1."));
    const QList<qsizetype> at = objectOffsets(pdf);
    // Also keeps the loops below from passing on an empty list.
    ASSERT_GT(at.size(), 5);
    for (qsizetype i = 0; i < at.size(); ++i)
        EXPECT_TRUE(pdf.mid(at[i]).startsWith(QByteArray(QByteArray::number(i + 1) + " 0 obj"))) << i + 1;
    // Every stream ends where its length says, the length given in place or as an object of its own.
    int streams = 0;
    for (qsizetype i = 0; i < at.size(); ++i) {
        const QByteArray object = pdfObject(pdf, at, int(i + 1));
        const qsizetype streamAt = object.indexOf("stream\n");
        if (streamAt < 0)
            continue;
        ++streams;
        // An indirect length such as "12 0 R" has an R as its third word, and the number is then
        // the last word of object 12. Otherwise the first word is the length itself. The test uses
        // startsWith because the R may be followed directly by other characters.
        const QList<QByteArray> length = object.mid(object.indexOf("/Length ") + 8, 24).simplified().split(' ');
        const qsizetype bytes = length.size() > 2 && length[2].startsWith('R')
                                    ? pdfObject(pdf, at, length[0].toInt()).simplified().split(' ').last().toLongLong()
                                    : length[0].toLongLong();
        // The 7 is the length of "stream" with its newline; the 10 characters after the data must
        // be a newline and "endstream".
        EXPECT_EQ(object.mid(streamAt + 7 + bytes, 10), "\nendstream") << "object " << i + 1;
    }
    EXPECT_GT(streams, 0);
}

// A plan in Tamil, Devanagari and Malayalam beside English: each script is drawn in a font of its own, embedded
// in the file, whose map back to the text holds that script's letters (the text was drawn, not replaced by "?").
TEST(FakeCoachPdf, EachScriptOfThePlanIsDrawnInAnEmbeddedFontOfItsOwn)
{
    Json plan = payload();
    plan["client"]["name"] = "Asha Rao";
    plan["yoga"]["items"][0]["name"] = "மார்ஜரி-பிடிலாசனம் (பூனை-பசு)";
    plan["breath"][0]["name"] = "दीर्घ श्वास";
    plan["habits"][0]["name"] = "നടക്കുക";
    const QByteArray pdf = FakeCoach::planPdf(plan);
    const QList<qsizetype> at = objectOffsets(pdf);
    ASSERT_FALSE(at.isEmpty());
    // Each composite font, by the map from its glyphs back to the text.
    QList<QSet<uint>> maps;
    int embedded = 0;
    int descriptors = 0;
    for (qsizetype i = 0; i < at.size(); ++i) {
        const QByteArray object = pdfObject(pdf, at, int(i + 1));
        if (object.contains("/Type /FontDescriptor")) {
            ++descriptors;
            // An embedded font program hangs on its descriptor under one of these keys, so equal
            // counts mean that no descriptor lacks one.
            embedded += object.contains("/FontFile2") || object.contains("/FontFile3") ? 1 : 0;
        }
        if (object.contains("/Subtype /Type0")) {
            const qsizetype ref = object.indexOf("/ToUnicode ");
            ASSERT_GE(ref, 0) << "font object " << i + 1;
            // The reference follows the 11 characters of "/ToUnicode ", and its first word is the
            // object number. The map is read as plain text, so that stream has to be stored
            // uncompressed.
            maps << mappedCharacters(pdfObject(pdf, at, object.mid(ref + 11, 8).simplified().split(' ')[0].toInt()));
        }
    }
    EXPECT_GT(descriptors, 0);
    EXPECT_EQ(embedded, descriptors) << "every font is in the file";
    const struct
    {
        const char* script;
        uint letter; // a letter of the plan in it
    } scripts[] = {{"Latin", u'A'}, {"Tamil", 0x0BAE}, {"Devanagari", 0x0926}, {"Malayalam", 0x0D28}};
    // Holds the index of the font found for each script. If two scripts shared a font, the set
    // would have three entries instead of four and the size check would fail.
    QSet<qsizetype> fonts;
    for (const auto& s : scripts) {
        qsizetype found = -1;
        for (qsizetype f = 0; f < maps.size(); ++f)
            if (maps[f].contains(s.letter))
                found = f;
        EXPECT_GE(found, 0) << s.script;
        fonts.insert(found);
    }
    EXPECT_EQ(fonts.size(), qsizetype(std::size(scripts))) << "a font for each script";
    // The plan holds no question mark of its own, so one in a map would mean a letter had been
    // replaced.
    for (const QSet<uint>& map : maps)
        EXPECT_FALSE(map.contains(u'?')) << "no text drawn as \"?\"";
}
