// The manners the kit gives every screen: dialogs in the window, drop-downs that show their items and let a
// passing wheel scroll the page, flows as tall as their width asks, sub-tabs always in reach, floating buttons
// that cover nothing, notices that keep their place.
#include "support/Settle.h"
#include "screens/ayurveda/ExamEditor.h"
#include "screens/clients/ClientDialogs.h"
#include "screens/link/VexoHelpWidgets.h"
#include "support/LayoutChecks.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/FoodPicker.h"
#include "widgets/HudDialog.h"
#include "widgets/Page.h"
#include "widgets/Pickers.h"
#include "widgets/ScrollPage.h"
#include "widgets/StatCard.h"
#include "widgets/SubTabBar.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {


// Tests on this fixture start from the dark theme. It is applied to the one shared application and
// nothing takes it off afterwards, so the plain TEST cases below, which set no theme, run with
// whatever look the application has by then.
class KitManners : public ::testing::Test
{
protected:
    void SetUp() override { applyHudTheme(*qApp, buildHudTheme(Brightness::Dark)); }
};

// A wheel turn (one notch down) over the middle of a widget, as the window system delivers it.
bool turnWheel(QWidget* over)
{
    const QPointF local(over->width() / 2.0, over->height() / 2.0);
    // The angle is given in eighths of a degree, so -120 is 15 degrees, one notch of a common
    // wheel, and the minus sign means down. The pixel delta stays empty, as with a mouse that
    // reports only notches.
    QWheelEvent wheel(local, over->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // QApplication offers a wheel event to the receiver first and then to its parents until one
    // accepts it. This lets a control inside a page hand the turn on, and it means the accepted
    // flag may have been set by an ancestor of the widget.
    QCoreApplication::sendEvent(over, &wheel);
    return wheel.isAccepted();
}

} // namespace

// Each row of the table builds its dialog on a fresh window, so no backdrop or size carries over
// from the dialog before. The factories return a plain QDialog pointer, which leaves it to the
// cast below to prove the kit type at run time.
TEST_F(KitManners, EveryDialogIsAKitDialogThatDimsItsWindow)
{
    const auto foods =
        std::make_shared<const VexoFoods>(QStringList{u"kcal"_s}, std::vector<Json>{Json{{"id", 1}, {"name", "Rice"}}});
    const struct
    {
        const char* name;
        std::function<QDialog*(QWidget*)> make;
    } dialogs[] = {
        {"food picker", [&](QWidget* w) { return new FoodPickerDialog(foods, w); }},
        {"client book", [](QWidget* w) { return new AskDialog(u"New client"_s, u"Name"_s, QString(), w); }},
        {"support form", [](QWidget* w) { return new VexoContactDialog(w); }},
        {"record deletion", [](QWidget* w) { return new ConfirmDeleteDialog(w); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        QWidget window;
        window.resize(700, 600);
        window.show();
        QDialog* dialog = d.make(&window);
        auto* kit = qobject_cast<HudDialog*>(dialog);
        // An ASSERT rather than an EXPECT because kit is dereferenced from here on. It leaves the
        // whole test, so the dialogs after a failing one are not tried.
        ASSERT_NE(kit, nullptr) << "rounded, in the window, over a dimmed backdrop";
        EXPECT_TRUE(kit->windowFlags() & Qt::FramelessWindowHint) << "no frame of the window system";
        EXPECT_TRUE(kit->testAttribute(Qt::WA_TranslucentBackground)) << "clear corners, not a black box";
        // open() returns at once, whereas exec() would wait in its own event loop for somebody to
        // close the dialog and the checks would not be reached.
        dialog->open();
        settle();
        ASSERT_NE(kit->scrim(), nullptr);
        // rect() starts at 0,0 in the window's own coordinates, so a backdrop of the right size in
        // the wrong place fails too.
        EXPECT_EQ(kit->scrim()->geometry(), window.rect());
        EXPECT_LE(dialog->width(), window.width()) << "inside the window";
        dialog->reject();
        settle();
        EXPECT_EQ(kit->scrim(), nullptr);
        // The dialog has to outlive reject(), since its scrim is read after closing. Deleting it
        // while the window still lives takes it off the window's children, so the window's
        // destructor does not delete it a second time.
        delete dialog;
    }
}

TEST_F(KitManners, ADropDownListShowsEveryItemUpToTenThenScrolls)
{
    // The counts lie on both sides of the limit: 10 is the last that must show whole, and 14 must
    // show ten rows and leave four to scrolling.
    for (const int items : {2, 3, 4, 5, 10, 14}) {
        for (const bool low : {false, true}) {
            SCOPED_TRACE(items);
            SCOPED_TRACE(low ? "low in the window" : "at its top");
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* plain = new QComboBox(&window); // a plain drop-down made by a screen, not a kit one
            for (int i = 0; i < items; ++i)
                plain->addItem(u"Choice %1"_s.arg(i + 1));
            // The stretch takes the spare height, so placing it before the box pushes the box to
            // the bottom edge and placing it after keeps the box at the top. A list opened low has
            // little room beneath it and still owes the same number of rows.
            if (low)
                layout->addStretch(1);
            layout->addWidget(plain);
            if (!low)
                layout->addStretch(1);
            window.resize(360, 560);
            window.show();
            settle();
            // Choosing the last item makes the current row one that lies beyond the first ten when
            // there are 14. The list must bring it into view without showing fewer rows.
            plain->setCurrentIndex(items - 1);
            plain->showPopup();
            settle();
            EXPECT_EQ(layout::rowsShown(plain), std::min(items, 10));
            plain->hidePopup();
            settle();
        }
    }
}

TEST_F(KitManners, AnUnfocusedControlInAScrollPagePassesTheWheelToThePage)
{
    // Each row pairs a maker with a reader for the same type, which is what makes the static_cast
    // in the reader valid. The starting values leave room for a step down the wheel: index 0 of
    // three items, and 50 in a range of 0 to 100.
    const struct
    {
        const char* name;
        std::function<QWidget*()> make;
        std::function<int(QWidget*)> value;
    } controls[] = {
        {"drop-down",
         [] {
             auto* b = new QComboBox;
             b->addItems({u"Weight"_s, u"Sugar"_s, u"Pressure"_s});
             return b;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentIndex(); }},
        {"spin box",
         [] {
             auto* s = new QSpinBox;
             s->setRange(0, 100);
             s->setValue(50);
             return s;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->value(); }},
        {"slider",
         [] {
             auto* s = new QSlider(Qt::Horizontal);
             s->setRange(0, 100);
             s->setValue(50);
             return s;
         },
         [](QWidget* w) { return static_cast<QSlider*>(w)->value(); }},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        ScrollPage page;
        auto* top = new QLineEdit; // where the focus is, as a page has it
        top->setFixedHeight(200);
        page.add(top);
        QWidget* control = c.make();
        page.add(control);
        auto* tall = new QWidget;
        // With 2000 pixels of filler in a page 500 high the bar has a range to move in. The 200
        // pixel line edit above keeps the control within the first screen.
        tall->setFixedHeight(2000);
        page.add(tall);
        page.resize(400, 500);
        page.show();
        settle();
        // The focus is placed explicitly on the line edit, so the first turn surely meets a
        // control without it.
        top->setFocus(Qt::OtherFocusReason);
        EXPECT_NE(control->focusPolicy(), Qt::WheelFocus) << "a wheel does not hand it the focus";
        const int before = c.value(control);
        QScrollBar* bar = page.scroll()->verticalScrollBar();
        // Starting from 0 is what lets a value above 0 further down prove that the page moved.
        ASSERT_EQ(bar->value(), 0);

        turnWheel(control);
        EXPECT_EQ(c.value(control), before) << "the value stays";
        EXPECT_GT(bar->value(), 0) << "the page scrolls instead";

        // Chosen on purpose, the control takes the wheel.
        const int scrolled = bar->value();
        // The same turn is now sent with the focus on the control. The value must change and the
        // bar must not, so one turn never does both: the drop-down, for example, goes from index 0
        // to 1 while the page stays at its scrolled position.
        control->setFocus(Qt::TabFocusReason);
        turnWheel(control);
        EXPECT_NE(c.value(control), before);
        EXPECT_EQ(bar->value(), scrolled);
    }
}

TEST(KitFlow, AWrapOfChipsAsksForTheHeightOfItsWidthNotOfItsNarrowestRows)
{
    for (const auto narrowed : {FlowLayout::Narrowed::KeepHeight, FlowLayout::Narrowed::Wrap}) {
        QWidget box;
        auto* flow = new FlowLayout(&box, 8, 8, narrowed);
        for (int i = 0; i < 40; ++i) {
            auto* chip = makeChip(u"A chip of a quiz %1"_s.arg(i));
            flow->addWidget(chip);
        }
        // The chips differ only in the number in their text, so the height of the first one serves
        // as the height of a row.
        const int rowHeight = flow->itemAt(0)->sizeHint().height();
        EXPECT_EQ(flow->minimumSize().height(), rowHeight) << "alone, the least is one row";
        // Laid out in a column that is given 800 of width, it is as tall as its rows at 800.
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        // Without margins the column's height is the flow's alone. Margins of 9 on each side would
        // add 18 to the height and leave the flow 782 of the 800 width, and the two numbers could
        // not be compared.
        column->setContentsMargins(0, 0, 0, 0);
        box.setParent(&page);
        column->addWidget(&box);
        EXPECT_EQ(page.layout()->totalHeightForWidth(800), flow->heightForWidth(800));
        EXPECT_LT(page.minimumSizeHint().height(), flow->heightForWidth(800));
        // box lives on the stack and was declared before page, so page is destroyed first and
        // would delete box as its child. Taking it out of the page prevents that, and it must
        // happen on each turn of the loop.
        box.setParent(nullptr);
    }
}

TEST_F(KitManners, NineSubTabsStayInReachOfANarrowBar)
{
    QList<SubTabBar::Tab> tabs;
    for (const char* title :
         {"Prakriti", "Vikriti", "My day", "Conditions", "Medicines", "Herbs", "Routine", "Kids", "8-fold exam"})
        tabs.append({u"healing"_s, QString::fromLatin1(title)});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 0, 12, 0);
    auto* bar = new SubTabBar(tabs, &window);
    layout->addWidget(bar);
    layout->addStretch(1);
    for (const int width : {360, 700, 1280}) {
        window.resize(width, 120);
        window.show();
        settle();
        // A window cannot be resized below the minimum its layout asks for. If the bar demanded
        // room for its nine labels, the window would come out wider than the width set here.
        EXPECT_EQ(window.width(), width) << "the tabs never make the window wider";
        // Scrolling is required only at 360, where the side margins of 12 leave the bar 336.
        // Whether it scrolls at the larger widths is left open, as that depends on the font.
        if (width == 360) {
            EXPECT_TRUE(bar->scrolls()) << "nine labels do not fit";
        }
        // The names are joined into one string so that a failure prints which tabs cannot be
        // reached.
        EXPECT_EQ(layout::subTabsOutOfReach(bar).join(u'\n').toStdString(), "") << width;
    }
}

TEST(KitPage, AFloatingButtonCoversNoControlOfTheBody)
{
    Page page(u"Entry"_s);
    auto* list = new ScrollPage;
    QList<QPushButton*> buttons;
    for (int i = 0; i < 30; ++i) {
        buttons << new QPushButton(u"Field %1"_s.arg(i));
        list->add(buttons.last());
    }
    page.setBody(list);
    auto* fab = new QPushButton(u"Save report"_s);
    page.setFloatingButton(fab);
    for (const QSize size : {QSize(1280, 800), QSize(700, 900), QSize(360, 560)}) {
        page.resize(size);
        page.show();
        settle();
        // The button's place is taken anew for each page size, after the layout has settled, and
        // in page coordinates so that it can be compared with the fields.
        const QRect button(fab->mapTo(&page, QPoint(0, 0)), fab->size());
        // Both ends of the scrolling are tried, because the last fields come near the button only
        // at the bottom. The maximum is read after the resize, as it changes with the size.
        for (const int to : {0, list->scroll()->verticalScrollBar()->maximum()}) {
            list->scroll()->verticalScrollBar()->setValue(to);
            settle();
            for (QPushButton* b : buttons) {
                // visibleRegion() is clipped by the scroll area and given in the field's own
                // coordinates, so it is moved into those of the page. A field scrolled out of view
                // has an empty region and cannot meet the button.
                const QRegion seen = b->visibleRegion().translated(b->mapTo(&page, QPoint(0, 0)));
                EXPECT_FALSE(seen.intersects(button)) << b->text().toStdString() << " at " << size.width();
            }
        }
        // The room kept free is the button's height plus 32, so a button 40 high reserves 72.
        EXPECT_EQ(page.floatingRoom(), fab->height() + 32);
    }
    page.setFloatingButton(nullptr);
    settle();
    EXPECT_EQ(page.floatingRoom(), 0) << "without a button the body reaches the bottom";
}

TEST(KitNotice, AReservedNoticeKeepsItsPlaceWhileHidden)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* notice = new TextLabel(u"Changed — save to keep it."_s);
    auto* below = new QPushButton(u"+"_s);
    column->addWidget(notice);
    column->addWidget(below);
    column->addStretch(1);
    // A layout normally gives no room to a hidden widget, and the button below would jump down
    // when the notice appears. The notice is hidden before the first show, so the position taken
    // later is the one with it hidden.
    showReserved(notice, false);
    page.resize(300, 300);
    page.show();
    settle();
    const QPoint at = below->pos();
    showReserved(notice, true);
    settle();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(below->pos(), at) << "nothing moves under the pointer";
}

TEST(KitText, UnitsKeepTheirCaseInCapitalisedHeadings)
{
    // The cases cover a unit after a number with or without a space, a unit in brackets with no
    // number, and words that merely contain a unit's letters. Plain upper-casing would also turn
    // the µ of µg into a Greek capital.
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"Breakfast · 397 kcal", "BREAKFAST · 397 kcal"},
        {"Energy (kcal)", "ENERGY (kcal)"},
        {"Portion 250 g, 12 mg iron", "PORTION 250 g, 12 mg IRON"},
        {"250g of rice", "250g OF RICE"},
        {"Vitamin B12 (µg)", "VITAMIN B12 (µg)"},
        {"Lunch · 5 min", "LUNCH · 5 min"},
        {"Grains and pulses", "GRAINS AND PULSES"}, // a "g" that is no unit
        {"Day total", "DAY TOTAL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upperKeepingUnits(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(KitText, WholeWordsBreakOnlyBetweenWordsAndShortenAWordTooLongForItsLine)
{
    QFont font = QApplication::font();
    font.setPixelSize(14);
    const QFontMetrics fm(font);
    // The widths are measured from the font instead of being fixed, so the breaks hold with other
    // fonts. The 2 extra pixels are slack for rounding and far too few for another word.
    const int twoWords = fm.horizontalAdvance(u"alpha beta"_s) + 2;
    const int fiveLetters = fm.horizontalAdvance(u"Prana"_s) + 2;
    const struct
    {
        const char* text;
        int width;
        bool wholeWords;
        const char* lines; // joined by "|"; "…" where a line is shortened
    } cases[] = {
        {"alpha beta gamma", twoWords, true, "alpha beta|gamma"},
        {"alpha beta gamma", twoWords, false, "alpha beta|gamma"},
        {"Pranayamaviniyoga", fiveLetters, false, ""}, // split anywhere: checked below
        {"Pranayamaviniyoga", fiveLetters, true, "…"},
        {"Pranayamaviniyoga rest", fiveLetters, true, "…|rest"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QStringList lines = textlayout::wrapped(text, font, c.width, 0, c.wholeWords);
        SCOPED_TRACE(lines.join(u"|"_s).toStdString());
        // Where a word splits between letters depends on the font, so no lines are listed for this
        // case. It checks that there are several and that joining them gives the text back, which
        // works because the text has no space to lose at a break.
        if (QByteArray(c.lines).isEmpty()) {
            EXPECT_GT(lines.size(), 1);
            EXPECT_EQ(lines.join(QString()), text) << "every letter, over several lines";
            continue;
        }
        const QStringList want = QString::fromUtf8(c.lines).split(u"|"_s);
        ASSERT_EQ(lines.size(), want.size()) << c.text;
        for (qsizetype i = 0; i < want.size(); ++i) {
            // How many letters survive the shortening also depends on the font, so only the ending
            // and the fit are checked, with the ellipsis counted in the width.
            if (want[i] == u"…"_s) {
                EXPECT_TRUE(lines[i].endsWith(u"…"_s)) << c.text;
                EXPECT_LE(fm.horizontalAdvance(lines[i]), c.width) << c.text;
            } else {
                EXPECT_EQ(lines[i], want[i]) << c.text;
            }
        }
    }
}

TEST(KitText, AStatCardsLongLabelTakesASecondLineAndItsValueStaysLevelWithItsNeighbours)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* longer = new StatCard(u"Streak of days"_s, u"6"_s, {}, u"local_fire_department"_s);
    auto* shorter = new StatCard(u"Yoga"_s, u"39 min"_s, u"this week"_s, u"self_improvement"_s);
    row->addWidget(longer);
    row->addWidget(shorter);
    window.resize(300, 300);
    window.show();
    settle();
    for (StatCard* card : {longer, shorter}) {
        for (auto* label : card->findChildren<TextLabel*>()) {
            const QStringList lines = label->linesFor(label->width());
            EXPECT_FALSE(lines.join(QString()).contains(u"…"_s)) << label->text().toStdString();
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
    auto* streakLabel = longer->findChild<TextLabel*>();
    ASSERT_TRUE(streakLabel);
    // This guards the premise: if both labels took one line, the values would be level without any
    // effort by the card.
    EXPECT_EQ(streakLabel->linesFor(streakLabel->width()).size(), 2) << "the label is long enough to wrap here";
    // The value widget is found by its class name through the meta-object, since only its place
    // matters here. The result is null when a card has no such child, which the ASSERT below
    // catches before mapTo() is called.
    const auto value = [](StatCard* card) {
        for (auto* child : card->findChildren<QWidget*>())
            if (child->metaObject()->className() == QByteArray("GlowLabel"))
                return child;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(value(longer) && value(shorter));
    // Both positions are mapped to the window because each value sits in its own card, and
    // positions relative to different parents cannot be compared.
    EXPECT_EQ(value(longer)->mapTo(&window, QPoint()).y(), value(shorter)->mapTo(&window, QPoint()).y());
}

TEST(KitText, ALabelsContentsMarginsAreRoomAroundItsText)
{
    TextLabel plain(u"From gentlest to fastest"_s);
    TextLabel spaced(u"From gentlest to fastest"_s);
    // Only top and bottom are set, 8 and 4, which gives the 12 expected below. The sides stay 0,
    // so the text still wraps at the full 300.
    spaced.setContentsMargins(0, 8, 0, 4);
    EXPECT_EQ(spaced.sizeHint().height(), plain.sizeHint().height() + 12);
    EXPECT_EQ(spaced.heightForWidth(300), plain.heightForWidth(300) + 12);
}

TEST_F(KitManners, ADatePickerDrawsTheDaysItWillNotTakeAsDisabled)
{
    QWidget window;
    window.resize(600, 600);
    window.show();
    // The picker is declared after its parent window and so destroyed before it, which keeps the
    // window from deleting an object on the stack. The 15th is the last day allowed, with 12 on
    // one side of it and 20 on the other.
    DatePickerDialog picker(QDate(2026, 3, 10), QDate(2020, 1, 1), QDate(2026, 3, 15), &window);
    picker.show();
    settle();
    auto* view = picker.calendar()->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const QImage shot = view->viewport()->grab().toImage();
    // The brightest pixel of the cell showing a day of the month.
    const auto brightest = [&](int day) {
        for (int row = 1; row < view->model()->rowCount(); ++row)
            for (int col = 0; col < view->model()->columnCount(); ++col) {
                const QModelIndex i = view->model()->index(row, col);
                // The grid also shows days of the neighbouring months: a 28 in the first week row
                // is February's, not March's. Row 0 holds the weekday names, which is why the
                // search starts at 1.
                if (i.data().toInt() != day || (row == 1 && day > 20) || (row > 4 && day < 10))
                    continue;
                const QRect cell = view->visualRect(i);
                int best = 0;
                // QRect's bottom() and right() are the last pixels inside, hence the <=. The
                // grabbed image may hold more pixels than the viewport on a scaled screen, so each
                // point is converted by the ratio of the two sizes.
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x)
                        best = std::max(best, qGray(shot.pixel(x * shot.width() / view->viewport()->width(),
                                                               y * shot.height() / view->viewport()->height())));
                return best;
            }
        return -1;
    };
    const int takes = brightest(12);
    const int refuses = brightest(20);
    ASSERT_GE(takes, 0);
    // A day that is not found gives -1, and without this check that would pass as very dark in the
    // comparison below.
    ASSERT_GE(refuses, 0);
    // Numbers are light on the dark theme, so the brightest pixel measures the ink of the day. On
    // the grey scale of 0 to 255, a 12th at 200 requires the 20th to stay below 140.
    EXPECT_LT(refuses, takes - 60) << "a day after the last one looks disabled";
}
