// The dish list and dish pages against the fake site: the filters sent, the search kept across a change of
// filter, Hindi search, the dish's figures and shares, and answers the pages cannot use.

#include "screens/diet/DishesScreen.h"

#include "DietFixture.h"
#include "engine/diet/DietAnswers.h"
#include "screens/diet/DishCards.h"
#include "support/FakeDishes.h"
#include "widgets/ProgressRow.h"
#include "widgets/SectionCard.h"
#include "widgets/StatCard.h"
#include "widgets/TextLabel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the dish list and dish pages inside a host against routes on a fake site, and checks both
// what they draw and which requests they sent. A test signs in and calls openList, which pushes
// the list and waits in shown() until its load has ended, well or badly. Filters are changed
// through choose, which also waits for the new list request, while search text goes straight into
// the field and is expected to send nothing. Tests of unusual answers put their own route over the
// list's or a dish's path before they open the page.
const QString kList = u"/api/v1/health/dishes"_s;

class DishesPageTest : public DietFixture
{
protected:
    // The base set-up runs first. The fake dishes then take their date from the fixture's clock,
    // so the answers do not depend on the day the tests are run.
    void SetUp() override
    {
        DietFixture::SetUp();
        dishes.setToday(clock.now().date());
    }

    // Waits for the state and for loading() because after a change of filter the state alone could
    // still speak of the answer before. A failed load ends the wait too, so callers check the
    // state themselves. It uses EXPECT because an ASSERT cannot stand in a function that returns a
    // value.
    template <typename P> P* shown(P* page)
    {
        EXPECT_TRUE(waitUntil([&] { return page->state() != RemotePage::State::Loading && !page->loading(); }));
        settle();
        return page;
    }

    // Checks nothing about the outcome, so the same helper serves the tests that expect the list
    // and those that expect an error.
    DishesScreen* openList()
    {
        auto* page = new DishesScreen(ctx);
        host->push(page);
        return shown(page);
    }

    // The drop-down of a filter by its label.
    static QComboBox* filter(DishesScreen* page, const QString& label)
    {
        for (QComboBox* c : page->findChildren<QComboBox*>())
            if (c->accessibleName() == label)
                return c;
        // A label with no drop-down gives null, which choose turns into a failure that names the
        // label.
        return nullptr;
    }

    // Picks the entry by the value it carries, not by its text: "north" is the data of the entry
    // "North India", and the empty value is that of "All". The ASSERTs leave only this helper, so
    // the test itself goes on after a failure here.
    void choose(DishesScreen* page, const QString& label, const QString& value)
    {
        QComboBox* combo = filter(page, label);
        ASSERT_TRUE(combo) << label.toStdString();
        const int i = combo->findData(value);
        ASSERT_GE(i, 0) << value.toStdString();
        // Counted before the choice is made. Counted afterwards, the request could already be in
        // the number and the wait below would never see it grow.
        const qsizetype before = requestsTo(kList).size();
        combo->setCurrentIndex(i);
        // QComboBox emits activated only when a person chooses, not on setCurrentIndex, so the
        // test emits it by hand.
        Q_EMIT combo->activated(i);
        ASSERT_TRUE(waitUntil([&] { return requestsTo(kList).size() > before; }));
        shown(page);
    }

    // shown() gives places in the whole set of cards, and card() turns each place into its dish.
    // The result is the narrowed list in the order it is shown.
    static QStringList titles(DishesScreen* page)
    {
        QStringList out;
        for (int place : page->cards()->shown())
            out << page->cards()->card(place).title;
        return out;
    }

    static QStringList entries(QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

    FakeDishes dishes{site, accounts};
};

} // namespace

TEST_F(DishesPageTest, FiltersSendOnlyTheirChosenValuesAndTheSearchGoesOnFiltering)
{
    // Signing in comes before a page is opened, since the page starts to load as soon as it is
    // pushed.
    signIn();
    DishesScreen* page = openList();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    EXPECT_EQ(requestsTo(kList).back().rawQuery, "") << "filters left at all are not sent";
    EXPECT_EQ(page->countLine()->text(), u"49 / 49 dishes"_s);
    // "All" leaves the filter out, whereas "All seasons" is a value of its own that the site
    // offers.
    EXPECT_EQ(entries(filter(page, u"Season"_s)),
              (QStringList{u"All"_s, u"All seasons"_s, u"Summer"_s, u"Monsoon"_s, u"Winter"_s}));
    EXPECT_EQ(entries(filter(page, u"Region"_s)).mid(0, 3),
              (QStringList{u"All"_s, u"North India"_s, u"South India"_s}));

    // Typing narrows the list on the device.
    const qsizetype loads = requestsTo(kList).size();
    // Types one key after the other, so the list is narrowed three times, and the request count
    // must be the same after all three.
    QTest::keyClicks(page->searchField(), u"dal"_s);
    EXPECT_EQ(requestsTo(kList).size(), loads);
    // The text may stand anywhere in a name and its case does not matter: it finds "Dalma" as well
    // as "Masoor Dal Khichdi".
    EXPECT_EQ(titles(page),
              (QStringList{u"Dal Tadka"_s, u"Cholar Dal"_s, u"Dalma"_s, u"Dal Bafla"_s, u"Masoor Dal Khichdi"_s}));
    EXPECT_EQ(page->countLine()->text(), u"5 / 49 dishes"_s);

    // A change of filter loads anew; the search text is still in its field and still filters.
    QLineEdit* field = page->searchField();
    choose(page, u"Region"_s, u"north"_s);
    EXPECT_EQ(requestsTo(kList).back().rawQuery, "region=north");
    EXPECT_EQ(page->searchField(), field) << "the field being typed in is kept, not made again";
    EXPECT_EQ(page->searchField()->text(), u"dal"_s);
    EXPECT_EQ(titles(page), QStringList{u"Dal Tadka"_s});
    // The second number counts the dishes of the last answer, not of the whole site: the region
    // brings it from 49 down to 10, and the search leaves one of those.
    EXPECT_EQ(page->countLine()->text(), u"1 / 10 dishes"_s);
    choose(page, u"Meal"_s, u"Dinner"_s);
    choose(page, u"Suits"_s, u"diabetes"_s);
    // Filters add up: the region chosen earlier is sent again along with the meal and the
    // condition.
    EXPECT_EQ(requestsTo(kList).back().rawQuery, "region=north&meal=Dinner&for=diabetes");
    EXPECT_EQ(titles(page), QStringList{u"Dal Tadka"_s});
    // "All" sends that filter empty again, that is, not at all.
    choose(page, u"Region"_s, QString());
    EXPECT_EQ(requestsTo(kList).back().rawQuery, "meal=Dinner&for=diabetes");
    EXPECT_EQ(page->filters().region, QString());
    choose(page, u"Season"_s, u"winter"_s);
    // The season was chosen last but stands before "for", so the order of the query is fixed and
    // does not follow the order of the choices.
    EXPECT_EQ(requestsTo(kList).back().rawQuery, "meal=Dinner&season=winter&for=diabetes");

    // A search that matches nothing keeps the filters and shows no card.
    page->searchField()->setText(u"idli"_s);
    EXPECT_TRUE(titles(page).isEmpty());
    EXPECT_TRUE(page->countLine()->text().startsWith(u"0 / "_s));
    EXPECT_EQ(page->filters().season, u"winter"_s);
}

TEST_F(DishesPageTest, SearchFindsDishesByTheirHindiNames)
{
    useHindi();
    signIn();
    DishesScreen* page = openList();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    // Part of the translated name is enough, and the titles come back in Hindi because the cards
    // are drawn in the current language.
    page->searchField()->setText(u"पनीर"_s);
    EXPECT_EQ(titles(page), (QStringList{u"पालक पनीर"_s, u"पनीर भुर्जी"_s}));
    page->searchField()->setText(u"PANEER"_s);
    EXPECT_EQ(page->cards()->shown().size(), 2u) << "the English name still finds it";
}

TEST_F(DishesPageTest, ADishShowsItsServingIngredientsAndShareOfTheNeed)
{
    signIn();
    DishesScreen* page = openList();
    // Narrows the list to a single card, so the click below can only land on that dish.
    page->searchField()->setText(u"Palak"_s);
    ASSERT_EQ(page->cards()->shown().size(), 1u);
    // The cards are areas within one widget and not widgets themselves, so the click goes to the
    // middle of the card's rectangle.
    QTest::mouseClick(page->cards(), Qt::LeftButton, {}, page->cards()->cardRect(0).center());
    // The cast gives null if the click opened nothing and the list is still on top.
    auto* dish = qobject_cast<DishScreen*>(host->top());
    ASSERT_TRUE(dish);
    shown(dish);
    ASSERT_EQ(dish->state(), RemotePage::State::Shown);
    EXPECT_EQ(requestsTo(u"/api/v1/health/dishes/110"_s).back().rawQuery, "subject=self");
    EXPECT_EQ(dish->subtitle(), u"Asha Rao"_s);
    EXPECT_EQ(dish->findChild<TextLabel*>(u"name"_s)->text(), u"Palak Paneer"_s);
    // The 280 g is the sum of the ingredients: 150 + 60 + 30 + 30 + 5 + 5.
    EXPECT_EQ(dish->findChild<TextLabel*>(u"serving"_s)->text(), u"North India · Dinner · 280 g per serving"_s);
    QStringList figures;
    for (StatCard* c : dish->findChildren<StatCard*>())
        figures << c->value();
    // Spinach 150 g, paneer 60 g, onion 30 g, tomato 30 g, garlic 5 g and ghee 5 g of the food table.
    EXPECT_EQ(figures, (QStringList{u"262"_s, u"15.6 g"_s, u"15.3 g"_s, u"15 g"_s, u"5.1 g"_s}));
    QStringList used;
    for (TextLabel* l : dish->findChild<SectionCard*>(u"ingredients"_s)->findChildren<TextLabel*>())
        used << l->text();
    EXPECT_TRUE(used.contains(u"• Spinach — 150 g"_s)) << used.join(u'|').toStdString();

    // One row per key with a share; these foods give no vitamin B12.
    QStringList rows;
    for (QWidget* row : dish->findChildren<QWidget*>(u"share"_s))
        rows << row->property("key").toString();
    EXPECT_EQ(rows, (QStringList{u"iron_mg"_s, u"calcium_mg"_s, u"magnesium_mg"_s, u"zinc_mg"_s, u"potassium_mg"_s,
                                 u"vit_a_ug"_s, u"vit_c_mg"_s, u"vit_b1_mg"_s, u"vit_b2_mg"_s, u"vit_b9_ug"_s,
                                 u"vit_d_ug"_s}));
    for (QWidget* row : dish->findChildren<QWidget*>(u"share"_s)) {
        // Cuts the percent sign off the text. The bar runs from 0 to 1, so a text of "45%" must go
        // with a bar at 0.45: both show the same rounded share.
        const double pct = row->findChild<TextLabel*>(u"pct"_s)->text().chopped(1).toDouble();
        auto* bar = row->findChild<ProgressRow*>();
        EXPECT_DOUBLE_EQ(bar->value(), pct / 100) << row->property("key").toString().toStdString();
    }
}

TEST_F(DishesPageTest, AnswersThePagesCannotUseShowTheErrorAndNoDishIsAskedFor)
{
    signIn();
    // The text is left open after the last dish so that it can be ended in two ways: "]}" makes it
    // a good answer here, and one more, broken dish makes it a bad one in the cases below.
    QByteArray many = R"({"total":10000,"regions":["a"],"meals":["b"],"seasons":["all"],"badges":["c"],"dishes":[)";
    for (int i = 0; i < 10000; ++i)
        many += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"name":"Dish )" +
                QByteArray::number(i) +
                R"(","region":"R","meal":"M","kcal":100,"protein_g":3,"prep":"A long description of the dish"})";
    site.route("GET", kList, FakeResponse::json(many + "]}"));
    DishesScreen* big = openList();
    ASSERT_EQ(big->state(), RemotePage::State::Shown);
    EXPECT_EQ(big->countLine()->text(), u"10000 / 10000 dishes"_s);
    big->searchField()->setText(u"Dish 999"_s);
    // "Dish 999" itself and "Dish 9990" to "Dish 9999" hold the text: 1 + 10 = 11.
    EXPECT_EQ(big->cards()->shown().size(), 11u);
    host->back();
    settle();

    // Each case swaps the whole list answer. All but the last are well-formed JSON with status 200
    // that the page must refuse; the last shows the site's own message in place of the general
    // one.
    struct Case
    {
        const char* what;
        FakeResponse answer;
        QString text;
    } cases[] = {
        {"a dish id that is a text",
         FakeResponse::json(R"({"dishes":[{"id":"../7","name":"A","region":"R","meal":"M","kcal":1,"protein_g":1}],
                                "regions":["a"],"meals":["b"],"seasons":["all"],"badges":["c"]})"),
         unreadableAnswerText()},
        {"a dish id with a fraction",
         FakeResponse::json(R"({"dishes":[{"id":7.5,"name":"A","region":"R","meal":"M","kcal":1,"protein_g":1}],
                                "regions":["a"],"meals":["b"],"seasons":["all"],"badges":["c"]})"),
         unreadableAnswerText()},
        {"no badges to choose from",
         FakeResponse::json(R"({"dishes":[],"regions":["a"],"meals":["b"],"seasons":["all"],"badges":[]})"),
         unreadableAnswerText()},
        {"ten thousand dishes, the last one broken", FakeResponse::json(many + R"(,{"id":1}]})"),
         unreadableAnswerText()},
        {"a list", FakeResponse::json("[]"), unreadableAnswerText()},
        {"not signed in on the site", FakeResponse::json(R"({"detail":"Sign in again."})", 401), u"Sign in again."_s},
    };
    for (const Case& c : cases) {
        site.route("GET", kList, c.answer);
        DishesScreen* page = openList();
        // ASSERT, since the next line dereferences the error, which a page that did not fail need
        // not have.
        ASSERT_EQ(page->state(), RemotePage::State::Failed) << c.what;
        EXPECT_EQ(*page->error(), c.text) << c.what;
        EXPECT_FALSE(page->cards()) << c.what << ": nothing half drawn";
        // Takes the failed page away so that the next case starts with a new one.
        host->back();
        settle();
    }
    EXPECT_TRUE(session.signedIn()) << "a 401 of the list does not end the sign-in";
    // Looks through all requests of the test so far for a path below the list's. It has to come
    // before the next loop, which does open a dish.
    for (const RecordedRequest& r : site.requests())
        EXPECT_FALSE(r.path.startsWith(kList + u'/')) << r.path.toStdString();

    // These answers break a dish page, which is opened by its id without going through the list.
    struct Detail
    {
        const char* what;
        const char* answer;
    } details[] = {
        {"no totals", R"({"dish":{"name":"A","region":"R","meal":"M","serving_g":1},"pct":{},"resolved":[],
                         "micro_keys":[]})"},
        {"a share that is a text", R"({"dish":{"name":"A","region":"R","meal":"M","serving_g":1},"totals":{"kcal":1,
            "protein_g":1,"carbs_g":1,"fat_g":1,"fibre_g":1},"pct":{"iron_mg":"9"},"resolved":[],
            "micro_keys":["iron_mg"]})"},
    };
    for (const Detail& d : details) {
        // The 5 in the path is the id given to the page two lines on; the two have to agree for
        // the broken answer to be the one it gets.
        site.route("GET", kList + u"/5"_s, FakeResponse::json(d.answer));
        auto* dish = new DishScreen(ctx, 5);
        host->push(dish);
        shown(dish);
        ASSERT_EQ(dish->state(), RemotePage::State::Failed) << d.what;
        EXPECT_EQ(*dish->error(), unreadableAnswerText()) << d.what;
        // A share that cannot be read spoils the whole answer: no section is drawn, not even from
        // the totals that were fine.
        EXPECT_FALSE(dish->findChild<SectionCard*>()) << d.what;
        host->back();
        settle();
    }
}
