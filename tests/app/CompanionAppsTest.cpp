// The companion-app layer in the whole application against the fake site's registry and help service: the
// app bar's buttons open the apps page and the help centre, Connect writes the shared profile file, and a
// question gets the service's answer.

#include "app/HealthApp.h"
#include "app/MainWindow.h"
#include "i18n/I18n.h"
#include "link/VexoRegistry.h"
#include "screens/link/LinkWidgets.h"
#include "screens/link/VexoAppsButton.h"
#include "screens/link/VexoAppsPage.h"
#include "screens/link/VexoHelpPage.h"
#include "screens/link/VexoHelpWidgets.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeLink.h"
#include "support/FakeSite.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the event loop while it polls, because network replies and page updates are delivered on
// this thread. The condition is tested before the deadline, so one that already holds succeeds
// even with a wait of 0.
bool waitFor(const std::function<bool()>& done, int ms = 20'000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct CompanionApp
{
    QTemporaryDir dir;
    FakeSite site;
    FakeLink link{site, QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data")};
    std::unique_ptr<HealthApp> app;
    // These initialisers run before the constructor's body, so they hold the environment as it was
    // before APPDATA is replaced. The separate flag is needed because qgetenv() gives an empty
    // array both for an unset variable and for an empty one.
    QByteArray oldAppData = qgetenv("APPDATA");
    bool hadAppData = qEnvironmentVariableIsSet("APPDATA");

    CompanionApp()
    {
        // Set before the application is built, so that the shared profile is looked up in the
        // temporary folder and not in the real one of whoever runs the tests.
        qputenv("APPDATA", (dir.path() + QStringLiteral("/appdata")).toUtf8());
        HealthApp::Options o;
        o.prefsPath = dir.path() + QStringLiteral("/preferences.sqlite");
        o.contentFolder = dir.path() + QStringLiteral("/vexo_content");
        o.siteUrl = site.baseUrl();
        o.credentials = std::make_unique<FakeCredentialStore>();
        app = std::make_unique<HealthApp>(std::move(o));
    }
    ~CompanionApp()
    {
        // The application is destroyed before APPDATA is restored, so nothing it does while
        // closing can use the real folder.
        app.reset();
        AppLang::instance().set(QStringLiteral("en"));
        if (hadAppData)
            qputenv("APPDATA", oldAppData);
        else
            qunsetenv("APPDATA");
    }

    // Has to agree with the APPDATA value set in the constructor.
    QString profileFile() const { return dir.path() + QStringLiteral("/appdata/VEXO/profile.json"); }
    PageHost& host() { return *app->context().pages; }
    VexoAppsButton* buttons() { return app->window()->findChild<VexoAppsButton*>(); }
};

} // namespace

TEST(CompanionApps, TheAppBarOpensTheAppsPageWhoseConnectWritesTheSharedFile)
{
    CompanionApp f;
    // Opening a file for writing does not create missing folders, so the parent folder is made
    // first.
    QDir().mkpath(QFileInfo(f.profileFile()).absolutePath());
    {
        // The inner scope closes the file, which puts its content on disk before the application
        // reads it.
        QFile file(f.profileFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The number has outer spaces to be trimmed, and the file holds a field and a _by value
        // from another app, so the rewrite at the end can be told from this content.
        file.write(R"({"mobile":" 98450 12345 ","vastu_note":"kept by its app","_at":"1","_by":"vastu"})");
    }
    QCoro::waitFor(f.app->loadTranslations());
    f.app->show();
    VexoAppsButton* buttons = f.buttons();
    ASSERT_TRUE(buttons);
    // After the first frame the registry is loaded once, which fetches the published list of seventeen.
    ASSERT_TRUE(waitFor([&] { return f.app->context().registry->vexoRegistryVersion() == 1; }));
    // ...and starts the run's content refresh, on the site the application was pointed at.
    ASSERT_TRUE(waitFor([&] {
        for (const RecordedRequest& r : f.site.requests())
            if (r.path == QStringLiteral("/static/app-content/health/manifest.json"))
                return true;
        return false;
    }));

    QTest::mouseClick(buttons->appsButton(), Qt::LeftButton);
    auto* page = qobject_cast<VexoAppsPage*>(f.host().top());
    ASSERT_TRUE(page);
    // The tiles and the button's state are read only after both loading and checking have ended.
    ASSERT_TRUE(waitFor([&] { return page->isLoaded() && !page->isChecking(); }));
    EXPECT_EQ(page->tiles().size(), 16) << "every app of the published list but this one";
    ASSERT_TRUE(page->connectButton() && page->connectButton()->isEnabled());

    QTest::mouseClick(page->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->isConnecting(); }));
    EXPECT_EQ(f.host().currentMessage(), QStringLiteral("Connected — your other VEXO apps now have these details."));
    QFile written(f.profileFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // " 98450 12345 " has lost its outer spaces but kept the inner one, and _at now follows mobile
    // directly, where vastu_note stood between them before. The value of _at is left out of the
    // comparison because it is new with each write, so only the text on either side is checked.
    EXPECT_TRUE(bytes.startsWith(R"({"mobile":"98450 12345","_at":")")) << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith(R"(","_by":"health"})")) << bytes.toStdString();
}

TEST(CompanionApps, TheHelpButtonOpensTheHelpCentreWithTheServicesTopicsAndAnswers)
{
    CompanionApp f;
    QCoro::waitFor(f.app->loadTranslations());
    f.app->show();
    VexoAppsButton* buttons = f.buttons();
    ASSERT_TRUE(buttons);

    QTest::mouseClick(buttons->helpButton(), Qt::LeftButton);
    auto* page = qobject_cast<VexoHelpPage*>(f.host().top());
    ASSERT_TRUE(page);
    // The topics and the offline state mean something only after the refresh; before it, a count
    // of six could simply be the built-in list.
    ASSERT_TRUE(waitFor([&] { return page->hasRefreshed(); }));
    EXPECT_FALSE(page->isOffline());
    EXPECT_GT(page->topics().size(), 6) << "the service's topics, not the six built in";

    page->questionField()->setText(QStringLiteral("How do I connect my details?"));
    QTest::keyClick(page->questionField(), Qt::Key_Return);
    // Both conditions are needed: nothing is pending before the question is taken up either, and a
    // chat may be listed before its answer has come.
    ASSERT_TRUE(waitFor([&] { return !page->chats().isEmpty() && !page->isPending(); }));
    // The answer is optional, so its presence is asserted before the next line dereferences it.
    ASSERT_TRUE(page->chats().first().answer);
    // Double asterisks mark bold text in Markdown, and none may be left in the answer that the
    // page holds.
    EXPECT_FALSE(page->chats().first().answer->contains(QStringLiteral("**")));
    EXPECT_FALSE(page->chats().first().sources.isEmpty());
}
