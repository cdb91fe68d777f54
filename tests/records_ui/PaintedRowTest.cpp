// The painted row: laid out and drawn as the row of labels it stands for, at every width, and read as one text by
// a screen reader.

#include "screens/records/PaintedRow.h"

#include "screens/records/RecordsKit.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using recordsui::PaintedRow;

namespace {

// The same case is fed to labelRow() and paintedRow(), so any difference in size or picture comes
// from the rows and not from their data.
struct RowCase
{
    // Joined with the width as the trace text, so a failure names its case, for example "trend at
    // 360".
    const char* what;
    QString icon; // empty: a dot, or no mark when size is 0
    int markSize;
    QString title;
    QString sub;
    QString trailing;
    int trailingKind; // 0: none, 1: a bold flag on one line, 2: values on two lines at most, right-aligned
};

// fromRgba() takes the top byte as alpha: 0xFF here, fully opaque.
const QColor kRedColour = QColor::fromRgba(0xFFFF4D6D);

// The row of labels the painted row stands for, as the lab page built it.
QWidget* labelRow(const RowCase& c)
{
    const HudTheme& theme = hudTheme();
    QWidget* leading = nullptr;
    // A size of 0 leaves the mark null even if an icon is named. The cast gives both branches of
    // the conditional a common type.
    if (c.markSize > 0)
        leading = c.icon.isEmpty() ? static_cast<QWidget*>(new recordsui::Dot(kRedColour, c.markSize))
                                   : recordsui::iconLabel(c.icon, kRedColour, c.markSize);
    QWidget* trailing = nullptr;
    if (c.trailingKind == 1) {
        HudTextStyle bold = theme.text.labelLarge;
        bold.weight = 700;
        trailing = recordsui::label(c.trailing, bold, nullptr, 1, kRedColour);
    } else if (c.trailingKind == 2) {
        TextLabel* values = recordsui::label(c.trailing, theme.text.bodyMedium, nullptr, 2);
        values->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values->setMaximumWidth(260);
        trailing = values;
    }
    return new recordsui::RecordRow(leading, c.title, c.sub, trailing);
}

// Has to mirror labelRow() setting for setting: weight 700, one line or two, right alignment, 260
// pixels at most. A change to one of the two builders alone makes the comparison below fail.
PaintedRow* paintedRow(const RowCase& c)
{
    const HudTheme& theme = hudTheme();
    std::optional<PaintedRow::Trailing> trailing;
    if (c.trailingKind == 1) {
        HudTextStyle bold = theme.text.labelLarge;
        bold.weight = 700;
        trailing = recordsui::trailingText(c.trailing, bold, 1, kRedColour);
    } else if (c.trailingKind == 2) {
        trailing = recordsui::trailingText(c.trailing, theme.text.bodyMedium, 2);
        // The optional holds a value only after the assignment above, so these fields can't be set
        // earlier.
        trailing->alignment = Qt::AlignRight | Qt::AlignVCenter;
        trailing->maxWidth = 260;
    }
    return new PaintedRow({c.icon, kRedColour, c.markSize}, c.title, c.sub, trailing);
}

// A window of a fixed width holding the row at its top, as a card's column holds it.
std::unique_ptr<QWidget> windowWith(QWidget* row, int width)
{
    // Adding the row to the column makes it a child of the window. The returned pointer therefore
    // owns the row too, and callers must not delete it.
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);
    // The stretch takes what is left of the 400 pixels, so the row keeps its own height instead of
    // being pulled down the window.
    column->addStretch(1);
    window->setFixedSize(width, 400);
    window->show();
    return window;
}

// Grabs the window and cuts out the widget's rectangle, mapped to window coordinates, so that
// whatever the window paints behind the row is part of the picture.
QImage shot(QWidget* w)
{
    QWidget* top = w->window();
    return top->grab(QRect(w->mapTo(top, QPoint(0, 0)), w->size())).toImage();
}

class PaintedRowTest : public ::testing::Test
{
protected:
    // Both builders read hudTheme() while they build, so the theme has to be in place before a
    // test makes its first row.
    void SetUp() override { applyHudTheme(*qApp, buildHudTheme(Brightness::Dark)); }
};

} // namespace

TEST_F(PaintedRowTest, LaysOutAndDrawsAsTheRowOfLabels)
{
    // Without a space there is no word boundary to wrap at, which puts the title and the line
    // under it to the test at the narrow widths.
    const QString longWord = u"Erythrocytesedimentationrateandthenmuchmoreofthesamewordwithoutanyspace"_s;
    const RowCase cases[] = {
        {"finding with a flag",
         {},
         12,
         u"LDL cholesterol: 112 mg/dL"_s,
         u"Above the healthy range · normal 0–100"_s,
         u"High"_s,
         1},
        {"normal finding", {}, 12, u"Haemoglobin: 12.9 g/dL"_s, u"In range · normal 12–15.5"_s, {}, 0},
        {"trend", u"trending_up"_s, 22, u"HbA1c"_s, u"Better"_s, u"5.90 → 5.70 %"_s, 2},
        {"long values", u"trending_flat"_s, 22, u"Vitamin D (25-OH)"_s, u"Same"_s,
         u"23.50 → 23.50 nanograms per millilitre of serum, measured twice at the same laboratory"_s, 2},
        {"activity without a mark", {}, 0, u"Brisk walk · 30 min"_s, u"Morning · Lowers LDL"_s, {}, 0},
        {"no line under the title", {}, 12, u"A title alone"_s, {}, u"Low"_s, 1},
        {"a word longer than the line", {}, 12, longWord, longWord, u"High"_s, 1},
        {"Tamil", u"trending_down"_s, 22, u"ஹீமோகுளோபின் அளவு மிகவும் குறைவாக உள்ளது, மருத்துவரை அணுகவும்"_s, u"மோசம்"_s,
         u"13.10 → 12.40 g/dL"_s, 2},
        {"lines of their own", {}, 12, u"First line\nsecond line\nthird line"_s, u"one\ntwo"_s, u"High"_s, 1},
    };
    for (const RowCase& c : cases) {
        // Nine cases at five widths make 45 comparisons. At 90 and 200 the whole window is
        // narrower than the 260 pixels the trailing values may take.
        for (int width : {90, 200, 360, 700, 1240}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width));
            // Built anew for each width; the two windows below own the rows and delete them at the
            // end of the round.
            QWidget* labels = labelRow(c);
            PaintedRow* painted = paintedRow(c);
            auto a = windowWith(labels, width);
            auto b = windowWith(painted, width);
            // Layout requests are posted events: they have to run before geometry and pictures are
            // read.
            QCoreApplication::processEvents();
            EXPECT_EQ(painted->heightForWidth(width), labels->heightForWidth(width));
            EXPECT_EQ(painted->sizeHint(), labels->sizeHint());
            EXPECT_EQ(painted->minimumSizeHint(), labels->minimumSizeHint());
            // Pictures of different sizes can't be equal, so a mismatch here ends the whole test,
            // with its remaining widths and cases, before the pictures are compared.
            ASSERT_EQ(painted->geometry(), labels->geometry());
            // QImage compares pixel by pixel with no tolerance.
            EXPECT_EQ(shot(painted), shot(labels));
        }
    }
}

TEST_F(PaintedRowTest, IsReadAsOneTextWithItsLinesInOrder)
{
    // The parts are joined by a comma and a space, and an absent part leaves no separator behind:
    // without a sub line the text goes straight from "LDL: 112 mg/dL" to "High".
    const struct
    {
        QString sub;
        QString trailing;
        QString spoken;
    } cases[] = {
        {u"Above the healthy range"_s, u"High"_s, u"LDL: 112 mg/dL, Above the healthy range, High"_s},
        {{}, u"High"_s, u"LDL: 112 mg/dL, High"_s},
        {u"Above the healthy range"_s, {}, u"LDL: 112 mg/dL, Above the healthy range"_s},
    };
    for (const auto& c : cases) {
        std::optional<PaintedRow::Trailing> trailing;
        // Without a trailing text the row gets an empty optional, not a Trailing that holds an
        // empty string.
        if (!c.trailing.isEmpty())
            trailing = recordsui::trailingText(c.trailing, hudTheme().text.labelLarge, 1);
        auto window = windowWith(new PaintedRow({{}, kRedColour, 12}, u"LDL: 112 mg/dL"_s, c.sub, trailing), 600);
        auto* row = window->findChild<PaintedRow*>();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::StaticText);
        EXPECT_EQ(iface->text(QAccessible::Name), c.spoken);
        EXPECT_EQ(row->focusPolicy(), Qt::NoFocus) << "a text, not a tab stop";
    }
}
