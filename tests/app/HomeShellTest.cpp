#include "app/HomeShell.h"

#include "app/HealthApp.h"
#include "app/HomeTabs.h"
#include "app/MainWindow.h"
#include "app/NavBar.h"
#include "i18n/I18n.h"
#include "platform/Preferences.h"
#include "store/AyurStore.h"
#include "store/Session.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct AppFixture
{
    QTemporaryDir dir;
    FakeSite site;
    std::unique_ptr<HealthApp> app;

    explicit AppFixture(QString prefsPath = {})
    {
        HealthApp::Options o;
        o.prefsPath = prefsPath.isEmpty() ? dir.path() + QStringLiteral("/preferences.sqlite") : prefsPath;
        o.contentFolder = dir.path() + QStringLiteral("/vexo_content");
        o.siteUrl = site.baseUrl();
        o.credentials = std::make_unique<FakeCredentialStore>();
        app = std::make_unique<HealthApp>(std::move(o));
    }
    ~AppFixture()
    {
        app.reset();
        AppLang::instance().set(QStringLiteral("en"));
    }
    HomeShell& shell() { return *app->window()->shell(); }
};

QStringList navLabels(NavBar* bar)
{
    QStringList out;
    for (auto* b : bar->findChildren<QToolButton*>())
        out << b->text();
    return out;
}

} // namespace

TEST(HomeShell, LayoutFollowsTheWindowWidth)
{
    AppFixture f;
    HomeShell& shell = f.shell();
    f.app->window()->show();
    shell.setCurrentTab(2);
    struct Case
    {
        int width;
        bool wide;
        QString title;
        int labels; // destinations of the bottom bar that show their label
    } cases[] = {
        {900, true, QStringLiteral("Health · Nutrition"), -1},
        {899, false, QStringLiteral("Health"), 7},
        {520, false, QStringLiteral("Health"), 7},
        {519, false, QStringLiteral("Health"), 1},
        {1400, true, QStringLiteral("Health · Nutrition"), -1},
    };
    for (const auto& c : cases) {
        f.app->window()->resize(c.width, 700);
        QCoreApplication::processEvents();
        ASSERT_EQ(shell.width(), c.width);
        EXPECT_EQ(shell.isWide(), c.wide) << c.width;
        EXPECT_EQ(shell.appBarTitle(), c.title) << c.width;
        // The app bar has room for the whole title at every one of these widths.
        EXPECT_EQ(shell.findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(), c.title) << c.width;
        EXPECT_EQ(shell.currentTab(), 2) << "the selected tab survives the resize";
        if (c.labels >= 0) {
            NavBar* bar = nullptr;
            for (auto* nb : shell.findChildren<NavBar*>())
                if (nb->objectName() == QStringLiteral("navBar"))
                    bar = nb;
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(navLabels(bar).filter(QRegularExpression(QStringLiteral("."))).size(), c.labels) << c.width;
        }
    }
}

// The bottom bar is hidden while the window is wide; what changed meanwhile (the language, the chosen tab) is
// on it as soon as the window narrows.
TEST(HomeShell, TheBottomBarCatchesUpWhenTheWindowNarrows)
{
    AppFixture f;
    QCoro::waitFor(f.app->loadTranslations());
    HomeShell& shell = f.shell();
    f.app->window()->resize(1280, 800);
    f.app->window()->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shell.isWide());
    AppLang::instance().set(QStringLiteral("hi"));
    shell.setCurrentTab(4);
    f.app->window()->resize(700, 900);
    QCoreApplication::processEvents();
    ASSERT_FALSE(shell.isWide());
    NavBar* bar = shell.findChild<NavBar*>(QStringLiteral("navBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const auto buttons = bar->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), HomeShell::kTabCount);
    for (int i = 0; i < HomeShell::kTabCount; ++i) {
        const QString title = t(homeTabs()[size_t(i)].title);
        ASSERT_NE(title, QString::fromUtf8(homeTabs()[size_t(i)].title)) << i;
        EXPECT_EQ(buttons[i]->toolTip(), title) << i;
        QString shown = buttons[i]->text();
        shown.remove(QChar(0x2026));
        EXPECT_FALSE(shown.isEmpty()) << i;
        EXPECT_TRUE(title.startsWith(shown)) << i << " " << shown.toStdString();
        EXPECT_EQ(buttons[i]->isChecked(), i == 4) << i;
    }
}

TEST(HomeShell, LongTitlesNeverWidenTheNarrowWindow)
{
    // Some languages' tab titles are far wider than the English ones; the bottom bar must still fit 520 px
    // with every label shown, cut where needed.
    AppFixture f;
    QCoro::waitFor(f.app->loadTranslations());
    f.app->window()->show();
    for (const auto& lang : languages()) {
        AppLang::instance().set(lang.code);
        f.app->window()->resize(520, 700);
        QCoreApplication::processEvents();
        EXPECT_LE(f.app->window()->minimumSizeHint().width(), 520) << lang.code.toStdString();
    }
}

TEST(HomeShell, OtherTabBodiesAreBuiltOnceTheFirstFrameIsDrawn)
{
    AppFixture f;
    HomeShell& shell = f.shell();
    auto* stack = shell.findChild<QStackedWidget*>(QStringLiteral("tabStack"));
    ASSERT_NE(stack, nullptr);
    auto built = [stack] {
        int n = 0;
        for (int i = 0; i < stack->count(); ++i)
            n += stack->widget(i)->layout()->count();
        return n;
    };
    EXPECT_EQ(built(), 1) << "only the selected tab is built before the first frame";
    f.app->window()->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return built() == HomeShell::kTabCount; }, 15000));
    shell.setCurrentTab(5);
    EXPECT_EQ(stack->currentWidget()->layout()->itemAt(0)->widget(), shell.tabBody(5));
}

TEST(HomeShell, TabBodiesKeepTheirStateAcrossTheBreakpoint)
{
    AppFixture f;
    HomeShell& shell = f.shell();
    f.app->window()->show();
    f.app->window()->resize(1200, 700);
    auto* typed = new QLineEdit(shell.tabBody(3));
    typed->setText(QStringLiteral("dal"));
    shell.setCurrentTab(3);
    f.app->window()->resize(600, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell.isWide());
    f.app->window()->resize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell.isWide());
    EXPECT_EQ(shell.tabBody(3), typed->parentWidget());
    EXPECT_EQ(typed->text(), QStringLiteral("dal"));
    EXPECT_EQ(shell.currentTab(), 3);
}

TEST(HealthApp, SavedLanguageIsInForceOnTheFirstFrame)
{
    AppFixture f;
    ASSERT_TRUE(
        f.app->context().prefs->commit(PrefBatch().setString(QStringLiteral("app_lang"), QStringLiteral("hi"))));
    QCoro::waitFor(f.app->loadTranslations());
    EXPECT_EQ(appLang(), QStringLiteral("hi"));
    EXPECT_EQ(f.app->window()->windowTitle(), t("Health"));
    EXPECT_NE(t("Health"), QStringLiteral("Health")) << "the catalogue has the frame's texts in Hindi";
    EXPECT_EQ(f.shell().appBarTitle().left(t("Health").size()), t("Health"));
}

TEST(HealthApp, StartUpWithoutAStoredUserSendsNothing)
{
    AppFixture f;
    QCoro::waitFor(f.app->loadTranslations());
    f.app->show();
    QTest::qWait(200);
    // Nothing about an account; the companion-app registry and the content manifest are fetched whether or
    // not anyone is signed in.
    const QStringList anyone = {QStringLiteral("/static/vexo-apps.json"),
                                QStringLiteral("/static/app-content/health/manifest.json")};
    for (const RecordedRequest& r : f.site.requests())
        EXPECT_TRUE(anyone.contains(r.path)) << r.path.toStdString();
    EXPECT_FALSE(f.app->context().session->signedIn());
}

TEST(HealthApp, StartsAndWorksForTheRunWhenItsDataFolderCannotBeWritten)
{
    // The data folder lies below a plain file, so neither it nor the database can ever be created.
    QTemporaryDir blocker;
    QFile file(blocker.path() + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    AppFixture f(blocker.path() + QStringLiteral("/file/data/preferences.sqlite"));
    QCoro::waitFor(f.app->loadTranslations());
    f.app->show();
    QTest::qWait(100);
    EXPECT_TRUE(f.app->window()->isVisible());

    QCoro::waitFor(setLang(*f.app->context().prefs, QStringLiteral("ta")));
    EXPECT_EQ(appLang(), QStringLiteral("ta"));
    EXPECT_EQ(QCoro::waitFor(f.app->context().prefs->getString(QStringLiteral("app_lang"))),
              std::optional<QString>(QStringLiteral("ta")))
        << "the choice is kept for the rest of the run";
    EXPECT_EQ(f.shell().appBarTitle().left(t("Health").size()), t("Health"));
}

TEST(HealthApp, StartUpLeavesEarlierRemindersAsTheyWere)
{
    // With the routine's reminders switched off, the schedule of an earlier run is neither cancelled nor
    // replaced (switched on, it is scheduled anew: tests/ayurveda).
    const QString schedule = QStringLiteral(R"([{"id":1,"at_ms":%1,"title":"Dinacharya","body":"Wake"}])")
                                 .arg(QDateTime::currentDateTimeUtc().addDays(30).toMSecsSinceEpoch());
    for (const char* switchValue : {R"({"on":false})", R"({"on":"true","times":{}})"}) {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/preferences.sqlite");
        {
            Preferences seed(path);
            ASSERT_TRUE(seed.commit(PrefBatch()
                                        .setString(QStringLiteral("reminders.schedule"), schedule)
                                        .setString(QStringLiteral("ay.reminders"), QString::fromUtf8(switchValue))));
        }
        AppFixture f(path);
        QCoro::waitFor(f.app->loadTranslations());
        f.app->show();
        // What start-up does about reminders follows the routine's store; once it has read its switch, a
        // schedule it wrongly replaced would be seen.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.app->context().ayur->isLoaded(); }, 20'000)) << switchValue;
        QTest::qWait(200);
        f.app->context().prefs->finish();
        EXPECT_FALSE(f.app->context().ayur->remindersOn());
        EXPECT_EQ(QCoro::waitFor(f.app->context().prefs->getString(QStringLiteral("reminders.schedule"))),
                  std::optional<QString>(schedule))
            << switchValue;
    }
}

TEST(HomeShell, ANarrowWindowKeepsTheTitleAndTheChosenTabReadable)
{
    // In a long language at 360 the buttons of the app bar leave the title no room: they move into the account
    // menu, so the title keeps at least its first word; the chosen destination of the bottom bar keeps its name.
    AppFixture f;
    QCoro::waitFor(f.app->loadTranslations());
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    HomeShell& shell = f.shell();
    f.app->window()->show();
    for (const char* lang : {"ml", "ta", "en"}) {
        AppLang::instance().set(QString::fromLatin1(lang));
        shell.setCurrentTab(4);
        f.app->window()->resize(360, 560);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        auto* title = shell.findChild<QLabel*>(QStringLiteral("appBarTitle"));
        const QString firstWord = shell.appBarTitle().section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(title->text().startsWith(firstWord)) << lang << ": " << title->text().toStdString();
        NavBar* bar = shell.findChild<NavBar*>(QStringLiteral("navBar"));
        ASSERT_NE(bar, nullptr);
        const auto buttons = bar->findChildren<QToolButton*>();
        const QString name = t(homeTabs()[4].title);
        EXPECT_TRUE(buttons[4]->text().startsWith(name.section(QLatin1Char(' '), 0, 0)))
            << lang << ": " << buttons[4]->text().toStdString();

        // What left the bar is in the account menu, and back in the bar once the window is wide again.
        auto* clients = shell.findChildren<QToolButton*>().first();
        for (QToolButton* b : shell.findChildren<QToolButton*>())
            if (b->toolTip() == t("My clients"))
                clients = b;
        auto* account = [&]() -> QToolButton* {
            for (QToolButton* b : shell.findChildren<QToolButton*>())
                if (b->toolTip() == t("Account"))
                    return b;
            return nullptr;
        }();
        ASSERT_NE(account, nullptr);
        QStringList entries;
        for (QAction* a : account->menu()->actions())
            entries << a->text();
        EXPECT_EQ(entries.contains(t("My clients")), !clients->isVisible()) << lang;
        f.app->window()->resize(1280, 800);
        QCoreApplication::processEvents();
        EXPECT_TRUE(clients->isVisible()) << lang;
    }
}
