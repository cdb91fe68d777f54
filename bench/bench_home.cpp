// The whole application over a heavy profile and over ten times it: the longest single task the UI thread runs
// after the first frame while the stores load and the tab bodies are built, the first visit of each tab (the
// UI thread's CPU time until the tab is quiet again, and its longest task), the client book opened from the app
// bar, and memory once every tab has been visited against the one-window program (bench/yardstick) at its
// first frame. Each run is a process of its own (this program started again with --run), the runs alternate
// between the profiles, and the medians are printed at 1x and 10x with their ratio.
//
//   bench_home [--runs=N] [--profile-1x=FILE --profile-10x=FILE] [--keep=DIR]
//
// Without profile files it writes the shared heavy profiles at scale 1 and 10 (support/HeavyProfile.h).
#include "app/HealthApp.h"
#include "app/HomeShell.h"
#include "app/HomeTabs.h"
#include "app/MainWindow.h"
#include "platform/CredentialStore.h"
#include "platform/FreedMemory.h"
#include "store/AyurStore.h"
#include "store/ClientStore.h"
#include "store/HabitStore.h"
#include "store/PracticeStore.h"
#include "support/HeavyProfile.h"
#include "widgets/FontWarmup.h"
#include "widgets/PageHost.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

qint64 wallNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// ---------------------------------------------------------------------------------------------------------
// One run: the application in this process.

// Times every event the UI thread's loop delivers (an event sent from inside another one belongs to it).
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    struct Window
    {
        qint64 cpuNs = 0;                               // the UI thread's CPU time in events
        qint64 longestCpuNs = 0;                        // the longest single event, in CPU time
        qint64 longestWallNs = 0;                       // and in wall time
        qint64 lastBusyWall = 0;                        // when the last event of more than a quarter millisecond ended
        std::vector<std::pair<qint64, QByteArray>> top; // the longest few (receiver's class/event type)

        QByteArray topText() const
        {
            QByteArray out;
            for (const auto& [cpu, what] : top)
                out += (out.isEmpty() ? "" : ", ") + QByteArray::number(double(cpu) / 1e6, 'f', 1) + " ms " + what;
            return out;
        }
    };

    void startWindow() { m_window = Window{}, m_window.lastBusyWall = wallNs(); }
    const Window& window() const { return m_window; }
    // While a call timed on its own runs (a tab switch), the events it sends are its part: they are named among
    // the longest but not added to the window's time a second time.
    void setInCall(bool in) { m_inCall = in; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const QEvent::Type type = event->type();
        const char* what = receiver->metaObject()->className();
        const qint64 w0 = wallNs();
        const qint64 c0 = threadCpuNs();
        const bool done = QApplication::notify(receiver, event);
        const qint64 cpu = threadCpuNs() - c0;
        const qint64 w1 = wallNs();
        --m_depth;
        if (!m_inCall)
            m_window.cpuNs += cpu;
        auto& top = m_window.top;
        if (top.size() < 5 || cpu > top.back().first) {
            const QByteArray name =
                QByteArray(m_inCall ? "(in it) " : "") + what + '/' + QByteArray::number(int(type));
            m_window.longestCpuNs = std::max(m_window.longestCpuNs, cpu);
            top.emplace_back(cpu, name);
            std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            if (top.size() > 5)
                top.pop_back();
        }
        m_window.longestWallNs = std::max(m_window.longestWallNs, w1 - w0);
        if (cpu > 250'000)
            m_window.lastBusyWall = w1;
        return done;
    }

private:
    int m_depth = 0;
    bool m_inCall = false;
    Window m_window;
};

class NoCredentials final : public CredentialStore
{
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString) override
    {
        co_return Result<std::optional<QString>>(std::optional<QString>());
    }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return true; }
};

// Runs the loop until the UI thread has had nothing of note to do for `quietMs`, or `limitMs` have passed.
void runUntilQuiet(TimedApplication& app, int quietMs, int limitMs, const std::function<bool()>& ready = {})
{
    const qint64 start = wallNs();
    while (wallNs() - start < qint64(limitMs) * 1'000'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool quiet = wallNs() - app.window().lastBusyWall > qint64(quietMs) * 1'000'000;
        if (quiet && (!ready || ready()))
            return;
    }
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

long long residentKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

int runApplication(int argc, char** argv, const QString& prefsPath, const QString& scratch)
{
    setUpHeap(); // as the application's main does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CACHE_HOME", (scratch + QStringLiteral("/cache")).toLocal8Bit());
    const HudTheme& theme = hudTheme();
    FontWarmup fonts(theme.fontFamilies, qRound(theme.text.bodyMedium.size));
    TimedApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vexo"));
    QApplication::setApplicationName(QStringLiteral("Health"));
    fonts.applicationReady();
    applyHudTheme(app, theme);
    // A text field given the focus blinks its cursor every half second for as long as it has it, and a blink is a
    // paint of note: the loop would never fall quiet after opening a page that focuses its search, and the page's
    // figure would take the blinks of up to the whole limit. The cursor stays drawn; it only does not blink.
    QApplication::setCursorFlashTime(0);

    HealthApp::Options o;
    o.prefsPath = prefsPath;
    o.contentFolder = scratch + QStringLiteral("/vexo_content");
    o.siteUrl = QStringLiteral("http://127.0.0.1:9");
    o.updateFolder = scratch + QStringLiteral("/updates");
    o.credentials = std::make_unique<NoCredentials>();
    HealthApp health(std::move(o));
    QCoro::waitFor(health.loadTranslations());
    bool framed = false;
    QObject::connect(health.window(), &MainWindow::firstFrame, &app, [&] {
        framed = true;
        app.startWindow();
    });
    health.show();
    const qint64 shown = wallNs();
    while (!framed && wallNs() - shown < 30'000'000'000LL)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!framed)
        return 2;

    // Start-up: the stores load and the other tab bodies are built while nobody touches anything.
    AppContext& ctx = health.context();
    const auto loaded = [&ctx] {
        return ctx.habits->isLoaded() && ctx.clients->isLoaded() && ctx.ayur->isLoaded() && ctx.practice->isLoaded();
    };
    runUntilQuiet(app, 1500, 60'000, loaded);
    const TimedApplication::Window startUp = app.window();
    std::printf("startup_longest_cpu_ms=%.2f\nstartup_longest_wall_ms=%.2f\nstartup_longest: %s\n"
                "startup_cpu_ms=%.1f\n",
                ms(startUp.longestCpuNs), ms(startUp.longestWallNs), startUp.topText().constData(), ms(startUp.cpuNs));

    // Every tab once, in order; the first was on screen from the start.
    HomeShell& shell = *health.window()->shell();
    qint64 overallLongest = startUp.longestCpuNs;
    for (int tab = 1; tab < HomeShell::kTabCount; ++tab) {
        app.startWindow();
        const qint64 c0 = threadCpuNs();
        app.setInCall(true);
        shell.setCurrentTab(tab);
        app.setInCall(false);
        const qint64 switched = threadCpuNs() - c0;
        runUntilQuiet(app, 500, 30'000);
        const TimedApplication::Window visit = app.window();
        overallLongest = std::max({overallLongest, visit.longestCpuNs, switched});
        std::printf("visit%d_cpu_ms=%.2f\nvisit%d_longest_cpu_ms=%.2f\nvisit%d_longest: switch %.1f ms, %s\n", tab,
                    ms(visit.cpuNs + switched), tab, ms(std::max(visit.longestCpuNs, switched)), tab, ms(switched),
                    visit.topText().constData());
    }
    std::printf("rss_mb=%.1f\npeak_rss_mb=%.1f\nrss_anon_mb=%.1f\nrss_file_mb=%.1f\n",
                double(residentKb("VmRSS:")) / 1024.0, double(residentKb("VmHWM:")) / 1024.0,
                double(residentKb("RssAnon:")) / 1024.0,
                double(residentKb("RssFile:") + residentKb("RssShmem:")) / 1024.0);

    // The client book, from the app bar.
    app.startWindow();
    const qint64 c0 = threadCpuNs();
    app.setInCall(true);
    openClientBook(ctx, &shell);
    app.setInCall(false);
    const qint64 opened = threadCpuNs() - c0;
    runUntilQuiet(app, 500, 30'000);
    const TimedApplication::Window book = app.window();
    overallLongest = std::max({overallLongest, book.longestCpuNs, opened});
    std::printf("clients_cpu_ms=%.2f\nclients_longest_cpu_ms=%.2f\nclients_longest: open %.1f ms, %s\n"
                "longest_cpu_ms=%.2f\n",
                ms(book.cpuNs + opened), ms(std::max(book.longestCpuNs, opened)), ms(opened),
                book.topText().constData(), ms(overallLongest));
    std::fflush(stdout);
    // The process ends here: what a person sees of closing is not measured.
    std::_Exit(0);
}

// ---------------------------------------------------------------------------------------------------------
// The driver.

using Figures = std::map<std::string, double>;

Figures parseFigures(const QByteArray& out)
{
    Figures f;
    for (const QByteArray& line : out.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        bool ok = false;
        const double v = line.mid(eq + 1).toDouble(&ok);
        if (eq > 0 && ok)
            f[line.left(eq).toStdString()] = v;
    }
    return f;
}

QString besideThis(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

Figures runOnce(const QString& prefsPath, const QString& scratch, QByteArray* text)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--run=") + prefsPath, QStringLiteral("--scratch=") + scratch});
    if (!child.waitForFinished(300'000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    *text = child.readAllStandardOutput();
    return parseFigures(*text);
}

// The one-window program at its first frame, under the start-up benchmark's probe: its peak memory.
double oneWindowMb()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), besideThis(QStringLiteral(HEALTH_FIRST_FRAME_PROBE)));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    child.setProcessEnvironment(env);
    child.start(besideThis(QStringLiteral(HEALTH_ONE_WINDOW)), {});
    if (!child.waitForFinished(60'000))
        return 0;
    long long frame = 0, cpu = 0, rss = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "frame_us=%lld cpu_us=%lld rss_kb=%lld", &frame, &cpu,
                    &rss) != 3)
        return 0;
    return double(rss) / 1024.0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString option(int argc, char** argv, const char* name)
{
    const QByteArray prefix = QByteArray("--") + name + '=';
    for (int i = 1; i < argc; ++i)
        if (qstrncmp(argv[i], prefix.constData(), size_t(prefix.size())) == 0)
            return QString::fromLocal8Bit(argv[i] + prefix.size());
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (const QString run = option(argc, argv, "run"); !run.isEmpty())
        return runApplication(argc, argv, run, option(argc, argv, "scratch"));

    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString keep = option(argc, argv, "keep");
    const QString folder = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(folder);
    QString profiles[2] = {option(argc, argv, "profile-1x"), option(argc, argv, "profile-10x")};
    const int scales[2] = {1, 10};
    for (int p = 0; p < 2; ++p) {
        if (!profiles[p].isEmpty())
            continue;
        profiles[p] = folder + QStringLiteral("/profile-%1x.sqlite").arg(scales[p]);
        QFile::remove(profiles[p]);
        heavy::Profile profile;
        profile.scale = scales[p];
        if (!heavy::write(profile, profiles[p])) {
            std::fprintf(stderr, "could not write the %dx profile\n", scales[p]);
            return 1;
        }
    }
    const int runs = std::max(1, option(argc, argv, "runs").toInt() > 0 ? option(argc, argv, "runs").toInt() : 5);

    // Not counted: the first run of each fills the page cache and the theme's image cache of its folder.
    std::vector<Figures> figures[2];
    std::vector<double> oneWindow;
    QByteArray text;
    for (int round = -1; round < runs; ++round) {
        oneWindow.push_back(oneWindowMb());
        for (int p = 0; p < 2; ++p) {
            Figures f = runOnce(profiles[p], folder + QStringLiteral("/scratch"), &text);
            if (f.empty()) {
                std::fprintf(stderr, "a run at %dx ended without its figures:\n%s\n", scales[p], text.constData());
                return 1;
            }
            if (round >= 0)
                figures[p].push_back(std::move(f));
            else
                std::printf("%dx, a run not counted:\n%s", scales[p], text.constData()); // what the longest were
        }
        if (round < 0)
            oneWindow.clear();
    }

    const auto med = [&](int p, const std::string& key) {
        std::vector<double> v;
        for (const Figures& f : figures[p])
            if (const auto it = f.find(key); it != f.end())
                v.push_back(it->second);
        return median(v);
    };
    const char* tabNames[] = {"My records", "Diet", "Nutrition", "Foods", "Ayurveda", "Yoga & Breath", "Habits"};
    std::printf("\nmedians of %d alternating runs              1x        10x    ratio\n", runs);
    const auto row = [&](const std::string& label, const std::string& key) {
        const double a = med(0, key), b = med(1, key);
        std::printf("  %-38s %8.1f %10.1f %8.2f\n", label.c_str(), a, b, a > 0 ? b / a : 0.0);
    };
    row("longest UI-thread task after frame, ms", "longest_cpu_ms");
    row("  during start-up (CPU), ms", "startup_longest_cpu_ms");
    row("  during start-up (wall), ms", "startup_longest_wall_ms");
    row("start-up UI-thread CPU, ms", "startup_cpu_ms");
    for (int tab = 1; tab < 7; ++tab) {
        row(std::string("first visit of ") + tabNames[tab] + ", ms", "visit" + std::to_string(tab) + "_cpu_ms");
        row("  its longest task, ms", "visit" + std::to_string(tab) + "_longest_cpu_ms");
    }
    row("client book opened, ms", "clients_cpu_ms");
    row("  its longest task, ms", "clients_longest_cpu_ms");
    const double base = median(oneWindow);
    std::printf("  %-38s %8.1f %10.1f\n", "memory after every tab, MiB", med(0, "rss_mb"), med(1, "rss_mb"));
    std::printf("  %-38s %8.1f %10.1f   (target at 1x <= 40)\n", "  over the one-window program, MiB",
                med(0, "rss_mb") - base, med(1, "rss_mb") - base);
    std::printf("  %-38s %8.1f\n", "one-window program, MiB", base);
    return 0;
}
