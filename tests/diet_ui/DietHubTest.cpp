// The Diet tab: the sign-in card and the hub follow the session; subject chips; the tile grid's columns; what
// the tiles open.

#include "DietFixture.h"
#include "i18n/I18n.h"
#include "screens/SignInCard.h"
#include "screens/diet/DietScreen.h"
#include "screens/diet/DishesScreen.h"
#include "screens/diet/GroceriesScreen.h"
#include "screens/diet/IntakeScreen.h"
#include "screens/diet/MenuScreen.h"
#include "screens/diet/PlansScreen.h"
#include "screens/diet/StudyScreen.h"
#include "screens/diet/SweetenersScreen.h"
#include "screens/diet/WaterScreen.h"
#include "widgets/Page.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives the Diet tab as its user would, by signing in and out, clicking chips and tiles, resizing
// the window and changing the language, and compares the screen with what should follow. The
// screen is set as the host's home, so pages opened from it stack above it and going back returns
// to it. Session, records and site are the fixture's; after a sign-in or sign-out the records are
// refreshed before the hub's state is checked.
class DietHubTest : public DietFixture
{
protected:
    DietScreen* openHub()
    {
        auto* screen = new DietScreen(ctx);
        host->setHome(screen);
        settle();
        return screen;
    }

    static QStringList chipTexts(const DietScreen* screen)
    {
        QStringList out;
        // Marking the checked chip inside its text lets one list comparison cover the names, their
        // order and the selection.
        for (const QPushButton* c : screen->chips())
            out << c->text() + (c->isChecked() ? u" [x]"_s : QString());
        return out;
    }
};

} // namespace

TEST_F(DietHubTest, FollowsTheSessionAndListsThePeopleOfTheAccount)
{
    // Opened before signing in, so the test sees the same screen object change with the session
    // instead of being built in its final state.
    DietScreen* screen = openHub();
    EXPECT_EQ(screen->state(), DietScreen::State::SignedOut);
    EXPECT_TRUE(screen->findChild<SignInCard*>()->isVisible());

    signIn();
    EXPECT_EQ(screen->state(), DietScreen::State::Hub);
    EXPECT_FALSE(screen->findChild<SignInCard*>()->isVisible());
    EXPECT_EQ(chipTexts(screen), (QStringList{u"Asha Rao (me) [x]"_s, u"Kamala Rao"_s}));

    // Choosing her mother makes her the subject; the summary is read for her.
    const int summaries = site.count("GET", u"/api/v1/health/summary"_s);
    QTest::mouseClick(screen->chips()[1], Qt::LeftButton);
    // Waits for the new subject and for the end of loading together, so that the summary request
    // counted next has already reached the site.
    ASSERT_TRUE(waitUntil([&] { return !records.loading() && records.subject() == u"mother"_s; }));
    EXPECT_EQ(site.count("GET", u"/api/v1/health/summary"_s), summaries + 1);
    // This is the last request on any path, so it also fails if the click causes another request
    // after the summary.
    EXPECT_EQ(site.requests().back().queryValue(u"subject"_s), u"mother"_s);
    settle();
    EXPECT_EQ(chipTexts(screen), (QStringList{u"Asha Rao (me)"_s, u"Kamala Rao [x]"_s}));
    // The pages opened afterwards work on her.
    auto* menu = qobject_cast<MenuScreen*>(screen->open(DietScreen::Opens::Menu));
    // The cast gives null when another kind of page was opened, and the test has to stop before
    // using it.
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return menu->state() != MenuScreen::State::Loading; }));
    EXPECT_EQ(requestsTo(u"/api/v1/health/menu"_s).back().queryValue(u"subject"_s), u"mother"_s);
    EXPECT_EQ(menu->subtitle(), u"Kamala Rao"_s);
    host->back();

    await(session.logout());
    await(records.refresh());
    EXPECT_EQ(screen->state(), DietScreen::State::SignedOut);
}

TEST_F(DietHubTest, OnePersonGivesNoChips)
{
    DietScreen* screen = openHub();
    const LoginResult first = await(session.login(u"ravi"_s, u"ravi-demo-2"_s));
    // This account's password step yields a token instead of a finished sign-in, and the code
    // check below needs that token.
    ASSERT_TRUE(first.mfaToken);
    ASSERT_TRUE(await(session.verifyMfa(*first.mfaToken, u"123456"_s)).ok);
    await(records.refresh());
    EXPECT_EQ(screen->state(), DietScreen::State::Hub);
    EXPECT_TRUE(screen->chips().isEmpty());
}

TEST_F(DietHubTest, TilesStandInFourThreeOrTwoColumns)
{
    struct Case
    {
        int width;
        int columns;
    } cases[] = {{900, 4}, {899, 3}, {560, 3}, {559, 2}, {320, 2}, {1400, 4}};
    // The limits belong to the wider side: 900 and up gives four columns, 560 to 899 three, and
    // anything narrower two.
    for (const Case& c : cases)
        EXPECT_EQ(DietScreen::columnsFor(c.width), c.columns) << c.width;

    signIn();
    DietScreen* screen = openHub();
    // The grid has the window less the list's padding of 16 on each side.
    for (const Case& c : {Case{932, 4}, Case{931, 3}, Case{591, 2}}) {
        // With 32 taken off, windows of 932, 931 and 591 leave the grid 900, 899 and 559, which
        // are values next to the limits in the table above.
        host->resize(c.width, 2000);
        settle();
        EXPECT_EQ(screen->findChild<QWidget*>(u"tiles"_s)->width(), c.width - 32) << c.width;
        EXPECT_EQ(screen->columns(), c.columns) << c.width;
    }
}

TEST_F(DietHubTest, TitlesKeepEveryLetterInALongLanguageAtEverySize)
{
    // A title breaks between its words, and the grid takes fewer columns before a word would be cut.
    applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
    useHindi(); // loads the catalogue; the languages follow
    signIn();
    DietScreen* screen = openHub();
    for (const char* lang : {"ta", "ml"}) {
        AppLang::instance().set(QString::fromLatin1(lang));
        for (const QSize size : {QSize(360, 560), QSize(700, 900), QSize(1280, 800)}) {
            host->resize(size);
            settle();
            EXPECT_EQ(host->size(), size) << "nothing makes the window wider";
            for (const DietScreen::Tile& tile : DietScreen::tiles()) {
                const QString title = t(tile.title);
                TextLabel* label = nullptr;
                // A tile may hold several labels, so the title is found by its translated text in
                // the current language.
                for (auto* l : screen->tileWidget(tile.opens)->findChildren<TextLabel*>())
                    if (l->text() == title)
                        label = l;
                ASSERT_TRUE(label) << tile.title;
                // Joins the lines as they break at the label's present width and compares them
                // with the title, spaces removed on both sides because a break may take the place
                // of a space. "Two words" on two lines and on one both become "Twowords", while a
                // lost letter or an added ellipsis makes them differ.
                EXPECT_EQ(label->linesFor(label->width()).join(QString()).remove(QLatin1Char(' ')).toStdString(),
                          QString(title).remove(QLatin1Char(' ')).toStdString())
                    << lang << " " << size.width();
            }
        }
    }
    AppLang::instance().set(u"en"_s);
    loadCatalogue(QString());
}

TEST_F(DietHubTest, EveryTileOpensItsPage)
{
    signIn();
    DietScreen* screen = openHub();
    // The names are matched against each page's meta-object, so they have to follow a renamed
    // class. A page class without Q_OBJECT would report its base class's name.
    const std::vector<std::pair<DietScreen::Opens, const char*>> pages{
        {DietScreen::Opens::Menu, "MenuScreen"},     {DietScreen::Opens::Intake, "IntakeScreen"},
        {DietScreen::Opens::Plans, "PlansScreen"},   {DietScreen::Opens::Progress, "StudyScreen"},
        {DietScreen::Opens::Dishes, "DishesScreen"}, {DietScreen::Opens::Groceries, "GroceriesScreen"},
        {DietScreen::Opens::Water, "WaterScreen"},   {DietScreen::Opens::Sweeteners, "SweetenersScreen"},
    };
    // A tile added without a row here fails at this point instead of going untested.
    ASSERT_EQ(pages.size(), DietScreen::tiles().size());
    for (const auto& [opens, className] : pages) {
        QTest::mouseClick(screen->tileWidget(opens), Qt::LeftButton);
        // The home screen is not counted, so one opened page makes the depth 1. Stopping on
        // anything else keeps the next line from looking at the wrong page.
        ASSERT_EQ(host->depth(), 1) << className;
        EXPECT_STREQ(host->top()->metaObject()->className(), className);
        host->back();
        // Lets the deferred deletion of the closed page happen before the next tile is clicked.
        settle();
    }
    EXPECT_EQ(host->depth(), 0);
}
