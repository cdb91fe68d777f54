/*
 * Builds the snapshot scenes of the Nutrition and Foods tabs, with food sheets and the nutrient
 * guide opened where a scene asks for them. They run on the application's own context, so each one
 * first saves or clears the Nutrition inputs and then builds a HomeShell on the wanted tab. Food
 * rows and guide rows appear some time after the shell, so the helpers pump events for up to five
 * seconds and give null when the widget they need is not there.
 */
#include "Scenes.h"
#include "app/HealthApp.h"
#include "app/HomeShell.h"
#include "platform/Preferences.h"
#include "screens/nutrition/FoodSheet.h"
#include "screens/nutrition/FoodsScreen.h"
#include "screens/nutrition/NutrientGuide.h"
#include "store/NutritionInputs.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Positions in the HomeShell, used both to select a tab and to fetch its body.
constexpr int kNutritionTab = 2;
constexpr int kFoodsTab = 3;

// The home shell on a tab, with the Nutrition inputs saved as given (empty: nothing saved).
HomeShell* shellOn(PageHost& host, int tab, const QString& savedInputs)
{
    AppContext& ctx = sceneApp().context();
    ctx.pages = &host;
    PrefBatch batch;
    // The preferences are shared by the scenes, so empty input removes the key. Merely leaving it
    // alone would keep the inputs of the pregnancy scene for the ones after it.
    if (savedInputs.isEmpty())
        batch.remove(NutritionInputs::prefKey());
    else
        batch.setString(NutritionInputs::prefKey(), savedInputs);
    // Committed before the shell is built, so its screens start from these inputs.
    ctx.prefs->commit(batch);
    auto* shell = new HomeShell(ctx);
    shell->setCurrentTab(tab);
    host.setHome(shell);
    return shell;
}

// Waits until the Foods tab has left its loading state. The result is null if the tab's body is
// not a FoodsScreen; after a timeout it is the screen as it stands, perhaps still loading.
FoodsScreen* readyFoods(HomeShell* shell)
{
    auto* foods = qobject_cast<FoodsScreen*>(shell->tabBody(kFoodsTab));
    QElapsedTimer waited;
    waited.start();
    while (foods && foods->state() == FoodsScreen::State::Loading && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return foods;
}

// The sheet of the first food whose name holds the search text, at 100 g.
void openSheetOf(PageHost& host, const QString& search)
{
    FoodsScreen* foods = readyFoods(shellOn(host, kFoodsTab, {}));
    if (!foods)
        return;
    // The search narrows the list first, so row 0 is the first match and not the first food of the
    // whole list.
    foods->setSearch(search);
    foods->openRow(0);
}

// Opens the guide row at `index` among the rows inside `parent`: the group rows of a closed guide, or the
// nutrient rows of an opened group's body.
GuideRow* openGuideRow(QWidget* parent, int index)
{
    // The search goes through all descendants, not just direct children, so the index counts
    // nested rows too. That is why the parent must be a closed guide or the body of a single
    // group.
    const QList<GuideRow*> rows = parent->findChildren<GuideRow*>();
    // value() gives null for an index out of range, where the subscript operator would not allow
    // it.
    GuideRow* row = rows.value(index);
    if (row)
        row->setOpen(true);
    return row;
}

} // namespace

std::vector<Scene> nutritionScenes()
{
    return {
        {QStringLiteral("nutrition"), QStringLiteral("the Nutrition tab with the default inputs"),
         [](PageHost& host) -> QWidget* {
             shellOn(host, kNutritionTab, {});
             return nullptr;
         }},
        {QStringLiteral("nutrition-pregnancy"),
         QStringLiteral("the Nutrition tab for a woman in her second trimester, with two conditions chosen"),
         [](PageHost& host) -> QWidget* {
             // The adjacent pieces join into one JSON document. Age, weight and height are written
             // as strings, and the conditions as a list of keys.
             shellOn(host, kNutritionTab,
                     QStringLiteral(R"({"gender":"f","activity":"light","goal":"maintain","stage":"preg_t2",)"
                                    R"("environment":"hot_humid","stress":"moderate","age":"28","weight":"62",)"
                                    R"("height":"158","conds":["anaemia","acidity"]})"));
             return nullptr;
         }},
        {QStringLiteral("foods"), QStringLiteral("the Foods tab"),
         [](PageHost& host) -> QWidget* {
             readyFoods(shellOn(host, kFoodsTab, {}));
             return nullptr;
         }},
        {QStringLiteral("food-sheet"), QStringLiteral("a food's sheet at a portion of 250 g"),
         [](PageHost& host) -> QWidget* {
             FoodsScreen* foods = readyFoods(shellOn(host, kFoodsTab, {}));
             if (!foods)
                 return nullptr;
             foods->setSearch(QStringLiteral("paneer"));
             // Without a matching food there is no sheet, and the scene shows the filtered list.
             if (FoodSheet* sheet = foods->openRow(0))
                 sheet->setPortion(250);
             return nullptr;
         }},
        {QStringLiteral("food-sheet-fish"), QStringLiteral("the sheet of a sea fish (Hilsa) at 100 g"),
         [](PageHost& host) -> QWidget* {
             openSheetOf(host, QStringLiteral("hilsa"));
             return nullptr;
         }},
        {QStringLiteral("food-sheet-egg-white"), QStringLiteral("the sheet of raw egg white at 100 g"),
         [](PageHost& host) -> QWidget* {
             openSheetOf(host, QStringLiteral("egg, poultry, white, raw"));
             return nullptr;
         }},
        {QStringLiteral("nutrient-guide-vitamins"),
         QStringLiteral("the Nutrition tab with the guide's vitamins open at vitamin D and biotin (use --full)"),
         [](PageHost& host) -> QWidget* {
             HomeShell* shell = shellOn(host, kNutritionTab, {});
             // The guide is searched for inside this tab's body, not in the whole shell.
             QWidget* tab = shell->tabBody(kNutritionTab);
             QElapsedTimer waited;
             waited.start();
             NutrientGuide* guide = nullptr;
             // The assignment keeps the last lookup, so guide is null after the loop just when the
             // time ran out before it appeared.
             while (!(guide = tab->findChild<NutrientGuide*>()) && waited.elapsed() < 5000)
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
             if (!guide)
                 return nullptr;
             // The document lists vitamin D third and biotin eleventh among the vitamins.
             if (GuideRow* vitamins = openGuideRow(guide, 0); vitamins && vitamins->body()) {
                 // Positions count from zero, so the third vitamin is 2 and the eleventh is 10.
                 // The second index still fits after the first row is opened as long as an opened
                 // vitamin adds no guide rows of its own.
                 openGuideRow(vitamins->body(), 2);
                 openGuideRow(vitamins->body(), 10);
             }
             return nullptr;
         }},
    };
}
