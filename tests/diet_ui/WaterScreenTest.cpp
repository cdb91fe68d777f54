// The water and drinks page against the fake site: the climate choice, the cards, adding the plan to the day and
// answers the page cannot use.

#include "screens/diet/WaterScreen.h"

#include "DietFixture.h"
#include "engine/diet/DietAnswers.h"
#include "screens/diet/DietWidgets.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the water page as a loop between choice and site: a climate picked in the combo box
// changes the query of the next load, and the answer changes the amounts on the cards. Adding the
// plan to the day posts to a second path and is followed by a fresh load of the first. The person
// picked in the records store and the language are set before the page opens, because they shape
// what it loads and shows.
const QString kPlan = u"/api/v1/health/intake-plan"_s;
const QString kSchedule = u"/lms/health/intake-plan/schedule"_s;

class WaterPageTest : public DietFixture
{
protected:
    WaterScreen* openPage() { return openRemote<WaterScreen>(); }

    // Gathers label texts at any depth below the widget, which must not be null. Callers look for
    // a whole line in the list, or join it to search for a fragment.
    static QStringList textsOf(QWidget* w)
    {
        QStringList out;
        for (TextLabel* l : w->findChildren<TextLabel*>())
            out << l->text();
        return out;
    }
};

} // namespace

TEST_F(WaterPageTest, ClimateChoiceLoadsItsPlanAndTheHolderAddsItToTheDay)
{
    signIn();
    WaterScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    // Without a choice the page asks for the moderate climate.
    EXPECT_EQ(requestsTo(kPlan).back().rawQuery, "subject=self&environment=moderate");
    EXPECT_FALSE(page->findChild<TextLabel*>(u"madeFor"_s));
    // Ten glasses for 2.5 L is a quarter litre each. The 13 glasses further down come to 3.25 L at
    // that size, in keeping with the 3.3 L shown there to one decimal.
    EXPECT_EQ(page->findChild<TextLabel*>(u"amount"_s)->text(), u"10 glasses · 2.5 L a day"_s);
    auto* drinks = page->findChild<SectionCard*>(u"drinks"_s);
    ASSERT_TRUE(drinks);
    EXPECT_TRUE(textsOf(drinks).contains(u"1 glass · daily · after lunch · Aids digestion"_s));

    auto* combo = page->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 7);
    // Found by its key, so neither the order nor the labels of the climates matter. findData gives
    // -1 for an unknown key, which the next check catches.
    const int hot = combo->findData(u"hot_humid"_s);
    ASSERT_GE(hot, 0);
    combo->setCurrentIndex(hot);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it itself.
    Q_EMIT combo->activated(hot);
    ASSERT_TRUE(waitUntil([&] { return page->environment() == u"hot_humid"; }));
    waitShown(page);
    EXPECT_EQ(requestsTo(kPlan).back().rawQuery, "subject=self&environment=hot_humid");
    EXPECT_EQ(page->findChild<TextLabel*>(u"amount"_s)->text(), u"13 glasses · 3.3 L a day"_s);
    // The combo box is looked up again because the reload may have rebuilt it, and the new one
    // must still stand on the chosen climate.
    EXPECT_EQ(page->findChild<QComboBox*>()->currentData().toString(), u"hot_humid"_s);

    auto* add = page->findChild<QPushButton*>(u"addToDay"_s);
    ASSERT_TRUE(add);
    // Counted before the click, so that the wait below can tell the load that follows the post
    // from the earlier ones.
    const qsizetype loads = requestsTo(kPlan).size();
    QTest::mouseClick(add, Qt::LeftButton);
    // A higher count just says that the request has reached the site; the page must also have
    // stopped loading before its cards are read.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kPlan).size() > loads && !page->loading(); }));
    settle();
    const RecordedRequest posted = requestsTo(kSchedule).back();
    // Exactly two fields: the post names the person and the climate and carries none of the plan's
    // amounts.
    ASSERT_EQ(posted.form.size(), 2);
    EXPECT_EQ(posted.form[0], qMakePair(u"subject"_s, u"self"_s));
    EXPECT_EQ(posted.form[1], qMakePair(u"environment"_s, u"hot_humid"_s));
    EXPECT_TRUE(textsOf(page->findChild<SectionCard*>(u"waterCard"_s)).join(u'|').contains(u"Added to your day."_s));
}

// Each part of an item's second line is a text of its own, so "1 glass" or "daily" is translated once for
// every item that has it; a part the catalogue lacks stays in English beside the others.
TEST_F(WaterPageTest, AnItemsLineIsTranslatedPartByPart)
{
    // "Aids digestion" is left out of this catalogue on purpose, to have one part that stays in
    // English.
    loadCatalogue(uR"j({"hi":{"Buttermilk (chaas)":"छाछ","1 glass":"1 गिलास","daily":"रोज़",
                              "after lunch":"दोपहर के खाने के बाद"}})j"_s);
    AppLang::instance().set(u"hi"_s);
    signIn();
    WaterScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    const QStringList drinks = textsOf(page->findChild<SectionCard*>(u"drinks"_s));
    EXPECT_TRUE(drinks.contains(u"छाछ"_s));
    // Three translated parts and the English one must stand in a single label, in their usual
    // order and with the same separators.
    EXPECT_TRUE(drinks.contains(u"1 गिलास · रोज़ · दोपहर के खाने के बाद · Aids digestion"_s))
        << drinks.join(u'|').toStdString();
}

TEST_F(WaterPageTest, AFamilyMemberSeesTheirConditionsAndNoAddButton)
{
    signIn();
    await(records.pick(u"mother"_s));
    WaterScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    EXPECT_EQ(requestsTo(kPlan).back().rawQuery, "subject=mother&environment=moderate");
    ASSERT_TRUE(page->findChild<TextLabel*>(u"madeFor"_s));
    EXPECT_EQ(page->findChild<TextLabel*>(u"madeFor"_s)->text(), u"Made for: Type 2 diabetes, High blood pressure"_s);
    // The same button is present for the account holder in the first test, so its absence here
    // comes from the chosen person.
    EXPECT_FALSE(page->findChild<QPushButton*>(u"addToDay"_s));
}

// The page needs a climate to offer and a plan with its water part. Without either it shows the
// error and not a partly filled page.
TEST_F(WaterPageTest, AnswersThePageCannotUseShowTheErrorWithTryAgain)
{
    signIn();
    struct Case
    {
        const char* what;
        FakeResponse answer;
        QString text;
    } cases[] = {
        {"no climates to choose", FakeResponse::json(R"({"environments":[],"plan":{}})"), unreadableAnswerText()},
        {"no plan", FakeResponse::json(R"({"environments":[{"key":"a","label":"A"}]})"), unreadableAnswerText()},
        {"a plan without its water",
         FakeResponse::json(R"({"environments":[{"key":"a","label":"A"}],"plan":{"fruits":{}}})"),
         unreadableAnswerText()},
        {"a text", FakeResponse::json(R"("water")"), unreadableAnswerText()},
        {"a server error page", FakeResponse::html("<p>Oops</p>", 500), u"Something went wrong (500)."_s},
    };
    for (const Case& c : cases) {
        // Replaces the answer for the page opened next; the one from the case before has been left
        // by then.
        site.route("GET", kPlan, c.answer);
        WaterScreen* page = openPage();
        ASSERT_EQ(page->state(), RemotePage::State::Failed) << c.what;
        EXPECT_EQ(*page->error(), c.text) << c.what;
        EXPECT_FALSE(page->findChild<SectionCard*>()) << c.what << ": nothing half drawn";
        host->back();
        settle();
    }
}
