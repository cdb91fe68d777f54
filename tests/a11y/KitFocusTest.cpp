#include "support/Settle.h"
#include "KitUi.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/Chip.h"
#include "widgets/Page.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kitui;

namespace {


QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return u"(none)"_s;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().isEmpty() ? b->accessibleName() : b->text();
    return w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName();
}

// The names Tab visits from the current focus, count stops, forward or back.
QStringList tabs(int count, bool forward = true)
{
    QStringList seen;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
        seen << focusName();
    }
    return seen;
}

// A page whose answer has not come yet.
class LoadingPage final : public Page
{
public:
    LoadingPage()
        : Page(u"Dishes"_s)
    {}
    bool isLoading() const override { return loading; }
    bool loading = true;
};

QPushButton* button(const QString& text, QWidget* parent = nullptr)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(u"row"_s);
    return b;
}

} // namespace

TEST(KitFocus, TabFollowsTheLayoutsNotTheOrderTheWidgetsWereMade)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* top = button(u"Top"_s);
    auto* bottom = button(u"Bottom"_s);
    column->addWidget(top);
    column->addWidget(bottom);
    ASSERT_TRUE(activate(&window));

    // A section rebuilt later is made last, yet stands in the middle; a row made later is put first.
    auto* section = new QWidget;
    auto* row = new QHBoxLayout(section);
    auto* right = button(u"Right"_s);
    auto* left = button(u"Left"_s);
    row->addWidget(left);
    row->addWidget(right);
    column->insertWidget(1, section);
    auto* first = button(u"First"_s);
    column->insertWidget(0, first);
    // A floating button outside every layout comes after what the layouts hold.
    auto* fab = new QPushButton(u"Floating"_s, &window);
    fab->move(200, 10);
    fab->show();
    settle();

    top->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tabs(5), (QStringList{u"Left"_s, u"Right"_s, u"Bottom"_s, u"Floating"_s, u"First"_s}));
    EXPECT_EQ(tabs(3, false), (QStringList{u"Floating"_s, u"Bottom"_s, u"Right"_s}));

    // Hidden and disabled controls are passed over.
    right->hide();
    bottom->setEnabled(false);
    left->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tabs(2), (QStringList{u"Floating"_s, u"First"_s}));
}

TEST(KitFocus, APartOfAPageListFilledLaterStandsInItsPlaceForTabAndTheScreenReader)
{
    useTheme();
    auto* top = button(u"Top"_s);
    QList<QWidget*> parts{top};
    for (int i = 0; i < 3; ++i)
        parts << new QWidget;
    auto* bottom = button(u"Bottom"_s);
    parts << bottom;
    PageList list(parts);
    for (int i = 1; i <= 3; ++i) {
        QWidget* holder = parts[i];
        list.defer(holder, [holder, i] {
            auto* column = new QVBoxLayout(holder);
            auto* b = button(u"Part %1"_s.arg(i), holder);
            b->setFixedHeight(400);
            column->addWidget(b);
        });
    }
    // The last part is asked for first, as a page does for a part a caller wants at once.
    list.fillNow(parts[3]);
    list.resize(500, 300);
    ASSERT_TRUE(activate(&list));
    settle();

    top->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tabs(4), (QStringList{u"Part 1"_s, u"Part 2"_s, u"Part 3"_s, u"Bottom"_s}));
    QAccessibleInterface* content = QAccessible::queryAccessibleInterface(list.widget());
    ASSERT_NE(content, nullptr);
    QStringList names;
    for (int i = 0; i < content->childCount(); ++i)
        for (int j = 0; content->child(i) && j < content->child(i)->childCount(); ++j)
            names << content->child(i)->child(j)->text(QAccessible::Name);
    EXPECT_EQ(names, (QStringList{u"Part 1"_s, u"Part 2"_s, u"Part 3"_s}));
}

TEST(KitFocus, APartAddedHiddenIsShownInItsPlaceOnceFilledWhetherTheListWasShownOrNot)
{
    // Parts held hidden until filled: two filled (and measured at a wide list's width) before the list is ever
    // shown, the rest once it is, in a list narrow enough that every part wraps to another height.
    useTheme();
    auto* top = button(u"Top"_s);
    auto* bottom = button(u"Bottom"_s);
    PageList list({top});
    QList<QWidget*> parts;
    for (int i = 1; i <= 4; ++i) {
        auto* holder = new QWidget;
        parts << holder;
        list.addDeferred(holder, [holder, i] {
            auto* column = new QVBoxLayout(holder);
            column->addWidget(button(u"Part %1"_s.arg(i), holder));
            column->addWidget(
                new TextLabel(u"A line long enough to wrap in a narrow list, and longer again."_s.repeated(i), holder));
        });
    }
    list.addWidget(bottom);
    EXPECT_TRUE(parts[0]->isHidden()) << "a part is not shown before it is filled";
    list.fillNow(parts[0]);
    list.fillNow(parts[2]);
    list.resize(280, 300);
    ASSERT_TRUE(activate(&list));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !std::any_of(parts.begin(), parts.end(), [&](QWidget* p) { return list.isDeferred(p); }); }));
    settle();

    int below = top->geometry().bottom();
    for (QWidget* part : std::as_const(parts)) {
        EXPECT_TRUE(part->isVisible());
        EXPECT_GT(part->y(), below) << "parts stand in page order without overlapping";
        EXPECT_EQ(part->height(), std::max(part->minimumSizeHint().height(), part->heightForWidth(part->width())))
            << "a part stands at its height at the list's width, not at the one it was first measured at";
        below = part->geometry().bottom();
    }
    EXPECT_GT(bottom->y(), below);

    top->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tabs(5), (QStringList{u"Part 1"_s, u"Part 2"_s, u"Part 3"_s, u"Part 4"_s, u"Bottom"_s}));
    QAccessibleInterface* content = QAccessible::queryAccessibleInterface(list.widget());
    ASSERT_NE(content, nullptr);
    QStringList names;
    for (int i = 0; i < content->childCount(); ++i)
        for (int j = 0; content->child(i) && j < content->child(i)->childCount(); ++j)
            if (content->child(i)->child(j)->role() == QAccessible::Button)
                names << content->child(i)->child(j)->text(QAccessible::Name);
    EXPECT_EQ(names, (QStringList{u"Part 1"_s, u"Part 2"_s, u"Part 3"_s, u"Part 4"_s}));
}

TEST(KitFocus, AChoiceGroupIsOneStopAndTheArrowsMoveWithinIt)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = button(u"Before"_s);
    column->addWidget(before);
    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    QList<QPushButton*> minutes;
    for (const QString& m : {u"5 min"_s, u"10 min"_s, u"15 min"_s}) {
        auto* chip = new Chip(m);
        chip->setCheckable(true);
        row->addWidget(chip);
        minutes << chip;
    }
    a11y::setChoiceGroup(minutes);
    column->addWidget(chips);
    auto* toggles = new QWidget;
    auto* toggleRow = new QHBoxLayout(toggles);
    QList<QPushButton*> doses;
    for (const QString& d : {u"08:00"_s, u"20:00"_s}) {
        auto* chip = new Chip(d);
        chip->setCheckable(true);
        toggleRow->addWidget(chip);
        doses << chip;
    }
    a11y::setChoiceGroup(doses, a11y::Choice::Many);
    column->addWidget(toggles);
    // A toggle that stands alone, and a plain button for contrast.
    auto* alone = new QPushButton(u"Reminders"_s);
    alone->setCheckable(true);
    column->addWidget(alone);
    auto* plain = button(u"Plain"_s);
    column->addWidget(plain);
    auto* after = button(u"After"_s);
    column->addWidget(after);
    ASSERT_TRUE(activate(&window));
    minutes[1]->setChecked(true);
    doses[0]->setChecked(true);

    // A reader hears radio buttons and on/off toggles with their state; the toggles are check boxes, as AT-SPI
    // has no toggle button role Qt maps to and passes no checkable state of a push button on.
    struct Case
    {
        QAbstractButton* button;
        QAccessible::Role role;
        bool checkable;
        bool checked;
    } cases[] = {
        {minutes[0], QAccessible::RadioButton, true, false}, {minutes[1], QAccessible::RadioButton, true, true},
        {doses[0], QAccessible::CheckBox, true, true},       {doses[1], QAccessible::CheckBox, true, false},
        {alone, QAccessible::CheckBox, true, false},         {plain, QAccessible::Button, false, false}};
    for (const Case& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role) << c.button->text().toStdString();
        EXPECT_EQ(bool(iface->state().checkable), c.checkable) << c.button->text().toStdString();
        EXPECT_EQ(bool(iface->state().checked), c.checked) << c.button->text().toStdString();
    }

    // Tab enters the group at its chosen chip and leaves it with the next Tab; arrows go round within it.
    before->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(tabs(1), QStringList{u"10 min"_s});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focusName(), u"15 min"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focusName(), u"5 min"_s) << "the arrows wrap round";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(focusName(), u"15 min"_s);
    EXPECT_FALSE(minutes[2]->isChecked()) << "an arrow moves, Space chooses";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(minutes[2]->isChecked());
    EXPECT_EQ(tabs(2), (QStringList{u"08:00"_s, u"Reminders"_s}));
    // Coming back, the group is entered where the focus last was in it.
    EXPECT_EQ(tabs(2, false), (QStringList{u"08:00"_s, u"15 min"_s}));
}

TEST(KitFocus, TheFocusStaysOnTheSameControlWhenItsPartIsBuiltAgain)
{
    useTheme();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* header = button(u"Header"_s);
    column->addWidget(header);
    auto* slot = new QWidget;
    auto* slotLayout = new QVBoxLayout(slot);
    column->addWidget(slot);
    auto* footer = button(u"Footer"_s);
    column->addWidget(footer);

    // A section of three rows: Save buttons alike but for their place, or keyed by their row's id.
    auto build = [&](const QStringList& ids, bool keyed) {
        auto* section = new QWidget(slot);
        auto* rows = new QVBoxLayout(section);
        for (const QString& id : ids) {
            auto* b = button(u"Save "_s + id, section);
            if (keyed)
                a11y::setFocusKey(b, id);
            rows->addWidget(b);
        }
        slotLayout->addWidget(section);
        return section;
    };
    QWidget* section = build({u"a"_s, u"b"_s, u"c"_s}, false);
    ASSERT_TRUE(activate(&window));
    auto rebuild = [&](const QStringList& ids, bool keyed) {
        section->hide();
        section->deleteLater();
        section = build(ids, keyed);
        settle();
    };

    section->findChildren<QPushButton*>()[1]->setFocus(Qt::OtherFocusReason);
    rebuild({u"a"_s, u"b"_s, u"c"_s}, false);
    EXPECT_EQ(focusName(), u"Save b"_s) << "the second row's button of the new section";

    // Keyed rows: a row added at the top does not move the focus to another row.
    rebuild({u"a"_s, u"b"_s, u"c"_s}, true);
    section->findChildren<QPushButton*>()[1]->setFocus(Qt::OtherFocusReason);
    rebuild({u"new"_s, u"a"_s, u"b"_s, u"c"_s}, true);
    EXPECT_EQ(focusName(), u"Save b"_s);

    // A rebuild that comes later (a reload): the focus waits nowhere, not on the next control of the window
    // (a reader would announce that one on the way), then goes back.
    QStringList stops;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, &window,
                                                           [&](QWidget*, QWidget* now) {
                                                               if (auto* b = qobject_cast<QAbstractButton*>(now))
                                                                   stops << b->text();
                                                           });
    section->hide();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "the focus waits nowhere";
    QTimer::singleShot(30, &window, [&] {
        section->deleteLater();
        section = build({u"a"_s, u"b"_s, u"c"_s}, true);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusName() == u"Save b"_s; }, 20'000)) << focusName().toStdString();
    settle();
    EXPECT_EQ(focusName(), u"Save b"_s);
    EXPECT_EQ(stops, QStringList{u"Save b"_s}) << "no stop on the way";
    QObject::disconnect(watch);

    // The row is gone for good: after a moment the focus goes to the first control of what shows where it was.
    rebuild({u"a"_s, u"c"_s}, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return focusName() == u"Save a"_s; }, 20'000)) << focusName().toStdString();

    // What the user does meanwhile wins: a click elsewhere before the rebuild ends keeps its focus.
    section->findChildren<QPushButton*>()[1]->setFocus(Qt::OtherFocusReason);
    section->hide();
    QTest::mouseClick(footer, Qt::LeftButton);
    footer->setFocus(Qt::MouseFocusReason);
    section->deleteLater();
    section = build({u"a"_s, u"c"_s}, true);
    settle();
    EXPECT_EQ(focusName(), u"Footer"_s);
}

TEST(KitFocus, APageOrSheetGivesItsFirstControlTheFocusOnceItHasOne)
{
    useTheme();
    PageHost host;
    host.resize(700, 600);
    auto* home = new QWidget;
    auto* homeColumn = new QVBoxLayout(home);
    auto* opener = button(u"Open"_s);
    homeColumn->addWidget(opener);
    host.setHome(home);
    ASSERT_TRUE(activate(&host));
    opener->setFocus(Qt::OtherFocusReason);

    // A page with its fields at once: its first field, not the back button.
    auto* page = new Page(u"Sign in"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* user = new QLineEdit;
    user->setObjectName(u"username"_s);
    column->addWidget(user);
    column->addWidget(new QLineEdit);
    page->setBody(body);
    host.push(page);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), user);
    QTest::keyClicks(user, u"asha"_s);
    EXPECT_EQ(user->text(), u"asha"_s) << "what is typed lands in the field";
    host.back();
    settle();

    // A page still loading: the page holds the focus, then its first control takes it when it comes.
    auto* loading = new LoadingPage;
    auto* pending = new QWidget;
    auto* pendingColumn = new QVBoxLayout(pending);
    loading->setBody(pending);
    host.push(loading);
    settle();
    EXPECT_TRUE(loading->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == loading);
    auto* search = new QLineEdit;
    search->setObjectName(u"search"_s);
    loading->loading = false;
    pendingColumn->addWidget(search);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), search);
    host.back();
    settle();

    // A page can name its own first control.
    auto* named = new Page(u"Player"_s);
    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->addWidget(button(u"Previous"_s));
    auto* pause = button(u"Pause"_s);
    row->addWidget(pause);
    named->setBody(controls);
    named->setFirstFocus(pause);
    host.push(named);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), pause);
    host.back();
    settle();

    // A sheet: its first control.
    auto* content = new QWidget;
    auto* sheetColumn = new QVBoxLayout(content);
    auto* minutes = button(u"10 min"_s);
    sheetColumn->addWidget(minutes);
    host.showSheet(content);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), minutes);
}
