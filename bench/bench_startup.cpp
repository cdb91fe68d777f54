// Start-up to the first painted frame, and peak memory, of the application against a minimal Qt Widgets
// program, measured in the same run so the figures are ratios that do not depend on the machine.
//
// Each measurement starts this program again as a child ("--child=app" or "--child=minimal"); the child paints
// its first frame offscreen, prints the monotonic time of that frame and its peak resident memory, and exits.
#include "app/HealthApp.h"
#include "app/MainWindow.h"
#include "platform/CredentialStore.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

qint64 monotonicUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

qint64 peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// No keyring in a benchmark: nobody is signed in.
class NoCredentials final : public CredentialStore
{
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString) override { co_return std::optional<QString>(); }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

// Reports the first frame of a widget and quits.
class FirstFrame final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // Let this paint finish before reading the clock.
            QTimer::singleShot(0, qApp, [] {
                std::printf("frame_us=%lld rss_kb=%lld\n", static_cast<long long>(monotonicUs()),
                            static_cast<long long>(peakRssKb()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

int runChild(const char* mode, int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstFrame probe;
    if (std::strcmp(mode, "minimal") == 0) {
        QLabel label(QStringLiteral("Hello"));
        label.resize(1280, 800);
        label.installEventFilter(&probe);
        label.show();
        return QApplication::exec();
    }
    QApplication::setOrganizationName(QStringLiteral("VexoBench"));
    QApplication::setApplicationName(QStringLiteral("HealthBench"));
    applyHudTheme(app, hudTheme()); // as main does
    QTemporaryDir dir;
    HealthApp::Options options;
    options.prefsPath = dir.path() + QStringLiteral("/preferences.sqlite");
    options.contentFolder = dir.path() + QStringLiteral("/vexo_content");
    options.siteUrl = QStringLiteral("http://127.0.0.1:9");
    options.credentials = std::make_unique<NoCredentials>();
    HealthApp health(std::move(options));
    QCoro::waitFor(health.loadTranslations());
    health.window()->installEventFilter(&probe);
    health.show();
    return QApplication::exec();
}

struct Sample
{
    double ms = 0;
    double rssMb = 0;
};

Sample measure(const QString& mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    const qint64 started = monotonicUs();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child=") + mode});
    child.waitForFinished(60'000);
    long long frame = 0;
    long long rss = 0;
    std::sscanf(child.readAllStandardOutput().constData(), "frame_us=%lld rss_kb=%lld", &frame, &rss);
    return {double(frame - started) / 1000.0, double(rss) / 1024.0};
}

std::vector<Sample> g_app;
std::vector<Sample> g_minimal;

void BM_FirstFrame(benchmark::State& state)
{
    const bool app = state.range(0) == 1;
    for (auto _ : state) {
        const Sample s = measure(app ? QStringLiteral("app") : QStringLiteral("minimal"));
        (app ? g_app : g_minimal).push_back(s);
        state.SetIterationTime(s.ms / 1000.0);
        state.counters["peak_rss_mb"] = s.rssMb;
    }
    state.SetLabel(app ? "application" : "minimal Qt Widgets program");
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--child=", 8) == 0)
            return runChild(argv[i] + 8, argc, argv);

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::vector<double> appMs, minMs, appMb, minMb;
    for (const auto& s : g_app) {
        appMs.push_back(s.ms);
        appMb.push_back(s.rssMb);
    }
    for (const auto& s : g_minimal) {
        minMs.push_back(s.ms);
        minMb.push_back(s.rssMb);
    }
    if (!appMs.empty() && !minMs.empty())
        std::printf("first frame: application %.1f ms, minimal %.1f ms, ratio %.2f (target <= 1.5)\n"
                    "peak memory: application %.1f MB, minimal %.1f MB, difference %.1f MB (target <= 40)\n",
                    median(appMs), median(minMs), median(appMs) / median(minMs), median(appMb), median(minMb),
                    median(appMb) - median(minMb));
    return 0;
}
