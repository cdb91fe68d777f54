#include "screens/yoga/PlayerImages.h"

#include "screens/yoga/YogaKit.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>

namespace {

QColor withAlphaF(QColor c, qreal a)
{
    c.setAlphaF(c.alphaF() * a);
    return c;
}

// How far two images of one size are apart: the largest difference of any channel, and how much of the
// reference's ink is misplaced (the channels' differences summed, over the reference's alpha summed). Edge pixels
// differ a little, as the painter flattens curves before it fills them; a ring a pixel too thick, a disc a pixel
// too large or an arc running the wrong way misplaces a tenth of the ink or more.
struct Difference
{
    int largest = 0;
    double misplaced = 0;
};

Difference compare(const QImage& ours, const QImage& reference)
{
    Difference d;
    double off = 0, ink = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb p = ours.pixel(x, y), q = reference.pixel(x, y);
            const int channels[] = {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))};
            d.largest = std::max(d.largest, *std::max_element(std::begin(channels), std::end(channels)));
            off += channels[3];
            ink += qAlpha(q);
        }
    d.misplaced = ink > 0 ? off / ink : 0;
    return d;
}

bool near(QRgb p, QRgb q)
{
    return std::abs(qRed(p) - qRed(q)) <= 3 && std::abs(qGreen(p) - qGreen(q)) <= 3 &&
           std::abs(qBlue(p) - qBlue(q)) <= 3 && std::abs(qAlpha(p) - qAlpha(q)) <= 3;
}

QImage blank(int side)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

TEST(PlayerImages, BreathDiscLooksAsThePainterDrawsIt)
{
    // The painter's own drawing of the glow, the disc and the ring, about the same centre.
    struct Case
    {
        qreal d, scale;
    } cases[] = {{335, 0.5}, {335, 0.75}, {335, 1.0}, {120, 0.62}, {48, 0.01}};
    for (const auto& c : cases) {
        BreathDiscImage disc;
        const qreal r = c.d / 2 * c.scale;
        disc.render(c.d, r, 1);
        const QImage ours = disc.image().copy(disc.source());
        const QPointF centre(ours.width() / 2.0, ours.height() / 2.0);

        QImage theirs = blank(ours.width());
        QPainter p(&theirs);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor green(yogakit::Green);
        if (r > 1) {
            const qreal outer = r + BreathDiscImage::kReach;
            QRadialGradient halo(centre, outer);
            halo.setColorAt(std::max(0.0, (r - 4) / outer), withAlphaF(green, 0.7 * 0.40));
            halo.setColorAt((r + 0.7 * 9) / outer, withAlphaF(green, 0.7 * 0.16));
            halo.setColorAt((r + 0.7 * 20) / outer, withAlphaF(green, 0.7 * 0.05));
            halo.setColorAt(1, withAlphaF(green, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(centre, outer, outer);
            QRadialGradient body(centre, r);
            body.setColorAt(0, QColor(0xFF047857u));
            body.setColorAt(1, QColor(0xFF064E3Bu));
            p.setBrush(body);
            p.drawEllipse(centre, r, r);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlphaF(green, 0.25), 2));
        p.drawEllipse(centre, c.d / 2, c.d / 2);
        p.end();

        const Difference diff = compare(ours, theirs);
        EXPECT_LE(diff.largest, 48) << c.d << " " << c.scale;
        // The painter's thin ring, flattened, holds a few per cent less ink than the exact one.
        EXPECT_LT(diff.misplaced, r > 1 ? 0.01 : 0.08) << c.d << " " << c.scale;
    }
}

TEST(PlayerImages, ProgressRingLooksAsThePainterDrawsIt)
{
    const QRgb track = 0xFF1E2433u;
    const QColor green(yogakit::Green);
    struct Case
    {
        int diameter;
        double value;
    } cases[] = {{150, 0.0}, {150, 0.001}, {150, 0.25}, {150, 0.5}, {150, 0.8}, {150, 1.0}, {210, 0.37}};
    ProgressRingImage ring; // one image reused, as a running player does
    for (const auto& c : cases) {
        const qreal stroke = std::max(6.0, c.diameter / 22.0);
        const int sweep16 = c.value > 0 ? int(std::lround(c.value * 360 * 16)) : 0;
        ring.render(c.diameter, stroke, track, green.rgba(), sweep16, 1);

        QImage theirs = blank(c.diameter);
        QPainter p(&theirs);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(0, 0, c.diameter, c.diameter)
                             .adjusted(stroke / 2 + 1, stroke / 2 + 1, -stroke / 2 - 1, -stroke / 2 - 1);
        p.setPen(QPen(QColor::fromRgba(track), stroke, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(r);
        if (c.value > 0) {
            p.setPen(QPen(green, stroke, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(r, 90 * 16, -sweep16);
        }
        p.end();

        const Difference diff = compare(ring.image(), theirs);
        // The painter's stroke comes out about 4 % thinner than the exact ring at this width.
        EXPECT_LT(diff.misplaced, 0.06) << c.diameter << " " << c.value;
        // Away from the edges the arc and the track are where the painter puts them: at three o'clock the
        // ring is green from a quarter on, at nine o'clock from three quarters on.
        const int mid = c.diameter / 2;
        const int onRing = int(stroke / 2 + 1); // on the centre line
        EXPECT_TRUE(near(ring.image().pixel(c.diameter - onRing, mid), theirs.pixel(c.diameter - onRing, mid)))
            << c.value;
        EXPECT_TRUE(near(ring.image().pixel(onRing, mid), theirs.pixel(onRing, mid))) << c.value;
    }
}
