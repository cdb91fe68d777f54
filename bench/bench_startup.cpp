// Start-up to the first painted frame, and peak memory, of the application against a separate one-window Qt
// Widgets program, on an empty profile and on a heavy user's profile (100 habits kept every day for three
// years and 2,000 practice sessions). Both programs run as whole processes under the same preloaded probe,
// which ends each at the first frame a shown window paints; the runs alternate, so the ratios hold while
// the machine's speed drifts. The CPU time each used until its first frame is printed beside the wall time:
// it stays readable when other work shares the machine.
#include "engine/habits/Habit.h"
#include "platform/Preferences.h"
#include "utils/DayKey.h"
#include "utils/Json.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

// The programs it starts, named relative to the benchmark's own folder at build time.
QString besideBenchmark(const char* relative)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromUtf8(relative)));
}

constexpr int kHabits = 100;
constexpr int kDays = 3 * 365;
constexpr int kSessions = 2000;

qint64 monotonicUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// Where the application keeps its preferences below a data folder given as XDG_DATA_HOME.
QString prefsFileIn(const QString& dataHome)
{
    return dataHome + QStringLiteral("/Vexo/Health/preferences.sqlite");
}

// A heavy user: 100 habits kept for three years, and a full log of practice sessions ending today.
bool seedHeavyProfile(const QString& dataHome)
{
    QDir().mkpath(dataHome + QStringLiteral("/Vexo/Health"));
    Preferences prefs(prefsFileIn(dataHome));
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(-(kDays - 1));
    Json habits = Json::array();
    HabitLogs logs;
    for (int i = 0; i < kHabits; ++i) {
        const QString id = QStringLiteral("h17000000000%1").arg(i, 5, 10, QLatin1Char('0'));
        const bool breaks = i % 4 == 3;
        const Habit habit(
            id, QStringLiteral("Habit %1").arg(i + 1), QStringLiteral("health"),
            breaks ? QStringLiteral("break") : QStringLiteral("build"),
            QStringList{QStringLiteral("Morning"), QStringLiteral("Afternoon"), QStringLiteral("Evening")}[i % 3],
            QStringLiteral("Two minutes"), QStringLiteral("After tea"), QString(), QString(), dayKey(first), false);
        habits.push_back(habit.toJson());
        DayLog& log = logs.entry(id);
        for (int d = 0; d < kDays; ++d) {
            // A slip now and then for a habit to break; a day left unmarked now and then for one to build.
            const bool off = (d * 7 + i) % 11 == 0;
            if (breaks)
                log.set(dayKey(first.addDays(d)), off ? QStringLiteral("slip") : QStringLiteral("held"));
            else if (!off)
                log.set(dayKey(first.addDays(d)), QStringLiteral("done"));
        }
    }
    Json sessions = Json::array();
    const char* kinds[] = {"breath", "yoga", "meditate"};
    const char* keys[] = {"box", "morning", "breath"};
    for (int s = 0; s < kSessions; ++s) {
        Json e = Json::object();
        e["day"] = json::fromString(dayKey(today.addDays(-(kSessions - 1 - s) / 2)));
        e["kind"] = kinds[s % 3];
        e["key"] = keys[s % 3];
        e["secs"] = 300 + (s % 9) * 60;
        sessions.push_back(std::move(e));
    }
    return prefs.commit(PrefBatch()
                            .setString(QStringLiteral("hb.habits"), json::dump(habits))
                            .setString(QStringLiteral("hb.log"), logs.jsonText())
                            .setString(QStringLiteral("yb.log"), json::dump(sessions)));
}

QString g_profiles; // where the two profiles are written; a temporary folder unless --profiles=DIR is given

struct Sample
{
    double ms = 0;
    double cpuMs = 0;
    double rssMb = 0;
    bool ok = false;
};

// One whole process from its start to the probe's report of its first frame.
Sample run(const QString& program, const QString& dataHome)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), besideBenchmark(HEALTH_FIRST_FRAME_PROBE));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // The theme's images are kept in a cache of the benchmark's, filled by the runs that are not counted.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), g_profiles + QStringLiteral("/cache"));
    env.insert(QStringLiteral("HEALTH_SITE_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicUs();
    child.start(program, {});
    if (!child.waitForFinished(60'000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    long long frame = 0;
    long long cpu = 0;
    long long rss = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "frame_us=%lld cpu_us=%lld rss_kb=%lld", &frame, &cpu,
                    &rss) != 3)
        return {};
    return {double(frame - started) / 1000.0, double(cpu) / 1000.0, double(rss) / 1024.0, true};
}

QString profileHome(int heavy)
{
    return g_profiles + (heavy ? QStringLiteral("/heavy") : QStringLiteral("/empty"));
}

struct Pairs
{
    std::vector<double> appMs, oneMs, appCpu, oneCpu, appMb, oneMb, ratio;
};
std::map<int, Pairs> g_pairs;

// Each iteration is one pair of runs, the yardstick first and then the application, on the profile of the
// argument (0 empty, 1 heavy); the iteration's time is the application's.
void BM_FirstFrame(benchmark::State& state)
{
    const int heavy = int(state.range(0));
    const QString home = profileHome(heavy);
    Pairs& pairs = g_pairs[heavy];
    for (auto _ : state) {
        const Sample one = run(besideBenchmark(HEALTH_ONE_WINDOW), home);
        const Sample app = run(besideBenchmark(HEALTH_APP), home);
        if (!one.ok || !app.ok) {
            state.SkipWithError("a program did not report its first frame");
            return;
        }
        pairs.appMs.push_back(app.ms);
        pairs.oneMs.push_back(one.ms);
        pairs.appCpu.push_back(app.cpuMs);
        pairs.oneCpu.push_back(one.cpuMs);
        pairs.appMb.push_back(app.rssMb);
        pairs.oneMb.push_back(one.rssMb);
        pairs.ratio.push_back(app.ms / one.ms);
        state.SetIterationTime(app.ms / 1000.0);
    }
    state.SetLabel(heavy ? "application, heavy profile" : "application, empty profile");
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --profiles=DIR keeps the profiles there, to run the application on them under a profiler.
    QTemporaryDir temporary;
    g_profiles = temporary.path();
    for (int i = 1; i < argc; ++i)
        if (qstrncmp(argv[i], "--profiles=", 11) == 0)
            g_profiles = QString::fromLocal8Bit(argv[i] + 11);
    QDir(profileHome(1)).removeRecursively();
    if (g_profiles.isEmpty() || !seedHeavyProfile(profileHome(1))) {
        std::fprintf(stderr, "could not write the heavy profile\n");
        return 1;
    }
    QDir().mkpath(profileHome(0));
    // Not counted: the first start on the empty profile creates its preferences file and the theme's images,
    // and both programs' files come into the page cache.
    run(besideBenchmark(HEALTH_ONE_WINDOW), profileHome(0));
    run(besideBenchmark(HEALTH_APP), profileHome(0));
    run(besideBenchmark(HEALTH_APP), profileHome(1));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const auto& [heavy, p] : g_pairs) {
        if (p.appMs.empty())
            continue;
        std::printf("%s profile, medians of %zu alternating runs:\n"
                    "  first frame: application %.1f ms, one-window program %.1f ms, ratio %.2f "
                    "(median of pairs %.2f; target <= 1.5)\n"
                    "  CPU time to the first frame: application %.1f ms, one-window program %.1f ms, ratio %.2f\n"
                    "  peak memory: application %.1f MiB, one-window program %.1f MiB, difference %.1f MiB "
                    "(target <= 40)\n",
                    heavy ? "heavy" : "empty", p.appMs.size(), median(p.appMs), median(p.oneMs),
                    median(p.appMs) / median(p.oneMs), median(p.ratio), median(p.appCpu), median(p.oneCpu),
                    median(p.appCpu) / median(p.oneCpu), median(p.appMb), median(p.oneMb),
                    median(p.appMb) - median(p.oneMb));
    }
    return 0;
}
