/*
 * Takes the window through home tabs, sub tabs, sheets, players and pages, mostly to hand each to
 * walk() with a label. Three tests look closer: one compares the accessibility tree with the texts
 * on the page in English and Hindi, one follows the focus back after Escape, and one checks the
 * Tab order of Foods. The tests switch, let the app settle and then look, since opening something
 * can leave events pending. Pages and sheets pile up on the host, so back() or close() has to
 * clear them before a tab underneath is looked at again.
 */
#include "AppFixture.h"
#include "screens/yoga/YogaKit.h"

using namespace a11ytest;
using namespace Qt::StringLiterals;

TEST_F(ScreensAccess, EveryHomeTabCanBeWalkedWithTheKeyboard)
{
    for (int tab = 0; tab < HomeShell::kTabCount; ++tab) {
        shell().setCurrentTab(tab);
        settle();
        walk(window(), u"home tab "_s + QString::number(tab));
    }
    // The loop above met Yoga & Breath and Habits only at the sub tab that happened to be current,
    // so both are walked again at each of their sub tabs.
    shell().setCurrentTab(YogaBreath);
    for (int i = 0; i < yoga()->tabBar()->count(); ++i) {
        yoga()->tabBar()->setCurrentIndex(i);
        settle();
        walk(window(), u"Yoga & Breath, sub tab "_s + QString::number(i));
    }
    shell().setCurrentTab(Habits);
    for (int i = 0; i < habits()->tabBar()->count(); ++i) {
        habits()->tabBar()->setCurrentIndex(i);
        settle();
        walk(window(), u"Habits, sub tab "_s + QString::number(i));
    }
}

// One long chain on a single app: each part closes what it opened and settles, because the next
// one reads host()->top() or topSheet() and would otherwise find the page before it. The habit
// editor comes last and stays open.
TEST_F(ScreensAccess, SheetsAndPlayersCanBeWalkedWithTheKeyboard)
{
    openBreathingSetUp();
    ASSERT_NE(host()->topSheet(), nullptr);
    walk(window(), u"breathing set-up sheet"_s);
    // The first push button is only a starting value; the loop replaces it with the one labelled
    // "Start". The wait for the player below shows whether the right button was clicked.
    auto* start = host()->topSheet()->findChild<QPushButton*>();
    for (auto* b : host()->topSheet()->findChildren<QPushButton*>())
        if (b->text() == t("Start"))
            start = b;
    start->click();
    settle();
    ASSERT_TRUE(waitFor([this] { return qobject_cast<BreathPlayer*>(host()->top()) != nullptr; }));
    walk(window(), u"breath player"_s);
    host()->back();
    settle();

    yoga()->setCurrentTab(Meditate);
    settle();
    // isVisible() leaves out "Start" buttons on sub tabs that are not showing.
    for (auto* b : yoga()->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == t("Start"))
            b->click();
    settle();
    ASSERT_TRUE(qobject_cast<MeditationPlayer*>(host()->top()));
    walk(window(), u"meditation player"_s);
    host()->back();
    settle();

    startYogaRoutine();
    ASSERT_TRUE(qobject_cast<YogaPlayer*>(host()->top()));
    walk(window(), u"yoga player"_s);
    host()->back();
    settle();

    shell().setCurrentTab(Foods);
    settle();
    ASSERT_NE(foods()->openRow(0), nullptr);
    settle();
    walk(window(), u"food sheet"_s);
    host()->back();
    settle();

    shell().setCurrentTab(Habits);
    habits()->setCurrentTab(HabitsScreen::MyHabits);
    settle();
    auto* addOwn = habits()->findChild<QPushButton*>(u"addOwn"_s);
    ASSERT_NE(addOwn, nullptr);
    addOwn->click();
    settle();
    ASSERT_NE(host()->topSheet(), nullptr);
    walk(window(), u"habit editor"_s);
}

TEST_F(ScreensAccess, EveryTextOfNutritionAndBreatheIsInTheAccessibilityTree)
{
    // Devanagari begins at U+0900, so अ (U+0905) counts while é (U+00E9) stays below the limit.
    const auto isIndic = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0900; });
    };
    for (const QString& lang : {u"en"_s, u"hi"_s}) {
        AppLang::instance().set(lang);
        ASSERT_TRUE(waitFor([this] { return shell().tabBody(Nutrition) && yoga() && yoga()->breathe(); }));
        settle();
        struct Shown
        {
            QString what;
            // A function and not a widget pointer, because the tab is built anew after a change of
            // language and the body has to be fetched again.
            std::function<QWidget*()> open;
        } pages[] = {
            {u"Nutrition"_s,
             [this] {
                 shell().setCurrentTab(Nutrition);
                 return shell().tabBody(Nutrition);
             }},
            {u"Breathe"_s,
             [this] {
                 shell().setCurrentTab(YogaBreath);
                 yoga()->setCurrentTab(Breathe);
                 return static_cast<QWidget*>(yoga()->breathe());
             }},
        };
        for (const Shown& page : pages) {
            SCOPED_TRACE(QString(lang + u" "_s + page.what).toStdString());
            QWidget* body = page.open();
            settle();
            // The tab is built again in the new language, the Breathe tab once its document is read again.
            if (lang == u"hi"_s)
                waitFor([&] {
                    // Written through the reference, so the checks after the wait use the body
                    // that was fetched last. If no Hindi text turns up in time the wait just ends,
                    // and the count of Hindi texts at the bottom reports it.
                    body = page.open();
                    for (auto* label : body->findChildren<TextLabel*>())
                        if (label->isVisibleTo(window()) && isIndic(label->text()))
                            return true;
                    for (auto* card : body->findChildren<yogakit::TapCard*>())
                        if (card->isVisibleTo(window()) && isIndic(card->painted().texts().join(QString())))
                            return true;
                    return false;
                });
            // Maps each object in the tree to the text read out for it, so a text can be looked up
            // by the widget that shows it.
            QHash<QObject*, QString> tree;
            collect(QAccessible::queryAccessibleInterface(window()), tree);
            int texts = 0, indic = 0;
            // The ASSERT returns from the lambda only, so one text missing from the tree does not
            // keep the others from being checked. Empty and hidden texts are neither checked nor
            // counted.
            auto check = [&](QWidget* w, const QString& text) {
                if (text.isEmpty() || !w->isVisibleTo(window()))
                    return;
                ++texts;
                if (isIndic(text))
                    ++indic;
                ASSERT_TRUE(tree.contains(w)) << "not in the tree: " << text.toStdString();
                EXPECT_EQ(tree.value(w), text);
                EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->role(), QAccessible::StaticText);
            };
            for (auto* label : body->findChildren<TextLabel*>())
                check(label, label->text());
            for (auto* label : body->findChildren<GlowLabel*>())
                check(label, label->text());
            // A card that paints its texts is read as a group named by them, in reading order; a painted list
            // of lines as one text of them.
            for (auto* card : body->findChildren<yogakit::TapCard*>()) {
                const QStringList painted = card->painted().texts();
                if (painted.isEmpty() || !card->isVisibleTo(window()))
                    continue;
                texts += int(painted.size());
                // A card adds one here however many of its texts are Hindi, which is enough as the
                // sum is only compared with zero.
                if (isIndic(painted.join(QString())))
                    ++indic;
                ASSERT_TRUE(tree.contains(card)) << "not in the tree: " << painted.join(u", "_s).toStdString();
                EXPECT_EQ(tree.value(card), painted.join(u", "_s));
                EXPECT_EQ(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::Grouping);
            }
            for (QWidget* w : body->findChildren<QWidget*>()) {
                // Both label types were checked above and would be counted twice.
                // indexOfProperty() finds properties declared in the class, not ones set at run
                // time, so a negative index means that the widget's type has no such text.
                if (qobject_cast<TextLabel*>(w) || qobject_cast<GlowLabel*>(w) ||
                    w->metaObject()->indexOfProperty("a11yText") < 0 ||
                    QAccessible::queryAccessibleInterface(w)->role() != QAccessible::StaticText)
                    continue;
                const QString text = w->property("a11yText").toString();
                check(w, text);
                // check() has counted the text once, so the line breaks add the other lines:
                // "a\nb\nc" gives 1 + 2 = 3.
                if (!text.isEmpty() && w->isVisibleTo(window()))
                    texts += int(text.count(u'\n'));
            }
            // A page that failed to load would pass the checks above with nothing to look up; the
            // lower limit catches that.
            EXPECT_GE(texts, 30) << "the page is filled";
            if (lang == u"hi"_s) {
                EXPECT_GT(indic, 0) << "the tree reads the page in Hindi";
            }
        }
    }
}

TEST_F(ScreensAccess, EscapeGivesTheFocusBackToWhatOpenedASheetOrAPage)
{
    shell().setCurrentTab(YogaBreath);
    yoga()->setCurrentTab(Breathe);
    settle();
    QToolButton* play = nullptr;
    // Takes the first visible tool button that has a name other than "Start"; !play keeps later
    // matches from replacing it.
    for (auto* b : yoga()->breathe()->findChildren<QToolButton*>())
        if (b->isVisible() && !b->accessibleName().isEmpty() && b->accessibleName() != t("Start") && !play)
            play = b;
    ASSERT_NE(play, nullptr);
    play->setFocus(Qt::TabFocusReason);
    QTest::keyClick(play, Qt::Key_Return);
    settle();
    ASSERT_NE(host()->topSheet(), nullptr) << "Return opens the pattern's sheet";
    // Sent to whatever holds the focus inside the sheet, as a real key press would be, and not to
    // the button that opened it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(host()->topSheet(), nullptr);
    // Compares the pointer and not the name: it has to be the very button that Return was pressed
    // on.
    EXPECT_EQ(QApplication::focusWidget(), play);

    yoga()->setCurrentTab(Meditate);
    settle();
    QPushButton* start = nullptr;
    for (auto* b : yoga()->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == t("Start"))
            start = b;
    ASSERT_NE(start, nullptr);
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Space);
    settle();
    ASSERT_NE(qobject_cast<MeditationPlayer*>(host()->top()), nullptr) << "Space starts the meditation";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(host()->depth(), 0);
    EXPECT_EQ(QApplication::focusWidget(), start);
}

TEST_F(ScreensAccess, FoodsTakesTheSearchThenTheChipsThenTheList)
{
    shell().setCurrentTab(Foods);
    settle();
    auto* search = foods()->findChild<QLineEdit*>(u"search"_s);
    auto* chips = foods()->findChild<QWidget*>(u"categories"_s);
    auto* list = foods()->findChild<QAbstractItemView*>();
    ASSERT_TRUE(search && chips && list);
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClick(search, Qt::Key_Tab);
    EXPECT_TRUE(chips->isAncestorOf(QApplication::focusWidget())) << "the chips come after the search";
    // Tabs on until the focus has left the chips, so the test does not depend on how many of them
    // are tab stops.
    while (chips->isAncestorOf(QApplication::focusWidget()))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list) << "then the list";

    // Both letters are addressed to the list, so the second one has to reach the search as well,
    // even if the first has already moved the focus there.
    QTest::keyClicks(list, u"ri"_s);
    EXPECT_EQ(QApplication::focusWidget(), search) << "typing in the list types into the search";
    EXPECT_EQ(search->text(), u"ri"_s);
}

TEST_F(SignedInAccess, DietPagesCanBeWalkedWithTheKeyboard)
{
    shell().setCurrentTab(Diet);
    settle();
    auto* hub = screenOf<DietScreen>(shell().tabBody(Diet));
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(waitFor([&] { return hub->state() == DietScreen::State::Hub; }));
    settle();
    walk(window(), u"diet hub"_s);
    const std::pair<DietScreen::Opens, const char*> pages[] = {
        {DietScreen::Opens::Plans, "plans"},    {DietScreen::Opens::Progress, "progress"},
        {DietScreen::Opens::Dishes, "dishes"},  {DietScreen::Opens::Groceries, "groceries"},
        {DietScreen::Opens::Water, "water"},    {DietScreen::Opens::Sweeteners, "sweeteners"},
        {DietScreen::Opens::Menu, "auto menu"}, {DietScreen::Opens::Intake, "intake"},
    };
    for (const auto& [opens, what] : pages) {
        Page* page = hub->open(opens);
        ASSERT_NE(page, nullptr) << what;
        // A page that does not get ready is not walked, but it is still closed so that it does not
        // lie above the next one.
        if (ready(page))
            walk(window(), QString::fromLatin1(what));
        close();
    }
    if (show(new DishScreen(app->context(), 101)))
        walk(window(), u"dish page"_s);
    close();
}

TEST_F(SignedInAccess, RecordPagesCanBeWalkedWithTheKeyboard)
{
    shell().setCurrentTab(Records);
    ASSERT_TRUE(waitFor([this] { return !app->context().records->loading(); }));
    settle();
    walk(window(), u"records page"_s);

    auto* labsPage = qobject_cast<LabsScreen*>(show(new LabsScreen(app->context())));
    ASSERT_NE(labsPage, nullptr);
    walk(window(), u"lab reports"_s);
    auto* add = labsPage->findChild<QPushButton*>(u"addReport"_s);
    ASSERT_NE(add, nullptr);
    add->click();
    settle();
    auto* entry = qobject_cast<LabEntryScreen*>(host()->top());
    ASSERT_NE(entry, nullptr);
    ready(entry);
    walk(window(), u"lab entry"_s);
    // The entry was opened from the lab reports page and lies above it, so two closes are needed
    // to get back to the tab.
    close();
    close();

    if (show(new FamilyScreen(app->context())))
        walk(window(), u"family board"_s);
    close();
}

TEST_F(SignedInAccess, ClientPagesCanBeWalkedWithTheKeyboard)
{
    AppContext& ctx = app->context();
    ASSERT_NE(ctx.clients, nullptr);
    // Saved before either page opens: the book then has an entry to walk over, and the client
    // screen needs the id.
    const ClientStore::Added added = await(ctx.clients->add(u"Meena Iyer"_s));
    ASSERT_TRUE(added.saved);
    if (show(new ClientsScreen(ctx)))
        walk(window(), u"client book"_s);
    if (show(new ClientScreen(ctx, added.client.id)))
        walk(window(), u"client screen"_s);
    close();
    close();
}

TEST_F(SignedInAccess, AyurvedaSubTabsCanBeWalkedWithTheKeyboard)
{
    shell().setCurrentTab(HomeTab::AyurvedaTab);
    settle();
    auto* ayur = screenOf<AyurvedaScreen>(shell().tabBody(HomeTab::AyurvedaTab));
    ASSERT_NE(ayur, nullptr);
    // The document is decoded on a worker: the sub-tabs come once it is back.
    ASSERT_TRUE(waitFor([&] { return ayur->state() == AyurvedaScreen::State::Ready; }));
    settle();
    for (int i = 0; i < ayur->tabBar()->count(); ++i) {
        ayur->setCurrentTab(i);
        settle();
        walk(window(), u"Ayurveda, sub tab "_s + QString::number(i));
    }
}

TEST_F(SignedInAccess, CompanionAppsPageCanBeWalkedWithTheKeyboard)
{
    auto* page = new VexoAppsPage(app->context());
    host()->push(page);
    // Waits for the load and for the check to end, so that the walk does not meet a page that is
    // still changing.
    ASSERT_TRUE(waitFor([&] { return page->isLoaded() && !page->isChecking(); }));
    settle();
    ASSERT_NE(page->findChild<QWidget*>(u"updatesCard"_s), nullptr);
    walk(window(), u"companion apps"_s);
    close();
}
