/*
 * Builds two pictures: the companion-apps page with an update on offer, and the download dialog
 * stopped at a fixed fraction. The page runs against one fake world, made on first use and kept
 * until the program ends, whose preferences, registry and updater reach it through the context.
 * The dialog needs none of that and is returned to the caller, which draws it over the window.
 */
#include "Scenes.h"
#include "context/AppContext.h"
#include "link/VexoRegistry.h"
#include "link/VexoSignature.h"
#include "link/VexoUpdateScript.h"
#include "link/VexoUpdater.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "screens/link/VexoAppsPage.h"
#include "screens/link/VexoUpdateWidgets.h"
#include "support/BesideProgram.h"
#include "support/FakeLink.h"
#include "support/FakeSite.h"
#include "support/FakeUpdate.h"
#include "widgets/HudBackground.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <functional>

namespace {

// Starts nothing and never ends the tool.
class InertProcess final : public ProcessLauncher
{
public:
    QString executablePath() const override { return QStringLiteral("/opt/health/health"); }
    qint64 processId() const override { return 1; }
    bool startDetached(const QString&, const QStringList&) override { return false; }
    void exitProcess(int) override {}
};

// The companion-apps page over a fake site whose registry offers a newer build of this application.
struct UpdateWorld
{
    // Declaration order matters here, since members are constructed in it: the link takes the
    // site, the registry takes the preferences and the site's address, and the updater takes
    // prefs, registry, process and step. Moving a user above what it uses would hand it an object
    // not yet constructed.
    QTemporaryDir dir;
    FakeSite site;
    FakeLink link{site, besideProgram(HEALTH_FAKE_SITE_DATA)};
    FakeUpdate offered{site, link, besideProgram(HEALTH_UPDATE_TEST_KEY)};
    Preferences prefs{dir.path() + QStringLiteral("/preferences.sqlite")};
    VexoRegistry registry{prefs, nullptr, site.baseUrl()};
    InertProcess process;
    VexoWindowsInstallStep step;
    VexoUpdater updater{prefs, registry, process, step, vexoReleaseKeys()};
    AppContext ctx;

    UpdateWorld()
    {
        qputenv("APPDATA", (dir.path() + QStringLiteral("/appdata")).toUtf8());
        updater.setUpdateFolder(dir.path() + QStringLiteral("/vexo_updates"));
        ctx.prefs = &prefs;
        ctx.registry = &registry;
        ctx.updater = &updater;
    }
};

UpdateWorld& world(PageHost& host)
{
    // One world serves every call, but each picture has its own PageHost, so the pages pointer
    // must be set again each time.
    static UpdateWorld w;
    w.ctx.pages = &host;
    return w;
}

void until(const std::function<bool()>& done)
{
    // After five seconds the wait ends without an error, and the scene is drawn in whatever state
    // it has reached.
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

std::vector<Scene> updateScenes()
{
    return {
        {QStringLiteral("vexo-apps-update"), QStringLiteral("the companion-apps page offering a newer build"),
         [](PageHost& host) -> QWidget* {
             UpdateWorld& w = world(host);
             host.setHome(new HudBackground(nullptr));
             auto* page = new VexoAppsPage(w.ctx);
             host.push(page);
             until([page] { return page->isLoaded() && !page->isChecking() && page->offer(); });
             return nullptr;
         }},
        {QStringLiteral("vexo-update-dialog"), QStringLiteral("the download dialog at 12.5 %"),
         [](PageHost& host) -> QWidget* {
             host.setHome(new HudBackground(nullptr));
             auto* dialog = new VexoUpdateDialog(builtInOwnApp(), &host);
             dialog->setFraction(0.125);
             dialog->adjustSize();
             return dialog;
         }},
    };
}
