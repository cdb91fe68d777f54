/*
 * Times the lab reports page from JSON bytes to a painted image. The bytes are made once, before
 * timing starts; each iteration parses them, turns them into a view, builds the page body, puts it
 * in a window that is already shown and renders that window. The page is taken down with the timer
 * paused, so cleanup does not count towards the next iteration.
 */
#include "engine/records/LabReports.h"
#include "screens/records/LabsScreen.h"
#include "utils/Json.h"
#include "widgets/HudBackground.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

// A long history: 60 tests with 10 report dates each, a third of them out of range, every one with a trend,
// plus conditions, deficiencies and activities. Target: the lab reports page from the answer's bytes to its
// first painted frame at 1280 x 800 under 20 ms.

namespace {

// Values come from the loop counters alone, so every run measures the same page. A test's key ties
// its params entry to its series; findings and trend carry the label instead.
QByteArray heavyLabs()
{
    Json doc = Json::object();
    doc["latest"] = Json{{"report_date", "2026-02-21"}, {"lab_name", "Metro Diagnostics, Jayanagar"}};
    Json params = Json::array(), findings = Json::array(), trend = Json::array(), series = Json::object();
    const char* groups[] = {"Complete blood count", "Lipid profile", "Blood sugar", "Thyroid", "Vitamins", "Kidney"};
    for (int i = 0; i < 60; ++i) {
        const std::string key = "t" + std::to_string(i);
        const std::string label = "Test number " + std::to_string(i);
        const double low = 10 + i, high = 20 + i;
        params.push_back(Json{
            {"key", key}, {"label", label}, {"unit", "mg/dL"}, {"low", low}, {"high", high}, {"group", groups[i % 6]}});
        // Test 0 has range 10 to 20 and value 22.5, test 1 has range 11 to 21 and value 15.25. The
        // status below repeats this condition and must change with it.
        const double latest = i % 3 == 0 ? high + 2.5 : low + 4.25;
        findings.push_back(Json{{"label", label},
                                {"value", latest},
                                {"unit", "mg/dL"},
                                {"means", "What this value means for you"},
                                {"low", low},
                                {"high", high},
                                {"status", i % 3 == 0 ? "high" : "normal"}});
        trend.push_back(Json{{"label", label},
                             {"prev", latest - 1},
                             {"latest", latest},
                             {"unit", "mg/dL"},
                             {"trend", i % 2 ? "improved" : "worsened"}});
        Json points = Json::array();
        // Dates run monthly from 2025-01-15 to 2025-10-15. Values reach at most low + 11, one past
        // high: test 0 at d = 5 gives 10 + 35 % 12 = 21.
        for (int d = 0; d < 10; ++d)
            points.push_back(Json::array(
                {"2025-" + std::string(d < 9 ? "0" : "") + std::to_string(d + 1) + "-15", low + (d * 7 + i) % 12}));
        series[key] = std::move(points);
    }
    doc["findings"] = std::move(findings);
    doc["trend"] = std::move(trend);
    doc["series"] = std::move(series);
    doc["params"] = std::move(params);
    doc["conditions"] = Json::parse(R"([{"label":"High LDL"},{"label":"Prediabetes"},{"label":"Hypothyroidism"}])");
    doc["deficiencies"] = Json::parse(R"(["vitamin_d","vitamin_b12"])");
    doc["activities"] = Json::parse(R"([{"title":"Brisk walk","minutes":30,"window":"Morning","note":"Lowers LDL"},
        {"title":"Sun exposure","minutes":15,"time":"10:30","note":"Vitamin D"},
        {"title":"Surya namaskar","minutes":10,"reps":6,"window":"Morning","note":"Strength"}])");
    return json::dumpBytes(doc);
}

// Deferred deletions are sent explicitly because processEvents can leave them waiting when no
// event loop is running. Handling one event may post another, hence several rounds.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void BM_BuildLabsPage(benchmark::State& state)
{
    const QByteArray body = heavyLabs();
    HudBackground window;
    window.resize(1280, 800);
    window.show();
    settle();
    QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
    const LabsScreen::Act act = [](const QString&, const Fields&) {};
    for (auto _ : state) {
        const Result<records::LabsView> view = records::labsView(*json::parse(body));
        window.setChild(LabsScreen::bodyFor(*view, QString(), act, {}, &window));
        QCoreApplication::processEvents();
        QPainter p(&frame);
        window.render(&p);
        // Ended by hand so that the painter's finishing work is timed and it lets go of the frame
        // before the page is taken down.
        p.end();
        state.PauseTiming();
        window.setChild(nullptr);
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLabsPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
