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
#include "widgets/TextLabel.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct UpdateUi : LinkUi
{
    UpdateUi()
    {
        updater.setUpdateFolder(updates.path());
        updater.setTimeouts(2000, 500);
        ctx.updater = &updater;
    }

    QTemporaryDir updates;
    FakeLink link{site, kFakeSiteData};
    FakeUpdate offered{site, link, QStringLiteral(HEALTH_TEST_DATA "/update/update-test-key.pem")};
    FakeProcessLauncher process;
    VexoWindowsInstallStep step;
    VexoUpdater updater{*prefs, registry, process, step, vexoReleaseKeys()};
};

QWidget* card(VexoAppsPage* page)
{
    QList<QWidget*> cards = page->body()->findChildren<QWidget*>(u"updatesCard"_s);
    return cards.isEmpty() ? nullptr : cards.first();
}

QStringList texts(QWidget* root)
{
    QStringList out;
    if (root)
        for (auto* label : root->findChildren<TextLabel*>())
            out << label->text();
    return out;
}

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
    ui.link.setWindowsBlock(u"health"_s, [] { return Json(); });
    auto* page = openChecked(ui);
    QWidget* c = card(page);
    ASSERT_TRUE(c);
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

    ui.site.route("GET", u"/static/vexo-apps.json"_s, FakeResponse::hang());
    QTest::mouseClick(card(page)->findChild<QToolButton*>(u"checkAgain"_s), Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return card(page) && card(page)->findChild<QWidget*>(u"checking"_s); }));
    EXPECT_FALSE(card(page)->findChild<QToolButton*>(u"checkAgain"_s));
    EXPECT_FALSE(texts(card(page)).contains(u"All your VEXO apps are up to date."_s));
    ASSERT_TRUE(LinkUi::waitFor([&] { return ui.site.held() > 0; }));
    ui.site.releaseHeld(FakeResponse::json("{}", 500));
    ASSERT_TRUE(LinkUi::waitFor([&] { return !page->isChecking(); }));
}

TEST(UpdatesCard, UpdateDownloadsWithTheDialogAndInstalls)
{
    UpdateUi ui;
    ui.offered.setDrip(true);
    auto* page = openChecked(ui);
    QTest::mouseClick(card(page)->findChild<QPushButton*>(u"updateButton"_s), Qt::LeftButton);
    VexoUpdateDialog* dialog = nullptr;
    ASSERT_TRUE(LinkUi::waitFor([&] {
        dialog = page->window()->findChild<VexoUpdateDialog*>();
        return dialog && dialog->statusText().endsWith(u"%"_s);
    }));
    EXPECT_TRUE(dialog->statusText().startsWith(u"Downloading…  "_s));
    QTest::keyClick(dialog, Qt::Key_Escape); // stays open
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.process.exitCodes.isEmpty(); }, 15000));
    EXPECT_FALSE(page->window()->findChild<VexoUpdateDialog*>() &&
                 page->window()->findChild<VexoUpdateDialog*>()->isVisible());
    ASSERT_EQ(ui.process.started.size(), 1);
    EXPECT_EQ(ui.process.started.first().first, u"powershell.exe"_s);
}

TEST(UpdatesCard, FailedDownloadClosesTheDialogAndSaysSo)
{
    UpdateUi ui;
    ui.offered.setShortBody(true);
    auto* page = openChecked(ui);
    QTest::mouseClick(card(page)->findChild<QPushButton*>(u"updateButton"_s), Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
    EXPECT_EQ(ui.message(), u"Could not download — check your internet connection."_s);
    EXPECT_TRUE(ui.process.started.isEmpty());
}

TEST(UpdatesCard, BadSignatureInstallsNothing)
{
    UpdateUi ui;
    ui.offered.setSignature(FakeUpdate::Signature::Bad);
    auto* page = openChecked(ui);
    QTest::mouseClick(card(page)->findChild<QPushButton*>(u"updateButton"_s), Qt::LeftButton);
    ASSERT_TRUE(
        LinkUi::waitFor([&] { return ui.site.count("GET", u"/static/updates/"_s + ui.offered.archiveName()) == 1; }));
    QTest::qWait(300);
    EXPECT_TRUE(ui.process.started.isEmpty());
    EXPECT_TRUE(ui.process.exitCodes.isEmpty());
    EXPECT_FALSE(QFile::exists(ui.updates.filePath(ui.offered.archiveName())));
}

TEST(UpdatesCard, DialogShowsTheShareDone)
{
    VexoUpdateDialog dialog(builtInOwnApp());
    EXPECT_EQ(dialog.statusText(), u"Downloading…"_s);
    EXPECT_TRUE(dialog.isIndeterminate());
    dialog.setFraction(0.125);
    EXPECT_EQ(dialog.statusText(), u"Downloading…  13%"_s);
    EXPECT_FALSE(dialog.isIndeterminate());
}

TEST(UpdatesBadge, CheckAfterTheFirstFrameShowsTheBadgeAndOffersRestart)
{
    UpdateUi ui;
    auto* bar = new VexoAppsButton(ui.ctx, ui.host.home());
    bar->show();
    ASSERT_TRUE(LinkUi::waitFor([&] { return bar->appsButton()->badgeText() == u"1"_s; }, 8000));
    EXPECT_EQ(bar->appsButton()->toolTip(), u"VEXO apps · Update available"_s);
    ASSERT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }, 8000));
    EXPECT_EQ(ui.message(), u"Update downloaded — it installs when you close the app."_s);
    EXPECT_TRUE(ui.updater.hasExitListener());
}
