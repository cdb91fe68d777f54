/*
 * Puts single kit widgets into a real window, changes the width and checks how each copes with too
 * little room: by shortening, wrapping or scrolling its text. Most cases follow one path: build,
 * show, settle, resize, settle again, then read what the widget reports as shown. The settling
 * matters because layouts and repaints catch up through the event loop, and a check made too early
 * would see the former size. The dialog case follows the backdrop through show, resize and hide,
 * and the theme case only reads the font list.
 */
#include "support/LayoutChecks.h"
#include "support/Settle.h"
#include "widgets/Chip.h"
#include "widgets/ElidedComboBox.h"
#include "widgets/HudDialog.h"
#include "widgets/SubTabBar.h"
#include "widgets/Theme.h"
#include "widgets/WrapCheckBox.h"

#include <QApplication>
#include <QFontDatabase>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {


// Shared by the combo box, chip and check box cases, which count on it being too long for the
// narrow windows and, for the first two, short enough for the wide ones.
const QString kLong = u"Moderately active: exercise or sports three to five days a week"_s;

} // namespace

TEST(ElidedComboBox, ALongChoiceEndsInAnEllipsisWithTheWholeAsTooltip)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new ElidedComboBox(&window);
    box->addItems({u"Sedentary"_s, kLong});
    layout->addWidget(box);
    window.resize(220, 80);
    window.show();
    settle();
    EXPECT_LE(box->width(), 220) << "a long choice does not widen its row";

    EXPECT_EQ(box->shownText(), u"Sedentary"_s);
    EXPECT_EQ(box->toolTip(), QString()) << "a text that fits needs no tooltip";

    box->setCurrentIndex(1);
    EXPECT_TRUE(box->shownText().endsWith(u"…"_s));
    // chopped(1) drops the ellipsis, which is a single character. What remains must be the start
    // of the full text, so shortening may only take from the end.
    EXPECT_TRUE(kLong.startsWith(box->shownText().chopped(1)));
    EXPECT_EQ(box->toolTip(), kLong);

    window.resize(1200, 80);
    settle();
    EXPECT_EQ(box->shownText(), kLong) << "room enough: the whole text";
    // The tooltip has to go away again once the text fits, not just be set when it does not.
    EXPECT_EQ(box->toolTip(), QString());
}

TEST(Chip, ALabelLongerThanItsRowIsShortenedNotCut)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* chip = new Chip(kLong, &window);
    layout->addWidget(chip);
    window.resize(160, 60);
    window.show();
    settle();
    EXPECT_LE(chip->width(), 160);
    EXPECT_TRUE(chip->shownText().endsWith(u"…"_s));
    window.resize(900, 60);
    settle();
    EXPECT_EQ(chip->shownText(), kLong);
}

TEST(Chip, AWrappingChipBreaksItsLabelBetweenWordsBeforeShorteningIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* chip = new Chip(u"Choose your first habit"_s, &window);
    chip->setWraps(true);
    layout->addWidget(chip);
    // The stretch takes the spare height, so the chip keeps its own and the two heights compared
    // below differ only through wrapping.
    layout->addStretch(1);
    window.resize(900, 200);
    window.show();
    settle();
    EXPECT_EQ(chip->shownText(), chip->text());
    const int oneLine = chip->height();

    // Room for the first three words and not the fourth.
    const QFontMetrics fm = chip->fontMetrics();
    // Adds up everything in the window's width that is not text: the layout's margins and the
    // chip's own padding. With a window of 900, a chip of 880, a hint of 200 and a text of 170,
    // that is 20 + 30 = 50.
    const int chrome = window.width() - chip->width() + chip->sizeHint().width() - fm.horizontalAdvance(chip->text());
    // The 4 pixels are slack for rounding, too little for the fourth word to fit as well.
    window.resize(chrome + fm.horizontalAdvance(u"Choose your first"_s) + 4, 200);
    settle();
    const QStringList lines = chip->shownText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << chip->shownText().toStdString();
    EXPECT_EQ(lines.join(QLatin1Char(' ')), chip->text()) << "every word, on two lines";
    EXPECT_GT(chip->height(), oneLine) << "the chip takes the second line's height";

    chip->setText(u"Supercalifragilistic"_s);
    window.resize(120, 200);
    settle();
    EXPECT_TRUE(chip->shownText().endsWith(u"…"_s)) << "a word too long for a line is shortened";
}

TEST(WrapCheckBox, ALongLabelWrapsInsteadOfWideningItsRow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new WrapCheckBox(kLong, &window);
    layout->addWidget(box);
    layout->addStretch(1);
    window.resize(900, 200);
    window.show();
    settle();
    const int oneLine = box->height();
    window.resize(180, 200);
    settle();
    EXPECT_LE(box->width(), 180);
    // More than twice the height of one line, so a slight growth in padding cannot pass for
    // wrapping.
    EXPECT_GT(box->height(), oneLine * 2) << "the label takes more lines";
    box->click();
    EXPECT_TRUE(box->isChecked()) << "still a check box";
}

TEST(SubTabBar, TheChosenTabIsInTheAccentAndANarrowBarScrollsWithEveryLabel)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new SubTabBar({{u"calendar_today"_s, u"Today"_s},
                               {u"list"_s, u"My habits"_s},
                               {u"insights"_s, u"Progress"_s},
                               {u"school"_s, u"Learn"_s}},
                              &window);
    layout->addWidget(bar);
    window.resize(900, 80);
    window.show();
    settle();
    // The theme's colours are stored as packed numbers, so they are turned into QColor below
    // before being compared with what the bar reports.
    const HudPalette& p = hudTheme().palette;
    bar->setCurrentIndex(2);
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_EQ(bar->iconColour(i), QColor::fromRgba(i == 2 ? p.accent : p.muted)) << i;
    EXPECT_FALSE(bar->scrolls());
    for (int i = 0; i < bar->count(); ++i) {
        EXPECT_EQ(bar->tabText(i), bar->titles()[i]);
        EXPECT_EQ(bar->shownPart(i), bar->tabRect(i)) << "every tab shows whole";
    }

    window.resize(200, 80);
    settle();
    EXPECT_EQ(window.width(), 200) << "the tabs never make the window wider";
    // Everything after this is about a bar that scrolls, so the test stops here if 200 is not
    // narrow enough to make it do so.
    ASSERT_TRUE(bar->scrolls());
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_EQ(bar->tabText(i), bar->titles()[i]) << "a narrow bar keeps every label";
    EXPECT_EQ(layout::subTabsOutOfReach(bar).join(u'\n').toStdString(), "");
    // Four titles for four tabs: the tabs stay as they are and only their names change, both the
    // one drawn and the one given to accessibility tools.
    bar->setTitles({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    EXPECT_EQ(bar->accessibleTabName(0), u"a"_s);
    EXPECT_EQ(bar->tabText(3), u"d"_s);
}

TEST(HudDialog, DimsItsWindowWhileShown)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    auto* dialog = new HudDialog(&window);
    dialog->resize(300, 200);
    EXPECT_EQ(dialog->scrim(), nullptr);
    dialog->show();
    settle();
    ASSERT_NE(dialog->scrim(), nullptr);
    EXPECT_EQ(dialog->scrim()->parentWidget(), &window);
    EXPECT_EQ(dialog->scrim()->geometry(), window.rect());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_TranslucentBackground)) << "the corners behind the rounding are clear";
    // Without a compositing window manager a see-through window is black where nothing is painted: the window's
    // shape itself leaves the corners out, and keeps every edge.
    for (const QSize size : {QSize(300, 200), QSize(420, 520)}) {
        // Two sizes are tried because a mask does not grow with its widget by itself. One left
        // over from 300 by 200 would cut off most of a dialog of 420 by 520.
        dialog->resize(size);
        settle();
        const QRegion shape = dialog->mask();
        const QRect r = dialog->rect();
        for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            EXPECT_FALSE(shape.contains(corner)) << size.width() << ": corner " << corner.x() << "," << corner.y();
        // The middle of each side is tested on the outermost pixel, so a shape drawn even one
        // pixel too small fails.
        for (const QPoint edge : {QPoint(r.center().x(), 0), QPoint(r.center().x(), r.bottom()),
                                  QPoint(0, r.center().y()), QPoint(r.right(), r.center().y()), r.center()})
            EXPECT_TRUE(shape.contains(edge)) << size.width() << ": " << edge.x() << "," << edge.y();
    }

    window.resize(800, 500);
    settle();
    EXPECT_EQ(dialog->scrim()->geometry(), window.rect()) << "the scrim follows the window";

    dialog->hide();
    settle();
    EXPECT_EQ(dialog->scrim(), nullptr);
    // A null scrim() alone would also hold if the dialog had only forgotten its backdrop.
    // Searching the window by object name shows that the widget itself is gone.
    EXPECT_TRUE(window.findChildren<QWidget*>(u"dialogScrim"_s).isEmpty());
    // Deleted before the window goes out of scope, which removes it from the window's children and
    // avoids a second delete.
    delete dialog;
}

TEST(HudTheme, ColourEmojiComeBeforeTheMonochromeSymbolFaces)
{
    const QStringList fallbacks = hudTheme().fontFamilies;
    // indexOf() gives -1 for a family that is not in the list. As the emoji face is known to be at
    // 0 or later, a missing symbol face also fails the comparisons below.
    const auto at = [&](const char* family) { return fallbacks.indexOf(QString::fromLatin1(family)); };
    ASSERT_GE(at("Noto Color Emoji"), 0);
    EXPECT_LT(at("Noto Color Emoji"), at("Noto Sans Symbols"));
    EXPECT_LT(at("Noto Color Emoji"), at("Noto Sans Symbols2"));
    // A misspelt family is silently skipped, and its signs fall to a face that lacks them.
    for (const QString& family : fallbacks)
        EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
}
