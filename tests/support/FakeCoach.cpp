#include "support/FakeCoach.h"

#include "support/FakeSite.h"

#include <QFile>
#include <QStringList>

namespace {

// A PDF string literal of the text: Latin-1, with the three special characters escaped.
QByteArray pdfString(const QString& text)
{
    QByteArray out = "(";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char b = u < 0x20 || u > 0xFF ? '?' : char(u);
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        out += b;
    }
    return out + ')';
}

QStringList planLines(const Json& plan)
{
    QStringList lines;
    const Json& yoga = json::object(plan, "yoga");
    const QString planName = json::text(yoga, "name");
    for (const Json& item : json::array(yoga, "items"))
        lines << QStringLiteral("Pose: ") + json::text(item, "name") + QStringLiteral(" - ") +
                     json::text(item, "secs") + QStringLiteral(" s");
    for (const Json& item : json::array(plan, "breath"))
        lines << QStringLiteral("Breathing: ") + json::text(item, "name") + QStringLiteral(" - ") +
                     json::text(item, "minutes") + QStringLiteral(" min");
    for (const Json& habit : json::array(plan, "habits"))
        lines << QStringLiteral("Habit: ") + json::text(habit, "name");
    if (!planName.isEmpty())
        lines.prepend(QStringLiteral("Yoga class: ") + planName);
    const QString coach = json::text(plan, "coach");
    if (!coach.isEmpty())
        lines << QStringLiteral("Coach: ") + coach;
    lines << QStringLiteral("Date: ") + json::text(plan, "date");
    return lines;
}

} // namespace

FakeCoach::FakeCoach(FakeSite& site, QString dataDir)
    : m_dataDir(std::move(dataDir))
{
    site.route("POST", pdfPath, [this](const RecordedRequest& r) { return answer(r); });
}

FakeCoach::Answer FakeCoach::current() const
{
    if (m_answer)
        return *m_answer;
    QFile f(m_dataDir + QStringLiteral("/clients/pdf.json"));
    if (m_dataDir.isEmpty() || !f.open(QIODevice::ReadOnly))
        return Answer::Pdf;
    const auto parsed = json::parse(f.readAll());
    const QString mode = parsed ? json::text(*parsed, "answer") : QString();
    if (mode == QLatin1String("html"))
        return Answer::Html;
    if (mode == QLatin1String("error"))
        return Answer::ServerError;
    return Answer::Pdf;
}

FakeResponse FakeCoach::answer(const RecordedRequest& r)
{
    ++m_requests;
    const auto parsed = json::parse(r.body);
    if (!parsed || !parsed->is_object())
        return FakeResponse::json(R"({"detail":"The plan must be a JSON object."})", 400);
    m_lastPlan = *parsed;
    switch (current()) {
    case Answer::Html:
        return FakeResponse::html("<!doctype html><html><body><h1>Down for maintenance</h1></body></html>");
    case Answer::ServerError:
        return FakeResponse::json(R"({"detail":"The PDF service is not available."})", 500);
    case Answer::Pdf:
        break;
    }
    return FakeResponse::bytes(planPdf(m_lastPlan), "application/pdf");
}

QByteArray FakeCoach::planPdf(const Json& plan)
{
    QByteArray text = "BT /F1 18 Tf 50 790 Td " +
                      pdfString(QStringLiteral("Practice plan - ") + json::text(json::object(plan, "client"), "name")) +
                      " Tj /F1 12 Tf";
    const QStringList lines = planLines(plan);
    for (qsizetype i = 0; i < lines.size() && i < 50; ++i)
        text += " 0 -" + QByteArray(i == 0 ? "30" : "16") + " Td " + pdfString(lines[i]) + " Tj";
    text += " ET";

    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
