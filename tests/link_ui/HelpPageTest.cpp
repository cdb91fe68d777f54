// The help centre against the fake site's help routes: saved and fresh topics, the offline note, search,
// questions with their sources, and support tickets.

#include "LinkUi.h"
#include "screens/link/LinkWidgets.h"
#include "screens/link/VexoHelpPage.h"
#include "screens/link/VexoHelpWidgets.h"
#include "widgets/TextLabel.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Works the help page through its own fields and buttons, with a FakeLink answering the help
// routes, and reads the outcome from the topic cards, the chats and the messages. Topics come from
// three places: the built-in ones on a first visit offline, those saved by an earlier successful
// refresh, and fresh ones from the site. The tests open the page through openRefreshed(), so the
// refresh is over, well or badly, before anything is checked. Answers and tickets arrive later, so
// the tests wait for the pending state to end or for a message to appear.
QStringList cardNames(const VexoHelpPage& page)
{
    QStringList out;
    for (auto* card : page.topicCards())
        out << card->objectName();
    return out;
}

// The newest chat's answer as drawn: the first chat in the list's layout (a redraw's old chats leave the
// layout at once and wait hidden for their deletion).
QString answerText(const VexoHelpPage& page)
{
    QLayoutItem* first = page.chatList()->layout()->itemAt(0);
    auto* label = first && first->widget() ? first->widget()->findChild<TextLabel*>(u"answer"_s) : nullptr;
    // An empty layout, an item without a widget and a chat without an answer label all give an
    // empty text. An answer that is itself empty looks the same, so a test that needs the
    // difference also checks the chat's answer member.
    return label ? label->text() : QString();
}

struct HelpUi : LinkUi
{
    // Takes the site from the base class, which is fully built before this member is.
    FakeLink link{site, kFakeSiteData};

    VexoHelpPage* openRefreshed()
    {
        // Counting from the value before the visit lets the same helper serve a second visit: each
        // opening must add exactly one request, whether it succeeds or fails.
        const int before = site.count("GET", u"/api/v1/help/app/health"_s);
        auto* page = open<VexoHelpPage>();
        EXPECT_TRUE(waitFor([&] { return page->hasRefreshed(); }));
        EXPECT_EQ(site.count("GET", u"/api/v1/help/app/health"_s), before + 1);
        return page;
    }

    // Clicks without looking at the button's state. A disabled button ignores the click, which the
    // test for one question at a time relies on.
    void ask(VexoHelpPage* page, const QString& question)
    {
        page->questionField()->setText(question);
        QTest::mouseClick(page->askButton(), Qt::LeftButton);
    }
};

} // namespace

TEST(HelpPage, FreshTopicsReplaceTheBuiltInOnesAndAreShownOnTheNextVisit)
{
    HelpUi ui;
    auto* page = ui.openRefreshed();
    EXPECT_EQ(page->title(), u"🛟 Help & support"_s);
    EXPECT_FALSE(page->isOffline());
    EXPECT_TRUE(page->offlineNote()->isHidden());
    // The site gives 8 topics and the built-in set has 6, so the count alone tells which of the
    // two is on show.
    EXPECT_EQ(page->topicCards().size(), 8);
    EXPECT_TRUE(ui.prefs->contains(u"vexo.help.topics"_s));
    auto* own = page->topicCards().first();
    // The card's name joins the topic's id with whether it is open; the same kind of name ends in
    // "true" once a source chip has opened its topic.
    EXPECT_EQ(own->objectName(), u"help-health-app-false"_s);
    EXPECT_EQ(own->findChild<TextLabel*>(u"summary"_s)->text(),
              u"Nutrition, Ayurveda, Yoga, breathing and habits work offline; sign in for your health records."_s)
        << "a fresh topic under a saved one's id is drawn afresh";
    ui.host.back();

    // Offline on the next visit: the saved topics at once, and the note.
    ui.link.setHelpDown(true);
    auto* again = ui.openRefreshed();
    EXPECT_TRUE(again->isOffline());
    EXPECT_FALSE(again->offlineNote()->isHidden());
    EXPECT_EQ(again->offlineNote()->text(), u"No internet — showing the help saved on this device."_s);
    // Still 8 and not 6: the topics saved by the first visit are shown, not the built-in ones.
    EXPECT_EQ(again->topicCards().size(), 8);
}

TEST(HelpPage, FirstVisitOfflineShowsTheBuiltInTopics)
{
    HelpUi ui;
    ui.link.setHelpDown(true);
    auto* page = ui.openRefreshed();
    EXPECT_TRUE(page->isOffline());
    EXPECT_EQ(cardNames(*page).first(), u"help-health-app-false"_s);
    EXPECT_EQ(page->topicCards().size(), 6);
    // A failed refresh saves nothing, so the built-in topics are not mistaken for saved ones on a
    // later visit.
    EXPECT_FALSE(ui.prefs->contains(u"vexo.help.topics"_s));

    // Upper case and the doubled blank must not keep the search from finding the topic. A search
    // of blanks alone, below, counts as no search and shows all 6 again.
    page->searchField()->setText(u"BREATH  yoga"_s);
    EXPECT_TRUE(cardNames(*page).contains(u"help-health-app-false"_s));
    page->searchField()->setText(u"   "_s);
    EXPECT_EQ(page->topicCards().size(), 6);
}

TEST(HelpPage, AQuestionGetsAnAnswerAndItsSourcesOpenTheirTopic)
{
    HelpUi ui;
    auto* page = ui.openRefreshed();
    // This search matches nothing and is left in place on purpose for the end of the test, where
    // opening a source has to clear it to show its topic.
    page->searchField()->setText(u"zebra"_s);
    EXPECT_TRUE(page->topicCards().isEmpty());

    ui.ask(page, u"   "_s);
    EXPECT_TRUE(page->chats().isEmpty()) << "a blank question is not sent";

    const int posts = ui.site.count("POST", u"/api/v1/help/ask"_s);
    ui.ask(page, u"  How do I connect my details?  "_s);
    // Checked right after the click, before the reply can be processed: the button is disabled,
    // the field is emptied, and the question is already listed with its outer blanks removed.
    EXPECT_TRUE(page->isPending());
    EXPECT_FALSE(page->askButton()->isEnabled());
    EXPECT_TRUE(page->questionField()->text().isEmpty());
    ASSERT_EQ(page->chats().size(), 1);
    EXPECT_EQ(page->chats().first().question, u"How do I connect my details?"_s);
    ui.ask(page, u"A second one while waiting"_s);
    EXPECT_EQ(page->chats().size(), 1) << "one question at a time";

    ASSERT_TRUE(LinkUi::waitFor([&] { return !page->isPending(); }));
    EXPECT_EQ(ui.site.count("POST", u"/api/v1/help/ask"_s), posts + 1);
    EXPECT_TRUE(page->askButton()->isEnabled());
    const QString answer = answerText(*page);
    EXPECT_TRUE(answer.startsWith(u"Share your details with the other VEXO apps — "_s)) << answer.toStdString();
    // The bold marks in the site's answer are taken out instead of being shown as stars.
    EXPECT_FALSE(answer.contains(u"**"_s));

    const auto chips = page->chatList()->findChildren<TextChip*>();
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_EQ(chips.first()->text(), u"📖 Share your details with the other VEXO apps"_s);
    QTest::mouseClick(chips.first(), Qt::LeftButton);
    ASSERT_TRUE(LinkUi::waitFor([&] { return page->selectedTopic() == u"connect-apps"_s; }));
    EXPECT_TRUE(page->searchField()->text().isEmpty()) << "the search is cleared";
    const auto cards = page->topicCards();
    // All 8 topics are back, and the one that was opened has moved to the front with its steps
    // numbered.
    ASSERT_EQ(cards.size(), 8);
    EXPECT_EQ(cards.first()->objectName(), u"help-connect-apps-true"_s);
    EXPECT_TRUE(cards.first()->isOpen());
    EXPECT_TRUE(
        cards.first()->detailTexts().contains(u"1. Sign in to this app so it knows your name and date of birth."_s));
}

TEST(HelpPage, AnswersAreShownAsTheyCameOrSayWhyNot)
{
    HelpUi ui;
    auto* page = ui.openRefreshed();
    // Markup is shown literally, and only the ** marks go. An object without an answer gives an
    // empty answer and not the offline note. Status 429 counts before the body, so its "slow" is
    // never shown. A dropped connection and a reply that is no object both end in the offline
    // note.
    struct Case
    {
        const char* what;
        FakeResponse reply;
        QString shown;
    } cases[] = {
        {"markup stays text",
         FakeResponse::json(R"({"answer":"<b>Bold</b> & <a href='https://x.example'>link</a> **done**"})"),
         u"<b>Bold</b> & <a href='https://x.example'>link</a> done"_s},
        {"no answer member", FakeResponse::json(R"({"sources":"none"})"), QString()},
        {"rate limited", FakeResponse::json(R"({"answer":"slow"})", 429),
         u"Too many requests — please try again later."_s},
        {"no reply", FakeResponse::drop(), u"No internet — showing the help saved on this device."_s},
        {"a list", FakeResponse::json(R"(["a"])"), u"No internet — showing the help saved on this device."_s},
    };
    for (const auto& c : cases) {
        ui.site.route("POST", u"/api/v1/help/ask"_s, c.reply);
        ui.ask(page, QString::fromUtf8(c.what));
        ASSERT_TRUE(LinkUi::waitFor([&] { return !page->isPending(); })) << c.what;
        // The answer must be set even where its text is empty; that is what tells an empty reply
        // from a question still waiting.
        ASSERT_TRUE(page->chats().first().answer) << c.what;
        EXPECT_EQ(answerText(*page), c.shown) << c.what;
    }
    EXPECT_EQ(page->chats().size(), 5);
    EXPECT_EQ(page->chats().last().question, u"markup stays text"_s) << "newest first";

    // No new question is asked. The newest chat, "a list", was answered with the application's own
    // note, and that note has to be drawn again in Tamil.
    AppLang::instance().set(u"ta"_s);
    EXPECT_EQ(answerText(*page), u"இணையம் இல்லை — இந்தச் சாதனத்தில் சேமித்த உதவி காட்டப்படுகிறது."_s)
        << "our own answer follows the language";
}

TEST(HelpPage, TicketsShowTheirNumberOrWhyNot)
{
    HelpUi ui;
    auto* page = ui.openRefreshed();

    auto send = [&](const QString& name, const QString& contact, const QString& message) {
        // Clears the message of the ticket before, or the wait below would end on it and return
        // the wrong text.
        ui.freshMessages();
        VexoContactDialog* dialog = page->contactSupport();
        EXPECT_TRUE(dialog->nameEdit()->text().isEmpty()) << "the form starts empty";
        dialog->nameEdit()->setText(name);
        dialog->contactEdit()->setText(contact);
        dialog->messageEdit()->setPlainText(message);
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        EXPECT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
        return ui.message();
    };

    // The name is optional, so an empty one is sent. The blanks around the phone number are
    // removed before it reaches the site.
    EXPECT_EQ(send(QString(), u" 98450 12345 "_s, u" The reminders do not ring. "_s),
              u"Thank you — we will reply on your phone or email. Ticket no. VX-1001"_s);
    ASSERT_EQ(ui.link.tickets().size(), 1);
    EXPECT_EQ(ui.link.tickets().first().contact, u"98450 12345"_s);
    // Tickets two to five get the numbers VX-1002 to VX-1005, each put together from "VX-100" and
    // i. The sixth meets the site's limit and has a message of its own.
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(send(u"Asha"_s, u"a@b.in"_s, u"Again"_s),
                  u"Thank you — we will reply on your phone or email. Ticket no. VX-100"_s + QString::number(i));
    EXPECT_EQ(send(u"Asha"_s, u"a@b.in"_s, u"Sixth"_s), u"Too many requests — please try again later."_s);

    // An error status with a readable body and a dropped connection give the same message; only
    // the limit is reported differently.
    ui.site.route("POST", u"/api/v1/help/ticket"_s, FakeResponse::json(R"({"ok":false,"error":"no"})", 400));
    EXPECT_EQ(send(u"Asha"_s, u"a@b.in"_s, u"Hi"_s), u"Could not send — please try again."_s);
    ui.site.route("POST", u"/api/v1/help/ticket"_s, FakeResponse::drop());
    EXPECT_EQ(send(u"Asha"_s, u"a@b.in"_s, u"Hi"_s), u"Could not send — please try again."_s);

    // Cancel sends nothing.
    const int posts = ui.site.count("POST", u"/api/v1/help/ticket"_s);
    VexoContactDialog* dialog = page->contactSupport();
    dialog->contactEdit()->setText(u"a@b.in"_s);
    dialog->messageEdit()->setPlainText(u"x"_s);
    dialog->reject();
    // Gives an unwanted request time to arrive before the count is compared.
    QTest::qWait(50);
    EXPECT_EQ(ui.site.count("POST", u"/api/v1/help/ticket"_s), posts);
}

// A ticket the site would refuse (no phone or e-mail, no message) is not sent, and the form stays with everything
// typed in it, saying why; once it is complete, Send sends it.
TEST(HelpPage, ARefusedTicketKeepsTheFormAndItsValuesAndSaysWhyInIt)
{
    HelpUi ui;
    auto* page = ui.openRefreshed();
    const QString why = u"Please write your message and a phone number or email."_s;
    // Blanks and line breaks alone count as nothing written, so "  " is no contact and "\n \n" is
    // no message.
    struct Case
    {
        const char* what;
        QString contact;
        QString message;
    } cases[] = {
        {"no contact", u"  "_s, u"The reminders do not ring."_s},
        {"no message", u"a@b.in"_s, u"\n \n"_s},
        {"neither", QString(), QString()},
    };
    for (const Case& c : cases) {
        VexoContactDialog* dialog = page->contactSupport();
        // Each round opens a new form, so a reason shown in the round before must not be visible
        // yet.
        ASSERT_FALSE(dialog->refusal()->isVisible()) << c.what;
        dialog->nameEdit()->setText(u"Asha"_s);
        dialog->contactEdit()->setText(c.contact);
        dialog->messageEdit()->setPlainText(c.message);
        QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
        // Leaves time for the form to close or a ticket to go out, so that the checks below would
        // notice either.
        QTest::qWait(50);
        EXPECT_TRUE(dialog->isVisible()) << c.what << ": the form stays";
        EXPECT_EQ(dialog->name(), u"Asha"_s) << c.what;
        // The fields keep exactly what was typed, blanks included; a refusal must not tidy them.
        EXPECT_EQ(dialog->contact(), c.contact) << c.what;
        EXPECT_EQ(dialog->message(), c.message) << c.what;
        EXPECT_TRUE(dialog->refusal()->isVisible()) << c.what;
        EXPECT_EQ(dialog->refusal()->text(), why) << c.what;
        // The focus has to stay inside the form. A null focus widget is accepted too, because Qt
        // reports none when no window of the application is active.
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()) || !QApplication::focusWidget()) << c.what;
        dialog->reject();
        QTest::qWait(50);
    }
    EXPECT_EQ(ui.site.count("POST", u"/api/v1/help/ticket"_s), 0) << "nothing was sent";

    // Sends once without a contact, then adds only that. The name and message are not typed again,
    // so the ticket that arrives shows that they outlasted the refusal.
    VexoContactDialog* dialog = page->contactSupport();
    dialog->nameEdit()->setText(u"Asha"_s);
    dialog->messageEdit()->setPlainText(u"The reminders do not ring."_s);
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_TRUE(dialog->isVisible());
    dialog->contactEdit()->setText(u"98450 12345"_s);
    ui.freshMessages();
    QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(LinkUi::waitFor([&] { return !ui.message().isEmpty(); }));
    // The number is the first one, so none of the refused attempts used up a ticket.
    EXPECT_EQ(ui.message(), u"Thank you — we will reply on your phone or email. Ticket no. VX-1001"_s);
    ASSERT_EQ(ui.link.tickets().size(), 1);
    EXPECT_EQ(ui.link.tickets().first().message, u"The reminders do not ring."_s) << "what was typed is what went";
    EXPECT_EQ(ui.link.tickets().first().name, u"Asha"_s);
}
