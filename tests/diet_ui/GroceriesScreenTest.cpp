// The groceries page against the fake site: members and periods, ticks kept on the device across reloads, the
// copied text, and answers the page cannot use.

#include "screens/diet/GroceriesScreen.h"

#include "DietFixture.h"
#include "engine/diet/DietAnswers.h"
#include "support/FakeDesktop.h"
#include "support/FakeDishes.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Runs the groceries page against the fake site and reads the list back from its widgets by object
// name and item name. One answer holds the lists of the family and of the members for both
// periods, so choosing a member or a period only redraws, and the tests count requests to prove
// it. Ticks live in the page and are kept by item name. Helpers look the widgets up anew on each
// call, because a redraw may have replaced them.
const QString kGroceries = u"/api/v1/health/groceries"_s;

class GroceriesPageTest : public DietFixture
{
protected:
    // Sends copies to the fake desktop, which keeps each copied text in a list that the copy test
    // reads.
    void SetUp() override
    {
        DietFixture::SetUp();
        ctx.clipboard = &desktop;
    }

    GroceriesScreen* openPage() { return openRemote<GroceriesScreen>(); }

    // The first button is the whole family and the members follow in the order of the answer, so
    // index 1 is the first member.
    static QList<QPushButton*> chips(GroceriesScreen* page) { return page->findChildren<QPushButton*>(u"member"_s); }

    // The rows of an item by its name, in every category.
    static QList<QWidget*> rows(GroceriesScreen* page, const QString& name)
    {
        QList<QWidget*> out;
        for (QWidget* w : page->findChildren<QWidget*>(u"item"_s))
            if (w->property("name").toString() == name && w->isVisibleTo(page))
                out << w;
        return out;
    }

    // Gives an empty text when the item is not listed, so a missing item shows up as a failed
    // comparison. If several categories hold the name, the first row counts.
    static QString quantityOf(GroceriesScreen* page, const QString& name)
    {
        const QList<QWidget*> found = rows(page, name);
        return found.isEmpty() ? QString() : found[0]->findChild<TextLabel*>(u"quantity"_s)->text();
    }

    FakeDishes dishes{site, accounts};
    FakeDesktop desktop;
};

} // namespace

TEST_F(GroceriesPageTest, MembersAndPeriodsChooseWhatIsShownWithoutAskingAgain)
{
    signIn();
    GroceriesScreen* page = openPage();
    ASSERT_EQ(page->state(), RemotePage::State::Shown);
    EXPECT_EQ(requestsTo(kGroceries).back().rawQuery, "") << "read without a subject";
    QStringList names;
    // The chosen button is marked with [x], so one comparison covers the names, their order and
    // the choice.
    for (QPushButton* c : chips(page))
        names << c->text() + (c->isChecked() ? u" [x]"_s : QString());
    EXPECT_EQ(names,
              (QStringList{u"Whole family [x]"_s, u"Asha Rao"_s, u"Vikram Rao"_s, u"Kamala Rao"_s, u"Arjun Rao"_s}));
    // The family's week adds up the members' weeks: 0.75 + 0.94 + 0.6 + 0.52 kg of onion.
    EXPECT_EQ(quantityOf(page, u"Onion"_s), u"2.81 kg"_s);
    EXPECT_EQ(quantityOf(page, u"Banana"_s), u"21"_s) << "an item without a unit shows its quantity alone";

    page->findChild<QPushButton*>(u"monthly"_s)->click();
    settle();
    EXPECT_TRUE(page->monthly());
    // The monthly figures fit a month of 30 days: 2.81 × 30 / 7 = 12.04, and for one member 0.6 ×
    // 30 / 7 = 2.57.
    EXPECT_EQ(quantityOf(page, u"Onion"_s), u"12.04 kg"_s);
    QTest::mouseClick(chips(page)[3], Qt::LeftButton);
    settle();
    EXPECT_EQ(page->member(), u"Kamala Rao"_s);
    EXPECT_EQ(quantityOf(page, u"Onion"_s), u"2.57 kg"_s);
    EXPECT_TRUE(rows(page, u"Rice"_s).isEmpty()) << "her list has no rice";
    EXPECT_EQ(requestsTo(kGroceries).size(), 1) << "choices only redraw";

    // A member the site has no list for shows that there is nothing to buy.
    site.route("GET", kGroceries, FakeResponse::json(R"({"members":["A","B"],"family":{"Veg":[]},"per_member":{}})"));
    page->reload();
    // The reload has to be shown before B is chosen, because the earlier answer knows no such
    // member.
    waitShown(page);
    page->setMember(u"B"_s);
    EXPECT_TRUE(page->findChild<TextLabel*>(u"nothing"_s));
}

TEST_F(GroceriesPageTest, TicksStayOnTheDeviceAcrossReloadsAndEndWithThePage)
{
    signIn();
    GroceriesScreen* page = openPage();
    QList<QWidget*> spinach = rows(page, u"Spinach"_s);
    ASSERT_EQ(spinach.size(), 1);
    // Clicks the row and not its box: the whole row works as the tick. The same row widget is read
    // afterwards, so a tick changes it in place.
    QTest::mouseClick(spinach[0], Qt::LeftButton);
    EXPECT_TRUE(page->bought().contains(u"Spinach"_s));
    EXPECT_TRUE(spinach[0]->findChild<QCheckBox*>()->isChecked());
    EXPECT_TRUE(spinach[0]->findChild<TextLabel*>(u"title"_s)->font().strikeOut());

    // Counts the requests to every path, so a tick posted anywhere would make the sum below one
    // too many.
    const qsizetype posts = site.requests().size();
    page->reload();
    waitShown(page);
    EXPECT_EQ(site.requests().size(), posts + 1) << "a reload only, no tick is posted";
    EXPECT_EQ(site.requests().back().method, "GET");
    // Changes the period and then the member, so the spinach row asked for next is one from
    // another list than the one ticked.
    page->findChild<QPushButton*>(u"monthly"_s)->click();
    settle();
    QTest::mouseClick(chips(page)[1], Qt::LeftButton);
    settle();
    ASSERT_EQ(rows(page, u"Spinach"_s).size(), 1);
    EXPECT_TRUE(rows(page, u"Spinach"_s)[0]->findChild<QCheckBox*>()->isChecked())
        << "a tick belongs to the name, whatever the member and period";

    // The ticks go with the page: a new page starts with none, even though it reads the same list.
    host->back();
    settle();
    page = openPage();
    EXPECT_TRUE(page->bought().isEmpty());
    EXPECT_FALSE(rows(page, u"Spinach"_s)[0]->findChild<QCheckBox*>()->isChecked());
}

TEST_F(GroceriesPageTest, CopyPutsTheShownListOnTheClipboard)
{
    // Has to be in place before the page is opened, as nothing reloads it later. Banana has no
    // unit, so its line in the copied text ends with the bare number.
    site.route("GET", kGroceries, FakeResponse::json(R"({"members":["Asha"],"family":{
        "Vegetables":[{"name":"Spinach","weekly":0.5,"monthly":2.14,"unit":"kg"},
                      {"name":"Onion","weekly":2.0,"monthly":8.57,"unit":"kg"}],
        "Fruits":[{"name":"Banana","weekly":7,"monthly":30}]}})"));
    signIn();
    GroceriesScreen* page = openPage();
    EXPECT_TRUE(chips(page).size() == 1) << "one member: only the whole family";
    // Ticks the onion before copying: the copied text still lists it, without a mark.
    rows(page, u"Onion"_s)[0]->findChild<QCheckBox*>()->click();
    auto* copy = page->findChild<QToolButton*>(u"copy"_s);
    ASSERT_TRUE(copy);
    copy->click();
    ASSERT_EQ(desktop.clipboard.size(), 1);
    // Each category is its name followed by one line per item, with an empty line between the
    // parts. Numbers lose their trailing zero, 2.0 to 2.
    EXPECT_EQ(desktop.clipboard[0], u"Groceries — Weekly\n\nVegetables\n• Spinach — 0.5 kg\n• Onion — 2 kg\n\nFruits\n"
                                    u"• Banana — 7"_s);
    EXPECT_EQ(host->currentMessage(), u"Copied"_s);

    page->findChild<QPushButton*>(u"monthly"_s)->click();
    settle();
    // The button is looked up again after the change of period, and the text now takes the monthly
    // figures and the other heading.
    page->findChild<QToolButton*>(u"copy"_s)->click();
    EXPECT_TRUE(desktop.clipboard.last().startsWith(u"Groceries — Monthly\n\nVegetables\n• Spinach — 2.14 kg"_s));
}

TEST_F(GroceriesPageTest, AnswersThePageCannotUseShowTheErrorWithoutACopyAction)
{
    signIn();
    // Each item takes about 100 bytes, so 60,000 of them come to some six million. The broken one
    // is put at the very end, where only a reader that checks the whole list finds it.
    QByteArray huge = R"({"family":{"Veg":[)";
    for (int i = 0; i < 60000; ++i)
        huge += (i ? "," : "") + QByteArray(R"({"name":"Item )") + QByteArray::number(i) +
                R"(","weekly":1.25,"monthly":5.36,"unit":"kg","note":"padding padding padding padding"})";
    huge += R"(,{"name":"Last","weekly":"a lot"}]}})";
    // Guards the test itself: were the items made shorter, the case would no longer try a large
    // answer.
    ASSERT_GT(huge.size(), 5'000'000);
    struct Case
    {
        const char* what;
        FakeResponse answer;
        QString text;
    } cases[] = {
        {"members as a text", FakeResponse::json(R"({"members":"Asha"})"), unreadableAnswerText()},
        {"a category that is a map", FakeResponse::json(R"({"family":{"Veg":{"name":"Onion"}}})"),
         unreadableAnswerText()},
        {"an item without a name", FakeResponse::json(R"({"family":{"Veg":[{"weekly":1}]}})"), unreadableAnswerText()},
        {"five megabytes, the last item broken", FakeResponse::json(huge), unreadableAnswerText()},
        {"not signed in on the site", FakeResponse::json(R"({"detail":"Sign in again."})", 401), u"Sign in again."_s},
    };
    // Every case opens a new page, since a page that already had a list could behave differently
    // when a later load goes wrong.
    for (const Case& c : cases) {
        site.route("GET", kGroceries, c.answer);
        GroceriesScreen* page = openPage();
        ASSERT_EQ(page->state(), RemotePage::State::Failed) << c.what;
        EXPECT_EQ(*page->error(), c.text) << c.what;
        // With no list there is nothing to copy, so the action must not be offered.
        EXPECT_FALSE(page->findChild<QToolButton*>(u"copy"_s)) << c.what;
        EXPECT_FALSE(page->findChild<SectionCard*>()) << c.what;
        host->back();
        settle();
    }
    // The last case was answered with 401, and the session must outlive it.
    EXPECT_TRUE(session.signedIn());
}
