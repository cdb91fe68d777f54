/*
 * Switches the app to Hindi while a breathing player runs and checks that the words change but
 * nothing the user chose or started is lost. The fixture loads the installed catalogue first; the
 * test then narrows the pose list, plays for 5000 ms, switches, and holds the same page and screen
 * objects against what was recorded before.
 */
#include "YogaUiFixture.h"
#include "i18n/I18n.h"
#include "screens/yoga/YogaTab.h"

#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

class Language : public YogaUi
{
protected:
    void SetUp() override
    {
        YogaUi::SetUp();
        QFile f(u":/assets/i18n.json"_s);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        loadCatalogue(QString::fromUtf8(f.readAll()));
    }
    void TearDown() override
    {
        // The language and the catalogue outlive the test, so both are put back for the tests that
        // follow.
        AppLang::instance().set(u"en"_s);
        loadCatalogue(QString());
        YogaUi::TearDown();
    }
};

} // namespace

TEST_F(Language, SwitchingKeepsTheOpenPlayerAndTheTabChoices)
{
    YogaScreen* screen = openScreen();
    screen->yoga()->familyChips()[2]->click();
    const QStringList narrowed = screen->yoga()->listedPoses();
    const Json box = installedYogaJson()["breaths"][0];
    auto* page = new BreathPlayer(ctx, box, breathTimeline(box, 5));
    host.push(page);
    play(page, 5000);

    AppLang::instance().set(u"hi"_s);
    settle();
    EXPECT_EQ(page->pauseButton()->text(), t("Pause"));
    EXPECT_NE(page->pauseButton()->text(), u"Pause"_s) << "the catalogue has the Hindi text";
    EXPECT_EQ(page->title(), t(json::text(box, "name")));
    EXPECT_EQ(page->cueSwitch()->accessibleName(), t("Cues on"));
    EXPECT_EQ(page->session().runner().elapsedMs(), 5000) << "the practice goes on where it was";
    EXPECT_EQ(host.top(), page);
    EXPECT_EQ(screen->tabBar()->tabText(0), t("Breathe"));
    EXPECT_EQ(screen->yoga()->listedPoses(), narrowed) << "the chosen family stays chosen";
    EXPECT_TRUE(screen->yoga()->familyChips()[2]->isChecked());
}
