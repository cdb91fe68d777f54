/*
 * Builds the yoga and breath scenes: the four tabs, their sheets and dialogs, and the three kinds
 * of player stopped at a chosen moment. A scene first puts a loaded YogaScreen into the host, then
 * may push a player or work a control on the tab. Players get a context whose clock moves only by
 * hand, and play() advances that clock and ticks the session's runner until the wanted moment. The
 * clock, the practice store and the context are shared statics, so elapsed time and recorded
 * practice carry over from one scene to the next. A null result means the host alone is the
 * picture, while a returned widget is a dialog to draw over it.
 */
#include "Scenes.h"
#include "app/HealthApp.h"
#include "engine/yoga/PracticeSessions.h"
#include "engine/yoga/PracticeSteps.h"
#include "engine/yoga/StepRunner.h"
#include "engine/yoga/YogaData.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "screens/yoga/BreatheTab.h"
#include "screens/yoga/MeditateTab.h"
#include "screens/yoga/Players.h"
#include "screens/yoga/SadhanaTab.h"
#include "screens/yoga/YogaKit.h"
#include "screens/yoga/YogaScreen.h"
#include "screens/yoga/YogaTab.h"
#include "store/PracticeStore.h"
#include "widgets/ClickArea.h"
#include "widgets/PageHost.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Time that moves only when a scene moves it, so a player can be shown at a chosen moment.
class SceneClock final : public Clock
{
public:
    // Wall time and monotonic time come from the same counter, so they cannot drift apart: after
    // advance(2000) from the start, now() reads 07:30:02 and monotonicMs() reads 2000.
    QDateTime now() const override { return m_start.addMSecs(m_ms); }
    qint64 monotonicMs() const override { return m_ms; }
    // A negative value is allowed and turns time back; sceneStore() relies on this to record past
    // days.
    void advance(qint64 ms) { m_ms += ms; }

private:
    QDateTime m_start = QDateTime(QDate(2026, 3, 12), QTime(7, 30));
    qint64 m_ms = 0;
};

SceneClock& sceneClock()
{
    static SceneClock clock;
    return clock;
}

// A practice store with two weeks of practice behind it, kept in memory only.
PracticeStore& sceneStore()
{
    // Runs once, on the first call. That call comes through screenOn(), before any player has
    // moved the clock, so the history is counted back from the clock's fixed start date.
    static PracticeStore* store = [] {
        auto* s = new PracticeStore(sceneClock());
        // Static, so the folder holding the preferences file outlives this lambda and stays until
        // the program ends.
        static QTemporaryDir dir;
        // Blocks until init has finished, so no session is added to a store that is still
        // starting.
        QCoro::waitFor(s->init(new Preferences(dir.path() + QStringLiteral("/preferences.sqlite"))));
        const struct
        {
            int daysAgo;
            const char* kind;
            const char* key;
            int secs;
        } log[] = {{13, "breath", "box", 300},     {12, "yoga", "morning", 600},      {9, "meditate", "breath", 600},
                   {8, "breath", "box", 240},      {5, "yoga", "morning", 720},       {4, "breath", "box", 300},
                   {3, "meditate", "breath", 900}, {2, "breath", "long_exhale", 180}, {1, "yoga", "back_care", 540},
                   {1, "meditate", "breath", 600}};
        for (const auto& e : log) {
            // addSession() is given no date, so the clock the store was built on is set back to
            // the wanted day first and forward by the same amount afterwards. For 13 days that is
            // 1,123,200,000 ms each way, a net change of zero. The qint64 cast keeps the product
            // from overflowing an int, which would happen from 25 days on.
            sceneClock().advance(-qint64(e.daysAgo) * 86'400'000);
            s->addSession(QString::fromLatin1(e.kind), QString::fromLatin1(e.key), e.secs);
            sceneClock().advance(qint64(e.daysAgo) * 86'400'000);
        }
        // Recorded without turning the clock back, so the history also has a session for the
        // current day.
        s->addSession(QStringLiteral("breath"), QStringLiteral("box"), 300);
        return s;
    }();
    return *store;
}

AppContext& sceneContext(PageHost& host)
{
    static AppContext ctx;
    // The whole context is copied anew on each call, so the clock, store and host must be set
    // after this line or the copy would overwrite them. Callers share the one static object, which
    // points at the host passed last.
    ctx = sceneApp().context();
    ctx.clock = &sceneClock();
    ctx.practice = &sceneStore();
    ctx.pages = &host;
    return ctx;
}

// Loads the yoga data on the first call and returns the held copy afterwards. Loading completes
// through the event loop, hence the pumping. The five-second limit is measured with QElapsedTimer
// because the scene clock stands still while waiting.
YogaData::Ptr sceneData()
{
    if (!YogaData::held()) {
        bool done = false;
        QCoro::connect(YogaData::load(*sceneApp().context().content), QCoreApplication::instance(),
                       [&done](const YogaData::Loaded&) { done = true; });
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return YogaData::held();
}

YogaScreen* screenOn(PageHost& host, int tab)
{
    // The data is loaded before the screen is made; the loop below then lets the screen leave its
    // own Loading state, and only after that is the tab chosen. Tabs count from 0: Breathe, Yoga,
    // Meditate, Sadhana.
    sceneData();
    auto* screen = new YogaScreen(sceneContext(host));
    QElapsedTimer t;
    t.start();
    while (screen->state() == YogaScreen::State::Loading && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    screen->setCurrentTab(tab);
    host.setHome(screen);
    return screen;
}

int breathIndex(const char* key)
{
    const Json& all = sceneData()->breaths();
    for (int i = 0; i < int(all.size()); ++i)
        if (json::text(all[size_t(i)], "key") == QLatin1String(key))
            return i;
    // An unknown key falls back to the first pattern, so a mistyped key gives a picture of the
    // wrong pattern, not an error.
    return 0;
}

// Moves the clock by exactly `ms` in slices of at most 50 and ticks the runner after each, so the
// session advances gradually instead of in one leap. With 1020 there are 20 slices of 50 and a
// last one of 20; `ms` then drops to -30 and the loop ends. Zero or less does nothing.
void play(PlayerPage* page, qint64 ms)
{
    for (; ms > 0; ms -= 50) {
        sceneClock().advance(std::min<qint64>(50, ms));
        page->session().runner().tick();
    }
}

int indexIn(const Json& list, const char* key)
{
    for (int i = 0; i < int(list.size()); ++i)
        if (json::text(list[size_t(i)], "key") == QLatin1String(key))
            return i;
    return 0;
}

// The breath player of a pattern, `ms` into a session of `minutes`.
Scene breathScene(const char* name, const char* about, const char* key, qint64 ms, double minutes = 5)
{
    // The lambda runs later, when the scene is built, and holds only the pointer `key`, not a copy
    // of its text. Pass a string literal or something else that lives as long as the scene.
    return {QString::fromLatin1(name), QString::fromLatin1(about), [key, ms, minutes](PageHost& host) -> QWidget* {
                screenOn(host, 0);
                const Json& breath = sceneData()->breaths()[size_t(breathIndex(key))];
                auto* page = new BreathPlayer(sceneContext(host), breath, breathTimeline(breath, minutes));
                host.push(page);
                play(page, ms);
                return nullptr;
            }};
}

// The yoga player of a routine on step `step`, `ms` into it (past the last step: the finished view).
Scene yogaScene(const char* name, const char* about, const char* key, int step, qint64 ms)
{
    return {QString::fromLatin1(name), QString::fromLatin1(about), [key, step, ms](PageHost& host) -> QWidget* {
                screenOn(host, 1);
                // Kept in a variable because the routine, its note and the steps are all read from
                // this one object.
                const YogaData::Ptr data = sceneData();
                const Json& routine = data->routines()[size_t(indexIn(data->routines(), key))];
                const Json* note = json::member(routine, "note");
                auto* page = new YogaPlayer(sceneContext(host), routine, routineSteps(*data, routine),
                                            note ? json::textForm(*note) : QString());
                host.push(page);
                StepRunner& runner = page->session().runner();
                // A negative step stands for the last one. The finished view then needs an `ms`
                // longer than that step lasts, since play() has to run past its end.
                runner.jump(step < 0 ? int(runner.steps().size()) - 1 : step);
                play(page, ms);
                return nullptr;
            }};
}

// The meditation player, `ms` before the end when `fromEnd`, else `ms` into it.
Scene meditationScene(const char* name, const char* about, const char* key, int minutes, int bell, qint64 ms,
                      bool fromEnd = false)
{
    return {QString::fromLatin1(name), QString::fromLatin1(about),
            [key, minutes, bell, ms, fromEnd](PageHost& host) -> QWidget* {
                screenOn(host, 2);
                const Json& all = sceneData()->meditations();
                auto* page = new MeditationPlayer(sceneContext(host), all[size_t(indexIn(all, key))], minutes, bell);
                host.push(page);
                StepRunner& runner = page->session().runner();
                if (fromEnd)
                    runner.jump(int(runner.steps().size()) - 1);
                // With `fromEnd` the runner is already on its last step, and what is left of it is
                // played plus `ms`. If 60,000 ms were left, an `ms` of 1000 would play 61,000 and
                // stop one second past the end, on the finished view. The remaining time is read
                // once, before play() starts to move the clock.
                play(page, fromEnd ? runner.stepLeftMs() + ms : ms);
                return nullptr;
            }};
}

Scene tabScene(int tab, const char* name, const char* about)
{
    return {QString::fromLatin1(name), QString::fromLatin1(about), [tab](PageHost& host) -> QWidget* {
                screenOn(host, tab);
                return nullptr;
            }};
}

} // namespace

std::vector<Scene> yogaScenes()
{
    std::vector<Scene> out;
    out.push_back(tabScene(0, "yoga-breathe", "Yoga & Breath: the Breathe tab"));
    out.push_back(tabScene(1, "yoga-yoga", "Yoga & Breath: the Yoga tab"));
    out.push_back(tabScene(2, "yoga-meditate", "Yoga & Breath: the Meditate tab with the japa counter"));
    out.push_back(tabScene(3, "yoga-sadhana", "Yoga & Breath: the Sadhana tab with two weeks of practice"));
    out.push_back({QStringLiteral("yoga-setup"), QStringLiteral("the set-up sheet of a breathing pattern"),
                   [](PageHost& host) -> QWidget* {
                       YogaScreen* screen = screenOn(host, 0);
                       // The scene returns null, so what setUp() opens is in the picture only as
                       // part of the host's own image.
                       screen->breathe()->setUp(breathIndex("nadi_shodhana"));
                       return nullptr;
                   }});
    out.push_back({QStringLiteral("yoga-gate"), QStringLiteral("the safety gate before an energising pattern"),
                   [](PageHost& host) -> QWidget* {
                       screenOn(host, 0);
                       // Returned rather than pushed: the caller shows it, draws it centred over
                       // the host and deletes it while its parent, the host, still exists.
                       return new GateDialog(*sceneData(), QStringLiteral("energiser"), &host);
                   }});
    out.push_back({QStringLiteral("yoga-breath-player"), QStringLiteral("the breath player in the middle of an inhale"),
                   [](PageHost& host) -> QWidget* {
                       screenOn(host, 0);
                       const Json& breath = sceneData()->breaths()[size_t(breathIndex("nadi_shodhana"))];
                       auto* page = new BreathPlayer(sceneContext(host), breath, breathTimeline(breath, 5));
                       host.push(page);
                       play(page, 2000);
                       return nullptr;
                   }});
    out.push_back(breathScene("yoga-breath-hold", "the breath player holding after an inhale", "kumbhaka", 6000));
    out.push_back(breathScene("yoga-breath-hum", "the breath player on a long exhale label", "bhramari", 7000));
    out.push_back(breathScene("yoga-breath-pulse", "the breath player counting pulses", "kapalabhati", 12100));
    out.push_back(breathScene("yoga-breath-rest", "the breath player resting between rounds", "kapalabhati", 35000));
    out.push_back(breathScene("yoga-breath-still", "the breath player on a still step", "natural", 10000));
    // A one-minute session played for 65 seconds, five more than asked for, to get past its end.
    out.push_back(breathScene("yoga-breath-done", "the breath player's finished view", "box", 65000, 1));
    out.push_back(yogaScene("yoga-yoga-rest", "the yoga player resting before the next pose", "morning", 1, 4000));
    out.push_back(yogaScene("yoga-yoga-sided", "the yoga player on the right side of a pose", "morning", 6, 4000));
    // Step -1 jumps to the routine's last step, and 200 seconds of play then carry it past the
    // end.
    out.push_back(yogaScene("yoga-yoga-done", "the yoga player's finished view", "evening", -1, 200'000));
    out.push_back(meditationScene("yoga-meditation-caution", "the meditation player of a practice with a caution",
                                  "candle", 10, 0, 30'000));
    out.push_back(
        meditationScene("yoga-meditation-done", "the meditation player's finished view", "breath", 5, 0, 1000, true));
    out.push_back({QStringLiteral("yoga-pose-open"), QStringLiteral("the Yoga tab with a pose opened"),
                   [](PageHost& host) -> QWidget* {
                       YogaScreen* screen = screenOn(host, 1);
                       // The pose rows' heads, in the library's order; a sided pose with a caution.
                       const QList<ClickArea*> heads = screen->yoga()->findChildren<ClickArea*>();
                       // The pose's place in the data is used as an index into the click areas
                       // found on the tab. This holds only while each pose row contributes one
                       // area, in data order, with no other area ahead of them. The size check
                       // skips the tap when there are too few.
                       const int twist = indexIn(sceneData()->poses(), "seated_twist");
                       if (twist < heads.size())
                           Q_EMIT heads[twist]->tapped();
                       return nullptr;
                   }});
    out.push_back({QStringLiteral("yoga-meditate-candle"),
                   QStringLiteral("the Meditate tab on a meditation with a caution"), [](PageHost& host) -> QWidget* {
                       YogaScreen* screen = screenOn(host, 2);
                       const int candle = indexIn(sceneData()->meditations(), "candle");
                       // Without a chip at that index the tab keeps the meditation it opened with.
                       if (QPushButton* chip = screen->meditate()->meditationChips()->chip(candle))
                           chip->click();
                       return nullptr;
                   }});
    out.push_back({QStringLiteral("yoga-sadhana-focus"),
                   QStringLiteral("the Sadhana tab with today's yama or niyama chosen and kept"),
                   [](PageHost& host) -> QWidget* {
                       YogaScreen* screen = screenOn(host, 3);
                       const QList<QPushButton*> chips = screen->sadhana()->focusChips();
                       // The third chip is used, so at least three must exist; otherwise the tab
                       // is shown untouched. The focus is chosen before the box is ticked, so that
                       // the tick applies to that choice.
                       if (chips.size() > 2) {
                           chips[2]->click();
                           screen->sadhana()->keptBox()->setChecked(true);
                       }
                       return nullptr;
                   }});
    out.push_back({QStringLiteral("yoga-yoga-player"), QStringLiteral("the yoga player on its first pose"),
                   [](PageHost& host) -> QWidget* {
                       screenOn(host, 1);
                       const YogaData::Ptr data = sceneData();
                       // Takes whichever routine comes first in the data, so reordering the
                       // routines changes this picture.
                       const Json& routine = data->routines()[0];
                       const Json* note = json::member(routine, "note");
                       auto* page = new YogaPlayer(sceneContext(host), routine, routineSteps(*data, routine),
                                                   note ? json::textForm(*note) : QString());
                       host.push(page);
                       play(page, 9000);
                       return nullptr;
                   }});
    out.push_back({QStringLiteral("yoga-meditation-player"),
                   QStringLiteral("the meditation player, 15 minutes with a bell every 5"),
                   [](PageHost& host) -> QWidget* {
                       screenOn(host, 2);
                       const Json& meditation = sceneData()->meditations()[0];
                       auto* page = new MeditationPlayer(sceneContext(host), meditation, 15, 5);
                       host.push(page);
                       // 252,000 ms, or 4 min 12 s: 48 seconds short of the five-minute mark,
                       // reached in 5040 ticks of 50 ms.
                       play(page, 4 * 60'000 + 12'000);
                       return nullptr;
                   }});
    return out;
}
