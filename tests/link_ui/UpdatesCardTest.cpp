// The updates card of the companion-apps page, the download dialog and the apps button's badge, over a fake
// site whose registry offers a newer build of this application.

#include "LinkUi.h"
#include "link/VexoSignature.h"
#include "link/VexoUpdateScript.h"
#include "link/VexoUpdater.h"
#include "screens/link/VexoAppsButton.h"
#include "screens/link/VexoAppsPage.h"
#include "screens/link/VexoUpdateWidgets.h"
#include "support/FakeProcessLauncher.h"
#include "support/FakeUpdate.h"
#include "widgets/LastingNotice.h"
#include "widgets/TextLabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Adds the updater and a signed offer to the pages' surroundings. LinkUi is built first, so the
// site, the preferences and the registry exist when these members take references to them. The
// members need their order too: `offered` takes `link`, and `updater` takes `process` and `step`.
// Being last, the updater is also destroyed before the launcher and the install step it refers to.
struct UpdateUi : LinkUi
{
    UpdateUi()
    {
        // A temporary folder of the test's own, so that it can look for archives left behind
        // without seeing those of another run.
        updater.setUpdateFolder(updates.path());
        // Far above the drip's pauses, so a loaded machine never turns a slow answer into a failed one.
        updater.setTimeouts(20'000, 10'000);
        // LinkUi's constructor leaves this pointer alone, so it must be set here, before a test
        // opens a page or creates the apps button with this context.
        ctx.updater = &updater;
    }

    QTemporaryDir updates;
    FakeLink link{site, kFakeSiteData};
    FakeUpdate offered{site, link, QStringLiteral(HEALTH_TEST_DATA "/update/update-test-key.pem")};
    // Stands in for the system: it records what would be started and the exit codes asked for, so
    // an install can be followed to its end without ending the test run.
    FakeProcessLauncher process;
    VexoWindowsInstallStep step;
    VexoUpdater updater{*prefs, registry, process, step, vexoReleaseKeys()};
};

// Looks the card up by object name on each call and answers null while there is none. The tests
// call it again after each step instead of keeping the pointer, and inside a wait they check it
// for null first.
QWidget* card(VexoAppsPage* page)
{
    QList<QWidget*> cards = page->body()->findChildren<QWidget*>(u"updatesCard"_s);
    return cards.isEmpty() ? nullptr : cards.first();
}

// Collects the labels in the order of the widget tree, which the exact comparison in the first
// test relies on. Button captions are not among them, as only TextLabel children are read; a null
// root gives an empty list.
QStringList texts(QWidget* root)
{
    QStringList out;
    if (root)
        for (auto* label : root->findChildren<TextLabel*>())
            out << label->text();
    return out;
}

// Returns once the page is loaded, its check has ended and the card exists, so whatever the site
// should answer must be set before this call. It uses EXPECT because ASSERT cannot stand in a
// function that returns a value: after a timeout the failure is recorded and the page is returned
// all the same.
VexoAppsPage* openChecked(UpdateUi& ui)
{
    auto* page = ui.open<VexoAppsPage>();
    EXPECT_TRUE(LinkUi::waitFor([&] { return page->isLoaded() && !page->isChecking() && card(page); }));
    return page;
}

} // namespace

TEST(UpdatesCard, NothingOfferedShowsUpToDate)
{
    UpdateUi ui;
    // Replaces the site's entry for this application with an empty value before the page asks for
    // it, which takes away the offer that the fixture otherwise makes.
    ui.link.setWindowsBlock(u"health"_s, [] { return Json(); });
    auto* page = openChecked(ui);
    QWidget* c = card(page);
    ASSERT_TRUE(c);
    // The whole list is compared, so an additional label fails the test as much as a missing one.
    EXPECT_EQ(texts(c),
              (QStringList{u"Updates"_s, u"This app"_s, u"Up to date"_s, u"All your VEXO apps are up to date."_s}));
    EXPECT_TRUE(c->findChild<QToolButton*>(u"checkAgain"_s));
    EXPECT_FALSE(c->findChild<QPushButton*>(u"updateButton"_s));
    EXPECT_EQ(ui.registry.vexoUpdateCount(), 0);
}

TEST(UpdatesCard, OfferShowsItsDateAndCheckAgainShowsTheCircleWhileItRuns)
{
    UpdateUi ui;
    auto* page = openChecked(ui);
    ASSERT_TRUE(page->offer());
    EXPECT_EQ(page->offer()->build, FakeUpdate::offeredBuild);
    EXPECT_EQ(ui.registry.vexoUpdateCount(), 1);
    const QStringList shown = texts(card(page));
    EXPECT_TRUE(shown.contains(u"Released "_s + vexoBuildDate(FakeUpdate::offeredBuild)));
    EXPECT_FALSE(shown.contains(u"All your VEXO apps are up to date."_s));
    EXPECT_TRUE(card(page)->findChild<QPushButton*>(u"updateButton"_s));

    // From here the registry request stays unanswered, which keeps the check running for as long
    // as the test needs to look at the card.
    ui.site.route("GET", u"/static/vexo-apps.json"_s, FakeResponse::hang());
    QTest::mouseClick(card(page)->findChild<QToolButton*>(u"checkAgain"_s), Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return card(page) && card(page)->findChild<QWidget*>(u"checking"_s); }));
    // The button gives way to the circle, so a second check cannot be started from the card while
    // one is running.
    EXPECT_FALSE(card(page)->findChild<QToolButton*>(u"checkAgain"_s));
    EXPECT_FALSE(texts(card(page)).contains(u"All your VEXO apps are up to date."_s));
    // The circle can appear before the request has reached the site. Waiting for a held request
    // makes sure that there is one for the release to answer.
    ASSERT_TRUE(LinkUi::waitFor([&] { return ui.site.held() > 0; }));
    // An error is enough to end the check; the test asks only that the page stops checking, not
    // that it finds an offer.
    ui.site.releaseHeld(FakeResponse::json("{}", 500));
    ASSERT_TRUE(LinkUi::waitFor([&] { return !page->isChecking(); }));
}

TEST(UpdatesCard, UpdateDownloadsWithTheDialogAndInstalls)
{
    UpdateUi ui;
    // A slow body keeps the download going long enough for the dialog to be seen with a
    // percentage.
    ui.offered.setDrip(true);
    auto* page = openChecked(ui);
    QTest::mouseClick(card(page)->findChild<QPushButton*>(u"updateButton"_s), Qt::LeftButton);
    VexoUpdateDialog* dialog = nullptr;
    // The dialog is looked up on every pass because it appears some time after the click. The
    // percent sign is awaited as well, since the text has none until a share is known.
    ASSERT_TRUE(LinkUi::waitFor([&] {
        dialog = page->window()->findChild<VexoUpdateDialog*>();
        return dialog && dialog->statusText().endsWith(u"%"_s);
    }));
    EXPECT_TRUE(dialog->statusText().startsWith(u"Downloading…  "_s));
    QTest::keyClick(dialog, Qt::Key_Escape); // stays open
    EXPECT_TRUE(dialog->isVisible());
    // An exit code is recorded only when the application is asked to quit for the install, so this
    // wait spans the rest of the slow download and the steps after it.
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.process.exitCodes.isEmpty(); }, 15000));
    // The dialog may be deleted by now or only hidden; both count as closed.
    EXPECT_FALSE(page->window()->findChild<VexoUpdateDialog*>() &&
                 page->window()->findChild<VexoUpdateDialog*>()->isVisible());
    ASSERT_EQ(ui.process.started.size(), 1);
    EXPECT_EQ(ui.process.started.first().first, u"powershell.exe"_s);
}

TEST(UpdatesCard, FailedDownloadClosesTheDialogAndSaysSo)
{
    UpdateUi ui;
    // The body ends before the promised size. Unlike a body that is too long, this is put down to
    // the connection, so the message differs from the one for a failed verification.
    ui.offered.setShortBody(true);
    auto* page = openChecked(ui);
    QTest::mouseClick(card(page)->findChild<QPushButton*>(u"updateButton"_s), Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
    EXPECT_EQ(ui.message(), u"Could not download — check your internet connection."_s);
    EXPECT_TRUE(ui.process.started.isEmpty());
}

// A bad signature, a changed archive, an unsigned offer and a body longer than the offer: "Update" says the update
// could not be verified, in the language shown, the card says so in place of its button, and nothing is announced,
// installed or fetched again in the run, also by the run's own check.
TEST(UpdatesCard, AnUpdateThatFailsTheCheckIsSaidSoAndNeverAnnounced)
{
    const struct
    {
        const char* what;
        std::function<void(FakeUpdate&)> set;
        // How often the archive may be requested in the whole case: 0 where the signature already
        // rules the offer out, 1 where only the downloaded bytes can show that something is wrong.
        int fetches;
    } cases[] = {
        {"bad signature", [](FakeUpdate& u) { u.setSignature(FakeUpdate::Signature::Bad); }, 0},
        {"changed digest", [](FakeUpdate& u) { u.setBody(FakeUpdate::Body::Changed); }, 1},
        {"unsigned", [](FakeUpdate& u) { u.setSignature(FakeUpdate::Signature::None); }, 0},
        // More than the signed size is not the signed archive; the connection is not to blame.
        {"a body past the offer's size", [](FakeUpdate& u) { u.setBody(FakeUpdate::Body::Long); }, 1},
    };
    const QString english = u"The update could not be verified."_s;
    const QString hindi = u"अपडेट की पुष्टि नहीं हो सकी।"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so that a refusal, a message or a request count from the case before
        // cannot carry over.
        UpdateUi ui;
        c.set(ui.offered);
        const QString archive = u"/static/updates/"_s + ui.offered.archiveName();
        auto* page = openChecked(ui);
        QTest::mouseClick(card(page)->findChild<QPushButton*>(u"updateButton"_s), Qt::LeftButton);
        ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
        EXPECT_EQ(ui.message(), english);
        ASSERT_TRUE(LinkUi::waitFor([&] { return card(page) && card(page)->findChild<TextLabel*>(u"unverified"_s); }));
        EXPECT_EQ(card(page)->findChild<TextLabel*>(u"unverified"_s)->text(), english);
        EXPECT_FALSE(card(page)->findChild<QPushButton*>(u"updateButton"_s)) << "nothing more to press";
        EXPECT_FALSE(page->window()->findChild<VexoUpdateDialog*>() &&
                     page->window()->findChild<VexoUpdateDialog*>()->isVisible());

        AppLang::instance().set(u"hi"_s);
        ASSERT_TRUE(LinkUi::waitFor([&] { return card(page) && card(page)->findChild<TextLabel*>(u"unverified"_s); }));
        EXPECT_EQ(card(page)->findChild<TextLabel*>(u"unverified"_s)->text(), hindi);
        // Without a new queue, message() would still answer the English text from the first
        // attempt.
        ui.freshMessages();
        ASSERT_TRUE(ui.updater.isRefused(*page->offer()));
        // The card has no button left to press, so the update is started directly. The refusal is
        // remembered, and the message has to come without another download.
        QCoro::connect(runVexoUpdate(ui.ctx, page, *page->offer()), page, [](bool) {});
        ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
        EXPECT_EQ(ui.message(), hindi);
        // Back to English before the next case, whose first message is compared with the English
        // text.
        AppLang::instance().set(u"en"_s);

        // The run's own check, after the first frame of the app bar, announces nothing and fetches nothing.
        auto* bar = new VexoAppsButton(ui.ctx, ui.host.home());
        bar->show();
        // The refused offer still counts in the badge. Its appearance shows that the run's own
        // check has found the offer, so the expectations below are not met merely because nothing
        // has run yet.
        ASSERT_TRUE(LinkUi::waitFor([&] { return bar->appsButton()->badgeText() == u"1"_s; }, 20'000));
        // That nothing happens cannot be waited for as an event, so the announcement gets a short
        // time in which it would show up.
        QTest::qWait(200);
        EXPECT_TRUE(ui.messageHost->lastingMessage().isEmpty());
        EXPECT_FALSE(ui.prefs->contains(QString::fromLatin1(VexoUpdater::readyKey)));
        EXPECT_FALSE(ui.updater.hasExitListener());
        EXPECT_EQ(ui.site.count("GET", archive), c.fetches);
        EXPECT_FALSE(QFile::exists(ui.updates.filePath(ui.offered.archiveName())));
        EXPECT_TRUE(ui.process.started.isEmpty());
        EXPECT_TRUE(ui.process.exitCodes.isEmpty());
    }
}

// A server that sends a few bytes a second: "Cancel" ends the transfer at once (the site sends no more of the
// body), leaves nothing in the update folder, and the application goes on.
TEST(UpdatesCard, CancelOnADripEndsTheTransferAndLeavesNothing)
{
    UpdateUi ui;
    ui.offered.setDrip(true);
    auto* page = openChecked(ui);
    // Taken after the page's check, so the difference further down covers only what is sent from
    // the click on.
    const qint64 before = ui.site.streamedBytes();
    QTest::mouseClick(card(page)->findChild<QPushButton*>(u"updateButton"_s), Qt::LeftButton);
    VexoUpdateDialog* dialog = nullptr;
    ASSERT_TRUE(LinkUi::waitFor([&] {
        dialog = page->window()->findChild<VexoUpdateDialog*>();
        return dialog && dialog->statusText().endsWith(u"%"_s);
    }));
    EXPECT_EQ(dialog->cancelButton()->text(), u"Cancel"_s);
    // The dialog may be deleted as it closes. The guarded pointer then becomes null, where the
    // plain one would be left dangling in the wait below.
    QPointer<VexoUpdateDialog> shown(dialog);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return !shown || !shown->isVisible(); }, 20'000));
    EXPECT_LT(clock.elapsed(), 20'000) << "the cancel hung";
    // The site closes a whole drip only after its last piece: closed with the archive unsent, the client hung up.
    ASSERT_TRUE(LinkUi::waitFor([&] { return ui.site.openConnections() == 0; }, 20'000));
    EXPECT_LT(ui.site.streamedBytes() - before, ui.offered.archive().size()) << "the transfer ran on after the cancel";
    EXPECT_TRUE(QDir(ui.updates.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(ui.message().isEmpty()) << "the user's own cancel needs no word";
    EXPECT_TRUE(ui.process.started.isEmpty());
    EXPECT_TRUE(ui.process.exitCodes.isEmpty());
    // A cancelled update is not a refused one: the offer keeps its button.
    EXPECT_TRUE(card(page)->findChild<QPushButton*>(u"updateButton"_s)) << "it may be tried again";
}

// Until a share is set the dialog shows no number and an indeterminate bar. A share of 0.125 is
// 12.5 percent, and the half rounds up to 13.
TEST(UpdatesCard, DialogShowsTheShareDone)
{
    VexoUpdateDialog dialog(builtInOwnApp());
    EXPECT_EQ(dialog.statusText(), u"Downloading…"_s);
    EXPECT_TRUE(dialog.isIndeterminate());
    dialog.setFraction(0.125);
    EXPECT_EQ(dialog.statusText(), u"Downloading…  13%"_s);
    EXPECT_FALSE(dialog.isIndeterminate());
}

// No page is opened here: showing the button in the app bar is enough to start the check. The
// badge and the lasting message are awaited separately, because the message speaks of a finished
// download and can come later than the badge.
TEST(UpdatesBadge, CheckAfterTheFirstFrameShowsTheBadgeAndOffersRestart)
{
    UpdateUi ui;
    auto* bar = new VexoAppsButton(ui.ctx, ui.host.home());
    bar->show();
    ASSERT_TRUE(LinkUi::waitFor([&] { return bar->appsButton()->badgeText() == u"1"_s; }, 20'000));
    EXPECT_EQ(bar->appsButton()->toolTip(), u"VEXO apps · Update available"_s);
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.messageHost->lastingMessage().isEmpty(); }, 20'000));
    EXPECT_EQ(ui.messageHost->lastingMessage(), u"Update downloaded — it installs when you close the app."_s);
    EXPECT_TRUE(ui.updater.hasExitListener());
    // It follows the language like every other text.
    AppLang::instance().set(u"hi"_s);
    // Read without a wait, so the notice has to change its text within the call that sets the
    // language. LinkUi's destructor puts English back.
    EXPECT_EQ(ui.messageHost->lastingMessage(), u"अपडेट डाउनलोड हो गया — ऐप बंद करने पर इंस्टॉल होगा।"_s);
    EXPECT_EQ(ui.messageHost->lastingNotice()->actionButton()->text(), u"अभी रीस्टार्ट करें"_s);
}
