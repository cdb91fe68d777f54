/*
 * Builds the snapshot scenes of the companion-apps page and the help centre. One LinkWorld, made
 * on first use, holds the fake site, the registry, the help service and a temporary folder that
 * stands in for the application data folder of the whole process. The apps scenes write the shared
 * profile and set the profile hook before the page is made. The help scenes wait for the topics to
 * refresh and then search, ask a question or open the support form.
 */
#include "Scenes.h"
#include "context/AppContext.h"
#include "link/VexoHelp.h"
#include "link/VexoProfile.h"
#include "link/VexoRegistry.h"
#include "platform/Preferences.h"
#include "screens/link/VexoAppsPage.h"
#include "screens/link/VexoHelpPage.h"
#include "screens/link/VexoHelpWidgets.h"
#include "support/BesideProgram.h"
#include "support/FakeLink.h"
#include "support/FakeSite.h"
#include "widgets/HudBackground.h"
#include "widgets/PageHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <functional>

namespace {

// The registry and the help service over the fake site's fixtures, in process, with a shared profile folder
// of their own.
struct LinkWorld
{
    // The order of the members matters. The folder must exist before the preferences open a
    // database in it, and the site before the services that take its address. Destruction runs in
    // reverse, so the folder is removed after the database is closed.
    QTemporaryDir dir;
    FakeSite site;
    FakeLink link{site, besideProgram(HEALTH_FAKE_SITE_DATA)};
    Preferences prefs{dir.path() + QStringLiteral("/preferences.sqlite")};
    VexoRegistry registry{prefs, nullptr, site.baseUrl()};
    VexoHelp help{prefs, site.baseUrl()};
    AppContext ctx;

    LinkWorld()
    {
        // writeProfile() finds its folder through this variable, so a LinkWorld must exist before
        // it is called. Otherwise the file would land in the user's own data folder.
        qputenv("APPDATA", (dir.path() + QStringLiteral("/appdata")).toUtf8());
        // The context holds just these three services and, from world(), the host; its other
        // fields keep their defaults.
        ctx.prefs = &prefs;
        ctx.registry = &registry;
        ctx.help = &help;
    }
};

// The same world serves each scene, so the host is set anew on every call.
LinkWorld& world(PageHost& host)
{
    static LinkWorld w;
    w.ctx.pages = &host;
    return w;
}

// Like a blocking wait, but events keep being handled. It gives up after five seconds and the
// scene goes on with what is there.
void until(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void writeProfile(const QByteArray& bytes)
{
    const QString folder = qEnvironmentVariable("APPDATA") + QStringLiteral("/VEXO");
    QDir().mkpath(folder);
    // Truncate matters because a short profile may follow a long one in the same file, and the end
    // of the old text would break the JSON.
    QFile f(folder + QStringLiteral("/profile.json"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QWidget* appsScene(PageHost& host, bool details)
{
    LinkWorld& w = world(host);
    // Both branches set the file and the hook, since both outlast a scene and the details of one
    // would otherwise show in the other.
    if (details) {
        writeProfile(
            R"({"mobile":"98450 12345","business":"Rao Organic Stores","vehicle":"KA 01 AB 1234",)"
            R"("plot_l":"40","plot_b":"60","bearing":"92","facing":"East","_at":"1767225600000","_by":"vastu"})");
        // Name and date of birth come through the hook and not from the file, so the page has
        // details from both sources.
        setVexoProfileHook([] {
            return QMap<QString, QString>{{QStringLiteral("name"), QStringLiteral("Asha Rao")},
                                          {QStringLiteral("dob"), QStringLiteral("1990-04-02")}};
        });
    } else {
        // Just the two underscore entries and no details, which together with the cleared hook
        // leaves nothing to share.
        writeProfile(R"({"_at":"1767225600000","_by":"vastu"})");
        setVexoProfileHook({});
    }
    host.setHome(new HudBackground(nullptr));
    auto* page = new VexoAppsPage(w.ctx);
    host.push(page);
    until([page] { return page->isLoaded() && !page->isChecking(); });
    return nullptr;
}

// Returns the page so that the caller can go on with it. The wait comes first, so that typing and
// asking happen on refreshed topics.
VexoHelpPage* helpScene(PageHost& host)
{
    LinkWorld& w = world(host);
    host.setHome(new HudBackground(nullptr));
    auto* page = new VexoHelpPage(w.ctx);
    host.push(page);
    until([page] { return page->hasRefreshed(); });
    return page;
}

} // namespace

std::vector<Scene> linkScenes()
{
    return {
        {QStringLiteral("vexo-apps"), QStringLiteral("the companion-apps page with details to share"),
         [](PageHost& host) { return appsScene(host, true); }},
        {QStringLiteral("vexo-apps-empty"), QStringLiteral("the companion-apps page with nothing to share yet"),
         [](PageHost& host) { return appsScene(host, false); }},
        {QStringLiteral("vexo-help"), QStringLiteral("the help centre with fresh topics"),
         [](PageHost& host) -> QWidget* {
             helpScene(host);
             return nullptr;
         }},
        {QStringLiteral("vexo-help-search"), QStringLiteral("the help centre searching its topics"),
         [](PageHost& host) -> QWidget* {
             helpScene(host)->searchField()->setText(QStringLiteral("connect"));
             return nullptr;
         }},
        {QStringLiteral("vexo-help-answer"),
         QStringLiteral("the help centre with an answer, its sources and the first one opened"),
         [](PageHost& host) -> QWidget* {
             VexoHelpPage* page = helpScene(host);
             page->questionField()->setText(QStringLiteral("How do I connect my details?"));
             page->sendQuestion();
             // This relies on the page being pending by the time sendQuestion() returns; otherwise
             // the wait would end before the answer is there.
             until([page] { return !page->isPending(); });
             // Its first source chosen: that topic comes first, opened.
             if (!page->chats().isEmpty() && !page->chats().first().sources.isEmpty())
                 page->chooseSource(page->chats().first().sources.first());
             return nullptr;
         }},
        {QStringLiteral("vexo-help-ticket"), QStringLiteral("the support form over the help centre"),
         [](PageHost& host) -> QWidget* {
             // The dialog is filled in and handed back to the tool, unlike the other help scenes,
             // whose content is all in the host.
             VexoContactDialog* dialog = helpScene(host)->contactSupport();
             dialog->nameEdit()->setText(QStringLiteral("Asha Rao"));
             dialog->contactEdit()->setText(QStringLiteral("asha@example.in"));
             dialog->messageEdit()->setPlainText(QStringLiteral("The breathing reminder did not ring this morning."));
             dialog->hide(); // drawn over the window by the tool
             return dialog;
         }},
    };
}
