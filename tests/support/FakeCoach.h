#pragma once

#include "utils/Json.h"

#include <QByteArray>
#include <QString>
#include <optional>

class FakeSite;
struct RecordedRequest;
struct FakeResponse;

// The site's plan-PDF service over a FakeSite: POST "/api/v1/health/coach/pdf" with a plan as JSON answers a
// small real PDF that shows the plan's client name, poses, practices and habits. It needs no session.
//
// What it answers can be switched to try the failure paths: in code with setAnswer, or, when none was set, by
// the member "answer" of clients/pdf.json in the fixture folder ("pdf", "html" or "error"), read at each
// request so it can be edited while the fake site runs.
class FakeCoach final
{
public:
    enum class Answer { Pdf, Html, ServerError };

    static inline const QString pdfPath = QStringLiteral("/api/v1/health/coach/pdf");

    FakeCoach(FakeSite& site, QString dataDir = {});

    void setAnswer(Answer answer) { m_answer = answer; }
    // The plan of the last request, and how many came.
    const Json& lastPlan() const { return m_lastPlan; }
    // The PDF last answered.
    const QByteArray& lastPdf() const { return m_lastPdf; }
    int requests() const { return m_requests; }

    // A one-page PDF listing the plan, each script in a font of its own embedded in the file. It needs a
    // QGuiApplication (for the fonts).
    static QByteArray planPdf(const Json& plan);

private:
    FakeResponse answer(const RecordedRequest& r);
    Answer current() const;

    QString m_dataDir;
    std::optional<Answer> m_answer;
    Json m_lastPlan = Json::object();
    QByteArray m_lastPdf;
    int m_requests = 0;
};
