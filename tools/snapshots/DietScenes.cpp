/*
 * Builds the snapshot scenes of the Diet tab: the hub signed out and for two fixture accounts,
 * then the pages that belong to it. A scene takes a context, makes a HomeShell on the Diet tab the
 * home of its PageHost, pushes its page and pumps the event loop until loading ends. The fake site
 * and the signed-in accounts are made on first use and shared by later scenes, so what one scene
 * saves or picks outlives it. Saved food and the picked person are therefore put in place before
 * the page that shows them is created.
 */
#include "support/BesideProgram.h"
#include "SceneAccount.h"
#include "Scenes.h"
#include "app/HealthApp.h"
#include "app/HomeShell.h"
#include "engine/diet/Intake.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"
#include "screens/diet/DietScreen.h"
#include "screens/diet/IntakeScreen.h"
#include "screens/diet/MenuScreen.h"
#include "screens/diet/PlansScreen.h"
#include "screens/diet/StudyScreen.h"
#include "screens/diet/SweetenersScreen.h"
#include "screens/diet/WaterScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/FakeAccounts.h"
#include "support/FakeDiet.h"
#include "support/FakePlans.h"
#include "support/FakeSite.h"
#include "widgets/FoodPicker.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

namespace {

constexpr int kDietTab = 1;

using scenesite::NoCredentials;

// Runs the event loop until done() holds or eight seconds have passed. It returns the same way in
// both cases, so a caller that depends on the outcome must check it afterwards, as the picker
// scene does with foods().
void waitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(8000);
    // The condition is tested first, so one that already holds costs no event processing.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Turns a coroutine into a blocking call. The wrapper stores the value or swallows an exception,
// and sets the flag either way, so an empty optional stands for a task that threw or was not
// finished by the deadline.
template <typename T> std::optional<T> finish(QCoro::Task<T> task)
{
    std::optional<T> out;
    bool done = false;
    // The lambda captures nothing and takes what it needs as parameters: parameters are kept in
    // the coroutine's frame across a suspension, while captures would stay behind in the lambda
    // object.
    auto run = [](QCoro::Task<T> t, std::optional<T>* o, bool* d) -> QCoro::Task<> {
        try {
            o->emplace(co_await std::move(t));
        } catch (...) {
        }
        *d = true;
    };
    // A QCoro task starts running at the call, so one that completes without suspending has set
    // the flag before the wait begins.
    auto runner = run(std::move(task), &out, &done);
    waitUntil([&] { return done; });
    return out;
}

// With no value to hand back, an exception and a timeout look the same to the caller as success.
void finish(QCoro::Task<> task)
{
    bool done = false;
    auto run = [](QCoro::Task<> t, bool* d) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
        *d = true;
    };
    auto runner = run(std::move(task), &done);
    waitUntil([&] { return done; });
}

// The fake site's fixture accounts and diet data in process, one signed-in session per account.
struct SignedIn
{
    // Comes first because the preferences database is created inside it. The members below follow
    // the order of need: the session is built from the preferences and credentials, the records
    // from the session.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    NoCredentials credentials;
    std::unique_ptr<Session> session;
    std::unique_ptr<RecordsStore> records;
    AppContext ctx;
};

// The statics are built from top to bottom on the first call, and each is passed the ones it
// builds on, so their order matters. They are destroyed in reverse, which leaves the site until
// last.
FakeSite& site()
{
    static FakeSite s;
    static FakeAccounts accounts(s, besideProgram(HEALTH_FAKE_SITE_DATA));
    static FakeDiet diet(s, accounts);
    static FakePlans plans(s, accounts, diet);
    return s;
}

SignedIn& signedIn(const QString& user)
{
    // Kept for the whole run, as the scene application is: destroyed at exit, after the application, their
    // stores would close their databases once Qt SQL has gone, and the run would end in a crash.
    static auto* accounts = new std::map<QString, std::unique_ptr<SignedIn>>;
    // A new user gets an empty pointer here, so null means not signed in yet and the block below
    // runs once per user. The SignedIn itself lives on the heap, so references to its context stay
    // valid when another user is added.
    auto& slot = (*accounts)[user];
    if (!slot) {
        slot = std::make_unique<SignedIn>();
        SignedIn& s = *slot;
        s.prefs = std::make_unique<Preferences>(s.dir.path() + QStringLiteral("/preferences.sqlite"));
        s.session = std::make_unique<Session>(*s.prefs, s.credentials, site().baseUrl());
        s.records = std::make_unique<RecordsStore>(*s.session);
        const QString password = user == u"ravi" ? QStringLiteral("ravi-demo-2") : QStringLiteral("asha-demo-1");
        const std::optional<LoginResult> first = finish(s.session->login(user, password));
        // The second step needs the token from the first. An account whose login gives no token,
        // or a login without a result, goes straight on to the refresh.
        if (first && first->mfaToken)
            finish(s.session->verifyMfa(*first->mfaToken, QStringLiteral("123456")));
        finish(s.records->refresh());
        // A copy of the application's context in which just the session and records are replaced;
        // the other fields still refer to what the application uses.
        s.ctx = sceneApp().context();
        s.ctx.session = s.session.get();
        s.ctx.records = s.records.get();
    }
    return *slot;
}

// An empty user selects the application's own context, any other name the context of that
// signed-in account. The returned reference outlives the scene, as the screens built from it need.
AppContext& shellFor(PageHost& host, const QString& user)
{
    AppContext& ctx = user.isEmpty() ? sceneApp().context() : signedIn(user).ctx;
    // The context is reused from scene to scene, so it must be pointed at the current host before
    // the shell is built from it.
    ctx.pages = &host;
    auto* shell = new HomeShell(ctx);
    shell->setCurrentTab(kDietTab);
    host.setHome(shell);
    return ctx;
}

Scene hubScene(const char* name, const char* about, const QString& user)
{
    // The user is captured by value because the function runs after hubScene() has returned.
    return {QString::fromLatin1(name), QString::fromLatin1(about), [user](PageHost& host) -> QWidget* {
                shellFor(host, user);
                return nullptr;
            }};
}

} // namespace

std::vector<Scene> dietScenes()
{
    return {
        hubScene("diet-signed-out", "the Diet tab signed out", QString()),
        hubScene("diet-hub-one", "the diet hub of an account with one person", QStringLiteral("ravi")),
        hubScene("diet-hub-two", "the diet hub of an account that also sees a parent", QStringLiteral("asha")),
        {QStringLiteral("diet-menu"), QStringLiteral("the Auto Menu page with its first menu"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host, QStringLiteral("asha"));
             auto* page = new MenuScreen(ctx);
             host.push(page);
             // Waits for both signs: the state must have left Loading and no load may still be
             // running.
             waitUntil([page] { return page->state() != MenuScreen::State::Loading && !page->isLoading(); });
             return nullptr;
         }},
        {QStringLiteral("diet-picker"), QStringLiteral("the food picker searching for dal"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host, QStringLiteral("asha"));
             auto* page = new IntakeScreen(ctx);
             host.push(page);
             waitUntil([page] { return page->state() != RemotePage::State::Loading && !page->loading(); });
             // The wait may have ended at its deadline, and the picker cannot be built without a
             // food list.
             if (!page->foods())
                 return nullptr;
             auto* picker = new FoodPickerDialog(page->foods(), &host);
             // The text goes in before a row is chosen, so that the row number is meant for the
             // search results and not for the full list.
             picker->searchField()->setText(QStringLiteral("dal"));
             picker->selectRow(1);
             return picker;
         }},
        {QStringLiteral("diet-intake"), QStringLiteral("the intake page with two foods logged today"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host, QStringLiteral("asha"));
             RecordsStore& records = *ctx.records;
             // The real current date, so that the saved foods fall on the day the scene calls
             // today.
             const QString today = QDate::currentDate().toString(Qt::ISODate);
             // Saved and waited for before the page exists, so its first load already finds both
             // foods. The records pointer is set because a named account was asked for above.
             finish(records.svc().actPairs(
                 QStringLiteral("/lms/health/intake/save"),
                 intakeSavePairs(records.subject(), today,
                                 {{1009, QString(), QString(), 80, true}, {1033, QString(), QString(), 60, true}})));
             auto* page = new IntakeScreen(ctx);
             host.push(page);
             waitUntil([page] { return page->state() != RemotePage::State::Loading && !page->loading(); });
             return nullptr;
         }},
        {QStringLiteral("diet-water"), QStringLiteral("the water and drinks page for a hot and humid day"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host, QStringLiteral("asha"));
             auto* page = new WaterScreen(ctx);
             // Set before the push, so the page first appears with this environment in place.
             page->setEnvironment(QStringLiteral("hot_humid"));
             host.push(page);
             waitUntil([page] { return page->state() != RemotePage::State::Loading && !page->loading(); });
             return nullptr;
         }},
        {QStringLiteral("diet-sweeteners"), QStringLiteral("the sweeteners page with its pick and ranking"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host, QStringLiteral("asha"));
             // The person is switched on the account's shared RecordsStore, and the switch is
             // waited for, so the page is not built while it is still under way.
             finish(ctx.records->pick(QStringLiteral("mother")));
             auto* page = new SweetenersScreen(ctx);
             host.push(page);
             waitUntil([page] { return page->state() != RemotePage::State::Loading && !page->loading(); });
             return nullptr;
         }},
        {QStringLiteral("diet-plans"),
         QStringLiteral("the plans page with two diet plans (one off) and a week's workout"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host, QStringLiteral("asha"));
             auto* page = new PlansScreen(ctx);
             host.push(page);
             waitUntil([page] { return page->state() != RemotePage::State::Loading && !page->loading(); });
             return nullptr;
         }},
        {QStringLiteral("diet-progress"), QStringLiteral("the progress page over 90 days of a logged weight loss"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host, QStringLiteral("asha"));
             auto* page = new StudyScreen(ctx);
             host.push(page);
             waitUntil([page] { return page->state() != RemotePage::State::Loading && !page->loading(); });
             return nullptr;
         }},
    };
}
