/*
 * Starts the complete application against a fake site inside the test process and checks that the
 * keyboard and a screen reader can reach what it shows. ScreensAccess brings up the window and
 * waits for its tabs; SignedInAccess adds the site's fakes, logs in on top of that, and opens
 * pages with show() and leaves them with close(). The free functions are the checks: walk()
 * presses Tab round the focus chain and puts each stop through inView(), answersKeys() and
 * nameOf(), while collect() gathers the names in an accessibility tree. Waiting is done by running
 * the event loop until a condition holds.
 */
#pragma once

#include "KitUi.h"
#include "app/HealthApp.h"
#include "app/HomeShell.h"
#include "app/MainWindow.h"
#include "i18n/I18n.h"
#include "screens/ayurveda/AyurvedaScreen.h"
#include "screens/clients/ClientScreen.h"
#include "screens/clients/ClientsScreen.h"
#include "screens/diet/DietScreen.h"
#include "screens/diet/DishesScreen.h"
#include "screens/habits/HabitsScreen.h"
#include "screens/link/VexoAppsPage.h"
#include "screens/nutrition/FoodsScreen.h"
#include "screens/records/FamilyScreen.h"
#include "screens/records/LabEntryScreen.h"
#include "screens/records/LabsScreen.h"
#include "screens/yoga/BreatheTab.h"
#include "screens/yoga/MeditateTab.h"
#include "screens/yoga/Players.h"
#include "screens/yoga/YogaScreen.h"
#include "store/ClientStore.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeAccounts.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeDiet.h"
#include "support/FakeDishes.h"
#include "support/FakeLabs.h"
#include "support/FakeLink.h"
#include "support/FakePlans.h"
#include "support/FakeRecords.h"
#include "support/FakeSite.h"
#include "support/FakeUpdate.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/GlowLabel.h"
#include "widgets/LoadStates.h"
#include "widgets/PageHost.h"
#include "widgets/RemotePage.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// The whole application for the accessibility tests, and the checks they share.
namespace a11ytest {

using namespace Qt::StringLiterals;
using kitui::shot;

// The values are passed as tab indexes to HomeShell, so their order has to follow the shell's
// tabs, from Records at 0 to Habits at 6.
enum HomeTab { Records, Diet, Nutrition, Foods, AyurvedaTab, YogaBreath, Habits };
// Indexes into the yoga screen's own tabs. Like HomeTab it is unscoped, so the names of the two
// enums must stay distinct.
enum YogaTab { Breathe, Yoga, Meditate, Sadhana };

// The whole application over an empty fake site, in the theme the user sees.
class ScreensAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The theme goes on first, so that the application's widgets are built under it.
        applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
        HealthApp::Options o;
        // Preferences and content go to the test's own temporary folder, so no test finds what
        // another one saved.
        o.prefsPath = dir.path() + u"/preferences.sqlite"_s;
        o.contentFolder = dir.path() + u"/vexo_content"_s;
        o.siteUrl = site.baseUrl();
        o.credentials = std::make_unique<FakeCredentialStore>();
        app = std::make_unique<HealthApp>(std::move(o));
        // A fixed size keeps the layout the same from run to run; inView() depends on where things
        // land.
        window()->resize(1200, 800);
        app->show();
        window()->activateWindow();
        // Without an active window there is no focus widget, and the keys of the tests would have
        // nowhere to go.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        // The tabs are polled for, up to 20 seconds, because their bodies need not exist as soon
        // as the window shows.
        ASSERT_TRUE(waitFor([this] {
            for (int i = 0; i < HomeShell::kTabCount; ++i)
                if (!shell().tabBody(i))
                    return false;
            // The order matters: yoga() and habits() are null until their tab body holds the
            // screen, so each is tested before its inner part is asked for.
            return yoga() && yoga()->breathe() && habits() && habits()->today() && foods();
        })) << "tabs "
            << bool(shell().tabBody(0)) << bool(shell().tabBody(6)) << " yoga " << bool(yoga()) << " habits "
            << bool(habits()) << " foods " << bool(foods());
        settle();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown() even after a fatal failure in SetUp(); the first ASSERT
        // there comes after app is made, so host() can be used here. Pages close one at a time,
        // each with its pending deletions done before the next.
        while (host()->back())
            settle();
        // Ended here and not left to the destructor: a derived fixture's members, such as the
        // fakes of SignedInAccess, are destroyed before this class's, and the application would
        // outlive them.
        app.reset();
        // The language is one object for the whole process, so a test that switched it would pass
        // it on to the next.
        AppLang::instance().set(u"en"_s);
    }

    MainWindow* window() { return app->window(); }
    HomeShell& shell() { return *window()->shell(); }
    PageHost* host() { return window()->host(); }
    YogaScreen* yoga() { return screenOf<YogaScreen>(shell().tabBody(YogaBreath)); }
    HabitsScreen* habits() { return screenOf<HabitsScreen>(shell().tabBody(Habits)); }
    FoodsScreen* foods() { return screenOf<FoodsScreen>(shell().tabBody(Foods)); }
    // Finds the screen whether it is the tab's body itself or sits somewhere inside it. A null
    // body gives null.
    template <typename S> static S* screenOf(QWidget* body)
    {
        if (auto* s = qobject_cast<S*>(body))
            return s;
        return body ? body->findChild<S*>() : nullptr;
    }

    // The condition is tested before the clock, so one that already holds returns true without
    // handling an event. It is called again on each round and should have no side effects.
    template <typename F> static bool waitFor(F done, int ms = 20'000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    static void settle()
    {
        // processEvents() in a loop like this does not carry out deleteLater(), so those events
        // are sent by hand. Handling events can post new ones, such as a layout after a deletion,
        // hence more than one round.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The breathing set-up sheet of the first pattern.
    void openBreathingSetUp()
    {
        shell().setCurrentTab(YogaBreath);
        yoga()->setCurrentTab(Breathe);
        settle();
        yoga()->breathe()->setUp(0);
        settle();
    }
    // The yoga player of the first routine shown.
    void startYogaRoutine()
    {
        // The shell's tab is not switched here. The caller must have YogaBreath showing, or
        // isVisible() is false for the buttons and none is clicked.
        yoga()->setCurrentTab(Yoga);
        settle();
        // With an empty name the translated pattern shrinks to its fixed part: "Start {name}"
        // becomes "Start ", which "Start Tree pose" begins with.
        for (auto* b : yoga()->findChildren<QToolButton*>())
            if (b->isVisible() && b->accessibleName().startsWith(tf("Start {name}", {{u"name"_s, QString()}}))) {
                b->click();
                break;
            }
        settle();
    }

    // Members are destroyed in reverse order, so the folder and the site outlast the application
    // that uses them.
    QTemporaryDir dir;
    FakeSite site;
    std::unique_ptr<HealthApp> app;
};

inline QString nameOf(QWidget* w)
{
    // Qt on Linux reads a combo box's value as its name and leaves its label to a relation; the name the
    // screen gives it is what other platforms read.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->accessibleName().isEmpty())
        return combo->accessibleName();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

inline QString describe(QWidget* w)
{
    // Gives, for example, QPushButton "Save" followed by the object name, enough to find the
    // control from a failure message.
    return QString::fromLatin1(w->metaObject()->className()) + u" \""_s + nameOf(w) + u"\" "_s + w->objectName();
}

// Takes the keys it is given: typing, arrows, or Space and Return (buttons, and the kit's own button roles).
inline bool answersKeys(QWidget* w)
{
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractItemView*>(w) ||
        qobject_cast<QTabBar*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return true;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    // A painted list answers the arrow keys and opens its item with Return.
    if (iface && iface->role() == QAccessible::List && iface->childCount() > 0)
        return true;
    // Judged by what the control declares: no key is sent here, an offered press action is enough.
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Whether the user sees the control: some of it shows through every widget around it, and all of it in each
// scrolling viewport it fits in.
inline bool inView(QWidget* w, std::string& why)
{
    // All rectangles are mapped to the window's coordinates so that they can be intersected and
    // compared.
    QWidget* window = w->window();
    const QRect own(w->mapTo(window, QPoint(0, 0)), w->size());
    QRect shown = own;
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const QRect area(p->mapTo(window, QPoint(0, 0)), p->size());
        shown &= area;
        auto* scroll = qobject_cast<QAbstractScrollArea*>(p);
        // A scroll area's own scroll bars are inside it but not inside its viewport, so the
        // stricter test is not for them.
        if (!scroll || !scroll->viewport()->isAncestorOf(w))
            continue;
        QWidget* vp = scroll->viewport();
        const QRect port(vp->mapTo(window, QPoint(0, 0)), vp->size());
        // A control that could fit must show whole: with a viewport from y 100 to 400, a button 40
        // high at 380 fails although 20 pixels of it show. One larger than the viewport needs just
        // some part in view.
        if (w->width() <= vp->width() && w->height() <= vp->height() && !port.contains(own)) {
            why = "out of its scrolling viewport (" + std::string(scroll->metaObject()->className()) + " at " +
                  std::to_string(port.y()) + "+" + std::to_string(port.height()) + ", it at " +
                  std::to_string(own.y()) + "+" + std::to_string(own.height()) + ")";
            return false;
        }
    }
    if (shown.isEmpty())
        why = "outside the area that shows it";
    return !shown.isEmpty();
}

// Walks the focus chain with Tab until it comes round, checking every stop: shown and usable, drawn
// differently while it has the focus, named uniquely, and answering the keys.
inline void walk(QWidget* window, const QString& page)
{
    SCOPED_TRACE(page.toStdString());
    if (!QApplication::focusWidget())
        window->setFocus(Qt::OtherFocusReason);
    // Moving the focus may delete widgets; a QPointer turns null then instead of dangling.
    QPointer<QWidget> first, last;
    QImage lastShot;
    QHash<QString, QString> names;
    int stops = 0;
    for (; stops < 300; ++stops) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "the focus went nowhere after " << stops << " stops";
        if (last && w == last) {
            ADD_FAILURE() << "the focus is stuck on " << describe(w).toStdString();
            return;
        }
        // lastShot was taken while this control had the focus, and now the focus has moved on, so
        // equal pictures mean it was never marked. This stands before the check for the end of the
        // round so that the final stop is compared too.
        if (last) {
            EXPECT_NE(shot(last), lastShot) << describe(last).toStdString() << " shows no focus";
        }
        // Three controls A, B and C are met at stops 0, 1 and 2, and A again at 3, where the walk
        // ends. A chain that circles without coming back to the first runs to the limit of 300.
        if (w == first)
            break;
        if (!first)
            first = w;
        const std::string what = describe(w).toStdString();
        EXPECT_TRUE(w->isVisible() && w->isEnabled()) << what << " is hidden";
        std::string why;
        EXPECT_TRUE(inView(w, why)) << what << " is " << why;
        EXPECT_TRUE(answersKeys(w)) << what << " does not answer the keys";
        const QString name = nameOf(w);
        EXPECT_FALSE(name.trimmed().isEmpty()) << what << " has no name";
        // Unnamed controls stay out of the table, so a second one is not also reported as a
        // duplicate.
        if (!name.isEmpty()) {
            EXPECT_FALSE(names.contains(name)) << what << " has the name of " << names.value(name).toStdString();
            names.insert(name, describe(w));
        }
        last = w;
        lastShot = shot(w);
    }
    EXPECT_LT(stops, 300) << "the chain never came round";
    EXPECT_GT(stops, 0);
}

// The texts of the accessibility tree below an interface.
inline void collect(QAccessibleInterface* iface, QHash<QObject*, QString>& out, int depth = 0)
{
    if (!iface || depth > 60)
        return;
    // Parts without an object of their own, such as the items of a painted list, are not recorded,
    // but their children are still visited. The depth limit ends a tree that loops.
    if (QObject* o = iface->object())
        out.insert(o, iface->text(QAccessible::Name));
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out, depth + 1);
}

// The application signed in as the fake site's first account, over the site's fixture data.
class SignedInAccess : public ScreensAccess
{
protected:
    void SetUp() override
    {
        ScreensAccess::SetUp();
        // A failed ASSERT returns from the base SetUp() alone, so without this the login would go
        // on in a window that never came up.
        if (HasFatalFailure())
            return;
        AppContext& ctx = app->context();
        ASSERT_TRUE(await(ctx.session->login(u"asha"_s, u"asha-demo-1"_s)).ok);
        await(ctx.records->refresh());
        settle();
    }

    // Pushes a page and waits until it shows its answer: no loading view left, no error in its place.
    Page* show(Page* page)
    {
        host()->push(page);
        return ready(page);
    }
    Page* ready(Page* page)
    {
        QPointer<Page> guard = page;
        const bool done = waitFor([&] {
            // A page deleted during the wait ends it at once, before the lines below touch it.
            if (!guard)
                return true;
            // A RemotePage is asked for its state as well, so it counts as loading even while no
            // loading view is visible.
            if (auto* remote = qobject_cast<RemotePage*>(page); remote && remote->state() == RemotePage::State::Loading)
                return false;
            const auto loading = page->findChildren<LoadingView*>();
            return std::none_of(loading.begin(), loading.end(), [](QWidget* w) { return w->isVisible(); });
        });
        settle();
        EXPECT_TRUE(done && guard) << page->metaObject()->className() << " never loaded";
        if (guard) {
            // A failed load also ends the wait, since its loading view is gone; a visible retry
            // view tells it from a real answer.
            for (auto* retry : page->findChildren<RetryView*>()) {
                EXPECT_FALSE(retry->isVisible()) << page->metaObject()->className() << " shows an error";
            }
        }
        return guard;
    }
    void close()
    {
        host()->back();
        settle();
    }

    static constexpr const char* kData = HEALTH_SOURCE_DIR "/tools/fake-site/data";
    // Members are built in the order declared, so accounts comes before the fakes that take it,
    // diet before plans and link before update. All exist before SetUp() starts the application.
    FakeAccounts accounts{site, QString::fromUtf8(kData)};
    FakeDiet diet{site, accounts};
    FakeDishes dishes{site, accounts};
    FakePlans plans{site, accounts, diet};
    FakeRecords records{site, accounts};
    FakeLabs labs{site, accounts};
    FakeLink link{site, QString::fromUtf8(kData)};
    FakeUpdate update{site, link, QStringLiteral(HEALTH_TEST_DATA "/update/update-test-key.pem")};
};

} // namespace a11ytest
