#include "context/AppContext.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"
#include "screens/records/RecordsScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "utils/Json.h"
#include "widgets/HudBackground.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// A heavy account: 1,000 readings over five kinds, 50 medicines with two dose slots each, 200 documents,
// a month of days and a full profile. Targets: the records page built and its first frame drawn from that
// summary under 20 ms (the sections below the first screen follow right after it; the whole page is measured
// too); a re-read after an action (one section changed) under 20 ms of the application's own work, which
// is the re-read with the page on screen less the same re-read with no page (the loopback transfer and
// the JSON decode the store does either way).

namespace {

Json heavySummary(int variant)
{
    Json s = Json::object();
    s["subject"] = "self";
    s["subjects"] = Json::parse(R"([{"key":"self","name":"Asha Rao"},{"key":"mother","name":"Kamala Rao"}])");
    s["profile"] =
        Json::parse(R"({"blood_group":"B+","dob":"1990-04-02","height_cm":160,"conditions":"Mild hypothyroidism",
        "allergies":"Penicillin","medications":"Levothyroxine 50 mcg","doctor_name":"Dr Anita Menon",
        "doctor_phone":"+91 98450 12345","emergency_name":"Vikram Rao","emergency_phone":"+91 98450 67890",
        "insurer":"Suraksha Health Cover","policy_no":"SHC-2291-7743","notes":"Fasting labs on Mondays"})");
    const char* kinds[][3] = {{"weight", "Weight", "kg"},
                              {"bp_sys", "BP (systolic)", "mmHg"},
                              {"bp_dia", "BP (diastolic)", "mmHg"},
                              {"sugar", "Blood sugar", "mg/dL"},
                              {"pulse", "Pulse", "bpm"}};
    s["vitals"] = Json::array();
    s["vital_kinds"] = Json::array();
    int id = 1;
    for (const auto& k : kinds) {
        Json logs = Json::array();
        for (int i = 0; i < 200; ++i)
            logs.push_back(Json{{"id", id++}, {"value", 60.0 + (i * 7 % 23) / 2.0}, {"at", "2025-06-01T08:00:00"}});
        s["vitals"].push_back(Json{{"kind", k[0]},
                                   {"label", k[1]},
                                   {"unit", k[2]},
                                   {"latest", 66.5},
                                   {"at", "2026-03-14T08:00:00"},
                                   {"logs", std::move(logs)}});
        s["vital_kinds"].push_back(Json{{"kind", k[0]}, {"label", k[1]}, {"unit", k[2]}});
    }
    s["bmi"] = 24.3;
    s["bmi_note"] = "Normal";
    s["insights"] = Json::parse(R"([{"level":"good","icon":"❤","text":"Blood pressure is in the normal range."},
        {"level":"warn","icon":"😴","text":"You slept under 7 hours a night this week."}])");
    s["coach"] = Json{{"text", "Keep the evening walks and the early dinners."}};
    s["reminders"] = Json::array();
    for (int i = 0; i < 50; ++i)
        s["reminders"].push_back(Json{{"id", id++},
                                      {"kind", "medicine"},
                                      {"name", "Medicine " + std::to_string(i)},
                                      {"dosage", "500 mg"},
                                      {"active", i % 7 != 0},
                                      {"due", {{"label", "Next dose at 20:00"}}},
                                      {"doses",
                                       {{"adherence", {{"pct", 60 + i % 40}}},
                                        {"slots", Json::array({Json{{"slot", "08:00"}, {"taken", true}},
                                                               Json{{"slot", "20:00"}, {"taken", false}}})}}}});
    Json rows = Json::array();
    for (int d = 0; d < 30; ++d)
        rows.push_back(Json{{"id", id++}, {"log_date", "2026-03-01"}, {"steps", 7000 + d * 10}, {"sleep_hours", 7.1}});
    s["daily"] = Json{{"rows", rows}, {"avg_steps", 7400}, {"avg_sleep", 7.2}};
    s["today"] = Json{{"steps", 2760}};
    s["steps_goal"] = 8000;
    s["symptoms"] = Json::array();
    for (int i = 0; i < 12; ++i)
        s["symptoms"].push_back(Json{{"id", id++},
                                     {"symptom", variant == 0 ? "Headache" : "Cough"},
                                     {"severity", 1 + i % 3},
                                     {"started_at", "2026-03-10"},
                                     {"status", "active"}});
    s["goals"] = Json::parse(R"([{"id":1,"title":"Reach 60 kg","current":62.2,"target":60,"pct":54},
        {"id":2,"title":"Walk 8000 steps","status":"done","achieved":true,"pct":100}])");
    s["records"] = Json::array();
    for (int i = 0; i < 200; ++i)
        s["records"].push_back(Json{{"id", id++},
                                    {"title", "Report " + std::to_string(i)},
                                    {"kind", "lab"},
                                    {"mime", i % 2 ? "image/png" : "application/pdf"},
                                    {"report_date", "2026-02-21"},
                                    {"orig_name", "report.pdf"}});
    s["record_kinds"] = Json::parse(R"([{"kind":"lab","label":"Lab report"},{"kind":"scan","label":"Scan"}])");
    s["sync_keys"] = Json::parse(R"([{"id":1,"provider":"Band 5","url":"https://vexo.example/s/1"}])");
    s["shares"] = Json::parse(R"([{"id":1,"scope":"full","expires_at":"2026-04-01","url":"https://vexo.example/x"}])");
    return s;
}

// Answers every request at once: a token for the sign-in, the current summary for anything else.
class SummaryServer final : public QObject
{
public:
    SummaryServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QByteArray body;

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& got = m_pending[socket];
        got += socket->readAll();
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : got.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (got.size() < end + 4 + length)
            return;
        const QByteArray answer =
            got.startsWith("POST") ? QByteArray(R"({"token":"tok","user":{"username":"asha"}})") : body;
        got.remove(0, end + 4 + length);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

class NoCredentials final : public CredentialStore
{
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString) override { co_return std::optional<QString>(); }
    QCoro::Task<bool> write(QString, QString) override { co_return true; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct Fixture
{
    QTemporaryDir dir;
    SummaryServer server;
    Preferences prefs{dir.path() + QStringLiteral("/preferences.sqlite")};
    NoCredentials credentials;
    std::unique_ptr<Session> session;
    std::unique_ptr<RecordsStore> records;
    AppContext ctx;
    QByteArray bodies[2] = {json::dumpBytes(heavySummary(0)), json::dumpBytes(heavySummary(1))};

    Fixture()
    {
        server.body = bodies[0];
        session = std::make_unique<Session>(prefs, credentials, server.base());
        records = std::make_unique<RecordsStore>(*session);
        QCoro::waitFor(session->login(QStringLiteral("asha"), QStringLiteral("pw")));
        QCoro::waitFor(records->refresh());
        ctx.prefs = &prefs;
        ctx.session = session.get();
        ctx.records = records.get();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void paint(QWidget& window, QImage& frame)
{
    QPainter p(&frame);
    window.render(&p);
}

void BM_BuildRecordsPage(benchmark::State& state)
{
    Fixture& f = fixture();
    // The tab's backdrop stays; the page is built under it, as the home shell builds its tab body.
    HudBackground window;
    window.resize(1280, 800);
    window.show();
    settle();
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    paint(window, frame);
    for (auto _ : state) {
        window.setChild(new RecordsScreen(f.ctx, &window));
        QCoreApplication::processEvents();
        paint(window, frame);
        state.PauseTiming();
        window.setChild(nullptr);
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildRecordsPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same page until every section is drawn: the first frame, then the turns that draw the sections below
// it, and the frame after them.
void BM_BuildRecordsPageWhole(benchmark::State& state)
{
    Fixture& f = fixture();
    HudBackground window;
    window.resize(1280, 800);
    window.show();
    settle();
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    paint(window, frame);
    for (auto _ : state) {
        auto* screen = new RecordsScreen(f.ctx, &window);
        window.setChild(screen);
        QCoreApplication::processEvents();
        paint(window, frame);
        // The page fills a few milliseconds a turn: how many turns that takes depends on the machine's speed.
        const auto whole = [screen] { return screen->drawnWhole(); };
        for (int turns = 0; !whole() && turns < 1000; ++turns)
            QCoreApplication::processEvents();
        paint(window, frame);
        if (!whole()) {
            // A skipped run ends here: its timing is neither paused nor resumed again.
            state.SkipWithError("the page was not drawn whole");
            break;
        }
        state.PauseTiming();
        window.setChild(nullptr);
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildRecordsPageWhole)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A re-read whose summary differs from the one on screen in one section, until the window has been
// repainted (the event loop runs the old section's deletion, the layout and the repaint of the shown window).
void BM_RereadWithPage(benchmark::State& state)
{
    Fixture& f = fixture();
    HudBackground window;
    window.setChild(new RecordsScreen(f.ctx, &window));
    window.resize(1280, 800);
    window.show();
    settle();
    int n = 0;
    for (auto _ : state) {
        f.server.body = f.bodies[++n % 2];
        QCoro::waitFor(f.records->refresh());
        settle();
    }
}
BENCHMARK(BM_RereadWithPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same re-read with no page: the transfer and the decode that the page's share is measured against.
void BM_RereadWithoutPage(benchmark::State& state)
{
    Fixture& f = fixture();
    int n = 0;
    for (auto _ : state) {
        f.server.body = f.bodies[++n % 2];
        QCoro::waitFor(f.records->refresh());
        settle();
    }
}
BENCHMARK(BM_RereadWithoutPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
