/*
 * Drives the client list through its own widgets and checks which cards and due chips it lists,
 * makes and opens. A test fills the book first, either client by client through the store or in
 * one go with restartWithBook(), and then clicks, types or scrolls on the page held in `list`. The
 * column and the flow are looked up again after a restart, since the new page has its own. Cards
 * and chips are made as the view or the keyboard comes near them, so many checks ask both what is
 * listed and what exists as a widget. Input is mostly followed by settle(), or by waitUntil()
 * where the answer takes longer; the test of chips still being measured leaves settle() out on
 * purpose.
 */
#include "ClientsUi.h"
#include "screens/clients/CardColumn.h"
#include "screens/clients/ChipFlow.h"
#include "screens/clients/ProfileTab.h"
#include "widgets/Chip.h"
#include "widgets/Common.h"
#include "widgets/TextLabel.h"

#include <QAccessible>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using ClientList = ClientsUi;

// Goes through adding a client twice: a name of blanks must leave the list on top and the book
// empty, a real name is stored without the blanks around it and leads to the client's page.
TEST_F(ClientList, AnEmptyBookInvitesTheFirstClientAndANewClientOpensAtOnce)
{
    EXPECT_TRUE(list->showsEmptyState());
    EXPECT_FALSE(list->searchField()->isVisible());

    click(list->addButton());
    AskDialog* ask = dialog<AskDialog>();
    ASSERT_TRUE(ask);
    ask->field()->setText(u"   "_s);
    click(ask->saveButton());
    EXPECT_TRUE(store->clients().isEmpty()) << "a name of blanks adds nothing";
    EXPECT_EQ(host->top(), list);

    click(list->addButton());
    ask = dialog<AskDialog>();
    ask->field()->setText(u"  Asha Rao "_s);
    click(ask->saveButton());
    ASSERT_EQ(store->clients().size(), 1);
    const Client asha = store->clients()[0];
    EXPECT_EQ(asha.name, u"Asha Rao"_s);
    ASSERT_TRUE(waitUntil([this] { return top<ClientScreen>() != nullptr; })) << "opened once the book is saved";
    auto* page = top<ClientScreen>();
    EXPECT_EQ(page->clientId(), asha.id);
    // The page can be on top before it is ready, so its title and fields are read after this wait.
    ASSERT_TRUE(waitUntil([page] { return page->isReady(); }));
    EXPECT_EQ(page->title(), u"Asha Rao"_s);
    EXPECT_EQ(page->profile()->nameField()->text(), u"Asha Rao"_s);

    page->goBack();
    settle();
    EXPECT_FALSE(list->showsEmptyState());
    EXPECT_EQ(list->shownCards(), QStringList{asha.id});
}

// Covers which clients are due, the order of cards and chips, and what the search matches. The
// search field stays hidden with four clients and appears with the fifth.
TEST_F(ClientList, TheSearchComesWithTheFifthClientAndFiltersTheCardsButNotTheDueChips)
{
    const Client meena = addClient(u"Meena Iyer"_s);
    change(meena.id, [](Client& c) {
        c.phone = u"98450 12345"_s;
        c.next = u"2024-05-10"_s; // today in India
    });
    const Client ravi = addClient(u"Ravi"_s);
    // One day after today, so Ravi gets no chip: a client is due when the next date is today or
    // earlier.
    change(ravi.id, [](Client& c) { c.next = u"2024-05-11"_s; });
    const Client unnamed = addClient(QString());
    change(unnamed.id, [](Client& c) { c.next = u"2024-05-01"_s; });
    const Client kiran = addClient(u"Kiran"_s);
    EXPECT_FALSE(list->searchField()->isVisible());
    // The chips go by date, not by the order of adding: the unnamed client's 1 May comes before
    // Meena's 10 May, though Meena was added first.
    EXPECT_EQ(list->dueChips(), (QStringList{unnamed.id, meena.id}));

    const Client devi = addClient(u"devi"_s);
    ASSERT_TRUE(list->searchField()->isVisible());
    // The reverse of the order in which they were added.
    const QStringList everyone = {devi.id, kiran.id, unnamed.id, ravi.id, meena.id};
    EXPECT_EQ(list->shownCards(), everyone);
    // The typed text is trimmed, matched without regard to case and looked for anywhere in the
    // name or the phone: "450 12" is found inside "98450 12345". Blanks alone count as no search
    // and list everyone.
    struct Case
    {
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"  DEVI  ", {devi.id}}, {"iyer", {meena.id}}, {"450 12", {meena.id}}, {"nobody", {}}, {"   ", everyone},
    };
    for (const auto& c : cases) {
        list->searchField()->setText(QString::fromUtf8(c.typed));
        settle();
        EXPECT_EQ(list->shownCards(), c.shown) << c.typed;
        EXPECT_EQ(list->dueChips(), (QStringList{unnamed.id, meena.id})) << c.typed;
        // A search without a hit leaves no cards, yet the book has clients, so the invitation for
        // an empty book must not appear.
        EXPECT_FALSE(list->showsEmptyState());
    }

    // A client with no name: "?" in the avatar, "Unnamed client" as the title, " · " first in its chip.
    const QStringList texts = [this] {
        QStringList out;
        for (TextLabel* l : list->findChildren<TextLabel*>())
            out << l->text();
        return out;
    }();
    EXPECT_TRUE(texts.contains(u"Unnamed client"_s));
    // A chip's text is the name, " · " and the date, so an empty name leaves the separator in
    // front.
    QStringList chips;
    for (FlowChip* chip : list->findChildren<FlowChip*>())
        chips << chip->text();
    EXPECT_TRUE(chips.contains(u" · 2024-05-01"_s)) << chips.join(u" | "_s).toStdString();
    EXPECT_TRUE(chips.contains(u"Meena Iyer · 2024-05-10"_s));
}

// Cancel must drop what was typed, while Save with an empty field is a real change that clears the
// name.
TEST_F(ClientList, ThePractitionersNameIsKeptOnCancelAndClearedWhenSavedEmpty)
{
    ASSERT_TRUE(await(store->setCoach(u"Meera"_s)));
    click(list->coachButton());
    AskDialog* ask = dialog<AskDialog>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->field()->text(), u"Meera"_s);
    ask->field()->setText(u"Someone else"_s);
    click(ask->cancelButton());
    EXPECT_EQ(store->coach(), u"Meera"_s);

    click(list->coachButton());
    ask = dialog<AskDialog>();
    ask->field()->clear();
    click(ask->saveButton());
    EXPECT_EQ(store->coach(), QString());
    // Read from the preferences as well as from the store, to show that the cleared name was
    // written and not just changed in memory.
    EXPECT_EQ(prefs->string(ClientStore::nameKey), QString());
}

// Return in the name field saves the dialog, as Save does: blanks add nothing, a name adds the client.
TEST_F(ClientList, ReturnInTheNameFieldSavesTheNewClient)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        click(list->addButton());
        // The dialog may be deleted while settle() runs. The QPointer then turns null, and the
        // check below tests for that before it asks about visibility.
        QPointer<AskDialog> ask = dialog<AskDialog>();
        ASSERT_TRUE(ask);
        ask->field()->setText(u"   "_s);
        QTest::keyClick(ask->field(), key);
        settle();
        EXPECT_TRUE(!ask || !ask->isVisible()) << "the dialog was answered";
        EXPECT_TRUE(store->clients().isEmpty()) << "a name of blanks adds nothing";
    }

    click(list->addButton());
    AskDialog* ask = dialog<AskDialog>();
    ASSERT_TRUE(ask);
    QTest::keyClicks(ask->field(), u"Asha"_s);
    QTest::keyClick(ask->field(), Qt::Key_Return);
    settle();
    ASSERT_EQ(store->clients().size(), 1);
    EXPECT_EQ(store->clients()[0].name, u"Asha"_s);
    auto* page = top<ClientScreen>();
    ASSERT_TRUE(page) << "the new client's page opens, as after Save";
    EXPECT_EQ(page->clientId(), store->clients()[0].id);
}

TEST_F(ClientList, AnUnreadableBookIsToldOnceAndTheReadableClientsAreListed)
{
    // The book is written while the app is stopped and the preferences are reopened before the
    // start, so the page reads it as it would on a fresh launch. Apart from id and name, the
    // second record differs from the first in its cautions, given as a string; it is the one that
    // is not listed.
    stop();
    ASSERT_TRUE(prefs->commit(PrefBatch().setString(
        ClientStore::clientsKey, uR"([{"id":"1","name":"Asha"},{"id":"2","name":"B","cautions":"Diabetes"}])"_s)));
    prefs.reopen();
    start();
    EXPECT_EQ(list->shownCards(), QStringList{u"1"_s});
    EXPECT_EQ(message(), u"Some client records could not be read. A copy of them is kept on this device."_s);
    list->goBack();
    settle();
    // The first message is out of the way before a second list page is pushed, so an empty
    // message() afterwards shows that the new page did not repeat it.
    skipMessage();
    host->push(list = new ClientsScreen(ctx));
    settle();
    EXPECT_EQ(message(), QString());
}

namespace {

// A book as stored: clients "1" to "n" named "Client 1" to "Client n", two of every three with a line under the
// title.
QString longBook(int n)
{
    Json book = Json::array();
    for (int i = 1; i <= n; ++i) {
        Client c;
        c.id = QString::number(i);
        c.name = u"Client %1"_s.arg(i);
        // Clients 3, 6, 9 and so on get no goal, so cards with and without the extra line are
        // mixed and a column that reckoned with one height for all would put them in the wrong
        // places.
        c.goal = i % 3 ? u"Better sleep"_s : QString();
        book.push_back(c.toJson());
    }
    return json::dump(book);
}

// What is wrong with the cards, if anything: the listed cards follow one another without a gap or an overlap,
// each made card as tall as it needs; those that reach into the view are made and shown, at their place in the
// column, and there is at least one.
std::string cardsInViewFault(const CardColumn* column, const QScrollArea* scroll)
{
    // The visible part of the page in the column's own coordinates, so that it compares directly
    // with cardRect(). With the column 100 px down the page and the page scrolled by 500, the view
    // starts at 400 in the column.
    const QRect view(column->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
    // Where the next listed card must begin. With cards 60 and 40 px tall the tops are 0 and 68, y
    // ends at 116, and the column must be 108 tall, as no gap follows the last card.
    int y = 0;
    int inView = 0;
    for (qsizetype i = 0; i < column->count(); ++i) {
        const std::string card = "card " + std::to_string(i);
        const QWidget* made = column->card(i);
        if (!column->isListed(i)) {
            // A card left out by a search may still exist, but it must be hidden; it takes no
            // room, so y stays as it is.
            if (made && made->isVisible())
                return card + " is shown, not listed";
            continue;
        }
        const QRect place = column->cardRect(i);
        if (place.top() != y)
            return card + " stands at " + std::to_string(place.top()) + ", not " + std::to_string(y);
        // A card not made yet has no widget to compare with, so its height is checked once it
        // exists.
        if (made && (place.height() != made->heightForWidth(column->width()) ||
                     place.height() < made->minimumSizeHint().height()))
            return card + " stands at another height than its own";
        // A card that reaches into the view by a single row of pixels counts as in view and must
        // already be there.
        if (place.intersects(view)) {
            ++inView;
            if (!made || !made->isVisible() || made->geometry() != place)
                return card + " is in view but not shown at its place";
        }
        y += place.height() + 8;
    }
    // An empty listing ends here as a fault too, so this check suits searches that find at least
    // one client.
    if (inView == 0)
        return "no card in view";
    if (column->height() != std::max(0, y - 8))
        return "the column is not as tall as its cards";
    return {};
}

// Counts the cards that exist as widgets, hidden ones included.
qsizetype madeCards(const CardColumn* column)
{
    qsizetype made = 0;
    for (qsizetype i = 0; i < column->count(); ++i)
        made += column->card(i) ? 1 : 0;
    return made;
}

} // namespace

TEST_F(ClientList, ALongBookShowsEveryCardInViewWhereverItIsScrolledOrSearched)
{
    restartWithBook(longBook(60));
    auto* column = list->findChild<CardColumn*>();
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(column && scroll);
    ASSERT_EQ(column->count(), 60);
    // Half the book is a generous limit: the exact number made depends on the window's height and
    // on how far beyond the view cards are made.
    EXPECT_LT(madeCards(column), 30) << "the cards far below the view wait until they are scrolled near";

    // The fault comes back as text, empty when there is none, so a failure prints which card is
    // wrong and how.
    const auto expectCardsInView = [&](const char* step) { EXPECT_EQ(cardsInViewFault(column, scroll), "") << step; };
    expectCardsInView("at the top");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    expectCardsInView("scrolled to the end");
    ASSERT_TRUE(column->card(59));
    EXPECT_TRUE(column->card(59)->isVisible());

    list->searchField()->setText(u"client 1"_s);
    settle();
    // The search finds "client 1" inside the names, which gives 1 and 10 to 19; "Client 21" does
    // not contain it.
    EXPECT_EQ(list->shownCards(), (QStringList{u"1"_s, u"10"_s, u"11"_s, u"12"_s, u"13"_s, u"14"_s, u"15"_s, u"16"_s,
                                               u"17"_s, u"18"_s, u"19"_s}));
    expectCardsInView("searched");
    list->searchField()->clear();
    // The scroll range follows the column's height, which grows from eleven cards back to sixty.
    // It has to settle before the half-way point is worked out from the maximum.
    settle();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    settle();
    expectCardsInView("searched again and scrolled half-way");
}

TEST_F(ClientList, ACardMadeLateOpensItsClientByTapSearchAndKeyboard)
{
    restartWithBook(longBook(80));
    auto* column = list->findChild<CardColumn*>();
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(column && scroll);
    // Places count from 0 and ids from 1, so card(70) belongs to client "71", and the last card,
    // 79, to client "80".
    ASSERT_FALSE(column->card(70)) << "not made before it is needed";

    // Scrolled to the end, the last card is made and opens its client.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    ASSERT_TRUE(column->card(79) && column->card(79)->isVisible());
    QTest::mouseClick(column->card(79), Qt::LeftButton);
    settle();
    ASSERT_TRUE(top<ClientScreen>());
    EXPECT_EQ(top<ClientScreen>()->clientId(), u"80"_s);
    top<ClientScreen>()->goBack();
    settle();

    // A search finds a client whose card was never made, and its card opens it.
    scroll->verticalScrollBar()->setValue(0);
    settle();
    // Jumping from the top to the end and back passes over the middle, so this card is still
    // unmade and the search below has to make it.
    ASSERT_FALSE(column->card(44));
    list->searchField()->setText(u"client 45"_s);
    settle();
    EXPECT_EQ(list->shownCards(), QStringList{u"45"_s});
    // The place stays that of the whole book: client "45" is card 44 even while it is the single
    // card listed.
    ASSERT_TRUE(column->card(44) && column->card(44)->isVisible());
    QTest::keyClick(column->card(44), Qt::Key_Return);
    settle();
    ASSERT_TRUE(top<ClientScreen>());
    EXPECT_EQ(top<ClientScreen>()->clientId(), u"45"_s);
    top<ClientScreen>()->goBack();
    settle();
    list->searchField()->clear();
    settle();
}

TEST_F(ClientList, TabReachesEveryCardInOrderAndTheViewFollows)
{
    restartWithBook(longBook(50));
    auto* column = list->findChild<CardColumn*>();
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(column && scroll);
    ASSERT_TRUE(column->card(0));
    host->activateWindow();
    // QApplication::focusWidget() tells of the focus in the active window, so the checks below
    // would fail in a window that is not active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    column->card(0)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), column->card(0));
    const QRect view(QPoint(0, 0), scroll->viewport()->size());
    // Stricter than cardsInViewFault(): the whole card has to lie inside the viewport, not just a
    // part of it.
    const auto inView = [&](QWidget* w) {
        return view.contains(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()));
    };

    // Forward to the last card, each made as the keyboard reaches it and scrolled into view; then back.
    for (qsizetype i = 1; i < 50; ++i) {
        // The key goes to whatever holds the focus, as with a real keyboard, so each step starts
        // from where the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), column->card(i)) << "card " << i;
        EXPECT_TRUE(inView(column->card(i))) << "card " << i;
    }
    for (qsizetype i = 48; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), column->card(i)) << "card " << i;
        EXPECT_TRUE(inView(column->card(i))) << "card " << i;
    }

    // The card with the focus stays while the view is scrolled away from it, so the focus does not jump.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(QApplication::focusWidget(), column->card(0));
}

// Coming to the column from outside it, the keys land on its first card, or on its last one going back, made
// when it was not there yet; and from either end they go on outside it.
TEST_F(ClientList, TabFromOutsideTheColumnEntersItAtEitherEnd)
{
    restartWithBook(longBook(60));
    auto* column = list->findChild<CardColumn*>();
    ASSERT_TRUE(column);
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    ASSERT_FALSE(column->card(59)) << "the last card waits until it is reached";

    QWidget* field = list->searchField();
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), column->card(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), field);

    // The stop after the column is the add button; back from it, the last card.
    column->card(0)->setFocus(Qt::TabFocusReason);
    // From the first card, 59 presses reach the last and the 60th leaves the column. The limit
    // ends the loop should the focus never get out.
    for (int i = 0; i < 60 && column->isAncestorOf(QApplication::focusWidget()); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    EXPECT_EQ(QApplication::focusWidget(), list->addButton()) << "the keys leave the column after its last card";
    // The walk above has made the cards on its way, so a new page is needed to have the last card
    // unmade again.
    restartWithBook(longBook(60));
    column = list->findChild<CardColumn*>();
    ASSERT_FALSE(column->card(59));
    list->addButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list->addButton(), Qt::Key_Backtab);
    settle();
    ASSERT_TRUE(column->card(59));
    EXPECT_EQ(QApplication::focusWidget(), column->card(59));
    // The card before it, made after it, still comes before it to a screen reader.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), column->card(58));
    QAccessibleInterface* cards = QAccessible::queryAccessibleInterface(column);
    ASSERT_TRUE(cards && cards->childCount() > 2);
    // Counted from the end, because how many of the cards before these two have been made is not
    // fixed here.
    EXPECT_EQ(cards->child(cards->childCount() - 2)->object(), column->card(58));
    EXPECT_EQ(cards->child(cards->childCount() - 1)->object(), column->card(59));
}

// A due chip is painted by a plain widget: it must look, read and answer as the kit's chip it stands for.
TEST_F(ClientList, ADueChipLooksAndReadsAsTheKitsChipAndATapSpaceReturnOrAReaderOpensItsClient)
{
    // Client 2 alone gets the long name, so the chip compared below is one whose text is cut.
    restartWithBook(dueBook(6, [](int i) { return i == 2; }));
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    auto* flow = list->findChild<ChipFlow*>();
    ASSERT_TRUE(flow && flow->count() == 6);
    ASSERT_TRUE(waitUntil([flow] { return flow->isMeasured() && flow->chip(1) && flow->chip(1)->isVisible(); }));

    FlowChip* chip = flow->chip(1); // client 2, whose name is cut short
    ASSERT_TRUE(chip->text().endsWith(u"…"_s));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(chip);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->role(), QAccessible::Button);
    EXPECT_EQ(reader->text(QAccessible::Name), chip->text());
    EXPECT_EQ(reader->text(QAccessible::Description), chip->toolTip());
    EXPECT_TRUE(chip->toolTip().startsWith(u"Client 2 Meenakshi"_s)) << "the whole of it as tooltip";
    EXPECT_FALSE(reader->state().checkable);
    EXPECT_TRUE(reader->state().focusable);

    // Drawn as a chip of the kit with its label, in its place and at its size, at rest and with the focus.
    auto* kit = makeChip(chip->text(), false, flow);
    kit->setGeometry(chip->geometry());
    kit->show();
    EXPECT_EQ(chip->grab().toImage(), kit->grab().toImage()) << "at rest";
    // One widget at a time can hold the focus, so the kit's picture is taken and kept before the
    // focus goes back to the chip. Both get it for the same reason, Tab.
    chip->setFocus(Qt::TabFocusReason);
    kit->setFocus(Qt::TabFocusReason);
    const QImage kitFocused = kit->grab().toImage();
    chip->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(chip->grab().toImage(), kitFocused) << "with the focus";
    // It would otherwise stay in the flow, on top of the chip that is pressed below.
    delete kit;

    const std::pair<const char*, std::function<void(FlowChip*)>> ways[] = {
        {"tap", [](FlowChip* c) { QTest::mouseClick(c, Qt::LeftButton); }},
        {"Space", [](FlowChip* c) { QTest::keyClick(c, Qt::Key_Space); }},
        {"Return", [](FlowChip* c) { QTest::keyClick(c, Qt::Key_Return); }},
        {"reader", [](FlowChip* c) {
             QAccessibleInterface* r = QAccessible::queryAccessibleInterface(c);
             r->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         }},
    };
    for (const auto& [how, press] : ways) {
        // The list may make its chips anew when it comes back, so each round waits for the chip
        // and fetches it again instead of keeping the earlier pointer.
        ASSERT_TRUE(waitUntil([&] { return host->top() == list && flow->chip(1) && flow->chip(1)->isVisible(); }))
            << how;
        FlowChip* target = flow->chip(1);
        target->setFocus(Qt::TabFocusReason);
        press(target);
        ASSERT_TRUE(waitUntil([this] { return top<ClientScreen>() != nullptr; })) << how;
        EXPECT_EQ(top<ClientScreen>()->clientId(), u"2"_s) << how;
        top<ClientScreen>()->goBack();
        settle();
    }
}

TEST_F(ClientList, TabWalksTheDueChipsInOrderOnToTheCardsAndAScreenReaderMeetsThemInThatOrder)
{
    restartWithBook(dueBook(300, [](int i) { return i % 2 == 0; }));
    // A low window shows few of the 300 chips at once, which leaves many to be made later.
    host->resize(1000, 500);
    settle();
    auto* flow = list->findChild<ChipFlow*>();
    auto* column = list->findChild<CardColumn*>();
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(flow && column && scroll);
    ASSERT_EQ(flow->count(), 300);
    EXPECT_EQ(list->dueChips().size(), 300);
    EXPECT_FALSE(flow->chip(299)) << "the chips far below the view wait until they are scrolled near";
    // Where the last chip stands depends on the widths of those before it, so its place is asked
    // for after the measuring is done.
    ASSERT_TRUE(waitUntil([flow] { return flow->isMeasured(); }));

    // The last chips are made first, scrolled to; those between them and the first as the keyboard reaches them.
    QScrollBar* bar = scroll->verticalScrollBar();
    // The chip's place is relative to the flow; mapped to the scrolled page, its y is the scroll
    // bar value that brings it to the top of the view.
    bar->setValue(flow->mapTo(scroll->widget(), flow->chipRect(299).topLeft()).y());
    settle();
    ASSERT_TRUE(flow->chip(299));
    const auto firstUnmade = [flow] {
        for (qsizetype i = 0; i < flow->count(); ++i)
            if (!flow->chip(i))
                return i;
        return qsizetype(-1);
    };
    // Fails on 0, when not even the first chip is made, and on -1, when none is left to make;
    // either way the walk below would not cross a gap.
    ASSERT_GT(firstUnmade(), 0) << "some between not made yet";
    bar->setValue(0);
    settle();

    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    list->searchField()->setFocus(Qt::TabFocusReason);
    const QRect view(QPoint(0, 0), scroll->viewport()->size());
    const auto inView = [&](QWidget* w) {
        return view.contains(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()));
    };
    for (qsizetype i = 0; i < 300; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), flow->chip(i)) << "chip " << i;
        EXPECT_TRUE(inView(flow->chip(i))) << "chip " << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), column->card(0)) << "after the last chip, the first card";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), flow->chip(299)) << "and back to the last chip";

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(flow);
    ASSERT_TRUE(reader);
    // The walk has made every chip by now, but in a mixed order: the first ones, then those around
    // 299, then the ones between. The reader must still meet them by their place in the flow.
    ASSERT_EQ(reader->childCount(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(reader->child(i)->object(), flow->chip(i)) << "the reader's child " << i;

    bar->setValue(0);
    settle();
    flow->chip(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), list->searchField()) << "before the first chip, the search";
}

TEST_F(ClientList, WhileTheDueChipsAreMeasuredATapASearchAndTheCardsBelowThemAreAnswered)
{
    // The long names first: the chips measured after those in view are narrower, so the part of the page the
    // chips take shrinks under a view that stays where it was scrolled to.
    restartWithBook(dueBook(3000, [](int i) { return i <= 300; }));
    list->goBack();
    settle();
    // No settle() follows, because the test has to catch the page while its chips are still being
    // measured.
    host->push(list = new ClientsScreen(ctx));
    auto* flow = list->findChild<ChipFlow*>();
    auto* column = list->findChild<CardColumn*>();
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(flow && column && scroll);
    // The page's first turns only: the chips in view are made, the others are measured over the turns after.
    QElapsedTimer waited;
    waited.start();
    const auto laidOut = [&] {
        return flow->chip(1) && flow->chip(1)->isVisible() && scroll->verticalScrollBar()->maximum() > 0;
    };
    // Turns the event loop just until the first chips show and the page can scroll, for ten
    // seconds at most, and leaves the rest of the measuring undone.
    while (!laidOut() && waited.elapsed() < 10'000)
        QCoreApplication::processEvents();
    ASSERT_TRUE(laidOut());
    // Without this the test would prove nothing: a flow already measured has no work left that
    // could hold up an answer.
    ASSERT_FALSE(flow->isMeasured());

    // Nothing runs the event loop between this tap, or the search below, and its check, so both
    // must be answered within the call itself.
    QTest::mouseClick(flow->chip(1), Qt::LeftButton);
    ASSERT_TRUE(top<ClientScreen>());
    EXPECT_EQ(top<ClientScreen>()->clientId(), u"2"_s);
    top<ClientScreen>()->goBack();
    ASSERT_EQ(host->top(), list);

    list->searchField()->setText(u"client 2999"_s);
    EXPECT_EQ(list->shownCards(), QStringList{u"2999"_s});
    list->searchField()->clear();
    EXPECT_EQ(list->shownCards().size(), 3000);

    // Scrolls to where the column begins now, while the flow's height is not final. As the flow
    // shrinks the cards move up under the view, so the wait below asks for two things together:
    // measuring finished and the right cards shown.
    scroll->verticalScrollBar()->setValue(column->mapTo(scroll->widget(), QPoint(0, 0)).y());
    ASSERT_TRUE(waitUntil([&] { return flow->isMeasured() && cardsInViewFault(column, scroll).empty(); }, 60'000))
        << cardsInViewFault(column, scroll);
    EXPECT_EQ(cardsInViewFault(column, scroll), "");
}

TEST_F(ClientList, ABookChangedUnderAClientsPageIsListedAsItIsNowWhenTheListComesBack)
{
    restartWithBook(longBook(60));
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Makes the cards at the end of the book first. After the removals client "51" moves from
    // place 50 to place 0, so a card kept by its old place would show the wrong client.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    ASSERT_TRUE(openClient(u"60"_s));

    // Under the client's page the book loses most of its clients and the window grows: the list shown again must
    // make the cards it now needs from the book as it is.
    for (int i = 1; i <= 50; ++i)
        ASSERT_TRUE(await(store->remove(QString::number(i))));
    // Tall enough for all ten remaining cards, each of which is expected to be visible below.
    host->resize(1000, 1600);
    settle();
    top<ClientScreen>()->goBack();
    settle();
    ASSERT_EQ(host->top(), list);
    EXPECT_EQ(list->shownCards(),
              (QStringList{u"51"_s, u"52"_s, u"53"_s, u"54"_s, u"55"_s, u"56"_s, u"57"_s, u"58"_s, u"59"_s, u"60"_s}));
    auto* column = list->findChild<CardColumn*>();
    ASSERT_TRUE(column);
    ASSERT_EQ(column->count(), 10);
    for (qsizetype i = 0; i < 10; ++i) {
        ASSERT_TRUE(column->card(i) && column->card(i)->isVisible()) << "card " << i;
        // The first label in a card is its title. Compared with the store as it is now, it gives
        // away a card still made for "Client 1".
        EXPECT_EQ(column->card(i)->findChild<TextLabel*>()->text(), store->clients().at(i).name) << "card " << i;
    }
}
