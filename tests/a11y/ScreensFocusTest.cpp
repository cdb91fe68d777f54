/*
 * Drives the screens with key presses and checks where the focus lands, what the accessible
 * interfaces report and what is announced. The helpers find visible controls by text or name,
 * press keys on them, tab from one to the next and collect announcements. The tests go to a
 * screen, wait until it has loaded, act, wait for the effect and then ask for the focus widget
 * afresh, since a reload may have replaced the old one. When a dialog of its own window has
 * closed, the main window is activated first, because the application's focus widget belongs to
 * the active window.
 */
#include "AppFixture.h"
#include "screens/LoginScreen.h"
#include "screens/ayurveda/PrakritiTab.h"
#include "screens/clients/ClientDialogs.h"
#include "screens/clients/PlanTab.h"
#include "screens/clients/ProfileTab.h"
#include "screens/clients/SessionsTab.h"
#include "screens/diet/DishCards.h"
#include "screens/diet/IntakeScreen.h"
#include "screens/diet/StudyScreen.h"
#include "screens/habits/MyHabitsTab.h"
#include "screens/nutrition/NutritionScreen.h"
#include "store/HabitStore.h"
#include "widgets/FoodPicker.h"
#include "widgets/FormDialog.h"

#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>

using namespace a11ytest;
using namespace Qt::StringLiterals;

namespace {

// The focus is on a control of the area (not on the area itself, nor behind it).
bool focusedIn(QWidget* area, std::string& what)
{
    QWidget* f = QApplication::focusWidget();
    // Filled in on success too, so a caller can stream it after the check without a condition; it
    // reads "nothing" when no widget has the focus.
    what = f ? describe(f).toStdString() : std::string("nothing");
    // isAncestorOf() is false for the area itself, so a focus that rests on the container does not
    // count. A null area gives false as well.
    return f && area && area->isAncestorOf(f) && (f->focusPolicy() & Qt::TabFocus) && f->isVisible();
}

// Presses Tab until the focus is on a control that matches; that control, or null after a round.
QWidget* tabTo(const std::function<bool(QWidget*)>& match, int most = 400)
{
    // Looks before it presses, so a control that already has the focus is returned without a key.
    // The focus after the last press is not looked at: with most = 6 the current control and the
    // next five are tried.
    for (int i = 0; i < most; ++i) {
        if (QWidget* f = QApplication::focusWidget(); f && match(f))
            return f;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return nullptr;
}

QPushButton* visibleButton(QWidget* in, const QString& text)
{
    // The text has to be equal, not just contained, so callers pass it through t() to match the
    // language shown. Hidden buttons with the same text are passed over.
    for (auto* b : in->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

QAbstractButton* named(QWidget* in, const QString& name)
{
    // Matches the name given by nameOf() instead of the button's text, and takes other button
    // types than push buttons too.
    for (auto* b : in->findChildren<QAbstractButton*>())
        if (b->isVisible() && nameOf(b) == name)
            return b;
    return nullptr;
}

void press(QWidget* w, Qt::Key key = Qt::Key_Return)
{
    // Focus is set with the reason Tab gives, so the widget reacts as if the user had tabbed to
    // it. The widget is used unchecked and must not be null.
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, key);
}

// What the window's status object is told, in order, while it lives.
struct Said
{
    Said()
    {
        // The listener holds this object's address, which is why copying is deleted and the
        // destructor takes the listener away. Two of these must not live at once, as the first to
        // go would clear the listener for both.
        a11y::setAnnouncementListener([this](QWidget*, const QString& text) { texts << text; });
    }
    ~Said() { a11y::setAnnouncementListener(nullptr); }
    Said(const Said&) = delete;
    Said& operator=(const Said&) = delete;
    qsizetype count(const QString& text) const { return texts.count(text); }
    // Counts by the beginning of the text: a message made with an empty name, such as "Added: ",
    // matches whatever name follows it.
    qsizetype starting(const QString& head) const
    {
        return std::count_if(texts.begin(), texts.end(), [&](const QString& s) { return s.startsWith(head); });
    }
    QStringList texts;
};

// The top-level dialog of a type that is open now.
template <typename D> D* openDialog()
{
    // Closed dialogs can stay among the top-level widgets until they are deleted, so the visible
    // one is picked.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

FormDialog* openFormDialog()
{
    // Separate windows are tried first, then all widgets, which also finds a form shown inside
    // another window. A form that already has an answer is passed over even while it is still
    // visible, so a caller does not get the one just finished.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<FormDialog*>(w); form && form->isVisible() && !form->answer())
            return form;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* form = qobject_cast<FormDialog*>(w); form && form->isVisible() && !form->answer())
            return form;
    return nullptr;
}

} // namespace

TEST_F(ScreensAccess, EveryPageOfTheWalkGivesItsFirstControlTheFocus)
{
    std::string what;

    // Return on the card's "Sign in": the user name field, ready for typing.
    shell().setCurrentTab(Records);
    settle();
    QPushButton* signIn = visibleButton(shell().tabBody(Records), t("Sign in"));
    ASSERT_NE(signIn, nullptr);
    press(signIn);
    settle();
    ASSERT_NE(qobject_cast<LoginScreen*>(host()->top()), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"username"_s);
    // Typed into whatever has the focus and read back below from the field found by name, so the
    // text only arrives if the focus was right.
    QTest::keyClicks(QApplication::focusWidget(), u"asha"_s);
    EXPECT_EQ(host()->top()->findChild<QLineEdit*>(u"username"_s)->text(), u"asha"_s);
    host()->back();
    settle();

    // The client book, from the app bar, and a client's page.
    QAbstractButton* clients = named(&shell(), t("My clients"));
    ASSERT_NE(clients, nullptr);
    press(clients);
    // The list page is pushed in answer to the key press, so the test waits for its type to be on
    // top before looking at the focus.
    ASSERT_TRUE(waitFor([this] { return qobject_cast<ClientsScreen*>(host()->top()) != nullptr; }));
    settle();
    EXPECT_TRUE(focusedIn(host()->top(), what)) << "client book: " << what;
    const ClientStore::Added added = await(app->context().clients->add(u"Meena Iyer"_s));
    ASSERT_TRUE(added.saved);
    auto* client = new ClientScreen(app->context(), added.client.id);
    host()->push(client);
    settle();
    // Asks about the body and not the whole page, so a focused control outside the body does not
    // pass.
    EXPECT_TRUE(focusedIn(client->bodyArea(), what)) << "client page: " << what;
    // back() returns false once there is nothing left to close. Here the loop takes away the
    // client page and the book under it.
    while (host()->back())
        settle();

    // Both players.
    openBreathingSetUp();
    ASSERT_NE(host()->topSheet(), nullptr);
    EXPECT_TRUE(focusedIn(host()->topSheet(), what)) << "breathing set-up: " << what;
    visibleButton(host()->topSheet(), t("Start"))->click();
    ASSERT_TRUE(waitFor([this] { return qobject_cast<BreathPlayer*>(host()->top()) != nullptr; }));
    settle();
    EXPECT_TRUE(focusedIn(host()->top()->bodyArea(), what)) << "breath player: " << what;
    host()->back();
    settle();
    startYogaRoutine();
    ASSERT_NE(qobject_cast<YogaPlayer*>(host()->top()), nullptr);
    // Without a wait for the player here: the assertion above has already found it on top after
    // startYogaRoutine().
    EXPECT_TRUE(focusedIn(host()->top()->bodyArea(), what)) << "yoga player: " << what;
    host()->back();
    settle();

    // Ctrl+3 opens the third tab and its first control takes the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
    settle();
    EXPECT_EQ(shell().currentTab(), int(Nutrition));
    EXPECT_TRUE(focusedIn(shell().tabBody(Nutrition), what)) << "Nutrition: " << what;
}

// The sign-in fields are read by what they ask for, and the password's eye is a stop of its own after the
// password that Space works and that says what it will do.
TEST_F(ScreensAccess, TheSignInFieldsAreNamedAndTheEyeIsAStopOfItsOwn)
{
    shell().setCurrentTab(Records);
    settle();
    press(visibleButton(shell().tabBody(Records), t("Sign in")));
    settle();
    auto* login = qobject_cast<LoginScreen*>(host()->top());
    ASSERT_NE(login, nullptr);
    auto* user = login->findChild<QLineEdit*>(u"username"_s);
    auto* password = login->findChild<QLineEdit*>(u"password"_s);
    ASSERT_TRUE(user && password);
    EXPECT_EQ(nameOf(user), t("Username"));
    EXPECT_EQ(nameOf(password), t("Password"));
    ASSERT_EQ(QApplication::focusWidget(), user);
    QTest::keyClick(user, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), password);
    QTest::keyClick(password, Qt::Key_Tab);
    // Taken from the focus after Tab and only then compared by name, which proves that it is the
    // next stop after the password and not just somewhere on the page.
    QWidget* eye = QApplication::focusWidget();
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->objectName(), u"showPassword"_s) << describe(eye).toStdString();
    EXPECT_EQ(nameOf(eye), t("Show password"));
    // Read before and after Space, so the change of echo mode can be put down to the key.
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::keyClick(eye, Qt::Key_Space);
    settle();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(nameOf(eye), t("Hide password"));
    host()->back();
    settle();
}

TEST_F(SignedInAccess, SignedInPagesGiveTheirFirstControlTheFocus)
{
    std::string what;
    shell().setCurrentTab(Diet);
    auto* hub = screenOf<DietScreen>(shell().tabBody(Diet));
    // The null test stands first, so the wait does not follow a null hub.
    ASSERT_TRUE(hub && waitFor([&] { return hub->state() == DietScreen::State::Hub; }));
    settle();
    Page* intake = hub->open(DietScreen::Opens::Intake);
    // The focus is looked at only once the page is ready, as its fields may not exist before that.
    ASSERT_TRUE(ready(intake));
    EXPECT_TRUE(focusedIn(intake->bodyArea(), what)) << "Log what I ate, once loaded: " << what;
    close();

    auto* apps = new VexoAppsPage(app->context());
    host()->push(apps);
    ASSERT_TRUE(waitFor([&] { return apps->isLoaded() && !apps->isChecking(); }));
    settle();
    EXPECT_TRUE(focusedIn(apps->bodyArea(), what)) << "companion apps: " << what;
    close();
}

TEST_F(SignedInAccess, SavesAndReloadsKeepTheFocusOnTheSameControl)
{
    // Log a reading: after Save the section is rebuilt; its "Log a reading" button has the focus again.
    shell().setCurrentTab(Records);
    ASSERT_TRUE(waitFor([this] { return !app->context().records->loading(); }));
    settle();
    // A QPointer turns null when the old button is deleted, which is how the wait below knows that
    // the section was built again.
    QPointer<QAbstractButton> log = named(shell().tabBody(Records), t("Log a reading"));
    ASSERT_NE(log, nullptr);
    press(log);
    FormDialog* form = nullptr;
    ASSERT_TRUE(waitFor([&] { return (form = openFormDialog()) != nullptr; }));
    qobject_cast<QLineEdit*>(form->editorFor(u"value"_s))->setText(u"72"_s);
    // Counted before the save, so the wait below can tell the save's request from those sent while
    // the tab was loading.
    const auto before = site.requests().size();
    ASSERT_TRUE(form->save());
    // The window system gives the window back its activation when the dialog closes.
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    // All three are needed: a request went out, the records have finished loading and the old
    // button is gone. Stopping earlier could find the focus still on the button that is about to
    // be replaced.
    ASSERT_TRUE(waitFor([&] { return site.requests().size() > before && !app->context().records->loading() && !log; }))
        << "the section was rebuilt";
    settle();
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    // Compared by name because the button is a new object and the old pointer is null by now.
    EXPECT_EQ(nameOf(now), t("Log a reading"));
    EXPECT_TRUE(now->isVisible());

    // "Add" in the food picker: the intake list is built again; the focus is back on what opened the picker.
    shell().setCurrentTab(Diet);
    auto* hub = screenOf<DietScreen>(shell().tabBody(Diet));
    ASSERT_TRUE(hub && waitFor([&] { return hub->state() == DietScreen::State::Hub; }));
    Page* intake = hub->open(DietScreen::Opens::Intake);
    ASSERT_TRUE(ready(intake));
    press(intake->findChild<QToolButton*>(u"addFood"_s));
    FoodPickerDialog* picker = nullptr;
    // The picker is looked up again at each try, and assigned before its visibility is asked, so
    // the null case ends the test at &&.
    ASSERT_TRUE(waitFor([&] { return (picker = intake->findChild<FoodPickerDialog*>()) && picker->isVisible(); }));
    QTest::keyClicks(picker->searchField(), u"ragi"_s);
    // Row 0 is chosen next, so the search has to have found something.
    ASSERT_FALSE(picker->listed().empty());
    picker->selectRow(0);
    picker->portionField()->setText(u"100"_s);
    EXPECT_EQ(nameOf(picker->list()), t("Foods")) << "the list is named";
    // Made just before the food is added, so announcements from the earlier steps are not counted.
    Said said;
    press(picker->addButton());
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    settle();
    // The food added is said once, by its name.
    EXPECT_EQ(said.starting(tf("Added: {name}", {{u"name"_s, QString()}})), 1) << said.texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(said.texts.join(QString()).contains(u"agi"_s, Qt::CaseInsensitive)) << said.texts.join(u" | "_s).toStdString();
    now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->isVisible() && intake->isAncestorOf(now)) << describe(now).toStdString();
    EXPECT_EQ(now->objectName(), u"addFood"_s) << describe(now).toStdString();
    close();

    // A filter of the dishes changed with an arrow key: the page loads again, the same filter keeps the focus.
    auto* dishPage = show(new DishesScreen(app->context()));
    ASSERT_NE(dishPage, nullptr);
    // Picked by its accessible name among the visible boxes, as the page has drop-downs for other
    // filters too.
    QComboBox* region = nullptr;
    for (auto* box : dishPage->findChildren<QComboBox*>())
        if (box->isVisible() && nameOf(box) == t("Region"))
            region = box;
    ASSERT_NE(region, nullptr);
    const auto asked = site.requests().size();
    // Down moves the filter from its first entry to the next one, which is the index 1 expected at
    // the end, and the change makes the page ask the site again.
    press(region, Qt::Key_Down);
    ASSERT_TRUE(waitFor([&] { return site.requests().size() > asked; })) << "the page loads again";
    ready(dishPage);
    now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(nameOf(now), t("Region")) << describe(now).toStdString();
    // The -1 stands for a focus that is not on a drop-down: the comparison then fails instead of
    // following a null pointer.
    EXPECT_EQ(qobject_cast<QComboBox*>(now) ? qobject_cast<QComboBox*>(now)->currentIndex() : -1, 1);
    close();
}

TEST_F(ScreensAccess, HabitSavesKeepTheFocusOnTheControlOrTheNewRow)
{
    shell().setCurrentTab(Habits);
    habits()->setCurrentTab(HabitsScreen::MyHabits);
    settle();
    // The editor's Save: back on "Add your own", made again with the list.
    QPointer<QPushButton> addOwn = habits()->findChild<QPushButton*>(u"addOwn"_s);
    ASSERT_NE(addOwn, nullptr);
    press(addOwn);
    settle();
    ASSERT_NE(host()->topSheet(), nullptr);
    QLineEdit* name = nullptr;
    for (auto* e : host()->topSheet()->findChildren<QLineEdit*>())
        if (e->accessibleName() == t("Habit"))
            name = e;
    ASSERT_NE(name, nullptr);
    // Fills each line edit that is still empty, so none is left blank at Save. The search above
    // only shows that one of them is named "Habit".
    for (auto* e : host()->topSheet()->findChildren<QLineEdit*>())
        if (e->text().isEmpty())
            e->setText(u"Walk after lunch"_s);
    press(host()->topSheet()->findChild<QPushButton*>(u"editorSave"_s));
    ASSERT_TRUE(waitFor([&] { return app->context().habits->active().size() == 1; }));
    // The store tells its change once the save has landed; the list is built again then.
    app->context().prefs->finish();
    settle();
    EXPECT_TRUE(addOwn.isNull()) << "the list was built again";
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"addOwn"_s);

    // The library's Add: its button goes, the new habit's row takes the focus.
    QPushButton* add = nullptr;
    for (auto* b : habits()->findChildren<QPushButton*>())
        if (b->isVisible() && b->objectName().startsWith(u"add:"_s) && !add)
            add = b;
    ASSERT_NE(add, nullptr);
    press(add);
    // Two, because the habit saved through the editor above is already active.
    ASSERT_TRUE(waitFor([&] { return app->context().habits->active().size() == 2; }));
    app->context().prefs->finish();
    settle();
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->objectName().startsWith(u"edit:"_s)) << describe(now).toStdString();
    // The "edit:" prefix alone would also fit the row of the habit saved first; the id ties the
    // focus to the last one added.
    EXPECT_EQ(now->objectName(), u"edit:"_s + app->context().habits->active().last().id());
}

TEST_F(SignedInAccess, EveryDropDownIsNamedByItsCaption)
{
    auto check = [](QWidget* page, const char* what) {
        SCOPED_TRACE(what);
        // Made anew for each page, so names have to differ within a page but may come back on
        // another.
        QSet<QString> names;
        int boxes = 0;
        for (auto* box : page->findChildren<QComboBox*>()) {
            if (!box->isVisible())
                continue;
            ++boxes;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            const QString name = iface->text(QAccessible::Name);
            EXPECT_FALSE(name.isEmpty()) << box->objectName().toStdString();
            // The value has to follow the chosen entry, while the name stays that of the caption.
            // A box that used its current text as its name would leave the user without the
            // question.
            EXPECT_EQ(iface->text(QAccessible::Value), box->currentText());
            EXPECT_FALSE(names.contains(name)) << "two drop-downs called " << name.toStdString();
            names.insert(name);
        }
        // With no visible box the loop proves nothing, so at least one is asked for.
        EXPECT_GT(boxes, 0);
    };
    shell().setCurrentTab(Nutrition);
    settle();
    check(shell().tabBody(Nutrition), "Nutrition");
    shell().setCurrentTab(Diet);
    auto* hub = screenOf<DietScreen>(shell().tabBody(Diet));
    ASSERT_TRUE(hub && waitFor([&] { return hub->state() == DietScreen::State::Hub; }));
    for (const auto& [opens, what] :
         {std::pair{DietScreen::Opens::Menu, "auto menu"}, std::pair{DietScreen::Opens::Dishes, "dishes"},
          std::pair{DietScreen::Opens::Water, "water"}}) {
        Page* page = hub->open(opens);
        if (ready(page))
            check(page, what);
        // Also runs when the page did not get ready, so that the next one opens from the hub
        // again.
        close();
    }
    if (Page* labPage = show(new LabsScreen(app->context())))
        check(labPage, "lab reports");
    close();
    shell().setCurrentTab(Records);
    ASSERT_TRUE(waitFor([this] { return !app->context().records->loading(); }));
    settle();
    named(shell().tabBody(Records), t("Log a reading"))->click();
    FormDialog* form = nullptr;
    ASSERT_TRUE(waitFor([&] { return (form = openFormDialog()) != nullptr; }));
    check(form, "log a reading");
    // Dismissed without saving: the form was opened only for its drop-downs, and it should not
    // stay open after the test.
    form->reject();
}

TEST_F(ScreensAccess, ChipsThatChooseOneAreRadioButtons)
{
    auto check = [](const QList<QAbstractButton*>& chips, const char* what) {
        SCOPED_TRACE(what);
        // A single chip offers no choice, so a list that has not been filled yet fails here. The
        // ASSERT leaves the lambda only, and the groups after it are still checked.
        ASSERT_GE(chips.size(), 2);
        for (QAbstractButton* chip : chips) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(chip);
            EXPECT_EQ(iface->role(), QAccessible::RadioButton) << nameOf(chip).toStdString();
            // The role alone is not enough: what a screen reader hears as chosen has to agree with
            // what the button shows.
            EXPECT_EQ(bool(iface->state().checked), chip->isChecked()) << nameOf(chip).toStdString();
        }
    };
    shell().setCurrentTab(Foods);
    settle();
    check(foods()->findChild<QWidget*>(u"categories"_s)->findChildren<QAbstractButton*>(), "food groups");

    openBreathingSetUp();
    ASSERT_NE(host()->topSheet(), nullptr);
    // Minutes and pace are two groups gathered in one list, so this check does not ask how many
    // chips are chosen.
    QList<QAbstractButton*> chips;
    for (auto* b : host()->topSheet()->findChildren<QAbstractButton*>())
        if (b->isCheckable() && b->isVisible())
            chips << b;
    check(chips, "minutes and pace");
    host()->back();
    settle();

    shell().setCurrentTab(HomeTab::AyurvedaTab);
    auto* ayur = screenOf<AyurvedaScreen>(shell().tabBody(HomeTab::AyurvedaTab));
    ASSERT_NE(ayur, nullptr);
    // The tab and its first question's answers appear once the content has loaded; the null test
    // on the tab comes before its chips are asked for.
    ASSERT_TRUE(waitFor([&] { return ayur->prakritiTab() && !ayur->prakritiTab()->optionChips(0).isEmpty(); }));
    settle();
    const QList<ayurui::WrapChip*> answers = ayur->prakritiTab()->optionChips(0);
    // A list of WrapChip pointers does not convert to a list of QAbstractButton pointers, so a new
    // one is made from its range.
    check(QList<QAbstractButton*>(answers.begin(), answers.end()), "Prakriti answers");
    answers[1]->click();
    settle();
    // Fetched again after the click, since choosing an answer may have rebuilt the chips and left
    // the old list pointing at deleted ones.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(ayur->prakritiTab()->optionChips(0)[1])->state().checked);
}

// The subjects of My records and the Diet hub, and the periods of the progress page, choose one each.
TEST_F(SignedInAccess, SubjectAndPeriodChipsAreRadioButtons)
{
    auto check = [](const QList<QAbstractButton*>& chips, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_GE(chips.size(), 2);
        int checked = 0;
        for (QAbstractButton* chip : chips) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(chip);
            EXPECT_EQ(iface->role(), QAccessible::RadioButton) << nameOf(chip).toStdString();
            EXPECT_EQ(bool(iface->state().checked), chip->isChecked()) << nameOf(chip).toStdString();
            checked += chip->isChecked() ? 1 : 0;
        }
        // Unlike the check in ChipsThatChooseOneAreRadioButtons, this one wants exactly one chosen
        // chip, so each list passed in has to be a single group. None chosen gives 0 and two give
        // 2, and both fail.
        EXPECT_EQ(checked, 1) << "one is chosen";
    };
    shell().setCurrentTab(Records);
    ASSERT_TRUE(waitFor([this] { return !app->context().records->loading(); }));
    settle();
    check(shell().tabBody(Records)->findChildren<QAbstractButton*>(u"subject"_s), "records subjects");

    shell().setCurrentTab(Diet);
    auto* hub = screenOf<DietScreen>(shell().tabBody(Diet));
    ASSERT_TRUE(hub && waitFor([&] { return hub->state() == DietScreen::State::Hub; }));
    settle();
    const QList<QPushButton*> subjects = hub->chips();
    check(QList<QAbstractButton*>(subjects.begin(), subjects.end()), "diet subjects");

    Page* study = show(new StudyScreen(app->context()));
    ASSERT_NE(study, nullptr);
    QWidget* periods = study->findChild<QWidget*>(u"periods"_s);
    ASSERT_NE(periods, nullptr);
    // Direct children only, so a button nested inside one of the chips or in a deeper container is
    // not taken for a period.
    check(periods->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly), "progress periods");
    close();
}

TEST_F(ScreensAccess, WhileASheetIsOpenNoTwoControlsShareAName)
{
    shell().setCurrentTab(Habits);
    habits()->setCurrentTab(HabitsScreen::MyHabits);
    settle();
    habits()->findChild<QPushButton*>(u"addOwn"_s)->click();
    settle();
    BottomSheet* sheet = host()->topSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet has to present itself as a dialog with a name of its own, so that a screen reader
    // can say what has opened.
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(sheet);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_FALSE(dialog->text(QAccessible::Name).isEmpty());

    QHash<QObject*, QString> tree;
    collect(QAccessible::queryAccessibleInterface(window()), tree);
    // Goes from the name read out to a description of the control that has it, so a clash can be
    // reported with both controls. The hash is walked in no fixed order, so which of the two comes
    // first varies.
    QHash<QString, QString> seen;
    int controls = 0;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        auto* w = qobject_cast<QWidget*>(it.key());
        // Leaves only what Tab could stop at and what has a name to compare; plain texts in the
        // tree may repeat freely.
        if (!w || !w->isVisible() || !(w->focusPolicy() & Qt::TabFocus) || it.value().isEmpty())
            continue;
        ++controls;
        // A control in the tree passes if it lies inside the sheet or is disabled. An enabled one
        // behind the sheet means that the user could be read something out of reach.
        EXPECT_TRUE(sheet->isAncestorOf(w) || !w->isEnabled())
            << describe(w).toStdString() << " is read behind the sheet";
        EXPECT_FALSE(seen.contains(it.value()))
            << describe(w).toStdString() << " and " << seen.value(it.value()).toStdString();
        seen.insert(it.value(), describe(w));
    }
    // Guards against a tree that holds nothing of the sheet, for which the loop would pass without
    // a single comparison.
    EXPECT_GE(controls, 3);
}

TEST_F(SignedInAccess, TheKeyboardAloneOpensAVitalsHistoryDeletesAReadingAndPicksADish)
{
    shell().setCurrentTab(Records);
    ASSERT_TRUE(waitFor([this] { return !app->context().records->loading(); }));
    settle();
    // Gives the Tab walk a known start inside the records, so it does not depend on what had the
    // focus before.
    shell().tabBody(Records)->setFocus();
    QWidget* tile = tabTo([](QWidget* w) { return w->objectName() == u"vitalTile"_s; });
    ASSERT_NE(tile, nullptr) << "a vital tile is a tab stop";
    // With an empty name the message is " history", and trimmed it is "history": the ending a
    // tile's name must have, whichever vital it shows.
    EXPECT_TRUE(nameOf(tile).endsWith(tf("{name} history", {{u"name"_s, QString()}}).trimmed()))
        << nameOf(tile).toStdString();
    QTest::keyClick(tile, Qt::Key_Return);
    settle();
    ASSERT_NE(host()->topSheet(), nullptr) << "Return opens the history";
    // Searched from the focus the sheet has taken, with at most 60 looks, so a button that Tab
    // cannot reach gives null.
    QWidget* remove = tabTo([](QWidget* w) { return w->objectName() == u"deleteReading"_s; }, 60);
    ASSERT_NE(remove, nullptr);
    const auto before = site.requests().size();
    QTest::keyClick(remove, Qt::Key_Return);
    // Waits for one request more than before the key press, which lets the loop below search a
    // list that already holds the deletion.
    ASSERT_TRUE(site.waitForRequests(int(before) + 1));
    EXPECT_EQ(host()->topSheet(), nullptr);
    bool deleted = false;
    // All requests are searched and not just the last one, since a reload may follow the deletion.
    // "/lms/health/vital/12/delete" matches, while "/lms/health/vital/12" does not.
    for (const RecordedRequest& r : site.requests())
        deleted = deleted || QRegularExpression(u"^/lms/health/vital/\\d+/delete$"_s).match(r.path).hasMatch();
    EXPECT_TRUE(deleted);

    auto* dishPage = show(new DishesScreen(app->context()));
    ASSERT_NE(dishPage, nullptr);
    QWidget* list = tabTo([](QWidget* w) { return qobject_cast<DishCards*>(w) != nullptr; }, 60);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(iface->role(), QAccessible::List);
    // Two cards are needed because Down has to have somewhere to go.
    ASSERT_GT(iface->childCount(), 1);
    EXPECT_TRUE(iface->child(0)->text(QAccessible::Name).contains(u"kcal"_s)) << "each card with its figures";
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_NE(iface->focusChild(), nullptr);
    // Down moves from child 0 to child 1. The names are compared because the two calls need not
    // return the same interface object.
    EXPECT_EQ(iface->focusChild()->text(QAccessible::Name), iface->child(1)->text(QAccessible::Name));
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_NE(qobject_cast<DishScreen*>(host()->top()), nullptr) << "Return opens the dish the keys are on";
}


TEST_F(SignedInAccess, SigningInByKeysLeavesTheFocusOnTheRecordsAndSaysSoAsSigningOutDoes)
{
    AppContext& ctx = app->context();
    // The fixture starts signed in. The session is ended and the records refreshed before the tab
    // is opened, so that it offers "Sign in".
    await(ctx.session->logout());
    await(ctx.records->refresh());
    shell().setCurrentTab(Records);
    settle();
    // Made after the logout above, so that its announcement cannot be taken for the one expected
    // at the end.
    Said said;
    press(visibleButton(shell().tabBody(Records), t("Sign in")));
    settle();
    ASSERT_EQ(QApplication::focusWidget()->objectName(), u"username"_s);
    QTest::keyClicks(QApplication::focusWidget(), u"asha"_s);
    // Tab, typing and Return go to the current focus throughout, so the sign-in works only if the
    // fields follow each other in the right order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), u"password"_s);
    QTest::keyClicks(QApplication::focusWidget(), u"asha-demo-1"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Being signed in is not the end of it: the login page also has to be gone from the host and
    // the records loaded, as the focus is placed on controls that come with them.
    ASSERT_TRUE(waitFor([&] { return ctx.session->signedIn() && !host()->top() && !ctx.records->loading(); }));
    settle();

    // The page that asked for the sign-in has the focus on its first control, not the app bar's first button.
    QWidget* recordsTab = shell().tabBody(Records);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(recordsTab->isAncestorOf(now)) << describe(now).toStdString();
    // Compared with the control that firstControl() finds now, because the "Sign in" button that
    // was pressed has been replaced by the records.
    EXPECT_EQ(now, a11y::firstControl(recordsTab)) << describe(now).toStdString();
    // The card that asked gave way to the records: no ring is left on the app bar, as if something there were
    // chosen.
    QAbstractButton* clients = named(&shell(), t("My clients"));
    ASSERT_NE(clients, nullptr);
    EXPECT_NE(a11y::ringTarget(), clients);
    EXPECT_EQ(said.count(tf("Signed in as {name}", {{u"name"_s, u"asha"_s}})), 1) << said.texts.join(u" | "_s).toStdString();

    QAction* signOut = nullptr;
    // "Sign out" is an entry of a menu, so it is looked up among the menus' actions and triggered
    // directly, without opening the menu.
    for (QMenu* menu : shell().findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == t("Sign out"))
                signOut = a;
    ASSERT_NE(signOut, nullptr);
    signOut->trigger();
    // Said once the stored sign-in is forgotten too, which comes after the session has ended.
    ASSERT_TRUE(waitFor([&] { return !ctx.session->signedIn() && said.count(t("Signed out")) > 0; }))
        << said.texts.join(u" | "_s).toStdString();
    settle();
    // The wait above accepts one announcement or more. Counting again after the app has settled
    // catches a second one that comes late.
    EXPECT_EQ(said.count(t("Signed out")), 1) << said.texts.join(u" | "_s).toStdString();
}

TEST_F(ScreensAccess, TheQuizsLastAnswerSaysTheResultOnce)
{
    shell().setCurrentTab(HomeTab::AyurvedaTab);
    auto* ayur = screenOf<AyurvedaScreen>(shell().tabBody(HomeTab::AyurvedaTab));
    ASSERT_NE(ayur, nullptr);
    ASSERT_TRUE(waitFor([&] { return ayur->prakritiTab() && !ayur->prakritiTab()->optionChips(0).isEmpty(); }));
    settle();
    PrakritiTab* quiz = ayur->prakritiTab();
    int questions = 0;
    // Questions are counted by asking for their chips until an index has none, so the test follows
    // the length of the quiz.
    while (!quiz->optionChips(questions).isEmpty())
        ++questions;
    ASSERT_GT(questions, 1);
    // Starts to listen before the first answer, so a result said too early is noticed.
    Said said;
    const QString result = t("Your constitution");
    for (int i = 0; i < questions; ++i) {
        // Each question's answers are one stop: Space chooses the one the keys are on.
        press(quiz->optionChips(i)[0], Qt::Key_Space);
        settle();
        // With three questions this looks after the answers at index 0 and 1. After index 2, the
        // last, the result is due and is checked below the loop.
        if (i < questions - 1) {
            EXPECT_EQ(said.starting(result), 0) << "said before the last answer, at " << i;
        }
    }
    ASSERT_NE(quiz->result(), nullptr);
    EXPECT_EQ(said.starting(result), 1) << said.texts.join(u" | "_s).toStdString();
    // Exact match this time: the whole title has to be said, not just a text that begins like it.
    EXPECT_EQ(said.count(quiz->result()->title()), 1);
    // The same answer again changes nothing, and nothing is said again.
    press(quiz->optionChips(0)[0], Qt::Key_Space);
    settle();
    EXPECT_EQ(said.starting(result), 1);
}

TEST_F(SignedInAccess, ANewClientOpensOnItsNameAPoseAddedIsSaidAndADishOpensOnItsHeading)
{
    press(named(&shell(), t("My clients")));
    ASSERT_TRUE(waitFor([this] { return qobject_cast<ClientsScreen*>(host()->top()) != nullptr; }));
    settle();
    auto* book = qobject_cast<ClientsScreen*>(host()->top());
    press(book->addButton());
    AskDialog* ask = nullptr;
    ASSERT_TRUE(waitFor([&] { return (ask = openDialog<AskDialog>()) != nullptr; }));
    settle();
    // The dialog has to open with the cursor in its field, as the name is typed next without a
    // click.
    ASSERT_EQ(QApplication::focusWidget(), ask->field());
    QTest::keyClicks(ask->field(), u"Meena Iyer"_s);
    // The client book's dialogs have no default button: Save is the stop after the field's.
    ASSERT_NE(tabTo([&](QWidget* w) { return w == ask->saveButton(); }, 6), nullptr);
    QTest::keyClick(ask->saveButton(), Qt::Key_Return);
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    ClientScreen* client = nullptr;
    // The client page is looked up again at each try and must also be ready, because its name
    // field is asked for right after.
    ASSERT_TRUE(waitFor([&] { return (client = qobject_cast<ClientScreen*>(host()->top())) && client->isReady(); }));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), client->profile()->nameField())
        << (QApplication::focusWidget() ? describe(QApplication::focusWidget()).toStdString() : "nothing");

    // A pose added to the plan is said, and its row's buttons say the pose.
    client->setCurrentTab(ClientScreen::Plan);
    settle();
    Said said;
    ChoiceDialog* poses = client->plan()->addPose();
    ASSERT_TRUE(poses && !poses->options().isEmpty());
    // The focus widget belongs to the active window, so the pose list has to be active before the
    // focus is read.
    ASSERT_TRUE(QTest::qWaitForWindowActive(poses));
    settle();
    // The list opens on its first pose; Return adds it.
    auto* option = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_TRUE(option && poses->options().contains(option));
    // The text is kept before Return is pressed, since the button may be gone once the dialog has
    // closed.
    const QString pose = option->text();
    QTest::keyClick(option, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return said.count(tf("Added: {name}", {{u"name"_s, pose}})) == 1; }))
        << said.texts.join(u" | "_s).toStdString();
    const QList<QToolButton*> removes = client->plan()->poseButtons("Remove");
    // The client is new, so the pose just added is the only row that can be removed.
    ASSERT_EQ(removes.size(), 1);
    EXPECT_EQ(nameOf(removes[0]), tf("Remove {name}", {{u"name"_s, pose}}));
    EXPECT_EQ(nameOf(client->plan()->poseButtons("Longer")[0]), tf("Longer {name}", {{u"name"_s, pose}}));
    // Clears the client page and the book, so the dishes are opened over an empty host.
    while (host()->back())
        settle();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));

    // A dish's page has no field: it opens on its heading, the dish's name.
    auto* dishPage = show(new DishesScreen(app->context()));
    ASSERT_NE(dishPage, nullptr);
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // With at most 60 looks, so a card list that Tab does not reach ends the test instead of
    // keeping it going.
    QWidget* list = tabTo([](QWidget* w) { return qobject_cast<DishCards*>(w) != nullptr; }, 60);
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return qobject_cast<DishScreen*>(host()->top()) != nullptr; }));
    ASSERT_TRUE(ready(host()->top()));
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    // On a page without a field the focus has to rest on the dish's name, so the reader begins
    // with what was opened.
    EXPECT_EQ(now->objectName(), u"name"_s) << describe(now).toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(now)->role(), QAccessible::Heading);
}

TEST_F(SignedInAccess, TheKeyboardAloneLogsASessionAndEntersALabValue)
{
    const ClientStore::Added added = await(app->context().clients->add(u"Meena Iyer"_s));
    ASSERT_TRUE(added.saved);
    auto* client = new ClientScreen(app->context(), added.client.id);
    host()->push(client);
    ASSERT_TRUE(waitFor([&] { return client->isReady(); }));
    client->setCurrentTab(ClientScreen::Sessions);
    settle();
    press(client->sessions()->addButton());
    SessionDialog* session = nullptr;
    ASSERT_TRUE(waitFor([&] { return (session = openDialog<SessionDialog>()) != nullptr; }));
    settle();
    ASSERT_NE(tabTo([&](QWidget* w) { return w == session->minutesField(); }, 10), nullptr);
    // Selects what the field already holds, so that "45" replaces it instead of being added to it.
    session->minutesField()->selectAll();
    QTest::keyClicks(session->minutesField(), u"45"_s);
    // Save is reached by Tab from the minutes, so the test also shows that the fields between them
    // do not trap the focus.
    ASSERT_NE(tabTo([&](QWidget* w) { return w == session->saveButton(); }, 12), nullptr);
    QTest::keyClick(session->saveButton(), Qt::Key_Return);
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    // A new client has no sessions, so one card means that this session was saved and the list
    // drawn again.
    ASSERT_TRUE(waitFor([&] { return client->sessions()->cardTitles().size() == 1; }));
    settle();
    EXPECT_TRUE(client->sessions()->cardTitles().first().contains(u"45"_s)) << client->sessions()->cardTitles().first().toStdString();
    // Its Remove says which session it removes.
    EXPECT_EQ(nameOf(client->sessions()->removeButtons().first()),
              tf("Remove {name}", {{u"name"_s, client->sessions()->cardTitles().first()}}));
    while (host()->back())
        settle();

    Said said;
    Page* labPage = show(new LabsScreen(app->context()));
    ASSERT_NE(labPage, nullptr);
    QWidget* add = tabTo([](QWidget* w) { return w->objectName() == u"addReport"_s; }, 60);
    ASSERT_NE(add, nullptr);
    QTest::keyClick(add, Qt::Key_Return);
    LabEntryScreen* entry = nullptr;
    ASSERT_TRUE(waitFor([&] { return (entry = qobject_cast<LabEntryScreen*>(host()->top())) != nullptr; }));
    settle();
    QWidget* field = tabTo([](QWidget* w) { return qobject_cast<QLineEdit*>(w) && w->objectName().startsWith(u"lab:"_s); }, 20);
    // Tried when no field with a "lab:" object name came up in the first 20 looks. The search goes
    // on from where the focus stopped and takes a field whose name holds the unit instead.
    if (!field)
        field = tabTo([](QWidget* w) { return qobject_cast<QLineEdit*>(w) && nameOf(w).contains(u"(g/dL)"_s); }, 40);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, u"13.4"_s);
    // Allows up to 80 looks, because the entry's other value fields can lie between this one and
    // Save.
    QWidget* save = tabTo([&](QWidget* w) { return w == entry->saveButton(); }, 80);
    ASSERT_NE(save, nullptr);
    const auto before = site.requests().size();
    // A report the site takes closes the entry.
    const QPointer<LabEntryScreen> open = entry;
    QTest::keyClick(save, Qt::Key_Return);
    // The entry is read through the QPointer: once the page has closed and been deleted, open is
    // null and isBusyNow() is not called. The request count alone would end the wait while the
    // answer is still on its way.
    ASSERT_TRUE(waitFor([&] { return site.requests().size() > before && (!open || !open->isBusyNow()); }));
    settle();
    bool posted = false;
    // Looks through all requests, as others may follow the save when the lab page loads again.
    for (const RecordedRequest& r : site.requests())
        posted = posted || r.path == u"/lms/health/labs/save"_s;
    EXPECT_TRUE(posted);
}
