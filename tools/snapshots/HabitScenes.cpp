/*
 * Builds the snapshot scenes of the Habits tab: its inner tabs, the editor, slip help and urge
 * surfer opened over it, and the empty and failed states. Most scenes share the application's
 * context, whose store is filled once with habits made from the templates of the habits document.
 * The empty scene swaps in a store of its own, and the error scene a loader that fails. Document
 * and seeding come first, then the home, then whatever is opened on top, because the later steps
 * look up habits by name.
 */
#include "Scenes.h"
#include "app/HealthApp.h"
#include "app/HomeShell.h"
#include "engine/habits/HabitData.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "screens/habits/HabitEditor.h"
#include "screens/habits/HabitWidgets.h"
#include "screens/habits/HabitsScreen.h"
#include "screens/habits/UrgeSurfer.h"
#include "store/HabitStore.h"
#include "widgets/PageHost.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <optional>

namespace {

// The result is passed out through the pointer, so an optional that is still empty after the wait
// means that no result was delivered.
QCoro::Task<> loadInto(ContentFiles* content, std::optional<Result<HabitData>>* out)
{
    out->emplace(co_await HabitData::load(*content));
}

// Loads the document on the first call, blocking until it is there, and keeps it for later calls.
// A failed load ends the program, so callers can use the reference without a check.
const HabitData& habitData()
{
    static const HabitData data = [] {
        std::optional<Result<HabitData>> loaded;
        QCoro::waitFor(loadInto(sceneApp().context().content, &loaded));
        if (!loaded || !loaded->ok())
            qFatal("snapshots: the habits document does not load");
        // The first star opens the optional, the second the Result inside it.
        return **loaded;
    }();
    return data;
}

// Compares the exact name and returns the first match. A name that is not in the document ends the
// run, so a renamed template shows up here at once.
Json templateNamed(const char* name)
{
    for (const Json& tpl : habitData().templates())
        if (json::text(tpl, "name") == QLatin1String(name))
            return tpl;
    qFatal("snapshots: no habit template named %s", name);
}

// A few habits with some weeks behind them: a streak, a slip, the never-miss-twice alert and a caution.
void seedHabits()
{
    // The store is shared by the scenes, and newId() is asked for an id on each add, so seeding a
    // second time would put the same habits in again.
    static bool seeded = false;
    if (seeded)
        return;
    seeded = true;
    AppContext& ctx = sceneApp().context();
    HabitStore& store = *ctx.habits;
    QCoro::waitFor(store.init());
    // Read once, so start dates and marks are counted back from the same day.
    const QDateTime now = ctx.clock->now();
    const QDate today = now.date();
    // Puts the start the given number of days back, stores the habit and returns its id for the
    // marks that follow.
    auto add = [&](const char* name, int startedDaysAgo) {
        const Habit h = Habit::fromTemplate(templateNamed(name), store.newId(), now.addDays(-startedDaysAgo));
        QCoro::waitFor(store.upsert(h));
        return h.id();
    };
    // Zero days ago is today; each mark is stored before the next one is made.
    auto mark = [&](const QString& id, int daysAgo, const char* status) {
        QCoro::waitFor(store.mark(id, today.addDays(-daysAgo), QString::fromLatin1(status)));
    };
    const QString water = add("Drink water after waking", 9);
    // Days 0 to 8 give nine marks in a row, today included.
    for (int d = 0; d < 9; ++d)
        mark(water, d, "done");
    // Days 1 to 19 without 6, 12 and 18: sixteen marks with single gaps between them, and today
    // left open.
    const QString walk = add("Walk every day", 20);
    for (int d = 1; d < 20; ++d)
        if (d % 6 != 0)
            mark(walk, d, "done");
    // Eleven marks from yesterday back: a slip four days ago and ten days held, three of them
    // since the slip.
    const QString smoking = add("Quit smoking", 12);
    for (int d = 1; d < 12; ++d)
        mark(smoking, d, d == 4 ? "slip" : "held");
    // Yesterday is a slip and three days ago was held; the other days, today among them, have no
    // mark.
    const QString phone = add("Phone in bed", 5);
    mark(phone, 1, "slip");
    mark(phone, 3, "held");
    QCoro::waitFor(store.setScorecard({Json{{"text", "Check phone on waking"}, {"mark", "-"}},
                                       Json{{"text", "Morning walk with a friend"}, {"mark", "+"}},
                                       Json{{"text", "Tea with biscuits at four"}, {"mark", "="}}}));
}

Scene tabScene(const char* name, const char* about, HabitsScreen::Tab tab)
{
    return {QString::fromLatin1(name), QString::fromLatin1(about), [tab](PageHost& host) -> QWidget* {
                AppContext& ctx = sceneApp().context();
                ctx.pages = &host;
                habitData();
                // Must come before the shell is built, so that the screen finds the habits in the
                // store.
                seedHabits();
                auto* shell = new HomeShell(ctx);
                // The Habits tab is the last one, so its index follows from the number of tabs.
                shell->setCurrentTab(HomeShell::kTabCount - 1);
                host.setHome(shell);
                if (auto* screen = shell->findChild<HabitsScreen*>()) {
                    // A screen that has already loaded may not send the signal again, so its tab
                    // is set directly. Otherwise the change waits for the signal, with the screen
                    // as context object so that the connection ends with it.
                    if (screen->isLoaded())
                        screen->setCurrentTab(tab);
                    else
                        QObject::connect(screen, &HabitsScreen::loaded, screen,
                                         [screen, tab] { screen->setCurrentTab(tab); });
                }
                return nullptr;
            }};
}

// The home shell on the Habits tab with something opened over it.
Scene overScene(const char* name, const char* about, std::function<void(AppContext&, PageHost&)> open)
{
    // The callback is copied into the scene, since it is called long after overScene() has
    // returned.
    return {QString::fromLatin1(name), QString::fromLatin1(about), [open](PageHost& host) -> QWidget* {
                AppContext& ctx = sceneApp().context();
                ctx.pages = &host;
                habitData();
                seedHabits();
                auto* shell = new HomeShell(ctx);
                shell->setCurrentTab(HomeShell::kTabCount - 1);
                host.setHome(shell);
                // Runs last, so what it opens lies over the home. It does not wait for the tab to
                // load, and the callbacks take the document from habitData() instead.
                open(ctx, host);
                return nullptr;
            }};
}

// The Habits tab of a first run: a store of its own with nothing in it.
Scene emptyScene()
{
    return {QStringLiteral("habits-empty"), QStringLiteral("Habits: the Today tab before the first habit"),
            [](PageHost& host) -> QWidget* {
                // Made once and kept until the tool exits, like the shared application.
                static AppContext ctx = [] {
                    // Static because QTemporaryDir deletes its folder when destroyed, and the
                    // database inside is in use until the tool exits.
                    static QTemporaryDir dir;
                    auto* prefs = new Preferences(dir.path() + QStringLiteral("/preferences.sqlite"));
                    auto* store = new HabitStore(*prefs, *sceneApp().context().clock);
                    QCoro::waitFor(store->init());
                    // Only the habit store differs from the application's context; the clock and
                    // the rest are shared.
                    AppContext c = sceneApp().context();
                    c.habits = store;
                    return c;
                }();
                ctx.pages = &host;
                habitData();
                host.setHome(new HabitsScreen(ctx));
                return nullptr;
            }};
}

// A coroutine that finishes at once with a failure. The loader calls it anew each time, so trying
// again gives the same error.
QCoro::Task<Result<HabitData>> unreadable()
{
    co_return Result<HabitData>::failure(QStringLiteral("habits.json: templates[3].kind is missing"));
}

// The Habits tab when its document cannot be read: the reason and "Try again".
Scene errorScene()
{
    return {QStringLiteral("habits-error"), QStringLiteral("Habits: the document could not be loaded"),
            [](PageHost& host) -> QWidget* {
                AppContext& ctx = sceneApp().context();
                ctx.pages = &host;
                host.setHome(new HabitsScreen(ctx, nullptr, [] { return unreadable(); }));
                return nullptr;
            }};
}

// Returns a copy from the shared store and ends the run if the name is absent. It must therefore
// run after seedHabits(), which overScene() sees to by calling open last.
Habit habitNamed(const char* name)
{
    for (const Habit& h : sceneApp().context().habits->habits())
        if (h.name() == QLatin1String(name))
            return h;
    qFatal("snapshots: no habit named %s", name);
}

} // namespace

// Making the list loads and stores nothing. The lookups sit inside the lambdas, so they run when a
// scene is drawn and its habits exist.
std::vector<Scene> habitScenes()
{
    return {
        emptyScene(),
        errorScene(),
        tabScene("habits-today", "Habits: the Today tab", HabitsScreen::Today),
        tabScene("habits-mine", "Habits: My habits and the library", HabitsScreen::MyHabits),
        tabScene("habits-progress", "Habits: the Progress tab", HabitsScreen::Progress),
        tabScene("habits-learn", "Habits: the Learn tab with the scorecard", HabitsScreen::Learn),
        overScene(
            "habits-editor", "Habits: the editor of a library habit",
            [](AppContext& ctx, PageHost&) { HabitEditor::open(ctx, habitData(), habitNamed("Walk every day")); }),
        overScene("habits-new", "Habits: the editor of a new habit",
                  [](AppContext& ctx, PageHost&) { HabitEditor::open(ctx, habitData(), std::nullopt); }),
        overScene("habits-slip", "Habits: the help after a slip",
                  [](AppContext& ctx, PageHost&) { habitui::showSlipHelp(ctx, habitData()); }),
        overScene("habits-urge", "Habits: the urge surfer",
                  [](AppContext& ctx, PageHost& host) {
                      host.push(new UrgeSurfer(ctx, habitData(), habitNamed("Quit smoking")));
                  }),
    };
}
