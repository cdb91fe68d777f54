#include "support/Settle.h"
#include "widgets/BoxDecoration.h"
#include "widgets/DecoratedBox.h"
#include "widgets/GlowLabel.h"
#include "widgets/GlowSpill.h"
#include "widgets/HudBackground.h"
#include "widgets/HudPanel.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {


// Red channel minus the backdrop's at a point; the tint of the tests is pure red.
int redAt(const QImage& img, int x, int y)
{
    return qRed(img.pixel(x, y));
}

} // namespace

TEST(HudDecorations, GlowAndPanelShadows)
{
    const QList<BoxShadow> glow = neonGlow(QColor(0xFF34D399), 1.0);
    ASSERT_EQ(glow.size(), 2);
    EXPECT_NEAR(glow[0].color.alphaF(), 0.28, 0.005);
    EXPECT_DOUBLE_EQ(glow[0].blur, 18);
    EXPECT_DOUBLE_EQ(glow[0].spread, -2);
    EXPECT_DOUBLE_EQ(glow[1].blur, 36);
    EXPECT_DOUBLE_EQ(glow[1].spread, -4);

    const BoxDecoration dark = hudPanel(buildHudTheme(Brightness::Dark));
    ASSERT_EQ(dark.shadows.size(), 2);
    EXPECT_EQ(dark.shadows[0].color.rgb(), QColor(0xFF34D399).rgb());
    EXPECT_NEAR(dark.shadows[0].color.alphaF(), 0.168, 0.005);
    EXPECT_NEAR(dark.shadows[1].color.alphaF(), 0.072, 0.005);
    EXPECT_NEAR(dark.shadows[0].blur, 10.8, 1e-9);
    EXPECT_NEAR(dark.shadows[1].blur, 21.6, 1e-9);
    EXPECT_DOUBLE_EQ(dark.radius, 16);
    EXPECT_NEAR(dark.border.alphaF(), 0.38, 0.005);

    const BoxDecoration light = hudPanel(buildHudTheme(Brightness::Light), 0.6, QColor(Qt::red));
    ASSERT_EQ(light.shadows.size(), 1);
    EXPECT_EQ(light.shadows[0].color.rgb(), QColor(Qt::red).rgb());
    EXPECT_NEAR(light.shadows[0].color.alphaF(), 0.10, 0.005);
    EXPECT_DOUBLE_EQ(light.shadows[0].blur, 14);
    EXPECT_NEAR(light.border.alphaF(), 0.30, 0.005);

    const GlowTextStyle text = glowText(QColor(Qt::white));
    EXPECT_DOUBLE_EQ(text.text.size, 22);
    EXPECT_EQ(text.text.weight, 800);
    EXPECT_NEAR(text.shadowColor.alphaF(), 0.55, 0.005);
}

TEST(HudDecorations, BackdropGeometry)
{
    // A tall narrow area sizes both glows by its height, a wide one by its width.
    const auto tall = HudBackground::geometry(QSize(400, 1000));
    EXPECT_DOUBLE_EQ(tall.accentRadius, 550);
    EXPECT_DOUBLE_EQ(tall.secondaryRadius, 495);
    EXPECT_EQ(tall.accentCenter, QPointF(32, 20));
    EXPECT_EQ(tall.secondaryCenter, QPointF(380, 920));
    EXPECT_DOUBLE_EQ(HudBackground::geometry(QSize(1000, 400)).accentRadius, 550);

    const auto narrow = HudBackground::geometry(QSize(72, 73));
    EXPECT_EQ(narrow.gridX, (QList<int>{0, 36}));
    EXPECT_EQ(narrow.gridY, (QList<int>{0, 36, 72}));
    EXPECT_TRUE(HudBackground::geometry(QSize(0, 0)).gridX.isEmpty());
}

TEST(HudDecorations, BackdropGridColumnsRunUnbrokenAtEveryScale)
{
    // The grid's columns are drawn a band of rows at a time: at every scale each row of a column is lit once, as the
    // one drawn whole was, with no row left out or lit twice where two bands meet. The dark grid adds about 8 to
    // the red of the backdrop beside it (which holds no more than about 45 of red); once more would add 16.
    const HudTheme theme = buildHudTheme(Brightness::Dark);
    const QSize size(300, 400);
    for (const qreal dpr : {1.0, 1.25, 1.5, 2.0}) {
        QImage img((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::black);
        QPainter p(&img);
        HudBackground::paintBackdrop(p, size, theme);
        p.end();
        for (const int column : {36, 252}) {
            const int x = int(column * dpr);
            for (int y = 0; y < img.height(); ++y) {
                const int lit = qRed(img.pixel(x, y)) - qRed(img.pixel(x - 1, y));
                ASSERT_TRUE(lit >= 5 && lit <= 12) << "scale " << dpr << ", column " << column << ", row " << y
                                                   << ": " << lit;
            }
        }
    }
}

TEST(HudDecorations, BackdropIsRenderedOnlyWhenSizeOrThemeChange)
{
    // Sizes no other test uses: the rendered backdrops are kept for the process.
    HudBackground bg;
    bg.resize(321, 203);
    (void)bg.grab();
    (void)bg.grab();
    EXPECT_EQ(bg.renderCount(), 1);
    bg.resize(331, 203);
    (void)bg.grab();
    (void)bg.grab();
    EXPECT_EQ(bg.renderCount(), 2);

    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    applyHudTheme(*app, buildHudTheme(Brightness::Light));
    const QImage light = bg.grab().toImage();
    EXPECT_EQ(bg.renderCount(), 3);
    applyHudTheme(*app, buildHudTheme(Brightness::Dark));
    const QImage dark = bg.grab().toImage();
    EXPECT_EQ(bg.renderCount(), 3); // the dark one at this size was kept
    EXPECT_NE(light, dark);

    // Another backdrop of a kept size and theme draws the same pixels without rendering.
    HudBackground other;
    other.resize(331, 203);
    EXPECT_EQ(other.grab().toImage(), dark);
    EXPECT_EQ(other.renderCount(), 0);
}

TEST(HudDecorations, BackdropOfASizeNoLongerShownIsLetGo)
{
    HudBackground bg;
    bg.resize(341, 207);
    (void)bg.grab();
    bg.resize(351, 207); // the window resized: the picture at the old size is held by nobody
    (void)bg.grab();
    EXPECT_EQ(bg.renderCount(), 2);

    HudBackground again;
    again.resize(341, 207);
    (void)again.grab();
    EXPECT_EQ(again.renderCount(), 1);
    HudBackground same;
    same.resize(351, 207);
    (void)same.grab();
    EXPECT_EQ(same.renderCount(), 0);
}

TEST(HudDecorations, GlowSpillsOutsideThePanelAndIsNotBlurredAgain)
{
    QWidget root;
    root.setAutoFillBackground(true);
    QPalette pal = root.palette();
    pal.setColor(QPalette::Window, Qt::black);
    root.setPalette(pal);
    root.resize(320, 220);
    auto* panel = new HudPanel(1.0, QColor(255, 0, 0), &root);
    panel->setGeometry(110, 70, 100, 80);
    root.show();
    settle();

    const int before = blurRenderCount();
    const QImage img = root.grab().toImage();
    const int afterFirst = blurRenderCount();
    EXPECT_GT(redAt(img, 104, 110), 8) << "glow left of the panel";
    EXPECT_GT(redAt(img, 160, 156), 8) << "glow below the panel";
    EXPECT_EQ(redAt(img, 10, 10), 0) << "far away stays black";

    const QImage again = root.grab().toImage();
    EXPECT_EQ(blurRenderCount(), afterFirst) << "a repaint must reuse the blurred pixmaps";
    EXPECT_EQ(img, again);
    EXPECT_GE(afterFirst, before);
}

TEST(HudDecorations, CardsOnOnePlainHostShareOneEventFilterAndEachGlowsThere)
{
    const int before = GlowSpill::hostFilterCount();
    {
        QWidget root;
        root.setAutoFillBackground(true);
        QPalette pal = root.palette();
        pal.setColor(QPalette::Window, Qt::black);
        root.setPalette(pal);
        root.resize(700, 450);
        // A plain column of many cards, as a long list lays them out: the glows are painted by the window.
        auto* column = new QWidget(&root);
        column->setGeometry(0, 0, 700, 450);
        QList<HudPanel*> cards;
        for (int i = 0; i < 100; ++i) {
            auto* card = new HudPanel(1.0, QColor(255, 0, 0), column);
            card->setGeometry(40 + (i % 10) * 60, 40 + (i / 10) * 36, 40, 24);
            cards << card;
        }
        root.show();
        settle();
        EXPECT_EQ(GlowSpill::hostFilterCount(), before + 1) << "one filter for the host, not one per card";
        for (HudPanel* card : std::as_const(cards))
            ASSERT_EQ(card->findChild<GlowSpill*>()->host(), &root);
        const QImage img = root.grab().toImage();
        EXPECT_GT(redAt(img, 36, 52), 8) << "the first card's glow, left of it";
        const int lastGlow = redAt(img, 40 + 9 * 60 + 44, 40 + 9 * 36 + 12);
        EXPECT_GT(lastGlow, 8) << "the last card's glow, right of it";

        // A card moved onto another window glows there, from that window's own one filter.
        QWidget other;
        other.setAutoFillBackground(true);
        other.setPalette(pal);
        other.resize(200, 200);
        HudPanel* moved = cards.takeLast();
        moved->setParent(&other);
        moved->setGeometry(80, 80, 40, 40);
        moved->show();
        other.show();
        settle();
        EXPECT_EQ(moved->findChild<GlowSpill*>()->host(), &other);
        EXPECT_EQ(GlowSpill::hostFilterCount(), before + 2);
        EXPECT_GT(redAt(other.grab().toImage(), 76, 100), 8);
        EXPECT_LT(redAt(root.grab().toImage(), 40 + 9 * 60 + 44, 40 + 9 * 36 + 12), lastGlow / 4)
            << "and is gone from the first, but for its neighbour's";

        qDeleteAll(cards);
        settle();
        EXPECT_EQ(redAt(root.grab().toImage(), 36, 52), 0) << "a deleted card leaves no glow behind";
    }
    EXPECT_EQ(GlowSpill::hostFilterCount(), before) << "a host's filter goes with it";
}

TEST(HudDecorations, NestedGlowIsPaintedByTheSurfaceNotClippedByPlainContainers)
{
    HudPanel outer(0, QColor(Qt::black));
    outer.resize(400, 300);
    // A plain container flush with its tile, as layouts make them.
    auto* container = new QWidget(&outer);
    container->setGeometry(40, 40, 300, 200);
    auto* tile = new HudPanel(1.0, QColor(255, 0, 0), container);
    tile->setGeometry(0, 0, 120, 90);
    outer.show();
    settle();
    EXPECT_EQ(tile->findChild<GlowSpill*>()->host(), &outer);
    const QImage img = outer.grab().toImage();
    // Just outside the container, left of the tile: only a glow painted by the outer panel reaches here.
    const int outside = redAt(img, 34, 80);
    HudPanel plain(0, QColor(Qt::black));
    plain.resize(400, 300);
    const int base = redAt(plain.grab().toImage(), 34, 80);
    EXPECT_GT(outside, base + 6);
}

TEST(HudDecorations, ZeroSizedDecorationsPaintNothing)
{
    QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintDecoration(p, QRectF(5, 5, 0, 0), hudPanel());
    paintDecoration(p, QRectF(5, 5, -3, 4), hudPanel());
    p.end();
    HudPanel empty;
    empty.resize(0, 0);
    (void)empty.grab();
    GlowLabel label(QStringLiteral("123"));
    label.resize(0, 0);
    (void)label.grab();
    SUCCEED();
}

TEST(HudDecorations, ATallBoxScrolledThroughLooksAsItsWholeBody)
{
    // Far taller than a window: the box keeps only the part around what is shown, and every part must be the
    // same pixels as that part of the whole body, border and gradient edges included.
    BoxDecoration d;
    d.gradientFrom = QColor(40, 160, 220, 200);
    d.gradientTo = QColor(220, 60, 120, 150);
    d.gradientStart = QPointF(0, 0);
    d.gradientEnd = QPointF(1, 1);
    d.radius = 14.5;
    d.border = QColor(255, 255, 255, 90);
    d.borderWidth = 1.5;
    const QSize boxSize(600, 3000);
    QImage whole(boxSize, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter p(&whole);
        paintBoxBody(p, QRectF(QPointF(0, 0), QSizeF(boxSize)), d);
    }

    QScrollArea area;
    auto* box = new DecoratedBox;
    box->setDecoration(d);
    box->setFixedSize(boxSize);
    area.setWidget(box);
    box->setAutoFillBackground(false); // setWidget fills it
    area.resize(620, 500);
    area.show();
    settle();
    const int shownHeight = area.viewport()->height();
    for (const int y : {0, 40, 1200, 1500, 2999}) {
        area.verticalScrollBar()->setValue(y);
        settle();
        const QRect part(0, area.verticalScrollBar()->value(), boxSize.width(), shownHeight);
        QImage shown(part.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        box->render(&shown, QPoint(), QRegion(part), QWidget::RenderFlags());
        EXPECT_EQ(shown, whole.copy(part)) << "scrolled to " << part.top();
    }

    // Hidden (its tab left for another), it lets its part go and draws it again when shown.
    area.hide();
    settle();
    area.show();
    area.verticalScrollBar()->setValue(1300);
    settle();
    const QRect part(0, area.verticalScrollBar()->value(), boxSize.width(), shownHeight);
    QImage shown(part.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    box->render(&shown, QPoint(), QRegion(part), QWidget::RenderFlags());
    EXPECT_EQ(shown, whole.copy(part)) << "shown again";
}

TEST(HudDecorations, ABodyKeptWhileNoBoxShowsItLooksAsItsWholeBody)
{
    // A body no shown box draws is kept as indices into its colours, or whole when it has more colours than an
    // index names; drawn from either, it must be the same pixels as the body painted afresh.
    BoxDecoration panel;
    panel.gradientFrom = QColor::fromRgba(0xff122730);
    panel.gradientTo = QColor::fromRgba(0xeb0e1424);
    panel.radius = 16;
    panel.border = QColor::fromRgba(0x6134d399);
    panel.borderWidth = 1;
    BoxDecoration plain;
    plain.fill = QColor::fromRgba(0x1affb23f);
    plain.radius = 12;
    BoxDecoration manyColours; // a gradient through every grey: more colours than an index can name
    manyColours.gradientFrom = QColor(0, 0, 0, 255);
    manyColours.gradientTo = QColor(255, 255, 255, 120);
    manyColours.radius = 9.5;
    manyColours.border = QColor(255, 0, 0, 140);
    manyColours.borderWidth = 1.5;
    const struct
    {
        const char* name;
        BoxDecoration decoration;
        QSize size;
    } cases[] = {
        {"panel", panel, {766, 109}}, {"panel, small", panel, {28, 28}},      {"panel, tall", panel, {300, 700}},
        {"plain", plain, {756, 142}}, {"many colours", manyColours, {600, 300}},
    };
    for (const auto& c : cases) {
        QImage whole(c.size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QPainter p(&whole);
            paintBoxBody(p, QRectF(QPointF(0, 0), QSizeF(c.size)), c.decoration);
        }
        const auto drawnBy = [&c](DecoratedBox& box) {
            QImage shown(c.size, QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
            box.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
            return shown;
        };
        QWidget window;
        auto* box = new DecoratedBox(&window);
        box->setDecoration(c.decoration);
        box->setGeometry(QRect(QPoint(0, 0), c.size));
        window.resize(c.size);
        window.show();
        settle();
        EXPECT_EQ(drawnBy(*box), whole) << c.name << ", first drawn";

        window.hide(); // its tab left for another: the pixmap goes, the kept form stays
        settle();
        window.show();
        settle();
        EXPECT_EQ(drawnBy(*box), whole) << c.name << ", drawn again from what was kept";

        // A second box of the same size and look, shown beside the first, draws the same body.
        auto* twin = new DecoratedBox(&window);
        twin->setDecoration(c.decoration);
        twin->setGeometry(QRect(QPoint(0, 0), c.size));
        twin->show();
        settle();
        EXPECT_EQ(drawnBy(*twin), whole) << c.name << ", its twin";
        delete box;
        settle();
        EXPECT_EQ(drawnBy(*twin), whole) << c.name << ", its twin once the first is gone";
    }
}

TEST(HudDecorations, AGlowPaintedAgainAfterItsTabWasLeftLooksAsBefore)
{
    // A shown panel holds the pictures of its glow; hidden, it lets them go and only the blurred shapes stay
    // cached. Shown again, resized, or beside a twin of its size and look, its glow must be the same pixels.
    const auto frame = [](QWidget& root) { return root.grab().toImage(); };
    QWidget root;
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::black);
    root.setAutoFillBackground(true);
    root.setPalette(pal);
    root.resize(500, 400);
    auto* panel = new HudPanel(1.0, QColor(255, 80, 0), &root);
    panel->setGeometry(60, 60, 220, 140);
    root.show();
    settle();
    const QImage first = frame(root);

    root.hide();
    settle();
    root.show();
    settle();
    EXPECT_EQ(frame(root), first) << "shown again";

    panel->setGeometry(60, 60, 260, 90);
    settle();
    const QImage resized = frame(root);
    EXPECT_NE(resized, first);
    panel->setGeometry(60, 60, 220, 140);
    settle();
    EXPECT_EQ(frame(root), first) << "resized and back";

    auto* twin = new HudPanel(1.0, QColor(255, 80, 0), &root);
    twin->setGeometry(60, 60, 220, 140);
    twin->show();
    delete panel;
    settle();
    EXPECT_EQ(frame(root), first) << "its twin, once the first is gone";
}

TEST(HudDecorations, ABodyFromPicturesIsThePixelsOfTheBodyPaintedInPlace)
{
    // Copied over a backdrop that shows through (a noisy one: every rounding shows), at whole and half pixel places
    // and at two pixel ratios, the body from pictures must be exactly the body painted in place, rim and corners
    // included, and a second painting (from the kept pictures) the same again.
    BoxDecoration panel = hudPanel(0.35);
    BoxDecoration lit = panel;
    lit.border = QColor(0, 229, 255);
    BoxDecoration thick;
    thick.fill = QColor(30, 200, 120, 140);
    thick.radius = 9;
    thick.border = QColor(255, 255, 255, 120);
    thick.borderWidth = 2.5;
    BoxDecoration plain;
    plain.gradientFrom = QColor(40, 160, 220, 200);
    plain.gradientTo = QColor(220, 60, 120, 150);
    plain.gradientEnd = QPointF(0, 1);
    plain.radius = 30; // more than half the height
    const struct
    {
        const char* name;
        BoxDecoration decoration;
        QRectF box;
    } cases[] = {
        {"card", panel, QRectF(0.5, 0.5, 379, 87)},
        {"lit card lower down", lit, QRectF(0.5, 96.5, 379, 87)},
        {"thick border", thick, QRectF(7, 3, 150, 60)},
        {"no border, round ends", plain, QRectF(20.25, 11, 200, 41)},
    };
    QImage backdrop(400, 200, QImage::Format_ARGB32_Premultiplied);
    quint32 seed = 7;
    for (int y = 0; y < backdrop.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(backdrop.scanLine(y));
        for (int x = 0; x < backdrop.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int a = int(seed >> 24);
            line[x] = qRgba(int((seed >> 4) & 0xff) * a / 255, int((seed >> 12) & 0xff) * a / 255,
                            int((seed >> 20) & 0xf) * a / 15, a);
        }
    }
    for (const qreal dpr : {1.0, 2.0}) {
        QImage ground = backdrop.scaled(backdrop.size() * dpr);
        ground.setDevicePixelRatio(dpr);
        for (const auto& c : cases) {
            QImage inPlace = ground;
            {
                QPainter p(&inPlace);
                paintBoxBody(p, c.box, c.decoration);
            }
            for (const char* round : {"first", "again"}) {
                QImage copied = ground;
                {
                    QPainter p(&copied);
                    paintBoxBodyFromPictures(p, c.box, c.decoration);
                }
                EXPECT_EQ(copied, inPlace) << c.name << " at " << dpr << ", " << round;
            }
        }
    }
}
