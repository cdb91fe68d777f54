#include "ClientsUi.h"
#include "screens/clients/CardColumn.h"
#include "screens/clients/ProfileTab.h"
#include "widgets/TextLabel.h"

#include <QScrollArea>
#include <QScrollBar>

using ClientList = ClientsUi;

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
    ASSERT_TRUE(waitUntil([page] { return page->isReady(); }));
    EXPECT_EQ(page->title(), u"Asha Rao"_s);
    EXPECT_EQ(page->profile()->nameField()->text(), u"Asha Rao"_s);

    page->goBack();
    settle();
    EXPECT_FALSE(list->showsEmptyState());
    EXPECT_EQ(list->shownCards(), QStringList{asha.id});
}

TEST_F(ClientList, TheSearchComesWithTheFifthClientAndFiltersTheCardsButNotTheDueChips)
{
    const Client meena = addClient(u"Meena Iyer"_s);
    change(meena.id, [](Client& c) {
        c.phone = u"98450 12345"_s;
        c.next = u"2024-05-10"_s; // today in India
    });
    const Client ravi = addClient(u"Ravi"_s);
    change(ravi.id, [](Client& c) { c.next = u"2024-05-11"_s; });
    const Client unnamed = addClient(QString());
    change(unnamed.id, [](Client& c) { c.next = u"2024-05-01"_s; });
    const Client kiran = addClient(u"Kiran"_s);
    EXPECT_FALSE(list->searchField()->isVisible());
    EXPECT_EQ(list->dueChips(), (QStringList{unnamed.id, meena.id}));

    const Client devi = addClient(u"devi"_s);
    ASSERT_TRUE(list->searchField()->isVisible());
    const QStringList everyone = {devi.id, kiran.id, unnamed.id, ravi.id, meena.id};
    EXPECT_EQ(list->shownCards(), everyone);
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
    QStringList chips;
    for (QPushButton* b : list->findChildren<QPushButton*>())
        if (b->property("hud").toString() == u"chip"_s)
            chips << b->text();
    EXPECT_TRUE(chips.contains(u" · 2024-05-01"_s)) << chips.join(u" | "_s).toStdString();
    EXPECT_TRUE(chips.contains(u"Meena Iyer · 2024-05-10"_s));
}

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
    EXPECT_EQ(prefs->string(ClientStore::nameKey), QString());
}

TEST_F(ClientList, EnterInTheNameFieldDoesNotCloseTheDialog)
{
    click(list->addButton());
    AskDialog* ask = dialog<AskDialog>();
    ASSERT_TRUE(ask);
    ask->field()->setText(u"Asha"_s);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(ask->field(), &enter);
    settle();
    EXPECT_TRUE(ask->isVisible());
    EXPECT_TRUE(store->clients().isEmpty());
    click(ask->cancelButton());
}

TEST_F(ClientList, AnUnreadableBookIsToldOnceAndTheReadableClientsAreListed)
{
    stop();
    ASSERT_TRUE(prefs->commit(PrefBatch().setString(
        ClientStore::clientsKey, uR"([{"id":"1","name":"Asha"},{"id":"2","name":"B","cautions":"Diabetes"}])"_s)));
    prefs.reopen();
    start();
    EXPECT_EQ(list->shownCards(), QStringList{u"1"_s});
    EXPECT_EQ(message(), u"Some client records could not be read. A copy of them is kept on this device."_s);
    list->goBack();
    settle();
    skipMessage();
    host->push(list = new ClientsScreen(ctx));
    settle();
    EXPECT_EQ(message(), QString());
}

TEST_F(ClientList, ALongBookShowsEveryCardInViewWhereverItIsScrolledOrSearched)
{
    // Written as stored, so the screen builds its cards once.
    Json book = Json::array();
    for (int i = 1; i <= 60; ++i) {
        Client c;
        c.id = QString::number(i);
        c.name = u"Client %1"_s.arg(i);
        c.goal = i % 3 ? u"Better sleep"_s : QString(); // cards with and without a line under the title
        book.push_back(c.toJson());
    }
    stop();
    ASSERT_TRUE(prefs->commit(PrefBatch().setString(ClientStore::clientsKey, json::dump(book))));
    prefs.reopen();
    start();
    auto* column = list->findChild<CardColumn*>();
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(column && scroll);
    ASSERT_EQ(column->cards().size(), 60);

    // The listed cards follow one another without a gap or an overlap, each as tall as it needs; those that
    // reach into the view are shown, at their place in the column.
    const auto expectCardsInView = [&](const char* step) {
        const QRect view(column->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size());
        int y = 0;
        int inView = 0;
        for (qsizetype i = 0; i < column->cards().size(); ++i) {
            QWidget* card = column->cards()[i];
            if (!column->isListed(i)) {
                EXPECT_FALSE(card->isVisible()) << step << " card " << i;
                continue;
            }
            const int h = card->heightForWidth(column->width());
            if (QRect(0, y, column->width(), h).intersects(view)) {
                ++inView;
                EXPECT_TRUE(card->isVisible()) << step << " card " << i;
                EXPECT_EQ(card->geometry(), QRect(0, y, column->width(), h)) << step << " card " << i;
                EXPECT_GE(h, card->minimumSizeHint().height()) << step << " card " << i;
            }
            y += h + 8;
        }
        EXPECT_GT(inView, 0) << step;
        EXPECT_EQ(column->height(), std::max(0, y - 8)) << step;
    };
    expectCardsInView("at the top");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    expectCardsInView("scrolled to the end");
    EXPECT_TRUE(column->cards().last()->isVisible());

    list->searchField()->setText(u"client 1"_s);
    settle();
    EXPECT_EQ(list->shownCards(), (QStringList{u"1"_s, u"10"_s, u"11"_s, u"12"_s, u"13"_s, u"14"_s, u"15"_s, u"16"_s,
                                               u"17"_s, u"18"_s, u"19"_s}));
    expectCardsInView("searched");
    list->searchField()->clear();
    settle();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    settle();
    expectCardsInView("searched again and scrolled half-way");
}
