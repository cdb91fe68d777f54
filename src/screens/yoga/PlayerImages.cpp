#include "screens/yoga/PlayerImages.h"

#include "screens/yoga/YogaKit.h"

#include <QColor>
#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// A colour with its components multiplied by its alpha, as the painter blends them.
struct Premul
{
    float a = 0, r = 0, g = 0, b = 0;
};

Premul premul(const QColor& c, qreal alpha = 1)
{
    const float a = float(c.alphaF() * alpha);
    return {a, float(c.redF()) * a, float(c.greenF()) * a, float(c.blueF()) * a};
}

Premul times(const Premul& c, float k)
{
    return {c.a * k, c.r * k, c.g * k, c.b * k};
}

Premul over(const Premul& top, const Premul& below)
{
    const float k = 1 - top.a;
    return {top.a + below.a * k, top.r + below.r * k, top.g + below.g * k, top.b + below.b * k};
}

Premul mix(const Premul& from, const Premul& to, float t)
{
    return {from.a + (to.a - from.a) * t, from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t};
}

QRgb pack(const Premul& c)
{
    auto byte = [](float v) { return std::clamp(int(v * 255 + 0.5f), 0, 255); };
    return qRgba(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// How much of a pixel is covered whose centre lies `inside` device pixels within an edge.
float coverage(float inside)
{
    return std::clamp(inside + 0.5f, 0.0f, 1.0f);
}

// The colour of a radial gradient at t, its stops in increasing order; the end colours pad beyond them.
template <size_t N> Premul gradientAt(const std::array<std::pair<float, Premul>, N>& stops, float t)
{
    if (t <= stops.front().first)
        return stops.front().second;
    for (size_t i = 1; i < N; ++i)
        if (t <= stops[i].first) {
            const auto& [a, ca] = stops[i - 1];
            const auto& [b, cb] = stops[i];
            return mix(ca, cb, b > a ? (t - a) / (b - a) : 1);
        }
    return stops.back().second;
}

constexpr int kSteps = 16; // distance steps per device pixel

} // namespace

void BreathDiscImage::resize(qreal d, qreal dpr)
{
    m_half = int(std::ceil((0.6 * d + kReach + 1) * dpr));
    m_image = QImage(2 * m_half, 2 * m_half, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(Qt::transparent);
    m_distance.resize(size_t(m_half) * size_t(m_half));
    for (int y = 0; y < m_half; ++y)
        for (int x = 0; x < m_half; ++x) {
            const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
            m_distance[size_t(y) * size_t(m_half) + size_t(x)] =
                quint16(std::min(65535.0f, std::sqrt(fx * fx + fy * fy) * kSteps + 0.5f));
        }
}

void BreathDiscImage::render(qreal d, qreal r, qreal dpr)
{
    // Beyond the glow of both the drawn and the new disc only the ring lies, the same for every radius: a
    // change of radius rewrites the square inside that reach, a change of size all of the image.
    int reach = 0;
    if (d != m_d || dpr != m_dpr) {
        resize(d, dpr);
        reach = m_half;
    } else if (r == m_r) {
        return;
    } else {
        reach = int(std::ceil((std::max(r, m_r) + kReach + 1) * dpr)) + 1;
    }
    m_d = d;
    m_r = r;
    m_dpr = dpr;
    m_extent = std::min(m_half, int(std::ceil((std::max(r + kReach, d / 2 + 1) + 1) * dpr)));

    const QColor green(yogakit::Green);
    const float outer = float(r + kReach);
    const std::array<std::pair<float, Premul>, 4> halo = {{
        {float(std::max(0.0, (r - 4) / (r + kReach))), premul(green, 0.7 * 0.40)},
        {float((r + 0.7 * 9) / (r + kReach)), premul(green, 0.7 * 0.16)},
        {float((r + 0.7 * 20) / (r + kReach)), premul(green, 0.7 * 0.05)},
        {1.0f, premul(green, 0)},
    }};
    // The disc's brightest point stays dark enough for the white texts over it: 4.5:1 and more.
    const std::array<std::pair<float, Premul>, 2> body = {
        {{0.0f, premul(QColor(0xFF047857u))}, {1.0f, premul(QColor(0xFF064E3Bu))}}};
    const Premul ringColor = premul(green, 0.25);
    const float px = float(dpr), radius = float(r), ring = float(d / 2);
    m_profile.resize(size_t(m_extent) * kSteps + 1);
    for (size_t i = 0; i < m_profile.size(); ++i) {
        const float dist = float(i) / kSteps / px;
        Premul c;
        if (r > 1) {
            c = times(gradientAt(halo, dist / outer), coverage((outer - dist) * px));
            c = over(times(gradientAt(body, dist / radius), coverage((radius - dist) * px)), c);
        }
        const float onRing = coverage((ring + 1 - dist) * px) - coverage((ring - 1 - dist) * px);
        m_profile[i] = pack(over(times(ringColor, onRing), c));
    }

    // One quadrant's row is looked up, mirrored into its left half, and the whole row copied to its mirror above.
    const auto stride = m_image.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto* bits = reinterpret_cast<QRgb*>(m_image.bits());
    const size_t last = m_profile.size();
    const int extent = std::min(m_extent, reach);
    for (int y = 0; y < extent; ++y) {
        const quint16* distance = m_distance.data() + size_t(y) * size_t(m_half);
        QRgb* below = bits + qsizetype(m_half + y) * stride + m_half;
        QRgb* above = bits + qsizetype(m_half - 1 - y) * stride + m_half;
        for (int x = 0; x < extent; ++x) {
            const size_t at = distance[x];
            below[x] = at < last ? m_profile[at] : 0;
        }
        std::reverse_copy(below, below + extent, below - extent);
        std::copy(below - extent, below + extent, above - extent);
    }
}

QRect BreathDiscImage::source() const
{
    return QRect(m_half - m_extent, m_half - m_extent, 2 * m_extent, 2 * m_extent);
}

void ProgressRingImage::resize(int diameter, qreal stroke, qreal dpr)
{
    m_diameter = diameter;
    m_stroke = stroke;
    m_dpr = dpr;
    const int side = int(std::ceil(diameter * dpr));
    m_image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(dpr);
    m_image.fill(Qt::transparent);
    // The ring's centre line, as the painter strokes a rect inset by stroke / 2 + 1 from the square.
    m_radius = float((diameter - stroke - 2) / 2 * dpr);
    const float halfWidth = float(stroke * dpr / 2);
    const float c = float(side) / 2;
    m_ring.clear();
    m_ringOnly.clear();
    m_ringArc.clear();
    m_ringIndex.assign(size_t(side) * size_t(side), -1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float fx = float(x) + 0.5f - c, fy = float(y) + 0.5f - c;
            const float dist = std::sqrt(fx * fx + fy * fy);
            const float cover = coverage(m_radius + halfWidth - dist) - coverage(m_radius - halfWidth - dist);
            if (cover <= 0)
                continue;
            float angle = std::atan2(fx, -fy);
            if (angle < 0)
                angle += 2 * std::numbers::pi_v<float>;
            const qsizetype index = qsizetype(y) * side + x;
            m_ringIndex[size_t(index)] = qint32(m_ring.size());
            m_ring.push_back({index, cover, angle});
        }
}

void ProgressRingImage::render(int diameter, qreal stroke, QRgb track, QRgb arc, int sweep16, qreal dpr)
{
    if (diameter != m_diameter || stroke != m_stroke || dpr != m_dpr)
        resize(diameter, stroke, dpr);
    else if (track == m_track && arc == m_arc && sweep16 == m_sweep16)
        return;
    const Premul trackColor = premul(QColor::fromRgba(track));
    const Premul arcColor = premul(QColor::fromRgba(arc));
    auto shade = [&](const RingPixel& p, float arcCover) {
        return pack(over(times(arcColor, arcCover), times(trackColor, p.cover)));
    };
    if (track != m_track || arc != m_arc || m_ringOnly.size() != m_ring.size()) {
        // Away from the ends a pixel is either track or arc: both are worked out once per size and colours.
        m_ringOnly.resize(m_ring.size());
        m_ringArc.resize(m_ring.size());
        for (size_t i = 0; i < m_ring.size(); ++i) {
            m_ringOnly[i] = shade(m_ring[i], 0);
            m_ringArc[i] = shade(m_ring[i], m_ring[i].cover);
        }
    }
    m_track = track;
    m_arc = arc;
    m_sweep16 = sweep16;

    auto* bits = reinterpret_cast<QRgb*>(m_image.bits());
    const float sweep = sweep16 > 0 ? float(sweep16) / 16 * std::numbers::pi_v<float> / 180 : -1;
    for (size_t i = 0; i < m_ring.size(); ++i)
        bits[m_ring[i].index] = m_ring[i].angle <= sweep ? m_ringArc[i] : m_ringOnly[i];
    if (sweep16 <= 0)
        return;

    // The round ends: discs as wide as the stroke on the centre line at both ends of the arc.
    const int side = m_image.width();
    const float c = float(side) / 2;
    const float cap = float(m_stroke * m_dpr / 2);
    const std::array<QPointF, 2> ends = {QPointF(c, c - m_radius),
                                         QPointF(c + m_radius * std::sin(sweep), c - m_radius * std::cos(sweep))};
    auto onCaps = [&](int x, int y) {
        float most = 0;
        for (const QPointF& e : ends) {
            const float dx = float(x) + 0.5f - float(e.x()), dy = float(y) + 0.5f - float(e.y());
            most = std::max(most, coverage(cap - std::sqrt(dx * dx + dy * dy)));
        }
        return most;
    };
    for (const QPointF& e : ends) {
        const int x0 = std::max(0, int(e.x() - cap - 1)), x1 = std::min(side - 1, int(e.x() + cap + 1));
        const int y0 = std::max(0, int(e.y() - cap - 1)), y1 = std::min(side - 1, int(e.y() + cap + 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const qint32 ring = m_ringIndex[size_t(y) * size_t(side) + size_t(x)];
                if (ring < 0)
                    continue;
                const RingPixel& p = m_ring[size_t(ring)];
                const float onSweep = p.angle <= sweep ? p.cover : 0;
                bits[p.index] = shade(p, std::max(onSweep, onCaps(x, y)));
            }
    }
}
