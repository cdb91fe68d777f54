// The Auto Menu page against the fake site: requests and their races, the conditions sheet, editing, saving,
// and answers the page cannot use.

#include "screens/diet/MenuScreen.h"

#include "DietFixture.h"
#include "engine/diet/DietAnswers.h"
#include "widgets/BottomSheet.h"
#include "widgets/FoodPicker.h"
#include "widgets/LoadStates.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the menu page inside a real page host against a fake site, and checks both what it asks
// for and what it makes of the answers. A test signs in, opens the page, acts on it through its
// public methods or its buttons, then waits for a signal or a state before it reads the recorded
// requests and the page. Where a test needs a certain answer it replaces the site's route before
// the action, and that answer stays in force for later requests until the route is replaced again.
const QString kMenu = u"/api/v1/health/menu"_s;
const QString kMenuSave = u"/lms/health/menu/save"_s;

class MenuPageTest : public DietFixture
{
protected:
    // Does not wait for the first answer, so the tests of unusable answers can wait for Failed
    // instead of Shown.
    MenuScreen* open()
    {
        auto* page = new MenuScreen(ctx);
        host->push(page);
        return page;
    }

    // Also waits until no request is running, so the next answered signal belongs to what the test
    // does next. The check is an EXPECT because a fatal assertion cannot stand in a function that
    // returns a value; the page is returned even if the wait ran out.
    MenuScreen* openShown()
    {
        MenuScreen* page = open();
        EXPECT_TRUE(waitUntil([&] { return page->state() == MenuScreen::State::Shown && !page->isLoading(); }));
        return page;
    }

    // Counting starts when this is called. Call it straight after the action, before anything runs
    // the event loop: an answer that came earlier is not counted, and the wait would then run for
    // its full 20 seconds.
    static bool waitAnswered(MenuScreen* page, int count = 1)
    {
        QSignalSpy spy(page, &MenuScreen::answered);
        return QTest::qWaitFor([&] { return spy.count() >= count; }, 20'000);
    }

    // A menu answer as the fake site serves it, marked so a test can tell which request it answered.
    Json served(const QString& mark)
    {
        Json answer = await(session.api().getPairs(menuRequestPairs(u"self"_s, MenuChoices())));
        answer["cuisine"] = mark.toStdString();
        return answer;
    }

    // An empty list gives a null text, so a request that was never sent fails the comparison in
    // the test instead of reading the back of an empty list.
    static QString lastQuery(const QList<RecordedRequest>& requests, const char* key)
    {
        return requests.isEmpty() ? QString() : requests.back().queryValue(QString::fromLatin1(key));
    }
};

} // namespace

TEST_F(MenuPageTest, AsksWithTheChoicesAndAnotherMenuRaisesTheSeed)
{
    signIn();
    MenuScreen* page = openShown();
    const auto first = requestsTo(kMenu);
    ASSERT_EQ(first.size(), 1);
    // The whole raw query is compared, so the order of the pairs and the empty season count too.
    // There is no cset in it because no conditions have been chosen yet.
    EXPECT_EQ(first[0].rawQuery, "subject=self&seed=0&season=&goal=maintain&activity=moderate&gender=f&stage=none");
    EXPECT_EQ(page->choices().season, u"summer"_s) << "the answer's season becomes the choice";
    EXPECT_EQ(page->subtitle(), u"Asha Rao"_s);

    // Each click raises the seed by one from 0, so the second request after the opening one
    // carries 2. The wait between the clicks is needed because a click on the disabled button
    // would be lost.
    QTest::mouseClick(page->anotherButton(), Qt::LeftButton);
    EXPECT_FALSE(page->anotherButton()->isEnabled()) << "disabled while a request runs";
    ASSERT_TRUE(waitAnswered(page));
    QTest::mouseClick(page->anotherButton(), Qt::LeftButton);
    ASSERT_TRUE(waitAnswered(page));
    EXPECT_EQ(lastQuery(requestsTo(kMenu), "seed"), u"2"_s);
    EXPECT_EQ(lastQuery(requestsTo(kMenu), "season"), u"summer"_s);
    EXPECT_EQ(page->answer()->cuisine, u"West Indian"_s) << "the third of the fixture's day menus";

    // With a menu shown a failure keeps it, and its choices, on screen without a message.
    site.route("GET", kMenu, FakeResponse::html("<h1>Down</h1>", 500));
    // The choice is taken over when the page asks, not when the answer comes: goal reads loss
    // below although no menu for it ever arrived.
    page->choose(u"goal"_s, u"loss"_s);
    ASSERT_TRUE(waitAnswered(page));
    EXPECT_EQ(page->state(), MenuScreen::State::Shown);
    EXPECT_EQ(page->answer()->cuisine, u"West Indian"_s);
    EXPECT_EQ(page->choices().goal, u"loss"_s);
    EXPECT_FALSE(page->isBusy()) << "no thin bar once the request ended";
    EXPECT_EQ(host->currentMessage(), QString());
}

TEST_F(MenuPageTest, OnlyTheAnswerToTheLatestRequestIsShown)
{
    signIn();
    MenuScreen* page = openShown();
    // Both bodies are taken before the route is replaced, since served() needs the fake site's own
    // answer.
    const QByteArray late = json::dumpBytes(served(u"First change"_s));
    const QByteArray latest = json::dumpBytes(served(u"Second change"_s));
    site.route("GET", kMenu, [&](const RecordedRequest& r) {
        // The first change is held back; the second is answered at once.
        return r.queryValue(u"goal"_s) == u"maintain"_s ? FakeResponse::hang() : FakeResponse::json(latest);
    });

    // There is no wait between the two changes, so the second request starts while the first is
    // still open. The first still asks with the goal maintain and is held; the second asks with
    // gain and gets the body marked "Second change".
    page->choose(u"gender"_s, u"m"_s);
    page->choose(u"goal"_s, u"gain"_s);
    ASSERT_TRUE(waitAnswered(page));
    EXPECT_EQ(page->answer()->cuisine, u"Second change"_s);
    EXPECT_FALSE(page->isLoading());
    // One held request proves that the older one is still open, so releasing it further down
    // really is a late arrival.
    ASSERT_EQ(site.held(), 1);
    const auto asked = requestsTo(kMenu);
    // The latest request carries both changes: a choice counts for the next request even when its
    // own has not been answered.
    EXPECT_EQ(lastQuery(asked, "gender"), u"m"_s);
    EXPECT_EQ(lastQuery(asked, "goal"), u"gain"_s);

    // The older answer arrives last and is dropped.
    QSignalSpy answered(page, &MenuScreen::answered);
    EXPECT_EQ(site.releaseHeld(FakeResponse::json(late)), 1);
    // Once no call is pending and the events are worked off, a wrongly accepted answer would have
    // reached the page. A count of 0 then means that it was dropped, not that it is still on its
    // way.
    ASSERT_TRUE(waitUntil([&] { return session.api().pending() == 0; }));
    settle();
    EXPECT_EQ(answered.count(), 0);
    EXPECT_EQ(page->answer()->cuisine, u"Second change"_s);
    EXPECT_EQ(page->choices().gender, u"m"_s);
}

TEST_F(MenuPageTest, AFailedSaveKeepsTheEditsAndSaysWhy)
{
    signIn();
    MenuScreen* page = openShown();
    const double before = page->meals()[0].items[0].grams;
    // The first item of the first meal. One step is 10 grams, which the checks against before + 10
    // rely on.
    page->stepUp(0, 0);
    EXPECT_TRUE(page->isChanged());
    settle();
    EXPECT_TRUE(page->findChild<TextLabel*>(u"changed"_s)->isVisible()) << "the mark shows";

    // The refusal stands in the body, with no error status given, so the page has to read ok to
    // know that nothing was saved.
    site.route("POST", kMenuSave, FakeResponse::json(R"({"ok":false,"error":"The plan could not be saved."})"));
    // One spy serves all three saves. It keeps the earlier signals, so each result is read from
    // last(), whose first argument tells whether the save succeeded.
    QSignalSpy finished(page, &MenuScreen::saveFinished);
    page->saveAs(u"Mine"_s);
    ASSERT_TRUE(finished.wait(20'000));
    EXPECT_FALSE(finished.last().at(0).toBool());
    EXPECT_EQ(host->currentMessage(), u"The plan could not be saved."_s);
    EXPECT_TRUE(page->isChanged()) << "the mark stays while nothing was kept";
    EXPECT_EQ(page->meals()[0].items[0].grams, before + 10);
    settle();
    EXPECT_TRUE(page->findChild<TextLabel*>(u"changed"_s)->isVisible());

    const RecordedRequest posted = requestsTo(kMenuSave).back();
    QStringList keys;
    for (const auto& [k, v] : posted.form)
        keys << k;
    // The order of the fields matters here: index 6 is the section of the first item and index 8
    // its grams, posted as a whole number. A field put in before them would shift the check below.
    EXPECT_EQ(keys.mid(0, 7),
              (QStringList{u"subject"_s, u"name"_s, u"gender"_s, u"activity"_s, u"goal"_s, u"stage"_s, u"section"_s}));
    EXPECT_EQ(posted.form[8].second, QString::number(qRound(before + 10))) << "the edited grams are posted";

    // A server that answers with a page instead of the form's answer has not saved either.
    site.route("POST", kMenuSave, FakeResponse::html("<h1>Server error</h1>", 500));
    page->saveAs(u"Mine"_s);
    ASSERT_TRUE(finished.wait(20'000));
    EXPECT_FALSE(finished.last().at(0).toBool());
    EXPECT_TRUE(page->isChanged());
    EXPECT_EQ(host->currentMessage().isEmpty(), false);

    // Only a confirmed save clears the mark; the two failed ones above left it set.
    site.route("POST", kMenuSave, FakeResponse::json(R"({"ok":true})"));
    page->saveAs(u"Mine"_s);
    ASSERT_TRUE(finished.wait(20'000));
    EXPECT_TRUE(finished.last().at(0).toBool());
    EXPECT_FALSE(page->isChanged());
}

TEST_F(MenuPageTest, ConditionsAreChosenOnTheSheet)
{
    signIn();
    MenuScreen* page = openShown();
    EXPECT_EQ(page->answer()->condKeys, QStringList{u"anaemia"_s}) << "from her health profile";

    // Unselecting the only condition and applying sends the empty choice.
    page->chooseConditions();
    BottomSheet* sheet = host->topSheet();
    ASSERT_TRUE(sheet);
    // Chips are recognised by their conditionKey property and not by their label. Other buttons of
    // the sheet lack the property, so it reads as an empty text and they are passed over.
    for (QPushButton* chip : sheet->findChildren<QPushButton*>())
        if (chip->property("conditionKey").toString() == u"anaemia"_s)
            chip->click();
    sheet->findChild<QPushButton*>(u"apply"_s)->click();
    ASSERT_TRUE(waitAnswered(page));
    const RecordedRequest none = requestsTo(kMenu).back();
    // cset=1 without any cond says that conditions were chosen and that there are none. Without
    // cset the site would take them from the health profile again, so an empty choice needs the
    // flag.
    EXPECT_EQ(none.queryValue(u"cset"_s), u"1"_s);
    EXPECT_TRUE(none.queryValue(u"cond"_s).isNull());
    EXPECT_TRUE(page->answer()->condKeys.isEmpty());

    page->chooseConditions();
    sheet = host->topSheet();
    // The choice is empty at this point, so both chips start unselected and a click selects them.
    for (QPushButton* chip : sheet->findChildren<QPushButton*>())
        if (chip->property("conditionKey").toString() == u"pcos"_s || chip->property("conditionKey") == u"diabetes"_s)
            chip->click();
    sheet->findChild<QPushButton*>(u"apply"_s)->click();
    ASSERT_TRUE(waitAnswered(page));
    QStringList conds;
    const RecordedRequest asked = requestsTo(kMenu).back();
    // Each condition is sent as a cond pair of its own, so the pairs are walked to collect them
    // all; one lookup by key gives a single text.
    for (const auto& [k, v] : asked.query)
        if (k == u"cond"_s)
            conds << v;
    EXPECT_EQ(conds, (QStringList{u"diabetes"_s, u"pcos"_s})) << "in the order of the sheet";

    page->chooseConditions();
    host->topSheet()->findChild<QPushButton*>(u"useProfile"_s)->click();
    ASSERT_TRUE(waitAnswered(page));
    EXPECT_TRUE(requestsTo(kMenu).back().queryValue(u"cset"_s).isNull()) << "back to the health profile";
    // nullopt means that nothing was chosen and the profile applies. It must stay distinct from an
    // empty list, which means no conditions at all.
    EXPECT_EQ(page->choices().conditions, std::nullopt);
}

TEST_F(MenuPageTest, FoodsAddedToAMealScaleWithTheirPortion)
{
    signIn();
    MenuScreen* page = openShown();
    // The food is appended, so the count before adding is also its index afterwards; stepUp and
    // remove below use it that way.
    const size_t items = page->meals()[1].items.size();
    page->addFood(1);
    FoodPickerDialog* picker = nullptr;
    // The picker may appear only after addFood has returned, hence the wait. The assignment inside
    // the condition keeps the pointer once it is found.
    ASSERT_TRUE(waitUntil([&] { return (picker = page->findChild<FoodPickerDialog*>()) != nullptr; }));
    // Capitals find "Ragi", so the search ignores case, and the single match makes row 0 the right
    // one.
    picker->searchField()->setText(u"RAGI"_s);
    ASSERT_EQ(picker->listed().size(), 1u);
    picker->selectRow(0);
    picker->portionField()->setText(u"150"_s);
    ASSERT_TRUE(picker->add());
    settle();

    ASSERT_EQ(page->meals()[1].items.size(), items + 1);
    const MenuItem& added = page->meals()[1].items.back();
    EXPECT_EQ(added.name, u"Ragi"_s);
    const double per100 = 320.7; // the fixture's ragi
    // 150 g is 1.5 times the values per 100 g: 320.7 × 1.5 = 481.05 kcal. The tolerance of 0.5
    // leaves room for rounding.
    EXPECT_NEAR(itemAmount(added, "kcal"), per100 * 1.5, 0.5);
    EXPECT_EQ(added.prep, std::nullopt);
    EXPECT_TRUE(page->isChanged());
    page->stepUp(1, int(items));
    // One step makes 160 g of it, so 320.7 × 1.6 = 513.12 kcal. The item is read anew after the
    // change.
    EXPECT_NEAR(itemAmount(page->meals()[1].items.back(), "kcal"), per100 * 1.6, 0.5);
    page->remove(1, int(items));
    EXPECT_EQ(page->meals()[1].items.size(), items);
}

TEST_F(MenuPageTest, AnswersThePageCannotUseShowTheErrorWithTryAgain)
{
    signIn();
    // Taken once from the fake site's own route. The two helpers change a copy of it, so the cases
    // do not add up and each fails by its one missing or altered member.
    const Json good = served(u"Good"_s);
    auto without = [&good](const char* member) {
        Json a = good;
        a.erase(member);
        return json::dumpBytes(a);
    };
    auto with = [&good](const char* member, const Json& value) {
        Json a = good;
        a[member] = value;
        return json::dumpBytes(a);
    };
    Json badItem = good;
    // The id is still all digits but a text in the JSON. The page has to refuse it and not convert
    // it.
    badItem["meals"][0]["items"][0]["food"]["id"] = "1042";
    // The expected text depends on the kind of failure: an error status gives a text with its
    // number, a body that cannot be used gives the unreadable text, and silence gives the network
    // text.
    struct Case
    {
        const char* what;
        FakeResponse answer;
        QString text;
    } cases[] = {
        {"a server error page", FakeResponse::html("<html><body>Internal error</body></html>", 500),
         u"Something went wrong (500)."_s},
        {"a list", FakeResponse::json("[1,2]"), unreadableAnswerText()},
        {"no seasons", FakeResponse::json(without("seasons")), unreadableAnswerText()},
        {"no season to choose", FakeResponse::json(with("seasons", Json::array())), unreadableAnswerText()},
        {"no stages to choose", FakeResponse::json(with("stages", Json::array())), unreadableAnswerText()},
        {"meals of the wrong type", FakeResponse::json(with("meals", "none")), unreadableAnswerText()},
        {"a food id that is a text", FakeResponse::json(json::dumpBytes(badItem)), unreadableAnswerText()},
        {"no target", FakeResponse::json(without("target")), unreadableAnswerText()},
        {"no answer at all", FakeResponse::hang(), RecordsStore::networkText()},
    };
    for (const Case& c : cases) {
        // Only the answer that never comes waits for the time-out; the rest keep the usual limits, so a slow
        // machine does not turn them into time-outs.
        session.api().setLimits(c.answer.mode == FakeResponse::Mode::Hang ? shortLimits() : Api::Limits{});
        site.route("GET", kMenu, c.answer);
        // Every case gets a new page. One that already shows a menu would keep it after a failure
        // and never reach Failed.
        MenuScreen* page = open();
        ASSERT_TRUE(waitUntil([&] { return page->state() == MenuScreen::State::Failed; })) << c.what;
        EXPECT_EQ(*page->error(), c.text) << c.what;
        auto* retry = page->findChild<RetryView*>();
        ASSERT_TRUE(retry && retry->isVisible()) << c.what;
        EXPECT_EQ(retry->button()->text(), u"Try again"_s);
        EXPECT_FALSE(page->findChild<SectionCard*>()) << c.what << ": nothing half drawn";
        host->back();
        settle();
    }

    // Try again asks anew and shows the menu.
    session.api().setLimits(Api::Limits{});
    site.route("GET", kMenu, FakeResponse::html("<h1>Busy</h1>", 503));
    MenuScreen* page = open();
    ASSERT_TRUE(waitUntil([&] { return page->state() == MenuScreen::State::Failed; }));
    // Replacing the route changes nothing on the page by itself; it asks again only when the
    // button is clicked.
    site.route("GET", kMenu, FakeResponse::json(json::dumpBytes(good)));
    QTest::mouseClick(page->findChild<RetryView*>()->button(), Qt::LeftButton);
    EXPECT_EQ(page->state(), MenuScreen::State::Loading) << "the spinner while it asks";
    ASSERT_TRUE(waitUntil([&] { return page->state() == MenuScreen::State::Shown; }));
    EXPECT_EQ(page->answer()->cuisine, u"Good"_s);
    EXPECT_TRUE(page->findChild<SectionCard*>(u"forWhom"_s));
}

TEST_F(MenuPageTest, ARefusedSessionEndsTheSignIn)
{
    signIn();
    // A 401 is handled apart from other error statuses: the page shows the detail text of the
    // body, not a text with the number, and the session is signed out.
    site.route("GET", kMenu, FakeResponse::json(R"({"detail":"Your session has ended."})", 401));
    MenuScreen* page = open();
    ASSERT_TRUE(waitUntil([&] { return page->state() == MenuScreen::State::Failed; }));
    EXPECT_FALSE(session.signedIn());
    EXPECT_EQ(*page->error(), u"Your session has ended."_s);
}
