// The companion-apps page and the app bar's button group, driven as a person would.

#include "LinkUi.h"
#include "screens/link/LinkWidgets.h"
#include "screens/link/VexoAppsButton.h"
#include "screens/link/VexoAppsPage.h"
#include "screens/link/VexoHelpPage.h"
#include "utils/Json.h"
#include "widgets/TextLabel.h"

#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens the companion-apps page inside a LinkUi, clicks it with simulated mouse events and reads
// the outcome from the tiles, the chips, the message, the profile file and the addresses given to
// the desktop. The routes, the profile file and the profile hook are set before the page opens,
// because its first content depends on them. Results that arrive later, such as a fetched list or
// a finished write, are awaited through a condition. The button tests use the same context and
// registry, and follow the update count and the loading of the list.
const QString kRegistry = u"/static/vexo-apps.json"_s;

// Tile names carry a five-character prefix before the app's id, which mid(5) cuts off. A change to
// that prefix's length would break every comparison of ids here.
QStringList tileIds(const VexoAppsPage& page)
{
    QStringList out;
    for (auto* tile : page.tiles())
        out << tile->objectName().mid(5);
    return out;
}

QStringList chipTexts(const VexoAppsPage& page)
{
    QStringList out;
    for (auto* chip : page.body()->findChildren<TextChip*>()) // the body now shown, not one awaiting deletion
        out << chip->text();
    return out;
}

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns a pointer. Loaded does not mean that the registry has answered: the first test gets
// its page here while the request is still held.
VexoAppsPage* openLoaded(LinkUi& ui)
{
    auto* page = ui.open<VexoAppsPage>();
    EXPECT_TRUE(LinkUi::waitFor([&] { return page->isLoaded(); }));
    return page;
}

} // namespace

TEST(AppsPage, ListsEveryOtherAppAndRedrawsWhenANewListApplies)
{
    LinkUi ui;
    ui.site.route("GET", kRegistry, FakeResponse::hang());
    auto* page = openLoaded(ui);
    EXPECT_EQ(page->title(), u"VEXO apps"_s);
    QStringList builtIn;
    for (const VexoApp& app : builtInVexoApps())
        if (app.id != u"health"_s)
            builtIn << app.id;
    EXPECT_EQ(tileIds(*page), builtIn);
    EXPECT_EQ(builtIn.size(), 15);

    // Opening the page fetched the registry again; the list it answers redraws the tiles in its order.
    ASSERT_TRUE(ui.site.waitForRequests(2));
    QFile fixture(kFakeSiteData + u"/link/vexo-apps.json"_s);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    ui.site.releaseHeld(FakeResponse::json(fixture.readAll()));
    // The built-in list has no "yatra", so its tile is a sure sign that the fetched list has been
    // drawn.
    ASSERT_TRUE(LinkUi::waitFor([&] { return tileIds(*page).contains(u"yatra"_s); }));
    const QStringList ids = tileIds(*page);
    EXPECT_EQ(ids.size(), 16);
    // The index counts tiles and not registry entries, and this app has no tile.
    EXPECT_EQ(ids.indexOf(u"yatra"_s), 5) << "after panchang, as published";
    EXPECT_FALSE(ids.contains(u"health"_s));
    EXPECT_TRUE(LinkUi::waitFor([&] { return !page->isChecking(); }));
}

TEST(AppsPage, ShowsTheDetailsItCanShare)
{
    struct Case
    {
        // Non-blank values of this app win, and the file fills in the rest. A blank own value is
        // ignored, yet a blank value from the file is shown as it is. Keys such as "_at" and "_by"
        // give no chip, and a list at the top of the file counts as no details. The chips have an
        // order of their own: name comes before mobile although the file lists mobile first. A
        // date is reformatted, 1990-04-02 to 2 Apr 1990.
        const char* what;
        QByteArray file;
        QMap<QString, QString> own;
        QStringList chips; // empty: nothing to share
    } cases[] = {
        {"only who wrote it", R"({"_at":"1700000000000","_by":"vastu"})", {}, {}},
        {"this app's details fill in",
         R"({"_at":"1","_by":"vastu"})",
         {{u"name"_s, u"Asha Rao"_s}, {u"dob"_s, u"1990-04-02"_s}},
         {u"Name: Asha Rao"_s, u"Date of birth: 2 Apr 1990"_s}},
        {"this app's name wins over the file's",
         R"({"mobile":"98450 12345","name":"Old Name"})",
         {{u"name"_s, u"Asha Rao"_s}},
         {u"Name: Asha Rao"_s, u"Mobile: 98450 12345"_s}},
        {"a blank own value leaves the file's",
         R"({"name":"Old Name"})",
         {{u"name"_s, u"   "_s}},
         {u"Name: Old Name"_s}},
        {"a value of blanks still shows", R"({"vehicle":"   "})", {}, {u"Vehicle no.:    "_s}},
        {"a broken file", R"([{"name":"Asha"}])", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinkUi ui;
        ui.putProfile(c.file);
        // The hook outlives this statement, so its lambda holds a copy of the row's values and no
        // reference to the row.
        const QMap<QString, QString> own = c.own;
        setVexoProfileHook([own] { return own; });
        auto* page = openLoaded(ui);
        EXPECT_EQ(chipTexts(*page), c.chips);
        ASSERT_TRUE(page->connectButton());
        EXPECT_EQ(page->connectButton()->isEnabled(), !c.chips.isEmpty());
        auto* nothing = page->body()->findChild<TextLabel*>(u"nothingToShare"_s);
        EXPECT_EQ(nothing != nullptr, c.chips.isEmpty());
        if (nothing) {
            EXPECT_EQ(nothing->text(), u"Nothing to share yet — fill in your details in this app first."_s);
        }
    }
}

TEST(AppsPage, ConnectWritesTheSharedFile)
{
    LinkUi ui;
    // Each member tests one rule of the write: the own name replaces "Old", the vehicle number is
    // trimmed, the blank mobile and the unknown "theme" are dropped, and "_by" changes from vastu
    // to health.
    ui.putProfile(R"({"name":"Old","vehicle":" KA 01 AB 1234 ","mobile":"  ","_by":"vastu","theme":"dark"})");
    setVexoProfileHook([] { return QMap<QString, QString>{{u"name"_s, u"Asha Rao"_s}}; });
    auto* page = openLoaded(ui);
    QTest::mouseClick(page->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
    EXPECT_EQ(ui.message(), u"Connected — your other VEXO apps now have these details."_s);
    EXPECT_FALSE(page->isConnecting());
    const auto written = json::parse(ui.profileBytes());
    ASSERT_TRUE(written.ok());
    QStringList keys;
    for (const auto& [key, value] : written->items())
        keys << QString::fromStdString(key);
    // The keys are compared as a list, so their order in the written file is checked as well.
    EXPECT_EQ(keys, (QStringList{u"name"_s, u"vehicle"_s, u"_at"_s, u"_by"_s}));
    EXPECT_EQ(json::str(*written, "name"), u"Asha Rao"_s);
    EXPECT_EQ(json::str(*written, "vehicle"), u"KA 01 AB 1234"_s);
    EXPECT_EQ(json::str(*written, "_by"), u"health"_s);

    // In Hindi, and with the folder blocked by a file of the same name.
    AppLang::instance().set(u"hi"_s);
    // The file has to go first, since rmdir() removes only an empty folder. A plain file then
    // takes the folder's name, so the folder cannot be made again and the write fails.
    ASSERT_TRUE(QFile::remove(ui.profileFile()));
    ASSERT_TRUE(QDir(ui.appData.path()).rmdir(u"VEXO"_s));
    QFile stone(ui.appData.path() + u"/VEXO"_s);
    ASSERT_TRUE(stone.open(QIODevice::WriteOnly));
    stone.close();
    // Clears the success message; otherwise the wait below would end at once on the old text.
    ui.freshMessages();
    ASSERT_TRUE(page->connectButton()->isEnabled());
    QTest::mouseClick(page->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
    EXPECT_EQ(ui.message(), u"अभी जोड़ने के लिए कोई दूसरा VEXO ऐप नहीं है।"_s);
}

TEST(AppsPage, ATileOpensTheAppsWebPageWhenItHasOne)
{
    LinkUi ui;
    // The first app names no web folder, so its id is used and the address ends in /static/vastu/.
    // The other two name folders that give no address, which disables their tiles.
    ui.site.route("GET", kRegistry, FakeResponse::json(R"({"apps":[
        {"id":"vastu","name":"Vastu Plot","about":"Plots"},
        {"id":"evil","name":"Evil","web":"../../admin"},
        {"id":"far","name":"Far","web":"https://elsewhere.example"}]})"));
    auto* page = openLoaded(ui);
    ASSERT_TRUE(LinkUi::waitFor([&] { return tileIds(*page) == QStringList{u"vastu"_s, u"evil"_s, u"far"_s}; }));
    const auto tiles = page->tiles();
    EXPECT_TRUE(tiles[0]->isEnabled());
    EXPECT_FALSE(tiles[1]->isEnabled()) << "a folder outside the site's static files";
    EXPECT_FALSE(tiles[2]->isEnabled()) << "an address of its own";

    QTest::mouseClick(tiles[0], Qt::LeftButton);
    ASSERT_EQ(ui.desktop.openedUrls.size(), 1);
    const QUrl opened = ui.desktop.openedUrls.first();
    // The query is cut off here and checked on its own below, where "from" carries this app's id.
    EXPECT_EQ(opened.adjusted(QUrl::RemoveQuery).toString(), ui.site.baseUrl() + u"/static/vastu/"_s);
    EXPECT_EQ(opened.query(), u"do=home&from=health"_s);

    QTest::mouseClick(tiles[1], Qt::LeftButton);
    QTest::mouseClick(tiles[2], Qt::LeftButton);
    EXPECT_EQ(ui.desktop.openedUrls.size(), 1) << "disabled tiles open nothing";

    ui.desktop.opensUrls = false;
    // The tiles are asked for again instead of reusing the list taken earlier, which would hold
    // dead pointers if the page had redrawn them.
    QTest::mouseClick(page->tiles()[0], Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
    EXPECT_EQ(ui.message(), u"Could not open it."_s);
}

TEST(AppsButton, BadgeAndTooltipFollowTheUpdateCount)
{
    LinkUi ui;
    VexoAppsButton button(ui.ctx);
    EXPECT_EQ(button.appsButton()->badgeText(), QString());
    EXPECT_EQ(button.appsButton()->toolTip(), u"VEXO apps"_s);
    EXPECT_EQ(button.helpButton()->toolTip(), u"Help & support"_s);
    EXPECT_EQ(button.helpButton()->text(), u"🛟"_s);

    // The button group already exists when the count and the language change, so its badge and
    // tooltips have to follow both without being rebuilt. At zero the badge text is empty again
    // and not "0".
    ui.registry.setVexoUpdateCount(1);
    EXPECT_EQ(button.appsButton()->badgeText(), u"1"_s);
    EXPECT_EQ(button.appsButton()->toolTip(), u"VEXO apps · Update available"_s);
    AppLang::instance().set(u"hi"_s);
    EXPECT_EQ(button.appsButton()->toolTip(), u"VEXO ऐप्स · अपडेट उपलब्ध है"_s);
    EXPECT_EQ(button.helpButton()->toolTip(), u"सहायता और समर्थन"_s);
    ui.registry.setVexoUpdateCount(0);
    EXPECT_EQ(button.appsButton()->badgeText(), QString());

    ui.ctx.pages = &ui.host;
    QTest::mouseClick(button.appsButton(), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<VexoAppsPage*>(ui.host.top()));
    // Goes back first, so that the help page found on top can only come from the second click.
    ui.host.back();
    QTest::mouseClick(button.helpButton(), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<VexoHelpPage*>(ui.host.top()));
}

TEST(AppsButton, LoadsTheRegistryOnceAfterTheFirstFrame)
{
    LinkUi ui;
    ui.prefs->commit(PrefBatch().setString(
        u"vexo.registry"_s, u"{\"apps\":[{\"id\":\"a\",\"name\":\"A\"},{\"id\":\"b\",\"name\":\"B\"}]}"_s));
    // An empty list is rejected, so the cached one stays even after the site has answered. Its two
    // apps and health make the three counted below.
    ui.site.route("GET", kRegistry, FakeResponse::json(R"({"apps":[]})"));
    QWidget window;
    auto* button = new VexoAppsButton(ui.ctx, &window);
    window.show();
    ASSERT_TRUE(ui.site.waitForRequests(1));
    EXPECT_EQ(ui.registry.vexoApps().size(), 3) << "the cached list applied";
    // A second show event must not load the registry again. The pause after it gives an unwanted
    // request time to reach the server before the count is taken.
    button->hide();
    button->show();
    QTest::qWait(100);
    EXPECT_EQ(ui.site.count("GET", kRegistry), 1);
}
