#include "engine/clients/PlanPdf.h"

#include "support/Await.h"
#include "support/FakeCoach.h"
#include "support/FakeDesktop.h"
#include "support/FakeSite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Outcome = PlanPdfResult::Outcome;

namespace {

const QString fileName = u"plan-Asha-Rao-2024-05-10.pdf"_s;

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

class PlanPdfTest : public ::testing::Test
{
protected:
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
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
    void keepEarlierFile()
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF earlier plan");
    }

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
    EXPECT_TRUE(saved().contains("Practice plan - Asha Rao"));
    EXPECT_TRUE(saved().contains("Pose: Tree pose - 30 s"));
    ASSERT_EQ(desktop.openedFiles.size(), 1);
    EXPECT_EQ(desktop.openedFiles[0], qMakePair(path(), u"application/pdf"_s));
    EXPECT_EQ(files(), QStringList{fileName}) << "nothing else is left in the folder";

    ASSERT_EQ(site.requests().size(), 1);
    const RecordedRequest& req = site.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, FakeCoach::pdfPath);
    EXPECT_EQ(req.header("Content-Type"), "application/json");
    EXPECT_EQ(json::parse(req.body).value(), payload());
    EXPECT_EQ(json::dump(coach.lastPlan()), json::dump(payload())) << "members in their order";
    for (const char* header : {"Cookie", "X-Vexo-App", "Accept"})
        EXPECT_FALSE(req.hasHeader(header)) << header;
}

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
        keepEarlierFile();
        desktop.openedFiles.clear();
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
    EXPECT_EQ(site.requests().size(), 2);
}

TEST_F(PlanPdfTest, AnAnswerThatTakesTooLongOrIsTooLargeIsGivenUp)
{
    keepEarlierFile();
    site.route("POST", FakeCoach::pdfPath, FakeResponse::hang());
    EXPECT_EQ(run(std::chrono::milliseconds(200)).outcome, Outcome::Unreachable);
    // A late answer changes nothing.
    site.releaseHeld(FakeResponse::bytes(FakeCoach::planPdf(payload()), "application/pdf"));
    EXPECT_EQ(saved(), "%PDF earlier plan");

    site.route("POST", FakeCoach::pdfPath, FakeResponse::bytes(QByteArray(5000, 'x'), "application/pdf"));
    EXPECT_EQ(run(std::chrono::milliseconds(60'000), 4000).outcome, Outcome::Refused);
    EXPECT_EQ(saved(), "%PDF earlier plan");
    EXPECT_EQ(files(), QStringList{fileName});
}

TEST_F(PlanPdfTest, ASavedPdfThatDoesNotOpenOrAFolderThatCannotBeWrittenIsSaid)
{
    desktop.opensFiles = false;
    const PlanPdfResult notOpened = run();
    EXPECT_EQ(notOpened.outcome, Outcome::Saved);
    EXPECT_EQ(notOpened.path, path());

    PlanPdfSettings s;
    s.baseUrl = site.baseUrl();
    s.folder = path() + u"/inside-a-file"_s;
    EXPECT_EQ(await(exportPlanPdf(payload(), fileName, s, &desktop)).outcome, Outcome::NotSaved);

    s.baseUrl = u"http://127.0.0.1:9"_s;
    s.folder = folder.path();
    EXPECT_EQ(await(exportPlanPdf(payload(), fileName, s, &desktop)).outcome, Outcome::Unreachable);
}

TEST(FakeCoachPdf, IsAWellFormedPdfWhoseTableFindsEachObject)
{
    const QByteArray pdf = FakeCoach::planPdf(payload());
    const qsizetype start = pdf.lastIndexOf("startxref\n");
    ASSERT_GT(start, 0);
    const qsizetype xref = pdf.mid(start + 10, pdf.indexOf('\n', start + 10) - start - 10).toLongLong();
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 6\n"));
    const QList<QByteArray> rows = pdf.mid(xref).split('\n').mid(3, 5);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const qsizetype offset = rows[i].left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray(QByteArray::number(i + 1) + " 0 obj"))) << i;
    }
    const qsizetype streamAt = pdf.indexOf("stream\n") + 7;
    const qsizetype length = pdf.mid(pdf.indexOf("/Length ") + 8, 6).split(' ')[0].toLongLong();
    EXPECT_EQ(pdf.mid(streamAt + length, 10), "\nendstream");
}
