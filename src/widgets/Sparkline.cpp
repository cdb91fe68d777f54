/*
 * Draws a series of numbers as a line over an optional band. The static layout() turns values and
 * a size into points without touching the widget, render() paints them into a pixmap, and
 * paintEvent() copies that pixmap to the screen. Each setter of values, colour or band drops the
 * pixmap, so the next paint renders it anew.
 */
#include "widgets/Sparkline.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

Sparkline::Sparkline(const QList<double>& values, const QColor& color, int height, std::optional<SparkBand> band,
                     QWidget* parent)
    : QWidget(parent)
    , m_values(values)
    , m_color(color)
    , m_band(band)
{
    setFixedHeight(std::max(1, height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Sparkline::setValues(const QList<double>& values)
{
    m_values = values;
    m_picture = QPixmap();
    update();
}

void Sparkline::setColor(const QColor& color)
{
    m_color = color;
    m_picture = QPixmap();
    update();
}

void Sparkline::setBand(std::optional<SparkBand> band)
{
    m_band = band;
    m_picture = QPixmap();
    update();
}

QSize Sparkline::sizeHint() const
{
    return QSize(200, height());
}

// With fewer than two finite values, or no area, the result has no points and render() leaves the
// picture blank.
Sparkline::Layout Sparkline::layout(const QList<double>& values, std::optional<SparkBand> band, const QSizeF& size)
{
    Layout out;
    QList<double> v;
    v.reserve(values.size());
    // Skipped values leave no gap: 1, NaN, 3 becomes two points, one at each end.
    for (double x : values)
        if (std::isfinite(x))
            v << x;
    if (band && !(std::isfinite(band->low) && std::isfinite(band->high)))
        band.reset();
    const qreal w = size.width(), h = size.height();
    if (v.size() < 2 || !(w > 0) || !(h > 0))
        return out;

    double lo = *std::min_element(v.begin(), v.end());
    double hi = *std::max_element(v.begin(), v.end());
    // The scale takes in the band, so it fits the chart even when the values lie far from it. Its
    // limits may come in either order.
    if (band) {
        lo = std::min({lo, band->low, band->high});
        hi = std::max({hi, band->low, band->high});
    }
    double range = hi - lo;
    // Equal values would divide zero by zero; with 1 they all lie at h - 6, near the bottom.
    if (range == 0 || !std::isfinite(range))
        range = 1;
    // The inset of 6 keeps the line and the last dot inside: at height 56 the lowest value lies at
    // 50, the highest at 6.
    auto y = [&](double value) { return (h - 6) - (value - lo) / range * (h - 12); };
    const qsizetype n = v.size();
    auto x = [&](qsizetype i) { return 6 + double(i) * (w - 12) / double(n - 1); };

    if (band)
        out.band =
            QRectF(QPointF(0, y(std::max(band->low, band->high))), QPointF(w, y(std::min(band->low, band->high))));

    // A column yields at most two points, so thinning starts above twice the width: at 200 wide,
    // 400 values are drawn as they are and 401 are thinned.
    const int columns = std::max(1, static_cast<int>(w));
    if (n <= 2 * columns) {
        for (qsizetype i = 0; i < n; ++i)
            out.points << QPointF(x(i), y(v[i]));
        return out;
    }
    // More values than the width can show: per pixel column keep its lowest and highest value, in order.
    out.thinned = true;
    qsizetype i = 0;
    while (i < n) {
        const int col = static_cast<int>(x(i));
        qsizetype lowAt = i, highAt = i;
        qsizetype j = i;
        for (; j < n && static_cast<int>(x(j)) == col; ++j) {
            if (v[j] < v[lowAt])
                lowAt = j;
            if (v[j] > v[highAt])
                highAt = j;
        }
        // The earlier of the two goes first, so x never runs backwards.
        const qsizetype first = std::min(lowAt, highAt), second = std::max(lowAt, highAt);
        out.points << QPointF(x(first), y(v[first]));
        if (second != first)
            out.points << QPointF(x(second), y(v[second]));
        i = j;
    }
    // The latest value may be neither extreme of its column, yet the line and the bigger dot must
    // end on it.
    if (out.points.last().x() != x(n - 1))
        out.points << QPointF(x(n - 1), y(v[n - 1]));
    return out;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    // Rounded just as in render(); a different rounding would redraw the chart on every paint.
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (m_picture.size() != px || m_picture.devicePixelRatio() != dpr)
        render();
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void Sparkline::render()
{
    const qreal dpr = devicePixelRatioF();
    m_picture = QPixmap((QSizeF(size()) * dpr).toSize());
    m_picture.setDevicePixelRatio(dpr);
    // Filled before the early return below, as a new pixmap's contents are undefined.
    m_picture.fill(Qt::transparent);
    const Layout l = layout(m_values, m_band, QSizeF(size()));
    if (l.points.size() < 2)
        return;
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (l.band)
        p.fillRect(*l.band, withAlpha(argb(hud::Good), 0.12));
    QPen pen(m_color, 2.2);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPolyline(l.points.constData(), static_cast<int>(l.points.size()));
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // Dots closer than a few pixels would merge into a smear; the line alone shows a dense series.
    const bool dots = !l.thinned && (l.points.last().x() - l.points.first().x()) / (l.points.size() - 1) >= 4;
    if (dots) {
        for (qsizetype i = 0; i + 1 < l.points.size(); ++i)
            p.drawEllipse(l.points[i], 2.2, 2.2);
    }
    p.drawEllipse(l.points.last(), 3.6, 3.6);
}
