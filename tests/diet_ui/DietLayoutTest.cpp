// How the diet pages hold together: drop-downs that show their items and take the row's width, a first edit
// that moves nothing under the pointer, a floating button that covers nothing.
#include "DietFixture.h"
#include "screens/diet/MenuScreen.h"
#include "screens/diet/WaterScreen.h"
#include "support/LayoutChecks.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QComboBox>
#include <QSet>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

class DietLayout : public DietFixture
{
protected:
    void SetUp() override
    {
        applyHudTheme(*qApp, buildHudTheme(Brightness::Dark));
        DietFixture::SetUp();
    }

    MenuScreen* openMenu()
    {
        auto* page = new MenuScreen(ctx);
        host->push(page);
        EXPECT_TRUE(waitUntil([&] { return page->state() == MenuScreen::State::Shown && !page->isLoading(); }));
        settle();
        return page;
    }
};

} // namespace

TEST_F(DietLayout, TheMenusFirstEditMovesNothingBelowIt)
{
    signIn();
    for (const QSize size : {QSize(1280, 800), QSize(700, 900), QSize(360, 560)}) {
        host->resize(size);
        MenuScreen* page = openMenu();
        ASSERT_FALSE(page->isChanged());
        const QList<QPoint> before = layout::controlSpots(page->body());
        page->stepUp(0, 0);
        settle();
        ASSERT_TRUE(page->isChanged());
        EXPECT_TRUE(page->findChild<TextLabel*>(u"changed"_s)->isVisible()) << "the mark shows";
        EXPECT_EQ(layout::controlSpots(page->body()), before) << size.width() << ": in the place kept for it";
        host->back();
        settle();
    }
}

TEST_F(DietLayout, TheMenusDropDownsShowTheirItemsAndTakeTheRowsWidth)
{
    signIn();
    for (const QSize size : {QSize(1280, 800), QSize(700, 900), QSize(360, 560)}) {
        host->resize(size);
        MenuScreen* page = openMenu();
        EXPECT_EQ(host->size(), size) << "nothing makes the window wider";
        EXPECT_EQ(layout::cutDropDowns(page).join(QLatin1Char('\n')).toStdString(), "") << size.width();
        EXPECT_EQ(layout::coveredByFloatingButton(page).join(QLatin1Char('\n')).toStdString(), "") << size.width();
        // The five share the card's width in equal columns, the last of a row ending at the card's inner edge.
        QSet<int> widths;
        int right = 0;
        for (QComboBox* box : page->findChildren<QComboBox*>()) {
            widths.insert(box->width());
            right = std::max(right, box->mapTo(page, QPoint(box->width(), 0)).x());
        }
        ASSERT_FALSE(widths.isEmpty());
        EXPECT_LE(*std::max_element(widths.begin(), widths.end()) - *std::min_element(widths.begin(), widths.end()), 1)
            << size.width() << ": equal columns";
        auto* card = page->findChild<SectionCard*>();
        ASSERT_TRUE(card);
        const int cardInner = card->mapTo(page, QPoint(card->width(), 0)).x() - 16;
        EXPECT_GE(right, cardInner - 2) << size.width() << ": no fixed 200 wide boxes";
        host->back();
        settle();
    }
    auto* water = openRemote<WaterScreen>();
    EXPECT_EQ(layout::cutDropDowns(water).join(QLatin1Char('\n')).toStdString(), "");
}
