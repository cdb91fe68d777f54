/*
 * Checks the widget kit's accessibility on small windows built in each test, without the
 * application. Each test applies the theme, lays out a few controls, drives them with simulated
 * keys and clicks, and reads the result from three places: the widget that a11y::ringTarget()
 * names, pictures taken with shot(), and the accessible interface a screen reader would use.
 * Spoken messages are caught by a listener shared by the whole process, which the tests that set
 * it clear again at their end. Dial, Rows and Week are painted widgets that join in through
 * properties alone; as they are declared in a source file, its moc output is included on the last
 * line.
 */
#include "KitUi.h"
#include "screens/yoga/PlayerWidgets.h"
#include "screens/yoga/YogaKit.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/Chip.h"
#include "widgets/ClickArea.h"
#include "widgets/Common.h"
#include "widgets/GlowLabel.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/Page.h"
#include "widgets/PageHost.h"
#include "widgets/PaintedItems.h"
#include "widgets/ProgressRow.h"
#include "widgets/Sparkline.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kitui;

namespace {

// Asks the accessible interface and not the widget, so a test compares what a reader would be
// given. A widget without an interface gives an empty name.
QString nameOf(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A painted control of a later screen that opts in only with the kit's property.
class Dial final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString a11yText READ text)
    Q_CLASSINFO("a11yRole", "button")

public:
    Dial()
    {
        // Without a focus policy Tab would pass it by, and the walk in the first test would not
        // meet it.
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(60, 60);
    }
    // The kit reads this through the a11yText property, and the role through the class info above;
    // Dial calls nothing of the kit itself.
    QString text() const { return u"Dial"_s; }
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return)
            ++presses;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The picture is the same with and without the focus, so a difference between two shots
        // must come from the ring.
        p.fillRect(rect(), QColor(20, 30, 40));
    }
};

} // namespace

// The ring depends on two things: where the focus is, and whether the keyboard or the mouse was
// used last. The test changes one at a time.
TEST(KitAccess, KeyboardFocusShowsTheRingAndTheMouseHidesIt)
{
    useTheme();
    QWidget window;
    window.resize(600, 200);
    auto* row = new QHBoxLayout(&window);
    auto* filled = new QPushButton(u"Save"_s);
    auto* chip = new Chip(u"Pulses"_s);
    chip->setCheckable(true);
    auto* tool = new QToolButton;
    tool->setText(u"Go"_s);
    auto* bead = new BeadButton;
    auto* dial = new Dial;
    auto* field = new QLineEdit;
    for (QWidget* w : std::initializer_list<QWidget*>{filled, chip, tool, bead, dial, field})
        row->addWidget(w);
    ASSERT_TRUE(activate(&window));
    // A click in the window's margin hits no control; it just makes the mouse the last thing used.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(1, 1));
    filled->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(a11y::ringTarget(), nullptr) << "no keyboard use since the last click";

    // Listed in the order Tab reaches them after filled, which holds the focus at the start. The
    // field comes after them and is checked apart, as it gets no ring.
    const QList<QWidget*> ringed{chip, tool, bead, dial};
    // Taken while the focus is on filled, so these are the unfocused pictures, matched to ringed
    // by index.
    QList<QImage> before;
    for (QWidget* w : ringed)
        before << shot(w);
    for (int i = 0; i < ringed.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ringed[i]);
        EXPECT_EQ(a11y::ringTarget(), ringed[i]) << ringed[i]->metaObject()->className();
        EXPECT_NE(shot(ringed[i]), before[i]) << ringed[i]->metaObject()->className() << " shows no focus";
    }
    // The fifth Tab goes from dial to the field. The keyboard is still what was used last, so the
    // missing ring is due to the kind of control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(a11y::ringTarget(), nullptr) << "a text field shows the focus with its own border";
    EXPECT_EQ(shot(dial), before.last()) << "the ring leaves with the focus";

    // A click moves the focus without a ring, and the ring stays away until the keyboard is used again.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), chip);
    EXPECT_EQ(a11y::ringTarget(), nullptr);
    // Shift and Tab from chip goes back to filled, the one control the loop above did not see
    // ringed.
    QTest::keyClick(chip, Qt::Key_Backtab);
    EXPECT_EQ(a11y::ringTarget(), filled) << "the ring shows on a filled accent button too";
}

// The kit's different kinds of button, some Qt's and some its own, have to answer the same keys.
// Qt's buttons by themselves take Space, while Return is mostly left to dialogs.
TEST(KitAccess, SpaceAndReturnBothActivate)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* push = new QPushButton(u"Save"_s);
    auto* chip = new Chip(u"All"_s);
    auto* tool = new QToolButton;
    tool->setToolTip(u"Edit"_s);
    auto* tab = new QToolButton;
    tab->setText(u"Foods"_s);
    tab->setCheckable(true);
    // A checkable button that is read as a tab must still be pressed like a button.
    a11y::setRole(tab, QAccessible::PageTab);
    auto* card = new yogakit::TapCard;
    auto* area = new ClickArea;
    area->setAccessibleName(u"Tree pose"_s);
    area->setMinimumSize(40, 20);
    auto* bead = new BeadButton;
    for (QWidget* w : std::initializer_list<QWidget*>{push, chip, tool, tab, card, area, bead})
        column->addWidget(w);
    ASSERT_TRUE(activate(&window));

    // The widgets do not share one signal, so each case brings a function that reads its own spy.
    struct Case
    {
        QWidget* widget;
        std::function<int()> count;
    };
    QSignalSpy pushSpy(push, &QPushButton::clicked), chipSpy(chip, &QPushButton::clicked),
        toolSpy(tool, &QToolButton::clicked), tabSpy(tab, &QToolButton::clicked),
        cardSpy(card, &yogakit::TapCard::tapped), areaSpy(area, &ClickArea::tapped),
        beadSpy(bead, &BeadButton::clicked);
    // The functions hold references to the spies and read them when called, so each call gives the
    // count at that moment.
    const Case cases[] = {
        {push, [&] { return int(pushSpy.count()); }}, {chip, [&] { return int(chipSpy.count()); }},
        {tool, [&] { return int(toolSpy.count()); }}, {tab, [&] { return int(tabSpy.count()); }},
        {card, [&] { return int(cardSpy.count()); }}, {area, [&] { return int(areaSpy.count()); }},
        {bead, [&] { return int(beadSpy.count()); }},
    };
    // The counts add up over the three keys: 1 after Space, 2 after Return, 3 after Enter. A key
    // that did nothing or pressed twice breaks the row at its own line.
    for (const Case& c : cases) {
        c.widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.widget->hasFocus()) << c.widget->metaObject()->className();
        QTest::keyClick(c.widget, Qt::Key_Space);
        EXPECT_EQ(c.count(), 1) << c.widget->metaObject()->className() << " on Space";
        QTest::keyClick(c.widget, Qt::Key_Return);
        EXPECT_EQ(c.count(), 2) << c.widget->metaObject()->className() << " on Return";
        // Enter on the number pad is a key code of its own, apart from Return, and has to be
        // handled too.
        QTest::keyClick(c.widget, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(c.count(), 3) << c.widget->metaObject()->className() << " on Enter";
    }
}

// Two parties could answer Return here, the focused button and the dialog with its default button.
TEST(KitAccess, ReturnOnADialogButtonPressesItOnce)
{
    useTheme();
    QDialog dialog;
    auto* row = new QHBoxLayout(&dialog);
    auto* cancel = new QPushButton(u"Cancel"_s);
    auto* ok = new QPushButton(u"OK"_s);
    // With OK as the default, a Return that got past Cancel to the dialog would show up in oks.
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    QSignalSpy cancels(cancel, &QPushButton::clicked), oks(ok, &QPushButton::clicked);
    ASSERT_TRUE(activate(&dialog));
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cancel, Qt::Key_Return);
    // A count of 2 would mean that both the button and the dialog had pressed it.
    EXPECT_EQ(cancels.count(), 1);
    EXPECT_EQ(oks.count(), 0) << "Return presses the focused button, not the default one";
}

// Painted text is just pixels to a reader, so the role and the name have to come from the
// interface. The second half changes the widgets after their interfaces exist and reads them
// again.
TEST(KitAccess, PaintedWidgetsReadWhatTheyShow)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* text = new TextLabel(u"Drink water through the day."_s);
    auto* glow = new GlowLabel(u"1,850 kcal"_s);
    auto* bar = new ProgressRow(0.42);
    // The bar shows no text, so its name has to be given; the ring below is named by the text in
    // its middle.
    bar->setAccessibleName(u"Protein"_s);
    auto* ring = new PracticeRing(120, 20);
    ring->setValue(0.25);
    ring->setText(u"3:20"_s);
    auto* value = makeChip(u"Iron 8 mg"_s, false);
    // A chip is a button by class. The role given here makes this one plain text, and the test
    // expects it to leave the tab order as well.
    a11y::setRole(value, QAccessible::StaticText);
    // No label at all: the name has to come from the tooltip set below.
    auto* tab = new Chip(QString());
    tab->setCheckable(true);
    tab->setChecked(true);
    tab->setToolTip(u"Nutrition"_s);
    a11y::setRole(tab, QAccessible::PageTab);
    for (QWidget* w : std::initializer_list<QWidget*>{text, glow, bar, ring, value, tab})
        column->addWidget(w);
    window.show();

    struct Case
    {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    } cases[] = {
        {text, QAccessible::StaticText, u"Drink water through the day."_s},
        {glow, QAccessible::StaticText, u"1,850 kcal"_s},
        {bar, QAccessible::ProgressBar, u"Protein"_s},
        {ring, QAccessible::ProgressBar, u"3:20"_s},
        {value, QAccessible::StaticText, u"Iron 8 mg"_s},
        {tab, QAccessible::PageTab, u"Nutrition"_s},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role) << c.name.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    }
    EXPECT_EQ(value->focusPolicy(), Qt::NoFocus) << "a value chip is no tab stop";
    // The tab is a checked button, and its checked state is read as the selected state of a tab.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(tab)->state().selected);

    // A text set later is what is read, not the one the interface was made with.
    text->setText(u"Walk after meals."_s);
    EXPECT_EQ(nameOf(text), u"Walk after meals."_s);
    // The same interface is kept over the change below, so the second reading shows that it asks
    // the bar anew.
    QAccessibleValueInterface* gauge = QAccessible::queryAccessibleInterface(bar)->valueInterface();
    ASSERT_NE(gauge, nullptr);
    EXPECT_DOUBLE_EQ(gauge->currentValue().toDouble(), 0.42);
    // The value is a share from 0 to 1, so 3 is read as 1.0.
    bar->setValue(3);
    EXPECT_DOUBLE_EQ(gauge->currentValue().toDouble(), 1.0) << "the share drawn, clamped";
    // The ring's text is its name and its share is its value, so 0.25 is read as 25% next to the
    // name 3:20.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ring)->text(QAccessible::Value), u"25%"_s);
}

// A button with just an icon has no text to be named by. The tooltip steps in, unless the button
// was given a name of its own.
TEST(KitAccess, IconButtonsAreNamedByTheirTooltip)
{
    useTheme();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* plain = new QToolButton;
    plain->setToolTip(u"Help"_s);
    auto* own = new QToolButton;
    own->setToolTip(u"Edit"_s);
    own->setAccessibleName(u"Edit Walk every day"_s);
    auto* scroll = new QScrollArea;
    row->addWidget(plain);
    row->addWidget(own);
    row->addWidget(scroll);
    window.show();
    EXPECT_EQ(nameOf(plain), u"Help"_s);
    // The name was already read once, so this fails if the first tooltip had been stored as the
    // name.
    plain->setToolTip(u"Hilfe"_s);
    EXPECT_EQ(nameOf(plain), u"Hilfe"_s) << "the name follows the tooltip into a new language";
    own->setToolTip(u"Bearbeiten"_s);
    EXPECT_EQ(nameOf(own), u"Edit Walk every day"_s) << "a name of its own is kept";
    // Qt makes scroll areas tab stops by default, so this holds because the kit takes that away.
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus) << "a scroll area is no empty tab stop";
}

// The host has to remember who had the focus at each opening. The test closes a sheet, then a
// sheet over a page, then a sheet whose opener is gone.
TEST(KitAccess, ClosingASheetOrPageGivesTheFocusBack)
{
    useTheme();
    PageHost host;
    host.resize(700, 600);
    auto* home = new QWidget;
    auto* column = new QVBoxLayout(home);
    auto* first = new QPushButton(u"First"_s);
    auto* opener = new QPushButton(u"Open"_s);
    column->addWidget(first);
    column->addWidget(opener);
    host.setHome(home);
    ASSERT_TRUE(activate(&host));

    // Escape on a sheet.
    opener->setFocus(Qt::TabFocusReason);
    auto* content = new QWidget;
    auto* inside = new QVBoxLayout(content);
    inside->addWidget(new QPushButton(u"Inside"_s));
    host.showSheet(content);
    ASSERT_NE(host.topSheet(), nullptr);
    EXPECT_TRUE(host.topSheet()->isAncestorOf(QApplication::focusWidget())) << "the sheet takes the focus";
    // The key goes to whatever has the focus inside the sheet, as it would for a user.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(host.topSheet(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), opener);
    EXPECT_EQ(a11y::ringTarget(), opener) << "after Escape the returned focus is shown";

    // Escape on a pushed page, from a sheet opened over it.
    auto* page = new Page(u"Details"_s);
    auto* body = new QWidget;
    auto* pageColumn = new QVBoxLayout(body);
    auto* pageOpener = new QPushButton(u"More"_s);
    pageColumn->addWidget(pageOpener);
    page->setBody(body);
    // The focus is back on opener at this point, so that is what the page has to return to,
    // whatever happens on the page in between.
    host.push(page);
    pageOpener->setFocus(Qt::TabFocusReason);
    host.showSheet(new QPushButton(u"Sheet button"_s));
    // The first Escape closes just the top layer, the sheet, and the page stays; the second closes
    // the page and leaves depth 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), pageOpener) << "the sheet over the page";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(host.depth(), 0);
    EXPECT_EQ(QApplication::focusWidget(), opener) << "the page";

    // An opener that went away while the sheet was open: the first control of what shows now.
    host.showSheet(new QPushButton(u"Again"_s));
    // Deleted while the sheet is open, so the remembered widget must be noticed as gone before the
    // focus is given back to it.
    delete opener;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// A reader should hear the start of a phase and not each second of the count, while the name stays
// up to date for someone who asks.
TEST(KitAccess, TheBreathingCircleAnnouncesEachPhaseOnce)
{
    useTheme();
    BreathCircle circle;
    QList<QString> announced;
    // The listener is shared by the whole process and refers to local variables, so it is cleared
    // at the end of the test. It filters by widget, so announcements from elsewhere are not
    // counted.
    a11y::setAnnouncementListener([&](QWidget* w, const QString& text) {
        if (w == &circle)
            announced << text;
    });
    circle.resize(320, 320);
    circle.show();
    // Three phases of four counts make 12 calls and should give three announcements, each with the
    // first count, 4.
    const QStringList counts{u"4"_s, u"3"_s, u"2"_s, u"1"_s};
    for (const QString& phase : {u"Inhale"_s, u"Hold"_s, u"Exhale"_s})
        for (const QString& n : counts)
            circle.setTexts(phase, QString(), n);
    // Two more calls for a new phase give one more announcement. An empty middle text is left out
    // of the joined words, a filled one stands between the phase and the count.
    circle.setTexts(u"Inhale"_s, u"Left nostril"_s, u"4"_s);
    circle.setTexts(u"Inhale"_s, u"Left nostril"_s, u"3"_s);
    EXPECT_EQ(announced, (QList<QString>{u"Inhale, 4"_s, u"Hold, 4"_s, u"Exhale, 4"_s, u"Inhale, Left nostril, 4"_s}))
        << "each phase once with its seconds, not every tick";
    // The last tick was not announced, yet the name has it.
    EXPECT_EQ(nameOf(&circle), u"Inhale, Left nostril, 3"_s);
    a11y::setAnnouncementListener(nullptr);
}

namespace {

// A painted list and a painted table of a later screen, opting in with the kit's properties.
class Rows final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QStringList a11yItems READ items)
    Q_PROPERTY(int a11yCurrent READ current)

public:
    Rows()
    {
        // The arrow keys of a painted list need the focus, and so does the check of its focused
        // item.
        setFocusPolicy(Qt::StrongFocus);
        // Three rows of 30 pixels fill the height of 90, in step with a11yItemRect().
        setFixedSize(200, 90);
    }
    QStringList items() const { return {u"Poha, 250 kcal"_s, u"Upma, 230 kcal"_s, u"Idli, 120 kcal"_s}; }
    int current() const { return m_current; }
    // Starts at the second item, so a reader that just took the first one as current would be
    // found out.
    int m_current = 1;
    // In the widget's own coordinates: item 1 is at y 30. It is invokable so that it can be called
    // by name, without knowing the class.
    Q_INVOKABLE QRect a11yItemRect(int n) const { return QRect(0, n * 30, width(), 30); }
};

class Week final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariantList a11yRows READ rows)

public:
    QVariantList rows() const
    {
        // The first list is the header: its cells are read as column headers, those of the other
        // lists as plain cells.
        return {QStringList{u"Week"_s, u"kcal"_s}, QStringList{u"3 Mar"_s, u"1,850"_s},
                QStringList{u"10 Mar"_s, u"1,920"_s}};
    }
};

} // namespace

// Messages take turns on the screen, and each has to be spoken when its turn comes, not when it is
// asked for.
TEST(KitAccess, EveryMessageOfTheHostIsSpoken)
{
    useTheme();
    PageHost host;
    host.resize(600, 400);
    ASSERT_TRUE(activate(&host));
    QList<QString> heard;
    // Takes announcements from whichever widget makes them, so one spoken twice would also show in
    // the list.
    a11y::setAnnouncementListener([&](QWidget*, const QString& text) { heard << text; });

    host.showMessage(u"Reading saved."_s, 20);
    host.showMessage(u"Could not save"_s, 20);
    // The second message waits for the first to leave, so the test waits until both have been
    // heard.
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 20'000)) << "the second shows after the first";
    host.showLastingMessage([] { return u"Your changes cannot be saved: disk full"_s; }, {}, {});
    // The lasting message has been announced by the time its call returns: nothing is waited for
    // in between.
    EXPECT_EQ(heard,
              (QList<QString>{u"Reading saved."_s, u"Could not save"_s, u"Your changes cannot be saved: disk full"_s}))
        << "each message as it shows, in the order they show";

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Where Qt has no announcement of its own, a status object of the window says the text as its name: a
    // notification, never a tab stop.
    auto* status = host.findChild<QWidget*>(u"a11yAnnouncer"_s);
    ASSERT_NE(status, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(status);
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    // The status object holds the latest text alone, here that of the lasting message.
    EXPECT_EQ(iface->text(QAccessible::Name), heard.last());
    EXPECT_EQ(status->focusPolicy(), Qt::NoFocus);
#endif

    // The lasting message's close button is read as what it does, not as its sign.
    auto* close = host.findChild<QPushButton*>(u"dismissMessage"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(nameOf(close), u"Close"_s);
    a11y::setAnnouncementListener(nullptr);
}

// The name joins a caption and the current choice, and both have to be right again after the
// choice changes.
TEST(KitAccess, ADropDownSaysItsCaptionAndItsChoiceAndTellsAChangeOfIt)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* region = new QComboBox;
    region->addItems({u"All"_s, u"South"_s});
    // Makes the difference between the two boxes; plain goes without one.
    a11y::setCaption(region, u"Region"_s);
    auto* plain = new QComboBox;
    plain->addItems({u"Morning"_s, u"Evening"_s});
    column->addWidget(region);
    column->addWidget(plain);
    window.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(region);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    // The Linux bridge passes no value of a drop-down on: the choice is in the name, after the caption.
    EXPECT_EQ(iface->text(QAccessible::Name), u"Region, All"_s);
    EXPECT_EQ(iface->text(QAccessible::Value), u"All"_s);

    // Qt tells a change of choice as a change of value, which the bridge passes on as the name read then.
    region->setCurrentIndex(1);
    EXPECT_EQ(iface->text(QAccessible::Value), u"South"_s);
    EXPECT_EQ(iface->text(QAccessible::Name), u"Region, South"_s);
    // Besides reading the choice, a reader must be able to open the list, which it does through
    // this action.
    EXPECT_TRUE(iface->actionInterface() &&
                iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->text(QAccessible::Name), u"Morning"_s)
        << "without a caption the choice names it, as Qt does";
}

// The icon must not cost the field anything Qt's own line edit offers a reader: its role, its
// text, the caret and the masking of a password.
TEST(KitAccess, AFieldWithALeadingIconIsStillAFieldWithItsTextCaretAndEcho)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    const QIcon mark = icon(u"search"_s, QColor(Qt::gray), 18);
    auto* search = new IconLineEdit(mark, u"dal"_s);
    search->setAccessibleName(u"Search foods"_s);
    auto* password = new IconLineEdit(mark, u"secret"_s);
    password->setAccessibleName(u"Password"_s);
    password->setEchoMode(QLineEdit::Password);
    // The same field in a right-to-left layout, used below for the side the icon takes.
    auto* rtl = new IconLineEdit(mark, u"dal"_s);
    rtl->setLayoutDirection(Qt::RightToLeft);
    column->addWidget(search);
    column->addWidget(password);
    column->addWidget(rtl);
    ASSERT_TRUE(activate(&window));
    search->setFocus();
    // After the second letter of "dal". It is neither the start nor the end, so a default position
    // cannot pass for it.
    search->setCursorPosition(2);

    struct Case
    {
        IconLineEdit* field;
        const char* name;
        // Null for the password, whose plain text is not compared but must be absent.
        const char* read;
        bool masked;
    } cases[] = {{search, "Search foods", "dal", false}, {password, "Password", nullptr, true}};
    for (const Case& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.field);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::EditableText) << c.name;
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(iface->childCount(), 0) << c.name << ": the icon is no object of its own";
        EXPECT_EQ(bool(iface->state().passwordEdit), c.masked) << c.name;
        QAccessibleTextInterface* text = iface->textInterface();
        ASSERT_NE(text, nullptr) << c.name;
        // Asks for the whole text, from the first character to the count the interface itself
        // reports.
        const QString read = text->text(0, text->characterCount());
        if (c.masked) {
            EXPECT_FALSE(read.contains(u"secret"_s)) << "a password is never read out";
            // "secret" has six letters, so six marks are expected.
            EXPECT_EQ(iface->text(QAccessible::Value).size(), 6) << "but masked, a mark for each letter";
            EXPECT_FALSE(iface->text(QAccessible::Value).contains(u"secret"_s));
        } else {
            EXPECT_EQ(read, QString::fromUtf8(c.read));
            EXPECT_EQ(iface->text(QAccessible::Value), QString::fromUtf8(c.read));
        }
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(search)->textInterface()->cursorPosition(), 2);

    // The text starts after the icon, on the side the field's direction starts on.
    EXPECT_GE(search->textMargins().left(), search->iconRect().right());
    EXPECT_EQ(search->textMargins().right(), 0);
    EXPECT_GE(rtl->textMargins().right(), rtl->width() - rtl->iconRect().left());
    EXPECT_EQ(rtl->textMargins().left(), 0);
}

// While a button works, a spinner takes the place of its label, and the label was its name. The
// name has to outlast the empty text, with the busy state told next to it.
TEST(KitAccess, ABusyButtonKeepsItsNameAndSaysItIsBusy)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* signIn = new QPushButton(u"Sign in"_s);
    column->addWidget(signIn);
    window.show();
    // Setting a button that was never busy to not busy must change nothing.
    a11y::setBusy(signIn, false);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(signIn);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_FALSE(iface->state().busy);

    // The spinner stands where the label was.
    a11y::setBusy(signIn, true);
    // The label goes after the button was marked busy, so the name read below can no longer come
    // from the text.
    signIn->setText(QString());
    iface = QAccessible::queryAccessibleInterface(signIn);
    EXPECT_EQ(iface->text(QAccessible::Name), u"Sign in"_s);
    EXPECT_TRUE(iface->state().busy);
    EXPECT_EQ(iface->text(QAccessible::Description), u"Busy"_s);

    // The label is back before the busy mark is taken off. The name, the state and the description
    // must then all be as before, read through the same interface.
    signIn->setText(u"Sign in"_s);
    a11y::setBusy(signIn, false);
    EXPECT_EQ(iface->text(QAccessible::Name), u"Sign in"_s);
    EXPECT_FALSE(iface->state().busy);
    EXPECT_TRUE(iface->text(QAccessible::Description).isEmpty());

    // A button made busy before any interface was asked for reads the same.
    auto* save = new QPushButton(u"Save"_s);
    column->addWidget(save);
    a11y::setBusy(save, true);
    save->setText(QString());
    // The first reading of this button, made when its text is already empty: the name cannot
    // depend on an interface having seen the label.
    EXPECT_EQ(nameOf(save), u"Save"_s);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(save)->state().busy);
}

// Each tab bar has a selected tab, but just one bar can have the focus. A reader that is told of
// two focused tabs would follow the wrong one.
TEST(KitAccess, OnlyTheTabBarThatHasTheFocusSaysItsTabIsFocused)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* shown = new QTabBar;
    shown->addTab(u"Breathe"_s);
    shown->addTab(u"Yoga"_s);
    auto* behind = new QTabBar;
    behind->addTab(u"Today"_s);
    behind->addTab(u"Progress"_s);
    auto* start = new QPushButton(u"Start"_s);
    column->addWidget(shown);
    column->addWidget(behind);
    column->addWidget(start);
    ASSERT_TRUE(activate(&window));
    // A state is a snapshot, so it is fetched afresh at each check.
    auto tabState = [](QTabBar* bar, int i) { return QAccessible::queryAccessibleInterface(bar)->child(i)->state(); };

    // The focus starts outside both bars: their first tabs are selected, and neither may be
    // focused.
    start->setFocus();
    for (QTabBar* bar : {shown, behind}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
        EXPECT_EQ(iface->role(), QAccessible::PageTabList);
        ASSERT_EQ(iface->childCount(), 2);
        EXPECT_EQ(iface->child(0)->role(), QAccessible::PageTab);
        EXPECT_TRUE(tabState(bar, 0).selected);
        EXPECT_FALSE(tabState(bar, 0).focused) << "the focus is on Start";
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(behind)->child(1)->text(QAccessible::Name), u"Progress"_s);

    shown->setFocus();
    EXPECT_TRUE(tabState(shown, 0).focused);
    EXPECT_FALSE(tabState(shown, 1).focused);
    // The first tab of this bar is still its selected one, yet the focus is in the other bar.
    EXPECT_FALSE(tabState(behind, 0).focused);

    // A reader's press chooses the tab.
    QAccessibleInterface* yoga = QAccessible::queryAccessibleInterface(shown)->child(1);
    // Goes through the action interface and not through a click, as a reader does.
    yoga->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(shown->currentIndex(), 1);
    // The bar kept the focus, so its focused tab moves along with the selected one.
    EXPECT_TRUE(tabState(shown, 1).focused);
}

// A button inside a button cannot be told apart by a reader. A card with a Start button therefore
// steps back to a group, and the button is the stop.
TEST(KitAccess, ACardWithItsOwnStartButtonIsAGroupAroundIt)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* card = new yogakit::TapCard;
    auto* line = new QHBoxLayout(card);
    line->addWidget(new TextLabel(u"Box breathing"_s, hudTheme().text.titleMedium, card));
    auto* start = makeIconButton(u"play_arrow"_s, u"Start"_s, QColor(), card);
    start->setAccessibleName(u"Start Box breathing"_s);
    line->addWidget(start);
    // Marks this card as the holder of a button; the second card, of the same class, goes without
    // the call and shows the difference.
    card->setHoldsButton();
    auto* opens = new yogakit::TapCard;
    auto* opensLine = new QHBoxLayout(opens);
    opensLine->addWidget(new TextLabel(u"Asha"_s, hudTheme().text.titleMedium, opens));
    column->addWidget(card);
    column->addWidget(opens);
    ASSERT_TRUE(activate(&window));

    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(card);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_FALSE(group->state().focusable);
    EXPECT_EQ(card->focusPolicy(), Qt::NoFocus);
    // The card has a text label as well, so the button is searched for among the children and not
    // expected at a fixed index.
    bool holdsStart = false;
    for (int i = 0; i < group->childCount(); ++i)
        holdsStart = holdsStart || group->child(i)->object() == start;
    EXPECT_TRUE(holdsStart) << "the Start button is read inside the card";
    // A card that opens something and has no button of its own stays a button and a stop.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(opens)->role(), QAccessible::Button);
    // A focus policy is a set of bits, and the usual strong focus holds more than the tab bit, so
    // the bit is tested and not the whole value.
    EXPECT_TRUE(opens->focusPolicy() & Qt::TabFocus);
}

// The texts here are layout items that the card paints and not widgets, so a reader finds no child
// for them, and the card's own name has to carry them.
TEST(KitAccess, ACardThatPaintsItsTextsIsNamedByThemAroundItsButton)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* card = new yogakit::TapCard;
    auto* line = new QHBoxLayout(card);
    auto* texts = new QVBoxLayout;
    texts->addItem(card->painted().text(u"Box breathing"_s, hudTheme().text.titleMedium));
    TextItem* hidden = card->painted().text(u"Not shown"_s, hudTheme().text.bodySmall);
    // Still in the layout between the two others, but a text that is not shown must not be read.
    hidden->setVisible(false);
    texts->addItem(hidden);
    texts->addItem(card->painted().text(u"4 · 4 · 4 · 4 s"_s, hudTheme().text.bodySmall));
    line->addLayout(texts, 1);
    auto* start = makeIconButton(u"play_arrow"_s, u"Start"_s, QColor(), card);
    start->setAccessibleName(u"Start Box breathing"_s);
    line->addWidget(start);
    card->setHoldsButton();
    auto* opens = new yogakit::TapCard;
    auto* opensLine = new QVBoxLayout(opens);
    opensLine->addItem(opens->painted().text(u"Asha"_s, hudTheme().text.titleMedium));
    opensLine->addItem(opens->painted().text(u"3 visits"_s, hudTheme().text.bodySmall));
    column->addWidget(card);
    column->addWidget(opens);
    ASSERT_TRUE(activate(&window));

    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(card);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), u"Box breathing, 4 · 4 · 4 · 4 s"_s) << "the shown texts, in order";
    // Painted texts add no children, so the button is the single one.
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->object(), start);
    // A card that is a button is named by its first text, as a button is named by its label.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(opens);
    EXPECT_EQ(button->role(), QAccessible::Button);
    // The second text, "3 visits", is left out here, whereas a group's name joins all its shown
    // texts.
    EXPECT_EQ(button->text(QAccessible::Name), u"Asha"_s);
}

// A reader moves through the tree and not by what is covered, so controls behind an open sheet
// have to leave the tree and come back afterwards.
TEST(KitAccess, ASheetIsADialogAndWhatIsBehindItLeavesTheTree)
{
    useTheme();
    PageHost host;
    host.resize(600, 500);
    auto* home = new QWidget;
    auto* column = new QVBoxLayout(home);
    auto* behind = new QPushButton(u"Save"_s);
    column->addWidget(behind);
    host.setHome(home);
    ASSERT_TRUE(activate(&host));

    // Builds the tree anew from the host at each call, so it tells what can be reached at that
    // moment.
    auto reachable = [&](QWidget* w) {
        QHash<QObject*, QString> tree;
        // Held in a std::function so that the lambda can call itself. The depth limit ends a tree
        // that loops.
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* i, int depth) {
            if (!i || depth > 40)
                return;
            if (i->object())
                tree.insert(i->object(), i->text(QAccessible::Name));
            for (int c = 0; c < i->childCount(); ++c)
                walk(i->child(c), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(&host), 0);
        return tree.contains(w);
    };
    EXPECT_TRUE(reachable(behind));

    auto* content = new QWidget;
    auto* inside = new QVBoxLayout(content);
    inside->addWidget(new TextLabel(u"Blood pressure"_s));
    auto* save = new QPushButton(u"Save"_s);
    inside->addWidget(save);
    BottomSheet* sheet = host.showSheet(content);
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(sheet);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), u"Blood pressure"_s) << "named by its title";
    EXPECT_TRUE(reachable(save));
    EXPECT_FALSE(reachable(behind)) << "two controls named Save, one of them out of reach";

    sheet->finish({});
    // The sheet may take a while to go, so the return of the button behind it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reachable(behind); }, 20'000));
}

// A painted list, table or chart is one widget, so its parts exist for a reader through the
// interface alone. Rows and Week offer them by their properties, and the chart gives a summary.
TEST(KitAccess, PaintedListsTablesAndChartsReadTheirParts)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* rows = new Rows;
    rows->setAccessibleName(u"Dishes"_s);
    auto* week = new Week;
    week->setAccessibleName(u"Weeks"_s);
    auto* chart = new Sparkline({4.8, 5.2, 5.9});
    // The chart is read by this sentence; its three points are not read one by one.
    chart->setSummary(u"HbA1c, latest 5.9"_s);
    column->addWidget(rows);
    column->addWidget(week);
    column->addWidget(chart);
    ASSERT_TRUE(activate(&window));

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), u"Dishes"_s);
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(2)->role(), QAccessible::ListItem);
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), u"Idli, 120 kcal"_s);
    // The way down to a child and the way back up to its index have to agree.
    EXPECT_EQ(list->indexOfChild(list->child(1)), 1);
    // A reader works in screen coordinates: item 1 starts at y 30 in the widget, and that point is
    // mapped to the screen for the comparison.
    EXPECT_EQ(list->child(1)->rect().top(), rows->mapToGlobal(QPoint(0, 30)).y());
    // The focused child is looked up with the focus on the list. Its current item is 1, so Upma is
    // expected and not the first item.
    rows->setFocus(Qt::TabFocusReason);
    ASSERT_NE(list->focusChild(), nullptr);
    EXPECT_EQ(list->focusChild()->text(QAccessible::Name), u"Upma, 230 kcal"_s) << "the item the keys are on";
    EXPECT_TRUE(list->focusChild()->state().focused);

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(week);
    EXPECT_EQ(table->role(), QAccessible::Table);
    // Three rows with the header counted, so the first row of data is child 1.
    ASSERT_EQ(table->childCount(), 3);
    QAccessibleInterface* row = table->child(1);
    EXPECT_EQ(row->role(), QAccessible::Row);
    // A row is named by its cells joined together; each cell can still be read by itself.
    EXPECT_EQ(row->text(QAccessible::Name), u"3 Mar, 1,850"_s);
    ASSERT_EQ(row->childCount(), 2);
    EXPECT_EQ(row->child(1)->role(), QAccessible::Cell);
    EXPECT_EQ(row->child(1)->text(QAccessible::Name), u"1,850"_s);
    EXPECT_EQ(table->child(0)->child(0)->role(), QAccessible::ColumnHeader);

    QAccessibleInterface* drawn = QAccessible::queryAccessibleInterface(chart);
    EXPECT_EQ(drawn->role(), QAccessible::Chart);
    EXPECT_EQ(drawn->text(QAccessible::Name), u"HbA1c, latest 5.9"_s);
}

// Qt's styles may draw a focus mark of their own. It would show after a click too, when the kit's
// ring stays away, so the pictures with and without the focus must be equal.
TEST(KitAccess, TheStyleDrawsNoFocusRectangleOfItsOwn)
{
    useTheme();
    PageHost host;
    host.resize(600, 400);
    auto* home = new QWidget;
    auto* row = new QHBoxLayout(home);
    auto* clients = new QToolButton;
    clients->setAutoRaise(true);
    clients->setText(u"My clients"_s);
    auto* chip = new Chip(u"Ahimsa"_s);
    chip->setCheckable(true);
    auto* tab = new QTabBar;
    tab->addTab(u"Prakriti"_s);
    tab->addTab(u"Vikriti"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{clients, chip, tab})
        row->addWidget(w);
    row->addStretch(1);
    host.setHome(home);
    ASSERT_TRUE(activate(&host));
    // Near the far corner, away from the controls, so that the mouse is the last thing used before
    // the loop starts.
    QTest::mouseClick(home, Qt::LeftButton, {}, QPoint(590, 390));

    for (QWidget* w : std::initializer_list<QWidget*>{clients, chip, tab}) {
        SCOPED_TRACE(w->metaObject()->className());
        // Takes the focus off the control, for a picture of it without any.
        home->setFocus(Qt::OtherFocusReason);
        const QImage plain = shot(w);
        // Clicked: the focus is there, drawn nowhere.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        // Qt's tool buttons and tab bars do not take the focus from a click by default, so it is
        // given here with the mouse as the reason.
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(w->hasFocus());
        // The click may have checked the chip, or changed the tab, which would alter the picture
        // for a reason other than the focus.
        chip->setChecked(false);
        tab->setCurrentIndex(0);
        EXPECT_EQ(a11y::ringTarget(), nullptr);
        EXPECT_EQ(shot(w), plain) << "the mouse gave the focus and nothing draws it";

        // Back from a page by the mouse: the focus returns to the opener, still drawn nowhere.
        auto* page = new Page(u"Clients"_s);
        host.push(page);
        QTest::qWait(10);
        QToolButton* back = page->findChild<QToolButton*>();
        ASSERT_NE(back, nullptr);
        // Going back by the mouse leaves it the last thing used, so the returned focus must stay
        // unmarked, unlike after Escape.
        QTest::mouseClick(back, Qt::LeftButton);
        // The return is waited for because it need not happen within the click.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w; }, 20'000));
        EXPECT_EQ(QApplication::focusWidget(), w);
        EXPECT_EQ(a11y::ringTarget(), nullptr);
        EXPECT_EQ(shot(w), plain);
    }
}

#include "KitAccessTest.moc"
