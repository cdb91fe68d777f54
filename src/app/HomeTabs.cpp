/*
 * Supplies the home shell with its table of tabs, the screen behind each one, the extra app bar
 * buttons and the actions for signing out and opening the client book. Positions in the table are
 * the indexes the shell uses for its pages, bars and shortcuts. Sign-out runs as a coroutine that
 * its caller does not await.
 */
#include "app/HomeTabs.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/LoginScreen.h"
#include "screens/PlaceholderScreen.h"
#include "screens/ayurveda/AyurvedaScreen.h"
#include "screens/clients/ClientsScreen.h"
#include "screens/diet/DietScreen.h"
#include "screens/habits/HabitsScreen.h"
#include "screens/link/VexoAppsButton.h"
#include "screens/nutrition/FoodsScreen.h"
#include "screens/nutrition/NutritionScreen.h"
#include "screens/records/RecordsScreen.h"
#include "screens/yoga/YogaScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "widgets/Access.h"
#include "widgets/Icons.h"
#include "widgets/Page.h"
#include "widgets/PageHost.h"

#include <QPointer>
#include <QToolButton>
#include <memory>

const std::vector<HomeTabInfo>& homeTabs()
{
    // The number of entries has to equal HomeShell::kTabCount, which sizes the shell's arrays.
    static const std::vector<HomeTabInfo> tabs = {
        {HomeTab::Records, "My records", QStringLiteral("favorite")},
        {HomeTab::Diet, "Diet", QStringLiteral("restaurant_menu")},
        {HomeTab::Nutrition, "Nutrition", QStringLiteral("calculate")},
        {HomeTab::Foods, "Foods", QStringLiteral("local_grocery_store")},
        {HomeTab::Ayurveda, "Ayurveda", QStringLiteral("spa")},
        {HomeTab::Yoga, "Yoga & Breath", QStringLiteral("self_improvement")},
        {HomeTab::Habits, "Habits", QStringLiteral("track_changes")},
    };
    return tabs;
}

namespace {

// The widget can be gone by the time logout finishes; the QPointer is then null and nothing is
// announced. The session is asked again after the wait, so "Signed out" is said only when it is
// true.
QCoro::Task<> signOutThenRefresh(Session* session, RecordsStore* records, QPointer<QWidget> said)
{
    co_await session->logout();
    if (said && !session->signedIn())
        a11y::announce(said, t("Signed out"));
    co_await records->refresh();
}

} // namespace

QWidget* makeTabBody(HomeTab tab, AppContext& ctx, QWidget* parent)
{
    switch (tab) {
    case HomeTab::Records:
        return new RecordsScreen(ctx, parent);
    case HomeTab::Diet:
        return new DietScreen(ctx, parent);
    case HomeTab::Nutrition:
        return new NutritionScreen(ctx, parent);
    case HomeTab::Foods:
        return new FoodsScreen(ctx, parent);
    case HomeTab::Yoga:
        return new YogaScreen(ctx, parent);
    case HomeTab::Habits:
        return new HabitsScreen(ctx, parent);
    case HomeTab::Ayurveda:
        return new AyurvedaScreen(ctx, parent);
    }
    // A tab without a screen of its own gets a placeholder. The result must not be null, because
    // the shell reads null as not built yet.
    for (const auto& info : homeTabs())
        if (info.kind == tab)
            return new PlaceholderScreen(info.icon, QString::fromUtf8(info.title), parent);
    return new QWidget(parent);
}

std::vector<QWidget*> makeAppsButtons(AppContext& ctx, QWidget* parent)
{
    return {new VexoAppsButton(ctx, parent)};
}

void startSignOut(AppContext& ctx)
{
    signOutThenRefresh(ctx.session, ctx.records, ctx.pages);
}

void openClientBook(AppContext& ctx, QWidget* from)
{
    // MainWindow sets ctx.pages before it creates the shell; without it the host is looked up from
    // the calling widget.
    PageHost* host = ctx.pages ? ctx.pages : PageHost::of(from);
    if (host && ctx.clients)
        host->push(new ClientsScreen(ctx));
}
