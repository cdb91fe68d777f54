// The sweeteners page against the fake site: the pick and its reason, the ranking's cards, and answers the page
// cannot use.

#include "screens/diet/SweetenersScreen.h"

#include "DietFixture.h"
#include "engine/diet/DietAnswers.h"
#include "screens/diet/DietWidgets.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the sweeteners page from request to widgets: the subject sent to the site, the pick with
// its reason, and the ranking's cards. The person chosen in the records store decides the subject
// of the next load, so a test picks the person first and then opens the page. Unusable answers are
// set on the same path before a page is opened, and must end in the error with no ranking drawn.
const QString kSweeteners = u"/api/v1/health/sweeteners"_s;

class SweetenersPageTest : public DietFixture
{
protected:
    SweetenersScreen* openPage() { return openRemote<SweetenersScreen>(); }

    // Keeps the cards named "sweetener" and leaves out other section cards of the page. They stay
    // in the order findChildren gives, which the ranking test relies on when it reads the first
    // and the tenth.
    static QList<SectionCard*> cards(QWidget* page)
    {
        QList<SectionCard*> out;
        for (SectionCard* c : page->findChildren<SectionCard*>())
            if (c->objectName() == u"sweetener")
                out << c;
        return out;
    }
};

} // namespace

TEST_F(SweetenersPageTest, ShowsThePickAndTheRankingForTheChosenPerson)
{
    signIn();
    SweetenersScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    EXPECT_EQ(requestsTo(kSweeteners).back().rawQuery, "subject=self");
    EXPECT_EQ(page->subtitle(), u"Asha Rao"_s);
    // The account holder has no conditions: no "Made for" line, but the reason is there.
    EXPECT_FALSE(page->findChild<TextLabel*>(u"madeFor"_s));
    EXPECT_FALSE(page->findChild<TextLabel*>(u"reason"_s)->text().isEmpty());

    const QList<SectionCard*> shown = cards(page);
    ASSERT_EQ(shown.size(), 12);
    // The loop ties the star to the key "stevia", but would also pass if no card had either. The
    // count of one rules that out.
    int starred = 0;
    for (SectionCard* c : shown) {
        const bool star = c->title().startsWith(u"⭐ "_s);
        starred += star;
        EXPECT_EQ(star, c->property("key").toString() == u"stevia") << c->title().toStdString();
    }
    EXPECT_EQ(starred, 1);
    auto* chip = shown.first()->findChild<StatusChip*>();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), u"best"_s);
    EXPECT_EQ(chip->outline(), QColor::fromRgba(0xFF2BF0A0));
    // Collects the texts of the tenth card; the size check above keeps index 9 in range. The
    // expected facts must be one label's whole text, not spread over several.
    const QStringList facts = [&] {
        QStringList out;
        for (TextLabel* l : shown[9]->findChildren<TextLabel*>())
            out << l->text();
        return out;
    }();
    EXPECT_TRUE(facts.contains(u"GI 65 · 387 kcal / 100 g · Sugar rise: Fast · For diabetes: Not advised"_s))
        << facts.join(u'|').toStdString();

    // For the mother the advice names her conditions.
    host->back();
    settle();
    // The pick is awaited before the page opens, so that its load already carries the new subject.
    await(records.pick(u"mother"_s));
    page = openPage();
    EXPECT_EQ(requestsTo(kSweeteners).back().rawQuery, "subject=mother");
    ASSERT_TRUE(page->findChild<TextLabel*>(u"madeFor"_s));
    EXPECT_EQ(page->findChild<TextLabel*>(u"madeFor"_s)->text(), u"Made for: Type 2 diabetes, High blood pressure"_s);
}

TEST_F(SweetenersPageTest, AnswersThePageCannotUseShowTheErrorWithTryAgain)
{
    signIn();
    // The array is left open here, filled by the loop and closed after the broken entry.
    QByteArray huge = R"({"pick":"s0","reason":"r","sweeteners":[)";
    // The comma goes before each entry but the first, which gives s0 to s9999, all complete.
    for (int i = 0; i < 10000; ++i)
        huge += (i ? "," : "") + QByteArray(R"({"key":"s)") + QByteArray::number(i) +
                R"(","name":"N","gi":1,"kcal":2,"speed":"s","diabetic":"d","note":"n"})";
    // This last entry has a key and nothing else. The page must still refuse the answer, so
    // checking cannot stop partway through a long list.
    huge += R"(,{"key":"bad"}]})";
    struct Case
    {
        const char* what;
        FakeResponse answer;
        QString text;
    } cases[] = {
        {"no sweeteners", FakeResponse::json(R"({"pick":"x","reason":"r"})"), unreadableAnswerText()},
        {"a null reason", FakeResponse::json(R"({"reason":null,"sweeteners":[]})"), unreadableAnswerText()},
        {"a verdict that is an object",
         FakeResponse::json(R"({"reason":"r","sweeteners":[{"key":"a","name":"A","verdict":{},"gi":0,"kcal":0,
                                "speed":"","diabetic":"","note":""}]})"),
         unreadableAnswerText()},
        {"a list", FakeResponse::json("[]"), unreadableAnswerText()},
        {"ten thousand sweeteners, the last one broken", FakeResponse::json(huge), unreadableAnswerText()},
        {"a server error page", FakeResponse::html("<p>Oops</p>", 500), u"Something went wrong (500)."_s},
    };
    for (const Case& c : cases) {
        site.route("GET", kSweeteners, c.answer);
        SweetenersScreen* page = openPage();
        // Ends the test at the first case that does not fail as expected, since the next line
        // reads the error's value.
        ASSERT_EQ(page->state(), RemotePage::State::Failed) << c.what;
        EXPECT_EQ(*page->error(), c.text) << c.what;
        EXPECT_TRUE(cards(page).isEmpty()) << c.what << ": nothing half drawn";
        host->back();
        settle();
    }
}
