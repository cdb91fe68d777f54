/*
 * Builds the snapshot scenes of the dish list, a single dish and the weekly groceries. They share
 * one account, signed in on first use against a fake site in this process whose day is fixed. Each
 * scene makes a HomeShell on the Diet tab the home of its host, pushes its page and waits for the
 * load to end.
 */
#include "SceneAccount.h"
#include "Scenes.h"
#include "app/HealthApp.h"
#include "app/HomeShell.h"
#include "context/AppContext.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"
#include "screens/diet/DishesScreen.h"
#include "screens/diet/GroceriesScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/FakeAccounts.h"
#include "support/FakeDesktop.h"
#include "support/FakeDishes.h"
#include "support/FakeSite.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace {

constexpr int kDietTab = 1;

// asha signed in on a fake site in process that serves the dishes and the groceries.
struct SignedIn : scenesite::Account
{
    // The site and accounts come from the base class, which is constructed before the members
    // here, so they are ready to be passed on.
    FakeDishes dishes{site, accounts};
    FakeDesktop desktop;

    SignedIn()
    {
        // The day is set before signing in, so requests from then on are answered for the same
        // date in each run.
        dishes.setToday(QDate(2026, 3, 14));
        signIn(sceneApp().context());
        // Assigned after signIn(), so that nothing done to the context there can overwrite it. The
        // desktop is a member and lives as long as the context that points to it.
        ctx.clipboard = &desktop;
    }
};

// The first scene that needs the account pays for the sign-in; later ones get the same object.
SignedIn& asha()
{
    static SignedIn s;
    return s;
}

AppContext& shellFor(PageHost& host)
{
    AppContext& ctx = asha().ctx;
    // The shared context still points at the host of the scene before, so it is redirected before
    // the shell is built.
    ctx.pages = &host;
    auto* shell = new HomeShell(ctx);
    shell->setCurrentTab(kDietTab);
    host.setHome(shell);
    return ctx;
}

// Keeps going while either sign of loading remains, for at most eight seconds. After that the
// scene carries on with the page as it stands.
void waitLoaded(RemotePage* page)
{
    const QDeadlineTimer deadline(8000);
    while ((page->state() == RemotePage::State::Loading || page->loading()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

std::vector<Scene> dishesScenes()
{
    return {
        {QStringLiteral("diet-dishes"), QStringLiteral("the dish list, every dish of the catalogue"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host);
             auto* page = new DishesScreen(ctx);
             host.push(page);
             waitLoaded(page);
             return nullptr;
         }},
        {QStringLiteral("diet-dishes-filtered"), QStringLiteral("the dish list for winter dinners, searched for dal"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host);
             auto* page = new DishesScreen(ctx);
             // Fields not set here keep their defaults. The filters are applied before the push,
             // so the page opens already narrowed.
             DishFilters winter;
             winter.meal = QStringLiteral("Dinner");
             winter.season = QStringLiteral("winter");
             page->setQuery(QStringLiteral("a"));
             page->setFilters(winter);
             host.push(page);
             waitLoaded(page);
             return nullptr;
         }},
        {QStringLiteral("diet-dish"), QStringLiteral("a dish page: palak paneer with its share of the day's need"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host);
             auto* page = new DishScreen(ctx, 110);
             host.push(page);
             waitLoaded(page);
             return nullptr;
         }},
        {QStringLiteral("diet-groceries"), QStringLiteral("the family's weekly groceries with two items ticked"),
         [](PageHost& host) -> QWidget* {
             AppContext& ctx = shellFor(host);
             auto* page = new GroceriesScreen(ctx);
             host.push(page);
             waitLoaded(page);
             // Ticked after the wait, so that a list arriving late does not replace one with ticks
             // on it. Items are addressed by name.
             page->setBought(QStringLiteral("Rice"), true);
             page->setBought(QStringLiteral("Onion"), true);
             return nullptr;
         }},
    };
}
