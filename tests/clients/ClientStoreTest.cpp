/*
 * Checks how ClientStore reads, changes and saves the book of clients, mostly by comparing the
 * exact text under its preference keys. A store must have finished init() before its changes are
 * saved; open() sees to that, and reopening the preferences and then opening a new store plays the
 * part of a restart. A book that cannot be read whole is copied aside before the first save, and
 * the notice about it can be taken once. Separate tests cover the Indian calendar day, the form of
 * new ids, and SessionList, which edits a list of sessions as text.
 */
#include "store/ClientStore.h"

#include "support/Await.h"
#include "support/FakeClock.h"
#include "support/TempPrefs.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The keys are spelled out here, so a store that began to use other keys would fail these tests
// instead of quietly losing sight of books already stored.
const QString clientsKey = u"coach.clients"_s;
const QString nameKey = u"coach.name"_s;

// 2024-05-10 09:00 in India.
QDateTime istMorning()
{
    // India is 5 hours 30 minutes ahead of UTC, so 03:30 UTC is 09:00 there, on the same date.
    return QDateTime(QDate(2024, 5, 10), QTime(3, 30), Qt::UTC);
}

// The preferences and the clock are members, so they outlive every store a test body opens on
// them. The clock stands still until a test moves it, which makes the created dates predictable.
class ClientStoreTest : public ::testing::Test
{
protected:
    // Awaits init() before handing the store out, so the book has been read and changes made
    // through the result can be saved.
    std::unique_ptr<ClientStore> open()
    {
        auto store = std::make_unique<ClientStore>(*prefs, clock);
        await(store->init());
        return store;
    }
    // Writes past the store, to plant what a store will read later or to overwrite what it has
    // saved. The assertion ends only this helper.
    void put(const QString& key, const QString& text) { ASSERT_TRUE(prefs->commit(PrefBatch().setString(key, text))); }
    // A missing key gives "<absent>", so it can be told from a key that holds an empty text. The
    // test that clears the practitioner's name relies on this.
    QString stored(const QString& key) { return prefs->string(key).value_or(u"<absent>"_s); }
    static QStringList names(const ClientStore& store)
    {
        QStringList out;
        for (const Client& c : store.clients())
            out << c.name;
        return out;
    }

    TempPrefs prefs;
    FakeClock clock{istMorning()};
};

} // namespace

TEST_F(ClientStoreTest, AddedClientsAreStoredNewestFirstWithTheirFourteenMembersAndSurviveARestart)
{
    auto store = open();
    EXPECT_TRUE(store->isLoaded());
    QSignalSpy changed(store.get(), &ClientStore::changed);
    const ClientStore::Added first = await(store->add(u"  Asha Rao \t"_s));
    const ClientStore::Added second = await(store->add(u"Ravi"_s));
    EXPECT_TRUE(first.saved && second.saved);
    // One signal for each client added.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(first.client.name, u"Asha Rao"_s);
    EXPECT_EQ(first.client.created, u"2024-05-10"_s);
    EXPECT_FALSE(first.client.id.isEmpty());
    EXPECT_NE(first.client.id, second.client.id);
    EXPECT_EQ(names(*store), (QStringList{u"Ravi"_s, u"Asha Rao"_s}));

    const auto book = json::parse(stored(clientsKey));
    ASSERT_TRUE(book.ok() && book->is_array() && book->size() == 2);
    QStringList members;
    // Index 1 is Asha, the older client, because each added client goes to the front of the book.
    for (auto it = (*book)[1].begin(); it != (*book)[1].end(); ++it)
        members << QString::fromStdString(it.key());
    // The members are compared as a list, so their order in the stored text counts as well as
    // their names.
    EXPECT_EQ(members,
              (QStringList{u"id"_s, u"name"_s, u"phone"_s, u"age"_s, u"goal"_s, u"notes"_s, u"next"_s, u"cautions"_s,
                           u"plan_name"_s, u"yoga"_s, u"breath"_s, u"habits"_s, u"sessions"_s, u"created"_s}));
    // The whole text is compared, which also fixes the compact form without spaces and that empty
    // members are written out rather than left off.
    EXPECT_EQ(json::dump((*book)[1]),
              u"{\"id\":\""_s + first.client.id +
                  uR"(","name":"Asha Rao","phone":"","age":"","goal":"","notes":"","next":"",)"_s
                  uR"("cautions":[],"plan_name":"","yoga":[],"breath":[],"habits":[],)"_s
                  uR"("sessions":[],"created":"2024-05-10"})"_s);

    prefs.reopen();
    auto again = open();
    EXPECT_EQ(names(*again), (QStringList{u"Ravi"_s, u"Asha Rao"_s}));
    EXPECT_EQ(*again->byId(first.client.id), first.client);
}

TEST_F(ClientStoreTest, StoredMembersAreReadKeyByKey)
{
    struct Case
    {
        const char* stored;
        std::function<void(const Client&)> check;
    } cases[] = {
        {R"({"id":7,"name":"Meena","age":42,"next":null})",
         [](const Client& c) {
             // Numbers become their text, 7 giving "7" and 42 giving "42". A null next and a phone
             // that is not there at all both read as empty.
             EXPECT_EQ(c.id, u"7"_s);
             EXPECT_EQ(c.age, u"42"_s);
             EXPECT_EQ(c.next, QString());
             EXPECT_EQ(c.phone, QString());
         }},
        {R"({"name":"A","cautions":["Diabetes",5]})",
         [](const Client& c) {
             EXPECT_EQ(c.cautions, (QStringList{u"Diabetes"_s, u"5"_s}));
         }},
        {R"({"name":"B","cautions":null,"sessions":"yesterday","yoga":[3,{"pose":"tree","secs":30,"side":"left"}]})",
         [](const Client& c) {
             EXPECT_TRUE(c.cautions.isEmpty());
             // Text where the sessions list belongs reads as no sessions and does not fail the
             // client.
             EXPECT_TRUE(c.sessions.empty());
             // The bare 3 is dropped because only objects are kept in yoga. The object comes
             // through whole, with its "side" member.
             ASSERT_EQ(c.yoga.size(), 1u);
             EXPECT_EQ(json::dump(c.yoga[0]), uR"({"pose":"tree","secs":30,"side":"left"})"_s);
         }},
    };
    for (const auto& c : cases) {
        const auto parsed = json::parse(QString::fromUtf8(c.stored));
        ASSERT_TRUE(parsed.ok()) << c.stored;
        const auto client = Client::fromJson(*parsed);
        ASSERT_TRUE(client.ok()) << c.stored;
        c.check(client.value());
    }
    // Text in place of the cautions list fails the whole client, unlike null, which reads as an
    // empty list in the case above.
    EXPECT_FALSE(Client::fromJson(*json::parse(u"{\"cautions\":\"Diabetes\"}"_s)).ok());
}

// One unreadable client used to empty the whole book, and the next save wrote that empty book over it.
TEST_F(ClientStoreTest, AnUnreadableClientKeepsTheOthersAndItsStoredTextIsKeptAsideBeforeTheNextSave)
{
    // Four elements: Asha and Chitra can be read, the second has text for its cautions, and the
    // third is no object. That gives two names and an unreadable count of 2.
    const QString book = uR"([{"id":"1","name":"Asha"},{"id":"2","name":"Bad","cautions":"Diabetes"},)"_s
                         uR"("not a client",{"id":"3","name":"Chitra"}])"_s;
    put(clientsKey, book);
    auto store = open();
    EXPECT_EQ(names(*store), (QStringList{u"Asha"_s, u"Chitra"_s}));
    EXPECT_EQ(store->unreadableCount(), 2);
    EXPECT_TRUE(store->takeUnreadableNotice());
    EXPECT_FALSE(store->takeUnreadableNotice()) << "the user is told once";
    EXPECT_EQ(stored(clientsKey), book) << "loading writes nothing";
    EXPECT_FALSE(prefs->contains(clientsKey + u".broken"_s));

    // Adding a client is the first change after the load, so its save is the one that must put the
    // stored text aside first.
    ASSERT_TRUE(await(store->add(u"Devi"_s)).saved);
    EXPECT_EQ(stored(clientsKey + u".broken"_s), book);
    prefs.reopen();
    auto again = open();
    EXPECT_EQ(names(*again), (QStringList{u"Devi"_s, u"Asha"_s, u"Chitra"_s}));
    // The save wrote only clients that can be read, so the new store finds nothing wrong, while
    // the copy stays as it was.
    EXPECT_FALSE(again->takeUnreadableNotice());
    EXPECT_EQ(stored(clientsKey + u".broken"_s), book);
}

TEST(ClientStoreLoad, AWhollyUnreadableBookIsKeptAsideNeverOverAnEarlierCopy)
{
    // Written straight into the file: what no text write can store.
    const auto rawText = [](TempPrefs& prefs, const QByteArray& bytes) {
        const QString connection = u"raw"_s;
        {
            // Both the database handle and the query live in this inner scope. They have to be
            // gone before removeDatabase(), since Qt warns when a connection is removed while
            // still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
            db.setDatabaseName(prefs.file());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // UPDATE changes only a row that exists already, so the caller first stores an
            // ordinary text under the key.
            ASSERT_TRUE(q.prepare(u"UPDATE prefs SET value = ? WHERE key = ?"_s));
            // Bound as a QByteArray, so the bytes reach the file without passing through a
            // QString, which would replace the invalid ones.
            q.addBindValue(bytes);
            q.addBindValue(clientsKey);
            ASSERT_TRUE(q.exec());
        }
        QSqlDatabase::removeDatabase(connection);
    };
    const auto text = [](TempPrefs& prefs, const QString& value) {
        ASSERT_TRUE(prefs->commit(PrefBatch().setString(clientsKey, value)));
    };
    struct Case
    {
        const char* what;
        std::function<void(TempPrefs&)> store;
    } cases[] = {
        {"an object", [&](TempPrefs& p) { text(p, uR"({"id":"1","name":"Asha"})"_s); }},
        {"no JSON", [&](TempPrefs& p) { text(p, uR"([{"id":"1","name":"Asha"})"_s); }},
        {"an integer", [&](TempPrefs& p) { ASSERT_TRUE(p->commit(PrefBatch().setInt(clientsKey, 42))); }},
        {"invalid UTF-8",
         [&](TempPrefs& p) {
             text(p, u"[]"_s);
             rawText(p, QByteArray("\xff\xfe[{\"id\":\"1\"}]"));
         }},
    };
    FakeClock clock{istMorning()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh preferences for each case, so a copy set aside in one cannot take the key that the
        // next one expects to be free.
        TempPrefs prefs;
        // Occupies the first key for copies, so the store has to choose ".broken.2" and leave this
        // text alone.
        ASSERT_TRUE(prefs->commit(PrefBatch().setString(clientsKey + u".broken"_s, u"an earlier copy"_s)));
        c.store(prefs);
        // Read as a PrefValue and not as a string, because one case stores an integer. The copy
        // must equal the value as stored, type included.
        const std::optional<PrefValue> before = prefs->value(clientsKey);
        ClientStore store(*prefs, clock);
        await(store.init());
        EXPECT_TRUE(store.clients().isEmpty());
        EXPECT_TRUE(store.takeUnreadableNotice());
        ASSERT_TRUE(await(store.add(u"Asha"_s)).saved);
        EXPECT_EQ(prefs->string(clientsKey + u".broken"_s), u"an earlier copy"_s);
        EXPECT_EQ(prefs->value(clientsKey + u".broken.2"_s), before);
        EXPECT_EQ(store.clients().size(), 1);
    }
}

TEST_F(ClientStoreTest, DueClientsAreThoseWhoseNextDayIsTodayOrEarlierComparedAsText)
{
    // As text, "2024-5-9" sorts after "2024-05-10", since '5' is greater than '0' at the first
    // digit of the month, so e is not due. The empty next of d would sort before every date, yet
    // it is left out too.
    put(clientsKey,
        uR"([{"id":"a","next":"2024-05-10"},{"id":"b","next":"2024-05-09"},{"id":"c","next":"2024-05-11"},)"_s
        uR"({"id":"d","next":""},{"id":"e","next":"2024-5-9"},{"id":"f","next":"2023-12-31"}])"_s);
    // 18:29 UTC on the 10th is still the 10th in India; 18:30 is the 11th.
    clock.setNow(QDateTime(QDate(2024, 5, 10), QTime(18, 29, 59), Qt::UTC));
    auto store = open();
    QStringList due;
    for (const Client& c : store->due())
        due << c.id;
    EXPECT_EQ(due, (QStringList{u"a"_s, u"b"_s, u"f"_s}));
    clock.setNow(QDateTime(QDate(2024, 5, 10), QTime(18, 30), Qt::UTC));
    // At 18:30 UTC the Indian day becomes the 11th, so c joins a, b and f. The same store gives
    // the new answer, which shows that due() asks the clock on each call.
    EXPECT_EQ(store->due().size(), 4);
}

TEST(IstYmd, TheDayTurnsAtHalfPastSixteenUtc)
{
    // Adding 5:30 to 18:30 UTC gives midnight, so the day changes there; 20:00 on 31 December is
    // already 01:30 on 1 January. New York is five hours behind UTC in January, which makes 13:30
    // there the same turning point. The year 999 is written without a leading zero.
    struct Case
    {
        QDateTime moment;
        const char* day;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(18, 29, 59), Qt::UTC), "2024-01-31"},
        {QDateTime(QDate(2024, 1, 31), QTime(18, 30, 0), Qt::UTC), "2024-02-01"},
        {QDateTime(QDate(2024, 12, 31), QTime(20, 0), Qt::UTC), "2025-01-01"},
        // The same moment, written in another zone, is the same Indian day.
        {QDateTime(QDate(2024, 1, 31), QTime(13, 29), QTimeZone(QByteArrayLiteral("America/New_York"))), "2024-01-31"},
        {QDateTime(QDate(2024, 1, 31), QTime(13, 30), QTimeZone(QByteArrayLiteral("America/New_York"))), "2024-02-01"},
        {QDateTime(QDate(999, 3, 1), QTime(0, 0), Qt::UTC), "999-03-01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(istYmd(c.moment), QString::fromLatin1(c.day)) << c.moment.toString(Qt::ISODate).toStdString();
}

TEST_F(ClientStoreTest, SessionsGoFirstAndOnlyANonEmptyNextMovesTheNextDay)
{
    auto store = open();
    // add() returns the client it made; the test changes that copy, and update() carries the
    // change into the store.
    Client c = await(store->add(u"Asha"_s)).client;
    c.next = u"2024-05-20"_s;
    ASSERT_TRUE(await(store->update(c)));
    const auto entry = [](const char* date, const char* next) {
        return Json{{"date", date}, {"kind", "Yoga class"}, {"minutes", 45}, {"feel", 3},
                    {"notes", ""},  {"homework", ""},       {"next", next}};
    };
    // The client is looked up again for each call, so the session is added to what the store holds
    // now and not to the copy made earlier.
    ASSERT_TRUE(await(store->addSession(*store->byId(c.id), entry("2024-05-10", ""))));
    // The empty next of the session leaves the 20th of May in place; the session added after it
    // names the 1st of June and moves the date.
    EXPECT_EQ(store->byId(c.id)->next, u"2024-05-20"_s);
    ASSERT_TRUE(await(store->addSession(*store->byId(c.id), entry("2024-05-11", "2024-06-01"))));
    const Client* held = store->byId(c.id);
    EXPECT_EQ(held->next, u"2024-06-01"_s);
    const Json sessions = held->sessions.list();
    ASSERT_EQ(sessions.size(), 2u);
    // The session added last comes first in the list, which puts the one of the 10th at index 1.
    EXPECT_EQ(json::text(sessions[0], "date"), u"2024-05-11"_s);
    EXPECT_EQ(
        json::dump(sessions[1]),
        uR"({"date":"2024-05-10","kind":"Yoga class","minutes":45,"feel":3,"notes":"","homework":"","next":""})"_s);
}

TEST_F(ClientStoreTest, RemovingSavesAlwaysAndAnUpdateOfARemovedClientBringsNothingBack)
{
    auto store = open();
    const Client asha = await(store->add(u"Asha"_s)).client;
    const Client ravi = await(store->add(u"Ravi"_s)).client;
    QSignalSpy changed(store.get(), &ClientStore::changed);
    // Planted so that a save can be noticed: if removing an unknown id skipped the write, this
    // text would still be there.
    put(clientsKey, u"overwritten by the next save"_s);
    EXPECT_TRUE(await(store->remove(u"nobody"_s)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(clientsKey), store->clientsText());

    ASSERT_TRUE(await(store->remove(asha.id)));
    changed.clear();
    const QString before = stored(clientsKey);
    Client detached = asha;
    // Stands for an editor that still holds a client after it has been removed elsewhere.
    detached.notes = u"typed after the removal"_s;
    // Reports success although the id is no longer in the book. No signal is sent and nothing is
    // written, so the removed client does not come back.
    EXPECT_TRUE(await(store->update(detached)));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stored(clientsKey), before);
    EXPECT_EQ(names(*store), QStringList{u"Ravi"_s});
    EXPECT_EQ(store->byId(asha.id), nullptr);
    (void)ravi;
}

TEST_F(ClientStoreTest, ThePractitionersNameIsStoredAsPlainTextAndBlanksClearIt)
{
    auto store = open();
    ASSERT_TRUE(await(store->setCoach(u"  Dr. \"Mehta\" "_s)));
    // The blanks around the name are cut off, and the inner quotes are stored as typed, without
    // the escapes JSON would add.
    EXPECT_EQ(stored(nameKey), u"Dr. \"Mehta\""_s);
    prefs.reopen();
    EXPECT_EQ(open()->coach(), u"Dr. \"Mehta\""_s);
    auto again = open();
    ASSERT_TRUE(await(again->setCoach(u"   "_s)));
    // An empty text is stored and the key is not removed; otherwise "<absent>" would come back
    // here.
    EXPECT_EQ(stored(nameKey), QString());
    EXPECT_EQ(again->coach(), QString());
}

TEST_F(ClientStoreTest, NothingIsWrittenBeforeTheStoredBookHasBeenRead)
{
    put(clientsKey, uR"([{"id":"1","name":"Asha"}])"_s);
    // Built without open(), because the point is what happens before init() has run.
    ClientStore store(*prefs, clock);
    // If this save went through, a book holding only the new client would replace the stored one.
    EXPECT_FALSE(await(store.add(u"Early"_s)).saved);
    EXPECT_EQ(stored(clientsKey), uR"([{"id":"1","name":"Asha"}])"_s);
    await(store.init());
    // The client added too early is gone from memory as well, since loading replaces the whole
    // list.
    EXPECT_EQ(names(store), QStringList{u"Asha"_s});
}

TEST_F(ClientStoreTest, WhileItLoadsItSaysSoWritesNothingAndWhatWasStoredReplacesAnyChange)
{
    put(clientsKey, uR"([{"id":"1","name":"Asha"},{"id":"2","name":"Ravi","cautions":"Diabetes"}])"_s);
    ClientStore store(*prefs, clock);
    QSignalSpy changed(&store, &ClientStore::changed);
    // Kept without awaiting it, so the checks that follow see the store in the middle of its load.
    auto loading = store.init(); // read and decoded on a worker
    EXPECT_FALSE(store.isLoaded()) << "the list shows its progress indicator";
    EXPECT_TRUE(store.clients().isEmpty());
    EXPECT_FALSE(store.takeUnreadableNotice());
    const ClientStore::Added early = await(store.add(u"Early"_s));
    EXPECT_FALSE(early.saved);
    // The change shows in memory at once and is signalled, though it reports that it was not
    // saved.
    EXPECT_EQ(names(store), QStringList{u"Early"_s});
    EXPECT_EQ(changed.count(), 1);

    await(std::move(loading));
    EXPECT_TRUE(store.isLoaded());
    // The second signal comes from the load, which replaces the list even though a change had been
    // made to it.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(names(store), QStringList{u"Asha"_s});
    // The unreadable client is told once and kept aside with the first save, read on the worker as before.
    EXPECT_EQ(store.unreadableCount(), 1);
    EXPECT_TRUE(store.takeUnreadableNotice());
    EXPECT_FALSE(store.takeUnreadableNotice());
    EXPECT_FALSE(prefs->contains(u"coach.clients.broken"_s));
    // Saving the practitioner's name alone is enough to put the unreadable book aside; no client
    // has to change.
    EXPECT_TRUE(await(store.setCoach(u"Meera"_s)));
    EXPECT_EQ(stored(u"coach.clients.broken"_s),
              uR"([{"id":"1","name":"Asha"},{"id":"2","name":"Ravi","cautions":"Diabetes"}])"_s);
}

TEST(ClientIds, AreTheMicrosecondsNowFollowedByANumberBelow999)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    const QString id = ClientStore::newId();
    // One millisecond is added because the clock read here is cut to whole milliseconds. An id
    // made 0.7 ms into one would otherwise exceed a bound taken within that same millisecond.
    const qint64 after = (QDateTime::currentMSecsSinceEpoch() + 1) * 1000;
    // Starts as false for an empty id, since the loop would not run and could not find it wanting.
    bool digits = !id.isEmpty();
    for (const QChar c : id)
        digits = digits && c.isDigit();
    ASSERT_TRUE(digits) << id.toStdString();
    // 16 digits of microseconds in this century, then one to three of the random part.
    ASSERT_GE(id.size(), 17);
    ASSERT_LE(id.size(), 19);
    const qint64 micros = id.left(16).toLongLong();
    EXPECT_GE(micros, before);
    EXPECT_LE(micros, after);
    // The part after the 16th digit runs from 0 to 998, which is why an id has 17 to 19 digits.
    EXPECT_LT(id.mid(16).toInt(), 999);
}

TEST_F(ClientStoreTest, EverySaveWritesTheWholeBookAsItStandsAfterAnyMixOfChanges)
{
    // Clients read from the file, then added, changed, given sessions and removed in turn: each save must hold
    // every client as held now, in book order, whichever of them changed since the last save. Names outside ASCII
    // take several bytes a character in the stored text.
    put(clientsKey,
        uR"([{"id":"1","name":"Asha","age":42},{"id":"2","name":"Ravi"},{"id":"3","name":"मीना 🙂"}])"_s);
    auto store = open();
    // Rebuilds the expected text from every client the store holds. The store is captured by
    // reference, so the lambda follows the variable and not one particular object.
    const auto expectBookAsHeld = [&](const char* step) {
        Json book = Json::array();
        for (const Client& c : store->clients())
            book.push_back(c.toJson());
        EXPECT_EQ(stored(clientsKey), json::dump(book)) << step;
    };
    // A copy kept through the whole test. It is sent in again near the end with a phone number
    // added, and still carries the notes set here.
    Client ravi = *store->byId(u"2"_s);
    ravi.notes = u"Knee pain"_s;
    ASSERT_TRUE(await(store->update(ravi)));
    expectBookAsHeld("a client in the middle changed");
    ASSERT_TRUE(await(store->add(u"Kiran"_s)).saved);
    expectBookAsHeld("a client added first");
    ASSERT_TRUE(await(store->add(u"ரவி"_s)).saved);
    // The client just added stands first, so this takes out the newest one and leaves the book as
    // it was after Kiran.
    ASSERT_TRUE(await(store->remove(store->clients().first().id)));
    expectBookAsHeld("the client added first removed again");
    ASSERT_TRUE(await(store->addSession(*store->byId(u"3"_s), Json{{"date", "2024-05-10"}, {"next", "2024-05-17"}})));
    expectBookAsHeld("a session added to the last client");
    ASSERT_TRUE(await(store->remove(u"1"_s)));
    expectBookAsHeld("a client removed");
    ravi.phone = u"98450 12345"_s;
    ASSERT_TRUE(await(store->update(ravi)));
    expectBookAsHeld("the same client changed again after others moved");

    const QString last = stored(clientsKey);
    // The new store is opened before the old one is released, so for a moment both stand on the
    // same preferences. The text saved last is taken beforehand for the comparison.
    store = open();
    EXPECT_EQ(names(*store), (QStringList{u"Kiran"_s, u"Ravi"_s, u"मीना 🙂"_s}));
    // Reading the book and writing it out again gives the same text, including the names that take
    // several bytes a character.
    EXPECT_EQ(store->clientsText(), last);
    // The date came from the session added above, whose next was not empty.
    EXPECT_EQ(store->byId(u"3"_s)->next, u"2024-05-17"_s);
}

// A book written by another version: the members it added travel through every save exactly as they were
// stored, and a client read with something dropped or flattened keeps the stored book aside before the first
// save, with the user told once.
TEST_F(ClientStoreTest, UnknownMembersSurviveEverySaveAndWrongTypedElementsAreKeptAside)
{
    // The spellings are chosen so that parsing and writing anew would alter them: the escape would
    // become a plain @, 1.50 would lose its zero, and the spaces within the list would go.
    const QString whole = uR"({"id":"1","name":"Asha","email":"asha\u0040mail.in","score":1.50,)"
                          uR"("tags":[ "a", {"x":1e2} ],"created":"2024-01-02","_v":null})"_s;
    // Three members hold something that cannot be kept: an object as the name, a text among the
    // yoga entries and a list among the sessions. The client is still shown, with one yoga entry
    // and one session.
    const QString partly = uR"({"id":"2","name":{"first":"Ravi"},"yoga":["tree",{"pose":"tree","secs":30}],)"
                           uR"("sessions":[["2024-05-01"],{"date":"2024-05-02","kind":"Yoga"}],"extra":"\/kept"})"_s;
    const QString book = u"["_s + whole + u" , "_s + partly + u"]"_s;
    put(clientsKey, book);
    auto store = open();
    ASSERT_EQ(store->clients().size(), 2);
    EXPECT_EQ(store->unreadableCount(), 0) << "every client is shown";
    // The notice does not depend on the unreadable count, which is 0 here; something dropped
    // inside a client that is shown is enough to raise it.
    EXPECT_TRUE(store->takeUnreadableNotice());
    EXPECT_FALSE(store->takeUnreadableNotice()) << "the user is told once";
    const Client& ravi = *store->byId(u"2"_s);
    EXPECT_EQ(ravi.yoga.size(), 1u);
    EXPECT_EQ(ravi.sessions.list().size(), 1u);

    Client asha = *store->byId(u"1"_s);
    asha.notes = u"Knee pain"_s;
    ASSERT_TRUE(await(store->update(asha)));
    const QString saved = stored(clientsKey);
    // The members this version does not know, byte for byte, after the fourteen.
    EXPECT_TRUE(saved.contains(uR"("created":"2024-01-02","email":"asha\u0040mail.in","score":1.50,)"
                               uR"("tags":[ "a", {"x":1e2} ],"_v":null})"_s))
        << saved.toStdString();
    // Ravi was not the client updated, yet the save writes him too, so his escaped slash must also
    // come through as stored.
    EXPECT_TRUE(saved.contains(uR"(,"extra":"\/kept"})"_s)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(u"\"notes\":\"Knee pain\""_s));
    EXPECT_EQ(stored(clientsKey + u".broken"_s), book) << "the book as stored, before the save changed it";

    // And again after a restart, whatever else changes.
    prefs.reopen();
    auto again = open();
    EXPECT_FALSE(again->takeUnreadableNotice()) << "what is stored now reads whole";
    ASSERT_TRUE(await(again->add(u"Chitra"_s)).saved);
    const QString resaved = stored(clientsKey);
    EXPECT_TRUE(
        resaved.contains(uR"("email":"asha\u0040mail.in","score":1.50,"tags":[ "a", {"x":1e2} ],"_v":null})"_s));
    EXPECT_TRUE(resaved.contains(uR"(,"extra":"\/kept"})"_s));
    // The four are email, score, tags and _v.
    EXPECT_EQ(again->byId(u"1"_s)->unknown.size(), 4);
}

// Numbers, true and null where the book keeps a text or a list were written back as texts and lists on the next
// save, with nothing kept aside and no word. A member nobody changed is written back as it was stored, byte for
// byte; one the user changed is written as this version writes it.
TEST_F(ClientStoreTest, NumbersAndNullsWhereTextIsKeptSurviveALoadAndASaveByteForByte)
{
    // Unusual spellings again, this time in members the store does know: 1e308 and -0.0 would not
    // come back the same if read as numbers and written anew.
    const QString meena = uR"({"id":42,"name":"Meena","phone":9876543210,"age":1e308,"goal":true,"notes":null,)"
                          uR"("next":"","cautions":["Diabetes",5,null],"plan_name":null,"yoga":null,"breath":[],)"
                          uR"("habits":[],"sessions":null,"created":-0.0})"_s;
    const QString ravi = uR"({"id":"7","name":"Ravi","phone":"","age":"","goal":"","notes":"","next":"",)"
                         uR"("cautions":[],"plan_name":"","yoga":[],"breath":[],"habits":[],"sessions":[],)"
                         uR"("created":"2024-01-02"})"_s;
    put(clientsKey, u"["_s + meena + u","_s + ravi + u"]"_s);
    auto store = open();
    const Client& read = *store->byId(u"42"_s);
    // The text shown has a plus sign that the stored number lacks. Writing this text back would
    // change the book, so the stored spelling has to be kept beside it.
    EXPECT_EQ(read.age, u"1e+308"_s);
    EXPECT_EQ(read.phone, u"9876543210"_s);
    EXPECT_EQ(read.goal, u"true"_s);
    EXPECT_EQ(read.notes, QString());
    // A null inside the list reads as the text "null", whereas null in place of a whole list, as
    // with the sessions here, reads as an empty one.
    EXPECT_EQ(read.cautions, (QStringList{u"Diabetes"_s, u"5"_s, u"null"_s}));
    EXPECT_TRUE(read.sessions.empty());
    EXPECT_FALSE(store->takeUnreadableNotice()) << "nothing is lost, so there is nothing to tell";

    Client r = *store->byId(u"7"_s);
    r.notes = u"Knee pain"_s;
    ASSERT_TRUE(await(store->update(r)));
    ASSERT_TRUE(await(store->add(u"Chitra"_s)).saved);
    // Chitra was added at the front and Ravi stands last, so the untouched client lies between two
    // commas.
    EXPECT_TRUE(stored(clientsKey).contains(u","_s + meena + u","_s)) << stored(clientsKey).toStdString();
    EXPECT_FALSE(prefs->contains(clientsKey + u".broken"_s)) << "nothing needed keeping aside";

    // After a restart, and once the user changes some of its members: only those are written anew.
    prefs.reopen();
    auto again = open();
    EXPECT_TRUE(stored(clientsKey).contains(u","_s + meena + u","_s));
    Client m = *again->byId(u"42"_s);
    m.age = u"43"_s;
    // Takes off the "null" read from the third element. The list has then changed and is written
    // anew as a whole, so its 5 becomes "5".
    m.cautions.removeLast();
    m.notes = QString(); // as it read: still null
    ASSERT_TRUE(await(again->update(m)));
    EXPECT_TRUE(
        stored(clientsKey)
            .contains(
                uR"({"id":42,"name":"Meena","phone":9876543210,"age":"43","goal":true,"notes":null,"next":"",)"
                uR"("cautions":["Diabetes","5"],"plan_name":null,"yoga":null,"breath":[],"habits":[],"sessions":null,)"
                uR"("created":-0.0})"_s))
        << stored(clientsKey).toStdString();
    // The client held after the save equals the edited copy, though some of its members are stored
    // as numbers or null and others as new texts.
    EXPECT_EQ(*again->byId(u"42"_s), m);
}

// A member written twice reads as its last value; the first cannot be written back, so the book as it was stored
// is kept aside before the first save and the user is told once.
TEST_F(ClientStoreTest, AMemberStoredTwiceIsKeptAsideAndToldOnce)
{
    // The age occurs twice, 40 and then 41. A client has one place for it, so the 40 would be lost
    // with the next save.
    const QString book = uR"([{"id":"3","name":"Chitra","age":40,"notes":"a","age":41}])"_s;
    put(clientsKey, book);
    auto store = open();
    EXPECT_EQ(store->byId(u"3"_s)->age, u"41"_s);
    EXPECT_TRUE(store->takeUnreadableNotice());
    EXPECT_FALSE(store->takeUnreadableNotice());
    ASSERT_TRUE(await(store->add(u"Ravi"_s)).saved);
    EXPECT_EQ(stored(clientsKey + u".broken"_s), book);
    // The comma belongs to the match: further members follow the age in the fixed order, wherever
    // the stored text had put it.
    EXPECT_TRUE(stored(clientsKey).contains(uR"("age":41,)"_s)) << stored(clientsKey).toStdString();
}

// A client's sessions are kept as the text of their list and changed in that text: whatever the sessions' texts
// hold, every change must leave the text the changed list's own compact form gives, and no copy may see it.
TEST(SessionLists, AddingAndRemovingLeaveTheCompactTextOfTheChangedList)
{
    // Brackets, braces, commas, quotes and backslashes stand inside the texts, and one session
    // holds a nested list. Code that looked for the end of a session without minding quotes and
    // nesting would cut these in the wrong place.
    const Json tricky = Json::array({
        Json{{"date", "2024-05-01"}, {"notes", "a, b] c} {d"}, {"homework", "say \"no\", \\ then ,"}},
        Json{{"date", "2024-05-02"}, {"minutes", 45}, {"feel", 2.5}, {"extra", Json::array({1, Json{{"x", "]"}}})}},
        Json{{"date", "2024-05-03"}, {"notes", "मीना 🙂\n\t"}, {"next", ""}},
    });
    const Json entry = Json{{"date", "2024-05-10"}, {"kind", "Yoga class"}, {"notes", "[,]"}};
    const auto text = [](const SessionList& s) { return s.text().toStdString(); };
    const auto compact = [](const Json& list) { return json::dumpBytes(list).toStdString(); };
    // Runs over lists of 0 to 3 sessions, so the empty list, the single one and those with commas
    // between sessions are each put through the same checks.
    for (size_t n = 0; n <= tricky.size(); ++n) {
        SCOPED_TRACE(n);
        Json list = Json::array();
        for (size_t i = 0; i < n; ++i)
            list.push_back(tricky[i]);
        const SessionList sessions(list);
        EXPECT_EQ(text(sessions), compact(list));
        EXPECT_EQ(sessions.list(), list);
        EXPECT_EQ(sessions.empty(), n == 0);
        // For an empty list, first() gives a null Json.
        EXPECT_EQ(sessions.first(), n > 0 ? list[0] : Json());
        // The limit counts from the newest: 0 gives an empty list, and 5 is more than there are
        // and gives them all.
        for (const qsizetype most : {0, 1, 2, 5}) {
            Json newest = Json::array();
            for (size_t i = 0; i < n && qsizetype(i) < most; ++i)
                newest.push_back(list[i]);
            EXPECT_EQ(sessions.list(most), newest) << most;
        }
        // From -1 to n, so one index on either side of the list is tried as well. There removeAt()
        // returns false and leaves the text as it was.
        for (qsizetype at = -1; at <= qsizetype(n); ++at) {
            SessionList removed = sessions;
            Json expected = list;
            const bool there = at >= 0 && at < qsizetype(n);
            if (there)
                expected.erase(expected.begin() + at);
            EXPECT_EQ(removed.removeAt(at), there) << at;
            EXPECT_EQ(text(removed), compact(expected)) << at;
            // Equality with a list built afresh shows that editing the text leaves nothing behind
            // that sets the two apart.
            EXPECT_EQ(removed, SessionList(expected)) << at;
        }
        SessionList added = sessions;
        added.prepend(entry);
        // The expected list starts with the new entry, followed by the old ones in their order.
        // With n at 0 this also covers adding to an empty list, where no comma may follow the
        // entry.
        Json expected = Json::array({entry});
        for (const Json& e : list)
            expected.push_back(e);
        EXPECT_EQ(text(added), compact(expected));
        EXPECT_EQ(added.first(), entry);
        EXPECT_EQ(text(sessions), compact(list)) << "the copies changed, not the list they were made from";
    }
    // Only objects are sessions.
    EXPECT_EQ(text(SessionList(Json::array({1, "x", tricky[0], nullptr}))), compact(Json::array({tricky[0]})));
    EXPECT_TRUE(SessionList(Json("yesterday")).empty());
    // An array with no object in it ends as the same text as an empty list.
    EXPECT_EQ(text(SessionList(Json::array({1}))), "[]");
}
