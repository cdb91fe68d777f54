/*
 * Drives a client's Sessions tab through its widgets and checks the outcome twice, in the stored
 * JSON and in the text the cards show. A test adds a client or starts from a ready book, opens the
 * tab through the fixture, works the session dialog and its date picker, then reads the client
 * back. The expected dates count on the clock standing at 10 May 2024 until a test moves it. Two
 * rules run through the cases: a picked day is stored as that same day whatever the local zone,
 * and sessions left alone keep their stored text.
 */
#include "ClientsUi.h"
#include "habits/HabitLang.h"
#include "screens/clients/SessionsTab.h"
#include "screens/yoga/YogaKit.h"
#include "widgets/Pickers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <ctime>

namespace {

// The process's local zone for one test, set back afterwards.
class ZoneScope final
{
public:
    // The old value, and whether there was one, are read in the initialiser list, before the body
    // overwrites TZ. Read any later, they would hold the test's own zone.
    explicit ZoneScope(const char* zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library goes on using the zone it last worked out, so it is told to read TZ again
        // after each change.
        tzset();
    }
    ~ZoneScope()
    {
        // An unset TZ and an empty one both come back as empty bytes, yet they need not select the
        // same zone. The flag decides between putting a value back and removing the variable.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would set TZ back a second time at the end of its own life, possibly in the middle of
    // another scope.
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

class Sessions : public ClientsUi
{
protected:
    // Gives null instead of asserting, since gtest's ASSERT macros need a function returning void.
    // The tests assert the pointer before they use it.
    SessionsTab* openSessions(const QString& id)
    {
        ClientScreen* page = openClient(id);
        if (!page)
            return nullptr;
        page->setCurrentTab(ClientScreen::Sessions);
        settle();
        return page->sessions();
    }
    // Picks a day in the date picker the button opens.
    void pick(QPushButton* button, const QDate& day)
    {
        click(button);
        auto* picker = dialog<DatePickerDialog>();
        // A fatal failure here leaves only this helper; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(picker);
        picker->calendar()->setSelectedDate(day);
        picker->accept();
        settle();
    }
};

TEST_F(Sessions, SavingTheDialogAtOnceStoresAYogaClassOfTodayAndKeepsTheNextDay)
{
    const Client asha = addClient(u"Asha"_s);
    // Set before the dialog is used, to show that a session saved with an empty "next" leaves the
    // client's own next day alone.
    change(asha.id, [](Client& c) { c.next = u"2024-05-12"_s; });
    SessionsTab* tab = openSessions(asha.id);
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->showsEmptyState());
    EXPECT_EQ(tab->headingText(), u"Next session: 2024-05-12"_s);
    click(tab->addButton());
    SessionDialog* d = dialog<SessionDialog>();
    ASSERT_TRUE(d);
    click(d->saveButton());
    const Client saved = client(asha.id);
    ASSERT_EQ(saved.sessions.list().size(), 1u);
    // Comparing the whole text fixes the order of the keys and the defaults of an untouched dialog
    // as well: 45 minutes, a feel of 3 and empty strings.
    EXPECT_EQ(
        json::dump(saved.sessions.first()),
        uR"({"date":"2024-05-10","kind":"Yoga class","minutes":45,"feel":3,"notes":"","homework":"","next":""})"_s);
    EXPECT_EQ(saved.next, u"2024-05-12"_s);
    EXPECT_FALSE(tab->showsEmptyState());
    EXPECT_EQ(tab->cardTitles(), QStringList{u"2024-05-10 · Yoga class · 45 min"_s});
    EXPECT_EQ(tab->cardLines(), QStringList{u"Felt: 3/5"_s});
}

TEST_F(Sessions, ANextDaySetInTheDialogBecomesTheClientsNextAndItIsDueOnThatDay)
{
    const Client asha = addClient(u"Asha"_s);
    SessionsTab* tab = openSessions(asha.id);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->headingText(), u"No next session set"_s);
    click(tab->addButton());
    SessionDialog* d = dialog<SessionDialog>();
    ASSERT_TRUE(d);
    d->kindBox()->setCurrentIndex(3);
    // Words are no number, so the minutes are stored as 0, and the card title then leaves them
    // out.
    d->minutesField()->setText(u" twenty "_s);
    // Chips count from 0 and feelings from 1: chip(3) is stored as 4 and shown as 4/5.
    click(d->feelChips()->chip(3));
    d->homeworkField()->setPlainText(u"  Walk daily  "_s);
    pick(d->setNextButton(), QDate(2024, 5, 17));
    EXPECT_EQ(d->next(), u"2024-05-17"_s);
    click(d->saveButton());
    EXPECT_EQ(json::dump(client(asha.id).sessions.first()),
              uR"({"date":"2024-05-10","kind":"Consultation","minutes":0,"feel":4,"notes":"",)"_s
              uR"("homework":"Walk daily","next":"2024-05-17"})"_s);
    EXPECT_EQ(client(asha.id).next, u"2024-05-17"_s);
    EXPECT_EQ(tab->headingText(), u"Next session: 2024-05-17"_s);
    EXPECT_EQ(tab->cardTitles(), QStringList{u"2024-05-10 · Consultation"_s}) << "no minutes";
    EXPECT_EQ(tab->cardLines(), QStringList{u"Felt: 4/5\nHomework: Walk daily"_s});

    // India is 5:30 ahead of UTC, so 18:30 on the 16th is exactly midnight there, the first moment
    // of the 17th. A due check by the UTC date would still find nobody due.
    clock.setNow(QDateTime(QDate(2024, 5, 16), QTime(18, 30), Qt::UTC)); // the 17th in India
    top<ClientScreen>()->goBack();
    settle();
    EXPECT_EQ(list->dueChips(), QStringList{asha.id});
}

TEST_F(Sessions, KindsAreShownTranslatedAndStoredInEnglishAndRemovingTheLastShowsTheEmptyState)
{
    // Stands before the page is opened, so the dialog and the cards are built with Hindi in force.
    const habitfixtures::LangScope hindi(u"hi"_s);
    const Client asha = addClient(u"Asha"_s);
    change(asha.id, [](Client& c) { c.next = u"2024-05-20"_s; });
    SessionsTab* tab = openSessions(asha.id);
    ASSERT_TRUE(tab);
    click(tab->addButton());
    SessionDialog* d = dialog<SessionDialog>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kindBox()->itemText(1), u"प्राणायाम सत्र"_s);
    d->kindBox()->setCurrentIndex(1);
    click(d->saveButton());
    EXPECT_EQ(json::text(client(asha.id).sessions.first(), "kind"), u"Breathing session"_s);
    EXPECT_TRUE(tab->cardTitles().value(0).contains(u"प्राणायाम सत्र"_s));

    ASSERT_EQ(tab->removeButtons().size(), 1);
    click(tab->removeButtons()[0]);
    EXPECT_TRUE(client(asha.id).sessions.empty());
    EXPECT_TRUE(tab->showsEmptyState());
    EXPECT_EQ(client(asha.id).next, u"2024-05-20"_s) << "a removal leaves the next day";
    EXPECT_TRUE(tab->headingText().contains(u"2024-05-20"_s));
}

// The day picked used to be stored as its noon in the local zone carried over to India, which is the next
// day everywhere west of UTC-06:30.
TEST_F(Sessions, TheDayPickedIsTheDayStoredInEveryZone)
{
    // One zone far behind India, one far ahead and India itself. In Kiritimati, at UTC+14,
    // midnight on 20 March is 15:30 on the 19th in India, so converting by midnight would fail
    // there just as converting by noon fails in Los Angeles.
    for (const char* zone : {"America/Los_Angeles", "Pacific/Kiritimati", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        const ZoneScope scope(zone);
        if (QByteArray(zone) == "America/Los_Angeles") {
            // Noon in Los Angeles in March is 19:00 UTC, which is 00:30 on the 21st in India. If
            // TZ had not taken hold, this round could pass without testing anything.
            ASSERT_EQ(istYmd(QDateTime(QDate(2024, 3, 20), QTime(12, 0))), u"2024-03-21"_s)
                << "the zone is in effect: noon here is already tomorrow in India";
        }
        const Client c = addClient(QString::fromLatin1(zone));
        SessionsTab* tab = openSessions(c.id);
        ASSERT_TRUE(tab);
        click(tab->addButton());
        SessionDialog* d = dialog<SessionDialog>();
        ASSERT_TRUE(d);
        pick(d->changeDateButton(), QDate(2024, 3, 20));
        pick(d->setNextButton(), QDate(2024, 12, 31));
        EXPECT_EQ(d->date(), u"2024-03-20"_s);
        click(d->saveButton());
        EXPECT_EQ(json::text(client(c.id).sessions.first(), "date"), u"2024-03-20"_s);
        EXPECT_EQ(json::text(client(c.id).sessions.first(), "next"), u"2024-12-31"_s);
        top<ClientScreen>()->goBack();
        settle();
    }
}

TEST_F(Sessions, TheDatePickerStartsOnTheDayShownAndCancellingChangesNothing)
{
    const Client asha = addClient(u"Asha"_s);
    SessionsTab* tab = openSessions(asha.id);
    ASSERT_TRUE(tab);
    click(tab->addButton());
    SessionDialog* d = dialog<SessionDialog>();
    click(d->changeDateButton());
    auto* picker = dialog<DatePickerDialog>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2024, 5, 10));
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2100, 1, 1));
    picker->reject();
    settle();
    click(d->setNextButton());
    picker = dialog<DatePickerDialog>();
    ASSERT_TRUE(picker);
    // With no next day chosen yet, the picker proposes one a week after the session: 10 May plus 7
    // days. It stays a proposal, as next() is still empty after the cancel.
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2024, 5, 17));
    picker->reject();
    settle();
    EXPECT_EQ(d->date(), u"2024-05-10"_s);
    EXPECT_EQ(d->next(), QString());
    d->reject();
    settle();
    EXPECT_TRUE(client(asha.id).sessions.empty());
}

// The sessions are kept as the text they are stored in and changed in it: a session removed or added on the page
// must be stored as the changed list's compact text, and a client whose sessions nobody opened written back as it
// was stored, byte for byte.
TEST_F(Sessions, SessionsRemovedAndAddedOnThePageAreStoredByteForByteAndOthersAsTheyWere)
{
    // The sessions are joined on with + and not passed through arg(), so their text goes in
    // exactly as written.
    const auto clientText = [](const char* id, const char* name, const QString& sessions) -> QString {
        return u"{\"id\":\"%1\",\"name\":\"%2\",\"phone\":\"\",\"age\":\"\",\"goal\":\"\",\"notes\":\"\",\"next\":\"\","_s
                   .arg(QLatin1String(id), QLatin1String(name)) +
               uR"("cautions":[],"plan_name":"","yoga":[],"breath":[],"habits":[],"sessions":)"_s + sessions +
               uR"(,"created":"2024-01-02"})"_s;
    };
    // The notes and homework are full of commas, brackets, braces and escaped quotes. Code that
    // looks for the end of a session without minding strings would cut this one in the wrong
    // place.
    const QString first = uR"({"date":"2024-05-03","kind":"Yoga class","minutes":45,"feel":3,"notes":"a, b] c}",)"
                          uR"("homework":"say \"no\", \\ then ,","next":""})"_s;
    const QString middle = uR"({"date":"2024-05-02","kind":"Consultation","minutes":30,"feel":2,"notes":"मीना 🙂",)"
                           uR"("homework":"","next":"2024-05-09"})"_s;
    // Minutes of 1.5 must survive as a fraction, both in the stored text and in the card title.
    const QString last = uR"({"date":"2024-05-01","kind":"Yoga class","minutes":1.5,"feel":4,"notes":"[{,}]",)"
                         uR"("homework":"","next":""})"_s;
    // Client 1 holds the same three sessions but is never opened, so each comparison also covers
    // the text of a client nobody touched.
    const QString untouched = clientText("1", "Ravi", u"["_s + first + u","_s + middle + u","_s + last + u"]"_s);
    const auto stored = [&](const QString& ashaSessions) -> QString {
        return u"["_s + untouched + u","_s + clientText("2", "Asha", ashaSessions) + u"]"_s;
    };
    restartWithBook(stored(u"["_s + first + u","_s + middle + u","_s + last + u"]"_s));

    SessionsTab* tab = openSessions(u"2"_s);
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->removeButtons().size(), 3);
    click(tab->removeButtons()[1]);
    EXPECT_EQ(tab->cardTitles(),
              (QStringList{u"2024-05-03 · Yoga class · 45 min"_s, u"2024-05-01 · Yoga class · 1.5 min"_s}));
    restart();
    EXPECT_EQ(prefs->string(ClientStore::clientsKey), stored(u"["_s + first + u","_s + last + u"]"_s));

    // The earlier tab belonged to the page before the restart, so it is fetched again.
    tab = openSessions(u"2"_s);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->cardLines().value(0), u"Felt: 3/5\na, b] c}\nHomework: say \"no\", \\ then ,"_s);
    // With the middle session gone, index 1 is now the 1.5 minute one.
    click(tab->removeButtons().value(1));
    click(tab->addButton());
    SessionDialog* d = dialog<SessionDialog>();
    ASSERT_TRUE(d);
    click(d->saveButton());
    restart();
    const QString added = uR"({"date":"2024-05-10","kind":"Yoga class","minutes":45,"feel":3,"notes":"",)"
                          uR"("homework":"","next":""})"_s;
    // The new session stands in front of the older one, and only one of the original three is
    // left.
    EXPECT_EQ(prefs->string(ClientStore::clientsKey), stored(u"["_s + added + u","_s + first + u"]"_s));
    EXPECT_EQ(store->clientsText(), prefs->string(ClientStore::clientsKey));
}
