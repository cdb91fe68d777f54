/*
 * Starts the application on a preferences file full of stored data, or a small one of the same
 * shape, and checks the order of events: the first frame, then the loading of the stores, then the
 * tabs that depend on them, and at the end the writes still pending on closing. The stores are
 * reached through the application's context. Showing the window is the turning point, since
 * loading waits for it, and the tests then wait on conditions while the event loop runs.
 */
#include "app/HealthApp.h"
#include "app/HomeShell.h"
#include "app/MainWindow.h"
#include "engine/habits/Habit.h"
#include "i18n/I18n.h"
#include "platform/Preferences.h"
#include "screens/habits/HabitsScreen.h"
#include "screens/habits/TodayTab.h"
#include "screens/yoga/YogaScreen.h"
#include "store/AyurStore.h"
#include "store/ClientStore.h"
#include "store/HabitStore.h"
#include "store/PracticeStore.h"
#include "support/FakeCredentialStore.h"
#include "utils/DayKey.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A heavy user's preferences file: habits kept every day for three years, and a full practice log.
void seedHeavyProfile(const QString& path, int habitCount)
{
    // The object is local, so the file is closed again before the application under test opens it.
    Preferences prefs(path);
    const QDate today = QDate::currentDate();
    Json habits = Json::array();
    HabitLogs logs;
    for (int i = 0; i < habitCount; ++i) {
        // Habit 0 gets the id h1700000000000000 and the next ones count up from there; the closing
        // test rebuilds the first id to mark that habit.
        const QString id = QStringLiteral("h%1").arg(1'700'000'000'000'000LL + i);
        habits.push_back(Habit(id, QStringLiteral("Habit %1").arg(i + 1), QStringLiteral("health"),
                               QStringLiteral("build"), QStringLiteral("Morning"), QString(), QString(), QString(),
                               QString(), dayKey(today.addDays(-3 * 365)), false)
                             .toJson());
        DayLog& log = logs.entry(id);
        // Runs from 1095 days ago down to 0, both included, so each habit has 1096 marks without a
        // gap, the last of them for today.
        for (int d = 3 * 365; d >= 0; --d)
            log.set(dayKey(today.addDays(-d)), QStringLiteral("done"));
    }
    Json sessions = Json::array();
    // Integer division puts two sessions on each day: 0 and 1 fall on today, 2 and 3 on yesterday.
    // The log is filled exactly to the store's limit, so nothing should be cut when it is read.
    for (int s = 0; s < PracticeStore::maxLog; ++s)
        sessions.push_back(Json{{"day", json::fromString(dayKey(today.addDays(-s / 2)))},
                                {"kind", "breath"},
                                {"key", "box"},
                                {"secs", 300}});
    ASSERT_TRUE(prefs.commit(PrefBatch()
                                 .setString(HabitStore::habitsKey, json::dump(habits))
                                 .setString(HabitStore::logKey, logs.jsonText())
                                 .setString(QStringLiteral("yb.log"), json::dump(sessions))));
}

// A run on the file at `path`, with no site to reach.
HealthApp::Options optionsFor(const QTemporaryDir& dir, const QString& path)
{
    HealthApp::Options o;
    o.prefsPath = path;
    o.contentFolder = dir.path() + QStringLiteral("/vexo_content");
    o.siteUrl = QStringLiteral("http://127.0.0.1:9");
    o.credentials = std::make_unique<FakeCredentialStore>();
    return o;
}

} // namespace

TEST(StartUp, FirstFrameComesBeforeTheStoresLoadAndTheHabitsFollow)
{
    constexpr int habitCount = 100;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/preferences.sqlite");
    seedHeavyProfile(path, habitCount);

    HealthApp::Options o = optionsFor(dir, path);
    HealthApp app(std::move(o));
    QCoro::waitFor(app.loadTranslations());
    HabitStore& habits = *app.context().habits;
    PracticeStore& practice = *app.context().practice;

    // What the stores had read when the first frame was on screen, and whether they finished loading before it.
    bool framed = false;
    // The two AtFrame flags start as true, the failing value, so they pass only if the frame
    // handler really ran and found the stores unloaded.
    bool habitsLoadedAtFrame = true;
    bool practiceLoadedAtFrame = true;
    bool habitsLoadedBeforeFrame = false;
    // Connected before show(), so that the frame cannot be missed.
    QObject::connect(app.window(), &MainWindow::firstFrame, &app, [&] {
        framed = true;
        habitsLoadedAtFrame = habits.isLoaded();
        practiceLoadedAtFrame = practice.isLoaded();
    });
    // A second view of the same order: the store's own signal must not come before the frame. It
    // catches a load that the sample taken at the frame would not place in time.
    QObject::connect(&habits, &HabitStore::changed, &app, [&] {
        if (!framed)
            habitsLoadedBeforeFrame = true;
    });
    app.show();
    // Checked directly after show(), before the event loop has run again.
    EXPECT_FALSE(habits.isLoaded()) << "showing the window parses nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return habits.isLoaded() && practice.isLoaded(); }, 20'000));
    EXPECT_TRUE(framed);
    EXPECT_FALSE(habitsLoadedAtFrame);
    EXPECT_FALSE(practiceLoadedAtFrame);
    EXPECT_FALSE(habitsLoadedBeforeFrame);
    EXPECT_EQ(habits.habits().size(), habitCount);
    EXPECT_EQ(practice.log().size(), size_t(PracticeStore::maxLog));

    // The Habits tab shows what was stored, with the years of marks behind each card.
    HomeShell& shell = *app.window()->shell();
    shell.setCurrentTab(HomeShell::kTabCount - 1);
    // The Habits tab is expected to be the last one. With another tab in that place the cast gives
    // null and the test stops at the next check.
    auto* screen = qobject_cast<HabitsScreen*>(shell.tabBody(HomeShell::kTabCount - 1));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->isLoaded(); }, 10'000));
    // The cards come a few at a time once the tab is laid out.
    ASSERT_TRUE(QTest::qWaitFor([screen] { return screen->today()->cards().size() == habitCount; }, 10'000));
    EXPECT_EQ(screen->today()->cards().first()->habit().name(), QStringLiteral("Habit 1"));
    // The streak counts both ends, 1095 earlier days plus today, hence 1096. The leading space in
    // the expected ending keeps a longer number such as 21096 from passing.
    EXPECT_TRUE(screen->today()->cards().first()->flameText().endsWith(QStringLiteral(" 1096")))
        << screen->today()->cards().first()->flameText().toStdString();
}

TEST(StartUp, TabsThatChangeAStoreWaitForIt)
{
    // Built before the stores have read anything, the Habits and Yoga & Breath tabs keep their spinners: a tick
    // made on them now would be measured against, or replaced by, an empty store.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/preferences.sqlite");
    seedHeavyProfile(path, 3);
    HealthApp::Options o = optionsFor(dir, path);
    HealthApp app(std::move(o));
    HomeShell& shell = *app.window()->shell();
    auto* habitsScreen = qobject_cast<HabitsScreen*>(shell.tabBody(HomeShell::kTabCount - 1));
    auto* yogaScreen = qobject_cast<YogaScreen*>(shell.tabBody(HomeShell::kTabCount - 2));
    ASSERT_NE(habitsScreen, nullptr);
    ASSERT_NE(yogaScreen, nullptr);
    QTest::qWait(200); // the documents load meanwhile
    EXPECT_FALSE(habitsScreen->isLoaded());
    EXPECT_EQ(yogaScreen->state(), YogaScreen::State::Loading);

    // The same tabs stayed on their spinners through the wait above; showing the window is what
    // lets the stores load and the tabs follow.
    app.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return habitsScreen->isLoaded() && yogaScreen->state() != YogaScreen::State::Loading; }, 10'000));
    // The cards are waited for separately because they are added in steps after the screen reports
    // that it is loaded.
    EXPECT_TRUE(QTest::qWaitFor([habitsScreen] { return habitsScreen->today()->cards().size() == 3; }, 10'000));
    EXPECT_EQ(yogaScreen->state(), YogaScreen::State::Ready);
}

TEST(StartUp, SavesStillInFlightWhenTheApplicationClosesAreOnDiskAfterIt)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/preferences.sqlite");
    seedHeavyProfile(path, 3);
    // Must equal the id that seedHeavyProfile gives to habit 0, or the mark below would concern a
    // habit that does not exist.
    const QString firstHabit = QStringLiteral("h%1").arg(1'700'000'000'000'000LL);
    const QDate today = QDate::currentDate();
    {
        HealthApp::Options o = optionsFor(dir, path);
        HealthApp app(std::move(o));
        QCoro::waitFor(app.loadTranslations());
        app.show();
        AppContext& ctx = app.context();
        // All four stores are changed below, and a change made before a store has read its
        // document would start from an empty one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return ctx.habits->isLoaded() && ctx.practice->isLoaded() && ctx.ayur->isLoaded() &&
                       ctx.clients->isLoaded();
            },
            20'000));
        // Asked for and not awaited, as the screens ask; the window closes before any of them is answered.
        ctx.habits->mark(firstHabit, today, QStringLiteral("held"));
        ctx.practice->addJapa(108);
        ctx.ayur->tick(today, 3, true);
        ctx.clients->add(QStringLiteral("Last of the day"));
        // close() does not wait for the saves. The end of this block destroys the application, and
        // by then the writes have to be finished, since the file is read right afterwards.
        app.window()->close();
    }
    // A new Preferences object on the same path sees what is on disk, not what the closed run had
    // in memory.
    Preferences prefs(path);
    // The seed marked today as done, so finding held for today proves that the stored mark was
    // replaced.
    EXPECT_TRUE(prefs.string(HabitStore::logKey).value_or(QString()).contains(QStringLiteral("\"") + dayKey(today) +
                                                                               QStringLiteral("\":\"held\"")));
    // The seed stores no such count, so the total is exactly the 108 added above.
    EXPECT_EQ(prefs.integer(QStringLiteral("yb.japa")), 108);
    // Compared as a whole text: one day with the single entry 3, and nothing else, because the
    // seed writes nothing under this key.
    EXPECT_EQ(prefs.string(AyurStore::dinaKey), QStringLiteral("{\"") + dayKey(today) + QStringLiteral("\":[3]}"));
    EXPECT_TRUE(prefs.string(ClientStore::clientsKey).value_or(QString()).contains(QStringLiteral("Last of the day")));
}
