// How the diet pages hold together: drop-downs that show their items and take the row's width, a first edit
// that moves nothing under the pointer, a floating button that covers nothing.
#include "DietFixture.h"
#include "screens/diet/DishesScreen.h"
#include "screens/diet/MenuScreen.h"
#include "screens/diet/PlanCard.h"
#include "screens/diet/PlansScreen.h"
#include "screens/diet/StudyScreen.h"
#include "screens/diet/WaterScreen.h"
#include "support/FakeDishes.h"
#include "support/LayoutChecks.h"
#include "widgets/FormDialog.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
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
        dishes.setToday(clock.now().date());
    }

    FormDialog* openForm() const
    {
        for (FormDialog* d : host->findChildren<FormDialog*>())
            if (d->isVisible() && !d->answer())
                return d;
        return nullptr;
    }

    // Runs what opens a form, then lists the form's drop-downs whose list is cut short and closes it.
    QString cutInForm(const std::function<void()>& open)
    {
        open();
        FormDialog* form = nullptr;
        if (!waitUntil([&] { return (form = openForm()) != nullptr; }))
            return QStringLiteral("no form opened");
        settle();
        const QStringList cut = layout::cutDropDowns(form);
        form->reject();
        settle();
        return cut.join(QLatin1Char('\n'));
    }

    FakeDishes dishes{site, accounts};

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
        // The five share the card's width in equal columns (one of long choices taking more than one), the last
        // of a row ending at the card's inner edge.
        QSet<int> widths;
        int right = 0;
        for (QComboBox* box : page->findChildren<QComboBox*>()) {
            widths.insert(box->width());
            right = std::max(right, box->mapTo(page, QPoint(box->width(), 0)).x());
        }
        ASSERT_FALSE(widths.isEmpty());
        const int cell = *std::min_element(widths.begin(), widths.end());
        for (const int w : widths) {
            bool columns = false;
            for (int k = 1; k <= 5; ++k)
                columns = columns || std::abs(w - (k * cell + (k - 1) * 12)) <= 2;
            EXPECT_TRUE(columns) << size.width() << ": " << w << " is a whole number of columns of " << cell;
        }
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

// The other diet pages with drop-downs or a floating button, and the forms they open, at the three window sizes:
// every list shows all its items (up to ten) and no floating button lies over a control.
TEST_F(DietLayout, EveryPagesAndFormsDropDownsShowTheirItemsAndNoFloatingButtonCoversAControl)
{
    signIn();
    for (const QSize size : {QSize(1280, 800), QSize(700, 900), QSize(360, 560)}) {
        SCOPED_TRACE(size.width());
        host->resize(size);
        settle();

        auto* dishList = openRemote<DishesScreen>();
        EXPECT_GE(dishList->findChildren<QComboBox*>().size(), 4) << "the four filters";
        EXPECT_EQ(layout::cutDropDowns(dishList).join(QLatin1Char('\n')).toStdString(), "") << "dish filters";
        host->back();
        settle();

        auto* plansPage = openRemote<PlansScreen>();
        EXPECT_EQ(layout::coveredByFloatingButton(plansPage).join(QLatin1Char('\n')).toStdString(), "") << "plans";
        EXPECT_EQ(cutInForm([&] { qobject_cast<QPushButton*>(plansPage->floatingButton())->click(); }).toStdString(), "")
            << "New plan";
        const QList<PlanCard*> cards = plansPage->findChildren<PlanCard*>();
        ASSERT_FALSE(cards.isEmpty());
        for (PlanCard* card : cards) {
            QAction* add = card->menu()->findChild<QAction*>(u"addItem"_s);
            ASSERT_TRUE(add);
            // A diet plan's item goes on to the food picker after its meal is chosen; the form is what is looked at.
            EXPECT_EQ(cutInForm([add] { add->trigger(); }).toStdString(), "") << "Add an item, plan " << card->planId();
        }
        host->back();
        settle();

        auto* study = openRemote<StudyScreen>();
        EXPECT_EQ(layout::coveredByFloatingButton(study).join(QLatin1Char('\n')).toStdString(), "") << "progress";
        host->back();
        settle();
    }
}

// In a long language a drop-down is as wide as its longest choice wherever the window has the room: the goal and
// the activity of the menu and the climate of the water page show every choice whole, not cut with "…".
TEST_F(DietLayout, TheDropDownsAreAsWideAsTheirChoicesInALongLanguage)
{
    useHindi(); // loads the catalogue; the languages follow
    signIn();
    for (const char* lang : {"ta", "ml"}) {
        AppLang::instance().set(QString::fromLatin1(lang));
        for (const QSize size : {QSize(1280, 800), QSize(700, 900)}) {
            host->resize(size);
            MenuScreen* page = openMenu();
            EXPECT_EQ(layout::shortenedDropDowns(page).join(QLatin1Char('\n')).toStdString(), "")
                << lang << " " << size.width();
            EXPECT_EQ(host->size(), size) << "nothing makes the window wider";
            host->back();
            settle();
            auto* water = openRemote<WaterScreen>();
            EXPECT_EQ(layout::shortenedDropDowns(water).join(QLatin1Char('\n')).toStdString(), "")
                << lang << " " << size.width();
            host->back();
            settle();
        }
    }
}
