/*
 * Measures whether the breathing circle's texts stand out enough from the fill behind them. For
 * each pairing of widget side and disc scale the test renders the circle twice, without texts and
 * with them, and compares the brightest pixels of both images within each text's rectangle. The
 * two renderings must differ in the texts alone, so size and scale are set before the first.
 */
#include "screens/yoga/PlayerWidgets.h"
#include "widgets/Theme.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(QColor c)
{
    // Turns one sRGB channel from 0 to 1 into linear light: 0.5 gives (0.555 / 1.055)^2.4, about
    // 0.214.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    // The argument order doesn't matter: white and black give 1.05 / 0.05 = 21 either way.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage render(BreathCircle& circle)
{
    QImage image(circle.size(), QImage::Format_ARGB32);
    // The flags passed to render() leave out the window background, so the page colour is laid
    // down first.
    image.fill(QColor::fromRgba(hudTheme().palette.scaffold));
    circle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The brightest colour inside a rectangle of the image.
QColor brightest(const QImage& image, const QRectF& rect)
{
    const QRect r = rect.toAlignedRect().intersected(image.rect());
    QColor best(Qt::black);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (const QColor c = image.pixelColor(x, y); luminance(c) > luminance(best))
                best = c;
    return best;
}

} // namespace

// The texts over the circle against the brightest fill under them, at every size of the circle and every
// size of the disc: 4.5:1 for the step and the side, 3:1 for the large count.
TEST(BreathCircleContrast, TheTextsCanBeReadAtEverySize)
{
    for (const int side : {220, 320, 480, 700, 960}) {
        for (const double scale : {0.5, 0.75, 1.0}) {
            SCOPED_TRACE(std::to_string(side) + " px, disc at " + std::to_string(scale));
            BreathCircle circle;
            circle.resize(side, side);
            circle.setScale(scale);
            circle.setTexts(QString(), QString(), QString());
            const QImage fill = render(circle);
            circle.setTexts(u"Inhale"_s, u"Left nostril"_s, u"0:04"_s);
            const QImage drawn = render(circle);
            const BreathCircle::Texts box = circle.texts();
            const struct
            {
                QRectF rect;
                double least;
                const char* what;
            } texts[] = {{box.label, 4.5, "step"}, {box.side, 4.5, "side"}, {box.counter, 3.0, "count"}};
            for (const auto& text : texts) {
                // Edge pixels of letters are blends, so the brightest one is nearest the full ink,
                // as long as the text is lighter than the fill.
                const QColor ink = brightest(drawn, text.rect);
                const QColor under = brightest(fill, text.rect);
                EXPECT_GE(contrast(ink, under), text.least)
                    << text.what << ": " << ink.name().toStdString() << " on " << under.name().toStdString();
            }
        }
    }
}
