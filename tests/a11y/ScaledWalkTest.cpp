/*
 * Starts this test program again as a child process, once with scale factor 1.5 and once with 2,
 * because Qt reads QT_SCALE_FACTOR while the application object is being created. The parent
 * writes the simulated screen to a JSON file, points the offscreen platform at it and reads the
 * child's exit code and standard output. The child shows the app against a fake site, measures the
 * window, the navigation bar and two sheets, and collects what fails in one Report. The length of
 * that report is its exit code, so 0 means that nothing failed.
 */
#include "AppFixture.h"
#include "app/NavBar.h"
#include "support/ChildMain.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <cstdio>

using namespace a11ytest;
using namespace Qt::StringLiterals;

namespace {

// The failures of one scaled run, one line each.
struct Report
{
    QStringList lines;
    void check(bool ok, const QString& what)
    {
        if (!ok)
            lines << what;
    }
};

// Logical pixels in screen coordinates, the same system as QScreen's geometry, so the two can be
// compared without converting.
QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every button of the open sheet, reached as Tab reaches it, lies inside the screen.
void checkSheet(PageHost* host, const QRect& screen, const QString& what, Report& report)
{
    BottomSheet* sheet = host->topSheet();
    report.check(sheet != nullptr, what + u": no sheet"_s);
    // Leaves before back(), which would otherwise act on whatever else the host holds.
    if (!sheet)
        return;
    int buttons = 0;
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !(b->focusPolicy() & Qt::TabFocus))
            continue;
        ++buttons;
        b->setFocus(Qt::TabFocusReason);
        // Taking the focus can make a scroll area move. Its events have to run before the button
        // is measured, or the old position would be compared.
        QCoreApplication::processEvents();
        const QRect r = globalRect(b);
        report.check(screen.contains(r),
                     what + u": \""_s + nameOf(b) + u"\" at "_s + text(r) + u" is off the screen"_s);
    }
    // On an empty sheet the loop above checks nothing, so that case needs a failure of its own.
    report.check(buttons > 0, what + u": no buttons"_s);
    host->back();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Started with QT_SCALE_FACTOR and a 1280×800 offscreen screen: the window fits the screen, the bottom bar
// shows, and every button of the offline sheets can be reached inside the screen.
HEALTH_CHILD_MAIN(scaled_walk)
{
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    QTemporaryDir dir;
    FakeSite site;
    HealthApp::Options o;
    o.prefsPath = dir.path() + u"/preferences.sqlite"_s;
    o.contentFolder = dir.path() + u"/vexo_content"_s;
    o.siteUrl = site.baseUrl();
    o.credentials = std::make_unique<FakeCredentialStore>();
    auto app = std::make_unique<HealthApp>(std::move(o));
    app->show();
    MainWindow* window = app->window();
    if (!QTest::qWaitForWindowExposed(window))
        std::printf("FAIL the window was never shown\n");
    HomeShell& shell = *window->shell();
    for (int i = 0; i < HomeShell::kTabCount; ++i)
        shell.tabBody(i);
    QTest::qWait(200);

    Report report;
    // Counted in logical pixels: at factor 2 the 1280×800 screen is 640×400, and the window has to
    // fit into that.
    const QRect screen = window->screen()->availableGeometry();
    // The parent searches for the start of this line, so its wording and the format of text() are
    // part of the test.
    std::printf("screen %s, window %s\n", qPrintable(text(screen)), qPrintable(text(window->frameGeometry())));
    report.check(screen.contains(window->frameGeometry()),
                 u"the window "_s + text(window->frameGeometry()) + u" is larger than the screen "_s + text(screen));
    NavBar* bar = nullptr;
    for (NavBar* b : shell.findChildren<NavBar*>())
        if (b->isVisible())
            bar = b;
    report.check(bar != nullptr, u"no navigation bar shows"_s);
    if (bar)
        report.check(screen.contains(globalRect(bar)),
                     u"the navigation bar at "_s + text(globalRect(bar)) + u" is off the screen"_s);

    shell.setCurrentTab(YogaBreath);
    auto* yoga = shell.tabBody(YogaBreath)->findChild<YogaScreen*>();
    // findChild() looks only below the tab body; the cast covers a body that is the screen itself.
    if (!yoga)
        yoga = qobject_cast<YogaScreen*>(shell.tabBody(YogaBreath));
    (void)QTest::qWaitFor([&] { return yoga && yoga->breathe(); }, 20'000);
    // The result of the wait is dropped because this check asks the same question and lets the run
    // go on to the Habits part.
    report.check(yoga && yoga->breathe(), u"no Breathe tab"_s);
    if (yoga && yoga->breathe()) {
        yoga->setCurrentTab(Breathe);
        yoga->breathe()->setUp(0);
        (void)QTest::qWaitFor([&] { return window->host()->topSheet() != nullptr; }, 20'000);
        checkSheet(window->host(), screen, u"breathing set-up"_s, report);
    }
    shell.setCurrentTab(Habits);
    auto* habits = shell.tabBody(Habits)->findChild<HabitsScreen*>();
    if (!habits)
        habits = qobject_cast<HabitsScreen*>(shell.tabBody(Habits));
    (void)QTest::qWaitFor([&] { return habits && habits->today(); }, 20'000);
    if (habits) {
        habits->setCurrentTab(HabitsScreen::MyHabits);
        (void)QTest::qWaitFor([&] { return habits->findChild<QPushButton*>(u"addOwn"_s) != nullptr; }, 20'000);
        if (auto* add = habits->findChild<QPushButton*>(u"addOwn"_s)) {
            (void)QTest::qWaitFor([&] { return window->host()->topSheet() == nullptr; }, 20'000); // the last one went
            add->click();
            (void)QTest::qWaitFor([&] { return window->host()->topSheet() != nullptr; }, 20'000);
            checkSheet(window->host(), screen, u"habit editor"_s, report);
        }
    }
    for (const QString& line : std::as_const(report.lines))
        std::printf("FAIL %s\n", qPrintable(line));
    // Flushed before the app is torn down, so the lines reach the parent even if that step
    // crashes.
    std::fflush(stdout);
    app.reset();
    return int(report.lines.size());
}

TEST(ScaledWalk, AtOneAndAHalfAndTwiceTheWindowTheBarAndTheSheetButtonsStayOnTheScreen)
{
    QTemporaryDir dir;
    const QString config = dir.path() + u"/screen.json"_s;
    {
        // The scope ends the file's life here, which writes out the buffered text before a child
        // reads it.
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96,"dpr":1}]})");
    }
    for (const char* factor : {"1.5", "2"}) {
        SCOPED_TRACE(factor);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config);
        env.insert(u"QT_SCALE_FACTOR"_s, QString::fromLatin1(factor));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), childArguments("scaled_walk", {}));
        ASSERT_TRUE(child.waitForFinished(90000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // The run was scaled: the 1280×800 screen holds fewer logical pixels.
        const int width = qRound(1280 / QString::fromLatin1(factor).toDouble());
        // For 1.5, 1280 / 1.5 = 853.33 rounds to 853 and the output must hold "screen 0,0 853x";
        // for 2 the width is 640. A child that ignored the factor would print 1280 and fail here.
        EXPECT_TRUE(out.contains(u"screen 0,0 "_s + QString::number(width) + u"x"_s)) << out.toStdString();
    }
}
