// The records page as a whole: which body it shows, the subject chips, what a failed action leaves on
// screen, which sections an action draws again, and summaries no server should send.

#include "RecordsUi.h"
#include "screens/SignInCard.h"
#include "widgets/PageList.h"
#include "widgets/Progress.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace recordstest;
using Section = RecordsScreen::Section;

namespace {

const QString kSummary = u"/api/v1/health/summary"_s;

QList<QPushButton*> chips(RecordsScreen* screen)
{
    QList<QPushButton*> out;
    for (QPushButton* b : screen->findChildren<QPushButton*>(u"subject"_s))
        if (b->isVisibleTo(screen))
            out << b;
    return out;
}

} // namespace

TEST_F(RecordsScreenTest, TheBodyFollowsTheSessionAndTheSummary)
{
    // Signed out: only the sign-in card, whatever the store holds.
    open(QString());
    EXPECT_EQ(screen->state(), RecordsScreen::State::SignedOut);

    // The first read fails: the error and "Try again"; the retry shows the spinner, then the records.
    site.route("GET", kSummary, FakeResponse::json(R"({"detail":"Down for maintenance"})", 503));
    ASSERT_TRUE(await(session.login(u"asha"_s, u"asha-demo-1"_s)).ok);
    await(records.refresh());
    settle();
    EXPECT_EQ(screen->state(), RecordsScreen::State::Error);
    EXPECT_EQ(screen->findChild<TextLabel*>(u"error"_s)->text(), u"Down for maintenance"_s);

    site.route("GET", kSummary, [this](const RecordedRequest& r) {
        return FakeResponse::json(json::dumpBytes(fake.summaryFor(u"asha"_s, r.queryValue(u"subject"_s)))).after(100);
    });
    screen->findChild<QPushButton*>(u"retry"_s)->click();
    EXPECT_EQ(screen->state(), RecordsScreen::State::Loading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state() == RecordsScreen::State::Data; }, 20'000));
    settle();
    EXPECT_TRUE(shownTexts(screen->section(Section::Profile)).contains(u"Penicillin"_s));

    // A later read that fails leaves the records on screen and says nothing.
    site.route("GET", kSummary, FakeResponse::drop());
    await(records.refresh());
    settle();
    EXPECT_EQ(screen->state(), RecordsScreen::State::Data);
    EXPECT_TRUE(shownTexts(screen->section(Section::Profile)).contains(u"Penicillin"_s));

    // Signed out while a summary is held: the card again.
    await(session.logout());
    settle();
    EXPECT_EQ(screen->state(), RecordsScreen::State::SignedOut);
}

// A summary that is no JSON object read as an empty one and drew every section's empty state: it is a read
// failure, with "Try again".
TEST_F(RecordsScreenTest, ASummaryThatIsNoObjectShowsTheReadFailure)
{
    ASSERT_TRUE(await(session.login(u"asha"_s, u"asha-demo-1"_s)).ok);
    for (const QByteArray& body : {QByteArray("[1,2,3]"), QByteArray("42"), QByteArray(R"("summary")")}) {
        SCOPED_TRACE(body.toStdString());
        site.route("GET", kSummary, FakeResponse::json(body));
        await(records.refresh());
        screen = new RecordsScreen(ctx);
        host.setHome(screen);
        settle();
        EXPECT_EQ(screen->state(), RecordsScreen::State::Error);
        EXPECT_EQ(screen->findChild<TextLabel*>(u"error"_s)->text(), u"The server's answer could not be read."_s);
        EXPECT_TRUE(screen->findChild<QPushButton*>(u"retry"_s)->isVisibleTo(screen));
        EXPECT_TRUE(session.signedIn());
    }
}

TEST_F(RecordsScreenTest, ChipsChooseWhoseRecordsAreShown)
{
    open();
    QList<QPushButton*> row = chips(screen);
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(row[0]->text(), u"Asha Rao (me)"_s);
    EXPECT_TRUE(row[0]->isChecked());
    EXPECT_EQ(row[1]->text(), u"Kamala Rao"_s);
    EXPECT_FALSE(row[1]->isChecked());

    site.route("GET", kSummary, [this](const RecordedRequest& r) {
        return FakeResponse::json(json::dumpBytes(fake.summaryFor(u"asha"_s, r.queryValue(u"subject"_s)))).after(150);
    });
    QWidget* top = screen->findChild<QWidget*>(u"recordsTop"_s);
    QWidget* profile = screen->section(Section::Profile);
    const QPoint profileAt = profile->mapTo(screen, QPoint());
    row[1]->click();
    settle();
    // Until the read ends the sections still show her own records, under the busy bar: it stands in the gap
    // under the top row, as wide as it, and moves nothing.
    auto* busy = screen->findChild<LinearProgress*>(u"busy"_s);
    EXPECT_TRUE(busy->isVisibleTo(screen));
    EXPECT_GT(busy->y(), top->geometry().bottom());
    EXPECT_LT(busy->geometry().bottom(), profile->mapTo(busy->parentWidget(), QPoint()).y());
    EXPECT_EQ(busy->x(), top->x());
    EXPECT_EQ(busy->width(), top->width());
    EXPECT_EQ(profile->mapTo(screen, QPoint()), profileAt);
    EXPECT_TRUE(shownTexts(screen->section(Section::Profile)).contains(u"Penicillin"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !records.loading(); }, 20'000));
    settle();
    EXPECT_FALSE(busy->isVisibleTo(screen));
    EXPECT_EQ(site.requests().back().queryValue(u"subject"_s), u"mother"_s);
    EXPECT_TRUE(shownTexts(screen->section(Section::Profile)).contains(u"Sulfa drugs"_s));
    row = chips(screen);
    ASSERT_EQ(row.size(), 2);
    EXPECT_TRUE(row[1]->isChecked());

    // Her mother's actions carry her key, and back to her own.
    menuEntry(screen->section(Section::Symptoms)->findChild<QToolButton*>(u"rowMenu"_s), u"resolve"_s)->trigger();
    nextToast();
    EXPECT_EQ(lastPost()->form.first(), (QPair<QString, QString>(u"subject"_s, u"mother"_s)));
    chips(screen)[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !records.loading() && records.subject() == u"self"_s; }, 20'000));
    settle();
    EXPECT_TRUE(shownTexts(screen->section(Section::Profile)).contains(u"Penicillin"_s));
}

// Without chips the page starts with the links, the refresh button at their end: no row stands empty but for it.
TEST_F(RecordsScreenTest, OnePersonHasNoChipsAndNoRowLeftForThem)
{
    const LoginResult first = await(session.login(u"ravi"_s, u"ravi-demo-2"_s));
    ASSERT_TRUE(first.mfaToken);
    ASSERT_TRUE(await(session.verifyMfa(*first.mfaToken, u"123456"_s)).ok);
    open(QString());
    EXPECT_EQ(screen->state(), RecordsScreen::State::Data);
    EXPECT_TRUE(chips(screen).isEmpty());
    settle();
    auto* refresh = screen->findChild<QToolButton*>(u"refresh"_s);
    QWidget* links = screen->section(Section::Links);
    ASSERT_TRUE(refresh && links);
    auto span = [this](QWidget* w) {
        const int top = w->mapTo(screen, QPoint(0, 0)).y();
        return std::pair{top, top + w->height()};
    };
    const auto [linksTop, linksBottom] = span(links);
    const auto [refreshTop, refreshBottom] = span(refresh);
    EXPECT_LT(refreshTop, linksBottom) << "the refresh button stands beside the links";
    EXPECT_GT(refreshBottom, linksTop) << "the refresh button stands beside the links";
    EXPECT_LE(linksTop, refreshTop + 4) << "nothing above the links but the page's margin";
}

TEST_F(RecordsScreenTest, AFailedActionSaysWhyAndKeepsThePage)
{
    open();
    // Only the answer that never comes runs against a short time-out: on a loaded machine a real answer can take
    // longer than that, and would then read as a network failure.
    Api::Limits shortWait;
    shortWait.requestTimeout = std::chrono::milliseconds(300);
    shortWait.transferTimeout = std::chrono::milliseconds(300);
    const QString symptomPath = u"/lms/health/symptom/%1/delete"_s.arg(idOf("symptoms"));
    const struct
    {
        const char* name;
        FakeResponse answer;
        QString shown;
        bool reads;         // the summary is read again afterwards
        bool hangs = false; // the site never answers
    } cases[] = {
        {"refused", FakeResponse::json(R"({"ok":false,"error":"Not today."})"), u"Not today."_s, true},
        {"refused without a word", FakeResponse::json(R"({"ok":false})"), u"Could not save"_s, true},
        {"server error", FakeResponse::json(R"({"detail":"Server is down"})", 500), u"Server is down"_s, false},
        {"bare error status", FakeResponse::html("<h1>Bad gateway</h1>", 502), u"Something went wrong (502)."_s, false},
        {"no answer", FakeResponse::drop(), RecordsStore::networkText(), false},
        {"too slow", FakeResponse::hang(), RecordsStore::networkText(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session.api().setLimits(c.hangs ? shortWait : Api::Limits{});
        site.route("POST", symptomPath, c.answer);
        const std::array<int, RecordsScreen::kSections> builds = screen->builds();
        const int reads = summaryReads();
        menuEntry(screen->section(Section::Symptoms)->findChild<QToolButton*>(u"rowMenu"_s), u"delete"_s)->trigger();
        EXPECT_EQ(nextToast(), c.shown);
        EXPECT_EQ(summaryReads(), reads + (c.reads ? 1 : 0));
        EXPECT_EQ(screen->state(), RecordsScreen::State::Data);
        EXPECT_EQ(screen->builds(), builds) << "what was on screen stays";
    }
    site.releaseHeld(FakeResponse::drop());
    session.api().setLimits(Api::Limits{});

    // A form action refused with a 401 ends the session: the sign-in card returns.
    site.route("POST", u"/lms/health/vital/add"_s, FakeResponse::json(R"({"detail":"Session expired."})", 401));
    section(Section::Vitals)->headerAction()->click();
    fill(openForm(screen), u"value"_s, u"62"_s);
    ASSERT_TRUE(openForm(screen)->save());
    EXPECT_EQ(nextToast(), u"Session expired."_s);
    EXPECT_FALSE(session.signedIn());
    EXPECT_EQ(screen->state(), RecordsScreen::State::SignedOut);
}

TEST_F(RecordsScreenTest, ThePageOpensWithWhatShowsAndDrawsTheRestRightAfter)
{
    ASSERT_TRUE(await(session.login(u"asha"_s, u"asha-demo-1"_s)).ok);
    await(records.refresh());
    host.resize(1000, 500);
    screen = new RecordsScreen(ctx);
    host.setHome(screen);
    host.show();
    // Before the first frame: the top of the page only.
    const auto built = [this](Section s) { return screen->builds()[size_t(s)]; };
    EXPECT_EQ(built(Section::Profile), 1);
    EXPECT_EQ(built(Section::Documents), 0);
    EXPECT_EQ(built(Section::Share), 0);
    // A section asked for is drawn at once.
    ASSERT_NE(screen->section(Section::Share), nullptr);
    EXPECT_EQ(built(Section::Share), 1);

    // From the first frame on the rest follows, a few sections a turn, until every section is there, once, each
    // in its place down the page.
    settle();
    drawWhole();
    for (int n : screen->builds())
        EXPECT_EQ(n, 1);
    int y = -1;
    for (int i = 0; i < RecordsScreen::kSections; ++i) {
        QWidget* s = screen->section(Section(i));
        ASSERT_TRUE(s && s->isVisibleTo(screen)) << i;
        EXPECT_GT(s->mapTo(screen, QPoint(0, 0)).y(), y) << i;
        y = s->mapTo(screen, QPoint(0, s->height())).y();
    }
}

TEST_F(RecordsScreenTest, HeavyListsAreWholeAndInOrderOnceTheFirstFrameIsDrawn)
{
    // More medicines and documents than their sections build at first: the rest follow in parts, after the first
    // ones, also when a re-read draws one of the lists again while its parts are still to come.
    const auto summaryWith = [](const std::string& document) {
        Json summary = Json::object();
        summary["subject"] = "self";
        summary["reminders"] = Json::array();
        for (int i = 1; i <= 30; ++i)
            summary["reminders"].push_back(Json{{"id", i},
                                                {"name", "Medicine " + std::to_string(i)},
                                                {"doses", {{"slots", Json::array({Json{{"slot", "08:00"}}})}}}});
        summary["records"] = Json::array();
        // As many documents as the section lists.
        for (int i = 1; i <= 30; ++i)
            summary["records"].push_back(Json{{"id", 100 + i}, {"title", document + " " + std::to_string(i)}});
        return summary;
    };
    // The labels of a section's entries, each shown below the one before.
    const auto entries = [this](Section place, const QString& name) {
        QStringList out;
        int y = -1;
        for (QWidget* entry : screen->section(place)->findChildren<QWidget*>(name)) {
            if (auto* row = qobject_cast<recordsui::RecordRow*>(entry))
                out << row->title();
            else if (auto* menu = entry->findChild<QToolButton*>(u"rowMenu"_s))
                out << menu->accessibleName();
            EXPECT_TRUE(entry->isVisibleTo(screen)) << out.join(u", "_s).toStdString();
            EXPECT_GT(entry->mapTo(screen, QPoint(0, 0)).y(), y) << out.join(u", "_s).toStdString();
            y = entry->mapTo(screen, QPoint(0, entry->height())).y();
        }
        return out;
    };
    const auto numbered = [](const QString& pattern, int count) {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << pattern.arg(i);
        return out;
    };
    site.route("GET", kSummary, FakeResponse::json(json::dumpBytes(summaryWith("Report"))));
    open();
    EXPECT_EQ(entries(Section::Reminders, u"reminder"_s), numbered(u"Options for Medicine %1"_s, 30));
    EXPECT_EQ(entries(Section::Documents, u"document"_s), numbered(u"Report %1"_s, 30));

    // Read again with the page just opened, then once more with other documents before their parts are done.
    screen = new RecordsScreen(ctx);
    host.setHome(screen);
    settle(1);
    ASSERT_NE(screen->section(Section::Documents), nullptr);
    site.route("GET", kSummary, FakeResponse::json(json::dumpBytes(summaryWith("Scan"))));
    await(records.refresh());
    drawWhole();
    EXPECT_EQ(entries(Section::Reminders, u"reminder"_s), numbered(u"Options for Medicine %1"_s, 30));
    EXPECT_EQ(entries(Section::Documents, u"document"_s), numbered(u"Scan %1"_s, 30));
}

TEST_F(RecordsScreenTest, AnActionDrawsAgainOnlyTheSectionsItChanged)
{
    open();
    const std::array<int, RecordsScreen::kSections> before = screen->builds();
    for (int n : before)
        EXPECT_EQ(n, 1);
    QWidget* profile = screen->section(Section::Profile);
    menuEntry(screen->section(Section::Symptoms)->findChild<QToolButton*>(u"rowMenu"_s), u"resolve"_s)->trigger();
    nextToast();
    std::array<int, RecordsScreen::kSections> expected = before;
    ++expected[size_t(Section::Symptoms)];
    EXPECT_EQ(screen->builds(), expected);
    EXPECT_EQ(screen->section(Section::Profile), profile);

    // A new language draws everything again, from the same summary.
    AppLang::instance().set(u"hi"_s);
    settle();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(screen->builds()[i], expected[i] + 1) << i;
    EXPECT_EQ(screen->state(), RecordsScreen::State::Data);
}

TEST_F(RecordsScreenTest, SummariesNoServerShouldSendDrawAPageOrTheError)
{
    ASSERT_TRUE(await(session.login(u"asha"_s, u"asha-demo-1"_s)).ok);
    QString huge(100000, u'x');
    Json wrong = Json::object();
    Json nulls = Json::object();
    for (const char* key : {"profile", "insights", "coach", "vitals", "vital_kinds", "bmi", "bmi_note", "reminders",
                            "daily", "today", "steps_goal", "steps_discount", "symptoms", "goals", "records",
                            "record_kinds", "sync_keys", "shares", "subjects"}) {
        wrong[key] = (std::string(key) == "bmi_note" || std::string(key) == "coach") ? Json(42) : Json("text");
        nulls[key] = nullptr;
    }
    Json odd = Json::parse(R"json({
        "subjects":[{"key":"self","name":"<b>Asha</b>"},"x",{"key":7}],
        "profile":{"dob":"not a date","height_cm":{"a":1},"notes":[1]},
        "insights":[{"level":["alert"],"text":{"t":1}},{"text":"<a href='x'>click</a>\u0007"}],
        "coach":{"text":null},
        "vitals":[{"kind":"weight","logs":"none","latest":{}},{"logs":[{"value":"a"},{"id":"1; DROP","value":1}]}],
        "reminders":[{"id":"../1","name":"A","doses":{"adherence":{"pct":"90"},"slots":[{"slot":{"x":1}},"y"]}}],
        "daily":{"rows":[{"id":1.5,"steps":"many"}],"avg_steps":[1]},
        "today":{"steps":"lots"},"steps_goal":"x",
        "symptoms":[{"severity":"3","status":7}],
        "goals":[{"pct":"45","current":1}],
        "records":[{"id":-1,"mime":9,"orig_name":null}],
        "sync_keys":[{"url":"javascript:alert(1)"}],
        "shares":[{"url":42,"scope":["full"]}]
    })json");
    odd["coach"]["text"] = json::fromString(huge);
    odd["insights"].push_back(Json{{"text", huge.toStdString()}});
    Json many = Json::object();
    many["vitals"] = Json::array();
    Json logs = Json::array();
    for (int i = 0; i < 3000; ++i)
        logs.push_back(Json{{"id", i}, {"value", 60 + i % 7}, {"at", "2026-01-01T08:00:00"}});
    many["vitals"].push_back(Json{{"kind", "weight"}, {"label", huge.toStdString()}, {"logs", logs}});

    const struct
    {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"empty", "{}"},
        {"every member null", json::dumpBytes(nulls)},
        {"every member of the wrong type", json::dumpBytes(wrong)},
        {"odd entries", json::dumpBytes(odd)},
        {"huge", json::dumpBytes(many)},
        {"a list", "[1,2,3]"},
        {"not UTF-8", "{\"profile\":{\"notes\":\"\xff\xfe\"}}"},
        {"not JSON", "<html>oops</html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site.route("GET", kSummary, FakeResponse::json(c.body));
        await(records.refresh());
        screen = new RecordsScreen(ctx);
        host.setHome(screen);
        settle();
        ASSERT_TRUE(screen->state() == RecordsScreen::State::Data || screen->state() == RecordsScreen::State::Error);
        if (screen->state() == RecordsScreen::State::Data) {
            for (int i = 0; i < RecordsScreen::kSections; ++i)
                EXPECT_NE(screen->section(Section(i)), nullptr) << "section " << i;
        }
    }
    // Server text is shown as it is, never read as markup.
    site.route("GET", kSummary, FakeResponse::json(json::dumpBytes(odd)));
    await(records.refresh());
    settle();
    EXPECT_TRUE(shownTexts(screen->section(Section::Insights)).contains(u" <a href='x'>click</a> "_s));
    EXPECT_EQ(chips(screen).value(0)->text(), u"<b>Asha</b> (me)"_s);
    EXPECT_TRUE(screen->section(Section::Reminders)->findChildren<QToolButton*>(u"rowMenu"_s).isEmpty())
        << "an id that is no whole number never goes into a path";
}
