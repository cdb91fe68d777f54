#include "support/Settle.h"
#include "i18n/I18n.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Gallery.h"
#include "widgets/HudBackground.h"
#include "widgets/PageList.h"
#include "widgets/PaintedItems.h"
#include "widgets/ProgressRow.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/SectionCard.h"
#include "widgets/Sparkline.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();


QWidget* tile(QWidget* parent = nullptr)
{
    auto* w = new QWidget(parent);
    w->setMinimumHeight(40);
    return w;
}

// A tile that asks for 200 wide.
class WideTile final : public QWidget
{
public:
    QSize sizeHint() const override { return {200, 40}; }
};

class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Every widget a layout places (through nested layouts too).
void managed(QLayout* layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            out << w;
        else if (QLayout* inner = item->layout())
            managed(inner, out);
    }
}

// Layout-placed widgets that leave their parent or overlap a sibling.
void findOverflow(QWidget* w, QStringList& problems)
{
    if (QLayout* layout = w->layout()) {
        QList<QWidget*> kids;
        managed(layout, kids);
        kids.removeIf([](QWidget* k) { return k->isHidden(); });
        for (qsizetype i = 0; i < kids.size(); ++i) {
            const QRect r = kids[i]->geometry();
            if (!w->rect().contains(r))
                problems << QStringLiteral("%1 leaves %2: %3,%4 %5x%6 in %7x%8")
                                .arg(QString::fromLatin1(kids[i]->metaObject()->className()),
                                     QString::fromLatin1(w->metaObject()->className()))
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())
                                .arg(w->width())
                                .arg(w->height());
            for (qsizetype j = i + 1; j < kids.size(); ++j)
                if (r.intersects(kids[j]->geometry()))
                    problems << QStringLiteral("%1 overlaps %2 in %3")
                                    .arg(QString::fromLatin1(kids[i]->metaObject()->className()),
                                         QString::fromLatin1(kids[j]->metaObject()->className()),
                                         QString::fromLatin1(w->metaObject()->className()));
        }
    }
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            findOverflow(child, problems);
}

} // namespace

TEST(ResponsiveGrid, ColumnsFollowTheWidth)
{
    struct Case
    {
        qreal width, minTile;
        int columns;
    } cases[] = {{500, 150, 3}, {100, 150, 1}, {2000, 150, 4}, {300, 150, 2}, {299, 150, 1},
                 {0, 150, 1},   {800, 0, 4},   {800, kNaN, 4}, {kNaN, 150, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ResponsiveGridLayout::columnsFor(c.width, c.minTile), c.columns) << c.width << " / " << c.minTile;
}

TEST(ResponsiveGrid, ColumnStepsSetTheColumnsAndTheWidthsTheGridAsksFor)
{
    const QList<ColumnStep> steps = {{900, 4}, {560, 3}, {0, 2}};
    struct Case
    {
        int width, columns;
    } cases[] = {{900, 4}, {899, 3}, {560, 3}, {559, 2}, {0, 2}, {-5, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ResponsiveGridLayout::columnsFor(c.width, steps), c.columns) << c.width;

    QWidget box;
    auto* grid = new ResponsiveGridLayout(150, 12, &box);
    grid->setColumnSteps(steps);
    QList<QWidget*> tiles;
    for (int i = 0; i < 5; ++i) {
        tiles << tile(&box);
        tiles.last()->setMinimumWidth(100);
        grid->addWidget(tiles.last());
    }
    // The tile width no longer counts: the first step's width, and the last step's two columns at least.
    EXPECT_EQ(grid->sizeHint().width(), 900);
    EXPECT_EQ(grid->minimumSize().width(), 2 * 100 + 12);
    box.resize(600, 400);
    box.show();
    settle();
    EXPECT_EQ(grid->columns(), 3);
    EXPECT_EQ(tiles[3]->x(), 0) << "the fourth tile starts the second row";
}

TEST(ResponsiveGrid, LastRowKeepsTheColumnWidthsAndRowsTakeTheTallestTile)
{
    QList<QWidget*> tiles;
    for (int i = 0; i < 5; ++i)
        tiles << tile();
    tiles[1]->setMinimumHeight(90);
    ResponsiveGrid grid(150, tiles);
    grid.resize(500, 400);
    grid.show();
    settle();
    EXPECT_EQ(grid.columns(), 3);
    // Row one: three equal cells with gaps of 12, all as tall as the tallest.
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 159, 90));
    EXPECT_EQ(tiles[1]->x(), 171);
    EXPECT_EQ(tiles[2]->x() + tiles[2]->width(), 500);
    EXPECT_EQ(tiles[2]->height(), 90);
    // Row two: two tiles in the first two columns; the third cell stays empty.
    EXPECT_EQ(tiles[3]->geometry(), QRect(0, 102, 159, 40));
    EXPECT_EQ(tiles[4]->x(), tiles[1]->x());
    EXPECT_EQ(tiles[4]->width(), tiles[1]->width());
    EXPECT_EQ(grid.layout()->heightForWidth(500), 142);

    grid.resize(100, 400);
    settle();
    EXPECT_EQ(grid.columns(), 1);
    EXPECT_EQ(tiles[4]->geometry().width(), 100);
    grid.resize(2000, 400);
    settle();
    EXPECT_EQ(grid.columns(), 4);
    // Four in the first row, the fifth alone below in the first column.
    EXPECT_EQ(tiles[3]->y(), 0);
    EXPECT_EQ(tiles[4]->geometry(), QRect(0, 102, tiles[0]->width(), 40));
}

TEST(ResponsiveGrid, ATileWiderThanItsCellGetsFewerColumnsOrMoreCellsOfItsRow)
{
    // Three columns of 159 at 500 wide; the second tile asks for 200.
    QList<QWidget*> tiles;
    for (int i = 0; i < 5; ++i)
        tiles << (i == 1 ? new WideTile : tile());
    ResponsiveGrid grid(150, tiles);
    grid.resize(500, 400);
    grid.show();
    settle();
    EXPECT_LT(tiles[1]->width(), 160) << "by default a tile takes its cell";

    grid.setWideTiles(ResponsiveGridLayout::WideTiles::FewerColumns);
    settle();
    EXPECT_EQ(grid.columns(), 2);
    EXPECT_EQ(tiles[1]->geometry(), QRect(256, 0, 244, 40));

    // Spanning: the wide tile takes two cells beside the first; the rest go on in the next row.
    grid.setWideTiles(ResponsiveGridLayout::WideTiles::SpanColumns);
    settle();
    EXPECT_EQ(grid.columns(), 3);
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 159, 40));
    EXPECT_EQ(tiles[1]->geometry(), QRect(171, 0, 329, 40));
    EXPECT_EQ(tiles[2]->geometry(), QRect(0, 52, 159, 40));
    EXPECT_EQ(tiles[4]->x() + tiles[4]->width(), 500);
    // A wide tile that no longer fits beside the others starts a row of its own.
    grid.resize(400, 400); // two columns of 194
    settle();
    EXPECT_EQ(tiles[1]->geometry(), QRect(0, 52, 400, 40));
    EXPECT_EQ(tiles[2]->geometry(), QRect(0, 104, 194, 40));
}

TEST(ProgressRow, ClampsAndTreatsNanAsNothing)
{
    struct Case
    {
        double value, share;
    } cases[] = {{1.7, 1}, {-0.2, 0}, {kNaN, 0}, {0.5, 0.5}, {kInf, 1}, {-kInf, 0}, {0, 0}, {1, 1}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ProgressRow::share(c.value), c.share) << c.value;

    ProgressRow row(0.25);
    row.resize(200, 8);
    EXPECT_EQ(row.height(), 8);
    EXPECT_DOUBLE_EQ(row.filledRect().width(), 50);
    row.setValue(kNaN);
    EXPECT_DOUBLE_EQ(row.filledRect().width(), 0);
    row.setValue(1.7);
    EXPECT_DOUBLE_EQ(row.filledRect().width(), 200);
    row.resize(0, 8);
    (void)row.grab();
}

TEST(Sparkline, PlacesValuesWithMarginsAndBand)
{
    const QSizeF size(212, 56);
    // All equal and no band: a flat line on the bottom margin.
    auto flat = Sparkline::layout({3, 3, 3}, std::nullopt, size);
    ASSERT_EQ(flat.points.size(), 3);
    for (const QPointF& p : flat.points)
        EXPECT_DOUBLE_EQ(p.y(), 50);
    EXPECT_DOUBLE_EQ(flat.points.first().x(), 6);
    EXPECT_DOUBLE_EQ(flat.points.last().x(), 206);

    // A band wider than the values sets the scale; the values sit inside it.
    auto banded = Sparkline::layout({65, 70}, SparkBand{60, 80}, size);
    ASSERT_TRUE(banded.band);
    EXPECT_DOUBLE_EQ(banded.band->top(), 6);
    EXPECT_DOUBLE_EQ(banded.band->bottom(), 50);
    EXPECT_DOUBLE_EQ(banded.band->left(), 0);
    EXPECT_DOUBLE_EQ(banded.band->right(), 212);
    EXPECT_DOUBLE_EQ(banded.points[0].y(), 50 - 5.0 / 20 * 44);
    EXPECT_DOUBLE_EQ(banded.points[1].y(), 50 - 10.0 / 20 * 44);

    // Too little to draw, numbers that are not finite, and no room at all.
    EXPECT_TRUE(Sparkline::layout({}, std::nullopt, size).points.isEmpty());
    EXPECT_TRUE(Sparkline::layout({4}, SparkBand{1, 9}, size).points.isEmpty());
    EXPECT_TRUE(Sparkline::layout({kNaN, 2, kInf}, std::nullopt, size).points.isEmpty());
    EXPECT_EQ(Sparkline::layout({1, kNaN, 3}, std::nullopt, size).points.size(), 2);
    EXPECT_TRUE(Sparkline::layout({1, 2}, std::nullopt, QSizeF(0, 0)).points.isEmpty());
    EXPECT_FALSE(Sparkline::layout({1, 2}, SparkBand{kNaN, 3}, size).band.has_value());
    EXPECT_FALSE(Sparkline::layout({1e308, -1e308}, std::nullopt, size).points.isEmpty());
}

TEST(Sparkline, HugeSeriesIsThinnedToThePixels)
{
    QList<double> values;
    for (int i = 0; i < 1'000'000; ++i)
        values << std::sin(i / 1000.0) * 50 + (i % 7);
    const auto l = Sparkline::layout(values, std::nullopt, QSizeF(300, 90));
    EXPECT_TRUE(l.thinned);
    EXPECT_LE(l.points.size(), 2 * 300 + 2);
    EXPECT_DOUBLE_EQ(l.points.last().x(), 294);
    for (const QPointF& p : l.points) {
        EXPECT_GE(p.y(), 6 - 1e-9);
        EXPECT_LE(p.y(), 84 + 1e-9);
    }
    Sparkline chart(values, QColor(Qt::green), 90);
    chart.resize(300, 90);
    (void)chart.grab();
}

TEST(Sparkline, RepaintsOnEveryChangeOfItsInput)
{
    Sparkline chart({1, 2, 3});
    chart.resize(200, 56);
    PaintCounter counter;
    chart.installEventFilter(&counter);
    chart.show();
    settle();
    auto repaintsAfter = [&](auto change) {
        const int before = counter.paints;
        change();
        settle();
        return counter.paints > before;
    };
    EXPECT_TRUE(repaintsAfter([&] { chart.setBand(SparkBand{0, 4}); }));
    EXPECT_TRUE(repaintsAfter([&] { chart.setBand(SparkBand{0, 5}); }));
    EXPECT_TRUE(repaintsAfter([&] { chart.setColor(QColor(Qt::red)); }));
    EXPECT_TRUE(repaintsAfter([&] { chart.setValues({1, 2, 3}); }));
}

TEST(Components, TitlesAndLabelsInUpperCaseAndTextsNeverOverflow)
{
    SectionCard card(QStringLiteral("Daily needs"));
    EXPECT_EQ(card.title(), QStringLiteral("DAILY NEEDS"));
    card.setTitle(QStringLiteral("वज़न"));
    EXPECT_EQ(card.title(), QStringLiteral("वज़न"));

    TextLabel label(QStringLiteral("a ") + QString(400, QLatin1Char('x')) + QStringLiteral(" end"));
    const QStringList lines = label.linesFor(120);
    EXPECT_GT(lines.size(), 3);
    const QFontMetrics fm(label.font());
    for (const QString& line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), 120) << line.toStdString();
    label.setMaxLines(2);
    EXPECT_EQ(label.linesFor(120).size(), 2);
    EXPECT_TRUE(label.linesFor(120).last().endsWith(QChar(0x2026)));
    label.setMaxLines(1);
    EXPECT_EQ(label.linesFor(120).size(), 1);
    EXPECT_LE(fm.horizontalAdvance(label.linesFor(120).first()), 120);
    EXPECT_EQ(label.linesFor(0).size(), 1);
    EXPECT_TRUE(TextLabel().linesFor(100).isEmpty());
    EXPECT_EQ(TextLabel(QStringLiteral("one\ntwo")).linesFor(500),
              (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    // The same text at the same width in a larger face takes more lines of its own, however often it was asked.
    const QString words = QStringLiteral("Warm water with a little ginger before meals helps the appetite");
    TextLabel small(words), large(words);
    QFont bigger = large.font();
    if (bigger.pixelSize() > 0)
        bigger.setPixelSize(bigger.pixelSize() * 2);
    else
        bigger.setPointSizeF(bigger.pointSizeF() * 2);
    large.setFont(bigger);
    const QStringList few = small.linesFor(200);
    const QStringList many = large.linesFor(200);
    EXPECT_GT(many.size(), few.size());
    for (const QString& line : many)
        EXPECT_LE(QFontMetrics(bigger).horizontalAdvance(line), 200) << line.toStdString();
    EXPECT_EQ(TextLabel(words).linesFor(200), few);

    // Measures are kept by text and font: a font that differs in any one way that changes the shaping gets its
    // own answer, asked after the plain one.
    const QFont plain = TextLabel().font();
    const int plainWidth = textlayout::measure(words, plain).natural;
    ASSERT_EQ(textlayout::measure(words, QFont(plain)).natural, plainWidth);
    const std::vector<std::pair<const char*, std::function<void(QFont&)>>> variants = {
        {"bold", [](QFont& f) { f.setWeight(QFont::Black); }},
        {"letter spacing", [](QFont& f) { f.setLetterSpacing(QFont::AbsoluteSpacing, 4); }},
        {"word spacing", [](QFont& f) { f.setWordSpacing(30); }},
    };
    for (const auto& [name, change] : variants) {
        QFont f = plain;
        change(f);
        EXPECT_GT(textlayout::measure(words, f).natural, plainWidth) << name;
        // At the plain font's natural width the plain text is one line, the wider one is not.
        EXPECT_GT(textlayout::wrapped(words, f, plainWidth, 0).size(),
                  textlayout::wrapped(words, plain, plainWidth, 0).size())
            << name;
        EXPECT_EQ(textlayout::measure(words, plain).natural, plainWidth) << name;
    }
}

// A text a widget paints in its own layout takes the room a TextLabel would take there and looks the same: two
// rows of a text above a fixed control, one with a label, one with a painted item, side by side.
TEST(Components, APaintedTextSitsAndDrawsAsALabelWould)
{
    class PaintedHost final : public QWidget
    {
    public:
        TextItem* item;
        explicit PaintedHost(const QString& text, const HudTextStyle& style)
            : item(new TextItem(this, text, style))
        {}

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            item->paint(p);
        }
    };
    const auto row = [](QWidget* host, QLayoutItem* text, QWidget* label) {
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(16, 12, 12, 12);
        column->setSpacing(8);
        if (text)
            column->addItem(text);
        else
            column->addWidget(label);
        auto* below = new QWidget(host);
        below->setFixedSize(40, 20);
        column->addWidget(below);
    };
    const HudTextStyle style = hudTheme().text.titleSmall;
    const struct
    {
        const char* text;
        int maxLines;
        int width;
    } cases[] = {
        {"Walk", 0, 360},
        {"Drink a glass of water as soon as I wake up, before my tea and the news", 0, 200},
        {"one\ntwo paragraphs here", 0, 600},
        {"Drink a glass of water as soon as I wake up, before my tea and the news", 1, 200},
        {"\u0ba4\u0bbf\u0ba9\u0bae\u0bc1\u0bae\u0bcd \u0ba8\u0b9f\u0bc8", 0, 90}, // Tamil: a daily walk
        {"", 0, 300},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QWidget labelled;
        auto* label = new TextLabel(text, style, &labelled);
        label->setMaxLines(c.maxLines);
        row(&labelled, nullptr, label);
        PaintedHost painted(text, style);
        painted.item->setMaxLines(c.maxLines);
        row(&painted, painted.item, nullptr);

        EXPECT_EQ(painted.sizeHint(), labelled.sizeHint()) << c.text;
        EXPECT_EQ(painted.minimumSizeHint(), labelled.minimumSizeHint()) << c.text;
        EXPECT_EQ(painted.heightForWidth(c.width), labelled.heightForWidth(c.width)) << c.text;
        for (QWidget* w : {static_cast<QWidget*>(&labelled), static_cast<QWidget*>(&painted)}) {
            w->resize(c.width, w->heightForWidth(c.width));
            w->setAttribute(Qt::WA_DontShowOnScreen);
            w->show();
            settle();
        }
        EXPECT_EQ(painted.item->geometry(), label->geometry()) << c.text;
        EXPECT_EQ(painted.grab().toImage(), labelled.grab().toImage()) << c.text;

        // Hidden, it takes no room, as a hidden label takes none.
        label->hide();
        painted.item->setVisible(false);
        settle();
        EXPECT_EQ(painted.sizeHint(), labelled.sizeHint()) << c.text;
    }

    // An icon beside a taller text stands in the middle of its place, as a label of its fixed size does.
    QPixmap dot(20, 20);
    dot.fill(Qt::yellow);
    HudTextStyle big = hudTheme().text.titleMedium;
    big.weight = 800;
    QWidget labelled;
    auto* labelRow = new QHBoxLayout(&labelled);
    auto* dotLabel = new QLabel(&labelled);
    dotLabel->setPixmap(dot);
    dotLabel->setFixedSize(20, 20);
    labelRow->addWidget(dotLabel);
    labelRow->addWidget(new TextLabel(QStringLiteral("12"), big, &labelled));
    PaintedHost painted(QStringLiteral("12"), big);
    auto* paintedRow = new QHBoxLayout(&painted);
    auto* icon = new IconItem(&painted, dot, QSize(20, 20));
    paintedRow->addItem(icon);
    paintedRow->addItem(painted.item);
    for (QWidget* w : {static_cast<QWidget*>(&labelled), static_cast<QWidget*>(&painted)}) {
        w->resize(w->sizeHint());
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->show();
        settle();
    }
    EXPECT_EQ(icon->geometry(), dotLabel->geometry());
    // Enabled, and greyed as the label's picture is while disabled (a sheet over the page blocks it).
    for (const bool enabled : {true, false}) {
        labelled.setEnabled(enabled);
        painted.setEnabled(enabled);
        QImage paintedShot = painted.grab().toImage();
        {
            QPainter p(&paintedShot);
            icon->paint(p);
        }
        EXPECT_EQ(paintedShot, labelled.grab().toImage()) << "enabled " << enabled;
    }
}

TEST(Components, GalleryFitsItsWindowInEnglishAndHindi)
{
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    applyHudTheme(*app, buildHudTheme(Brightness::Dark));
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("hi")}) {
        AppLang::instance().set(lang);
        for (const QSize& size : {QSize(1280, 800), QSize(700, 900), QSize(360, 640)}) {
            HudBackground window(gallery::everything());
            window.resize(size);
            window.show();
            settle();
            auto* list = window.findChild<PageList*>();
            ASSERT_NE(list, nullptr);
            EXPECT_LE(list->widget()->width(), list->viewport()->width()) << "no sideways scrolling";
            QStringList problems;
            findOverflow(list->widget(), problems);
            EXPECT_TRUE(problems.isEmpty()) << lang.toStdString() << " " << size.width() << "x" << size.height() << ": "
                                            << problems.join(QStringLiteral("\n")).toStdString();
        }
    }
    AppLang::instance().set(QStringLiteral("en"));
}

TEST(Components, PageListKeepsSectionsCentredAndAtMost900Wide)
{
    auto* a = tile();
    auto* b = tile();
    PageList list({a, b});
    list.resize(1400, 600);
    list.show();
    settle();
    EXPECT_EQ(a->width(), 900);
    EXPECT_EQ(a->x(), (1400 - 900) / 2);
    EXPECT_EQ(a->y(), 16);
    EXPECT_EQ(b->y(), 16 + 40 + 12);
    EXPECT_EQ(list.widget()->layout()->heightForWidth(1400), 16 + 40 + 12 + 40 + 96);
    list.resize(500, 600);
    settle();
    EXPECT_EQ(a->geometry(), QRect(16, 16, 468, 40));
}

TEST(Components, PageListFillsWhatShowsAtOnceAndTheRestAfterTheFirstFrame)
{
    // A tile, then four parts of 300 that are filled on demand; the list shows 400 of the page.
    PageList list({tile()});
    QList<QWidget*> parts;
    QList<int> filled;
    for (int i = 0; i < 4; ++i) {
        auto* holder = new QWidget;
        new QVBoxLayout(holder);
        holder->layout()->setContentsMargins(0, 0, 0, 0);
        list.addWidget(holder);
        parts << holder;
        list.defer(holder, [holder, i, &filled] {
            auto* body = new QWidget(holder);
            body->setFixedHeight(300);
            holder->layout()->addWidget(body);
            filled << i;
        });
    }
    list.resize(600, 400);
    EXPECT_TRUE(filled.isEmpty()) << "nothing is made before the list is laid out";

    // Shown: the parts that meet the visible 400 (the second starts at 380) are there before the first frame.
    list.show();
    EXPECT_EQ(filled, (QList<int>{0, 1}));
    EXPECT_TRUE(list.isDeferred(parts[2]));

    // Scrolled near, a part is filled at once, not on a later turn.
    list.verticalScrollBar()->setValue(300);
    EXPECT_EQ(filled, (QList<int>{0, 1, 2}));

    // After the first frame the rest follows, in the page's order, and the page has its whole height.
    settle();
    EXPECT_EQ(filled, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.widget()->height(), 16 + 40 + 4 * (12 + 300) + 96);
    EXPECT_EQ(parts[3]->y(), 16 + 40 + 3 * (12 + 300) + 12);
    EXPECT_FALSE(list.fillNow(parts[3])) << "a part is filled once";
}

TEST(Components, PageListFillsADeferredPartWhenAskedAndForgetsARemovedOne)
{
    PageList list;
    auto* asked = new QWidget;
    auto* dropped = new QWidget;
    list.setChildren({asked, dropped});
    int fills = 0;
    list.defer(asked, [&fills] { ++fills; }, 500);
    list.defer(dropped, [&fills] { fills += 100; });
    EXPECT_EQ(list.widget()->layout()->heightForWidth(600), 16 + 500 + 12 + 240 + 96) << "each stands at its estimate";
    EXPECT_TRUE(list.fillNow(asked));
    EXPECT_EQ(fills, 1);
    list.setChildren({tile()});
    EXPECT_FALSE(list.isDeferred(dropped));
    list.resize(600, 400);
    list.show();
    settle();
    EXPECT_EQ(fills, 1) << "a part taken out of the list is never filled";
}

TEST(Components, PageListShownTakesPartsAddedHiddenAndFillsThoseThatReachTheViewAtOnce)
{
    // A list on screen, 400 high, given parts that stand at 100 until filled and are 50 high once filled, as a
    // tab rebuilt while it shows adds its cards: each part that comes within the view and its margin of 48 as the
    // ones above it are filled is filled as it is added; the rest follow on later turns, in page order, every part
    // in its place below the one before.
    PageList list;
    list.resize(600, 400);
    list.show();
    QList<QWidget*> parts;
    QList<int> filled;
    for (int i = 0; i < 12; ++i) {
        auto* part = new QWidget;
        parts << part;
        list.addDeferred(part, [part, i, &filled] {
            part->setFixedHeight(50);
            filled << i;
        }, 100);
    }
    // The eighth starts at 16 + 7 * (50 + 12) = 450, below the band's 448.
    EXPECT_EQ(filled, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(parts[7]->isHidden());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isDeferred(parts.last()); }, 20'000));
    EXPECT_EQ(filled, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.widget()->height() == 16 + 12 * 50 + 11 * 12 + 96; }, 20'000));
    for (int i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(parts[i]->isVisible()) << i;
        EXPECT_EQ(parts[i]->geometry(), QRect(16, 16 + i * 62, list.viewport()->width() - 32, 50)) << i;
    }
}

TEST(Components, APageListBuiltAwayFromTheWindowIsShownAndStyledAsOneBuiltInIt)
{
    // A page's list is mostly built before the page is placed in the window; its children are then styled when it
    // shows, not while it is away. Built either way, under the app's style sheet, the two draw the same, a child
    // hidden before it joined the list included.
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    applyHudTheme(*app, buildHudTheme(Brightness::Dark));
    const auto children = [] {
        QList<QWidget*> out;
        out << new TextLabel(QStringLiteral("A heading over the list"), hudTheme().text.titleMedium);
        auto* button = new QPushButton(QStringLiteral("Add a food"));
        setHudRole(button, HudRole::Outlined);
        out << button;
        auto* hidden = new QLabel(QStringLiteral("Hidden before it joined"));
        hidden->hide();
        out << hidden;
        for (int i = 0; i < 8; ++i)
            out << new QLabel(QStringLiteral("Row %1").arg(i));
        return out;
    };
    QWidget inPlace, placed;
    for (QWidget* window : {&inPlace, &placed}) {
        new QVBoxLayout(window);
        window->layout()->setContentsMargins(0, 0, 0, 0);
        window->resize(420, 300);
        window->show();
    }
    auto* built = new PageList({}, 12, &inPlace);
    inPlace.layout()->addWidget(built);
    built->show();
    for (QWidget* child : children())
        built->addWidget(child);
    auto* away = new PageList(children());
    placed.layout()->addWidget(away);
    away->show();
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return away->widget()->height() == built->widget()->height(); }, 20'000));
    for (QWidget* child : away->items())
        EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(away->verticalScrollBar()->maximum(), built->verticalScrollBar()->maximum());
    EXPECT_GT(away->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(placed.grab().toImage(), inPlace.grab().toImage());
}

TEST(Components, FlowLayoutWrapsChips)
{
    QWidget box;
    auto* flow = new FlowLayout(&box, 8, 8);
    QList<QPushButton*> chips;
    for (int i = 0; i < 6; ++i) {
        chips << makeChip(QStringLiteral("Chip %1").arg(i));
        chips.last()->setFixedSize(100, 30);
        flow->addWidget(chips.last());
    }
    box.resize(330, 200);
    box.show();
    settle();
    EXPECT_EQ(flow->itemAt(2)->geometry().left(), flow->itemAt(1)->geometry().right() + 1 + 8);
    EXPECT_EQ(flow->itemAt(3)->geometry().left(), flow->itemAt(0)->geometry().left()) << "the fourth starts a new row";
    EXPECT_GT(flow->itemAt(3)->geometry().top(), flow->itemAt(2)->geometry().bottom());
    const int rowHeight = flow->itemAt(0)->geometry().height();
    EXPECT_EQ(flow->heightForWidth(330), 2 * rowHeight + 8);
    EXPECT_EQ(flow->heightForWidth(60), 6 * rowHeight + 5 * 8) << "one chip a row, narrowed";
    EXPECT_TRUE(chips[0]->isCheckable());
}

TEST(Components, FlowLayoutGivesANarrowedWrappingItemTheHeightOfItsLines)
{
    // A label of several words in a row narrower than its one line: only a wrapping flow makes it taller.
    struct Case
    {
        FlowLayout::Narrowed narrowed;
        bool taller;
    } cases[] = {{FlowLayout::Narrowed::KeepHeight, false}, {FlowLayout::Narrowed::Wrap, true}};
    for (const Case& c : cases) {
        QWidget box;
        auto* flow = new FlowLayout(&box, 8, 8, c.narrowed);
        auto* label = new TextLabel(QStringLiteral("a label long enough to take several lines"), &box);
        flow->addWidget(label);
        box.resize(80, 400);
        box.show();
        settle();
        const QRect placed = flow->itemAt(0)->geometry();
        EXPECT_EQ(placed.width(), 80);
        if (c.taller) {
            EXPECT_EQ(placed.height(), label->heightForWidth(80));
            EXPECT_GT(placed.height(), label->sizeHint().height());
            EXPECT_EQ(flow->heightForWidth(80), placed.height());
            EXPECT_LE(flow->minimumSize().width(), 120) << "a wrapping flow may narrow to its wrapped items";
        } else {
            EXPECT_EQ(placed.height(), label->sizeHint().height());
            EXPECT_EQ(flow->minimumSize().width(), label->minimumSizeHint().width());
        }
    }
}

TEST(Components, PercentColours)
{
    struct Case
    {
        std::optional<double> pct;
        QRgb colour;
    } cases[] = {{std::nullopt, 0xFF34D399}, {49.9, 0xFFFF4D6D},  {50, 0xFFFFB23F},  {85, 0xFF2BF0A0},
                 {150, 0xFF2BF0A0},          {150.1, 0xFFFFB23F}, {kNaN, 0xFFFFB23F}};
    for (const Case& c : cases)
        EXPECT_EQ(pctQColor(c.pct).rgba(), c.colour);
}

TEST(Components, TextLabelAsksForLayoutOnlyWhenItsSizeChanges)
{
    // A clock changing its digits keeps the page's layout as it is; a text that needs another line still gets it.
    QWidget page;
    page.resize(200, 400);
    auto* column = new QVBoxLayout(&page);
    auto* label = new TextLabel(QStringLiteral("1:23 / 5:00"), hudTheme().text.bodyMedium, &page);
    column->addWidget(label);
    column->addStretch(1);
    page.show();
    settle();
    const int oneLine = label->height();
    ASSERT_GT(oneLine, 0);

    struct Watcher : QObject
    {
        int requests = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            requests += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } watcher;
    page.installEventFilter(&watcher);
    label->setText(QStringLiteral("1:24 / 5:00"));
    settle();
    EXPECT_EQ(watcher.requests, 0);
    EXPECT_EQ(label->linesFor(label->width()), QStringList{QStringLiteral("1:24 / 5:00")});

    label->setText(QStringLiteral("a much longer text that cannot fit on one line of this narrow page at all"));
    settle();
    EXPECT_GE(watcher.requests, 1);
    EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
    EXPECT_GT(label->height(), oneLine);
}
