#include "widgets/BoxDecoration.h"

#include "widgets/Internal.h"

#include <QCache>
#include <QHash>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The three box widths whose repeated box blur approximates a Gaussian of sigma.
std::vector<int> boxesForGauss(qreal sigma)
{
    const int n = 3;
    const double wIdeal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = static_cast<int>(std::floor(wIdeal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i)
        sizes.push_back(i < m ? wl : wu);
    return sizes;
}

// One box blur pass of radius r along rows (horizontal) or columns, zero outside the image.
void boxPass(std::vector<quint16>& src, std::vector<quint16>& dst, int w, int h, int r, bool horizontal)
{
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    const int stride = horizontal ? 1 : w;
    const int lineStep = horizontal ? w : 1;
    const int div = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        const quint16* in = src.data() + line * lineStep;
        quint16* out = dst.data() + line * lineStep;
        int sum = 0;
        for (int i = 0; i <= r && i < len; ++i)
            sum += in[i * stride];
        for (int i = 0; i < len; ++i) {
            out[i * stride] = static_cast<quint16>((sum + div / 2) / div);
            const int add = i + r + 1;
            const int sub = i - r;
            if (add < len)
                sum += in[add * stride];
            if (sub >= 0)
                sum -= in[sub * stride];
        }
    }
    std::swap(src, dst);
}

// Blurs an 8-bit alpha mask in place (values kept at 8 bits << 8 for precision).
void gaussianBlur(QImage& mask, qreal sigma)
{
    if (sigma < 0.3)
        return;
    const int w = mask.width(), h = mask.height();
    std::vector<quint16> a(static_cast<size_t>(w) * h), b(a.size());
    for (int y = 0; y < h; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[static_cast<size_t>(y) * w + x] = static_cast<quint16>(line[x] << 8);
    }
    for (int box : boxesForGauss(sigma)) {
        const int r = (box - 1) / 2;
        if (r <= 0)
            continue;
        boxPass(a, b, w, h, r, true);
        boxPass(a, b, w, h, r, false);
    }
    for (int y = 0; y < h; ++y) {
        uchar* line = mask.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = static_cast<uchar>(std::min(255, (a[static_cast<size_t>(y) * w + x] + 128) >> 8));
    }
}

QImage colorize(const QImage& mask, const QColor& color)
{
    QImage out(mask.size(), QImage::Format_ARGB32_Premultiplied);
    const int alpha = color.alpha();
    const int r = color.red(), g = color.green(), b = color.blue();
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* in = mask.constScanLine(y);
        auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const int a = (in[x] * alpha + 127) / 255;
            px[x] = qRgba((r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255, a);
        }
    }
    return out;
}

int& blurRenders()
{
    static int count = 0;
    return count;
}

int padFor(qreal blur)
{
    return blur > 0 ? static_cast<int>(std::ceil(3.0 * blurSigma(blur))) : 0;
}

QCache<QString, QPixmap>& pixmapCache()
{
    static QCache<QString, QPixmap> cache(48 * 1024 * 1024);
    static const bool cleared = [] {
        // Pixmaps must go before the application object does, not with the static data after it.
        qAddPostRoutine([] { pixmapCache().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return cache;
}

// Blurred shadow shapes, 8 bits a pixel, by shape and blur.
QCache<QString, QImage>& maskCache()
{
    static QCache<QString, QImage> cache(4 * 1024 * 1024);
    return cache;
}

// The pictures shown boxes hold (their shadows, and their bodies: see shownPixmap), by key.
QHash<QString, QPixmap>& heldTiles()
{
    static QHash<QString, QPixmap> held;
    static const bool cleared = [] {
        qAddPostRoutine([] { heldTiles().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return held;
}

void insertCached(const QString& key, const QPixmap& pm)
{
    const qint64 bytes = qint64(pm.width()) * pm.height() * 4;
    pixmapCache().insert(key, new QPixmap(pm), static_cast<qsizetype>(std::max<qint64>(1, bytes)));
}

// A shadow of a rounded rectangle, rendered in device pixels. Long straight edges are uniform, so a box
// larger than its corners plus the blur is rendered at the smallest such size and stretched at paint time.
struct ShadowTile
{
    QPixmap pixmap;
    int pad = 0;   // device pixels of blur outside the shape
    int slice = 0; // device pixels of each corner region (0: no nine-patch on that axis)
    bool stretchX = false, stretchY = false;
};

ShadowTile shadowTile(int shapeW, int shapeH, int radius, const BoxShadow& s, qreal dpr, HeldShadows* now,
                      const HeldShadows* before)
{
    ShadowTile tile;
    tile.pad = padFor(s.blur * dpr);
    const int corner = radius + 2 * tile.pad; // from the tile's edge to where the edge profile is uniform
    const int minimal = 2 * (radius + tile.pad) + 1;
    tile.stretchX = shapeW > minimal;
    tile.stretchY = shapeH > minimal;
    const int w = tile.stretchX ? minimal : shapeW;
    const int h = tile.stretchY ? minimal : shapeH;
    tile.slice = corner;

    const QString key = QStringLiteral("shadow|%1x%2|r%3|b%4|s%5|%6|%7")
                            .arg(w)
                            .arg(h)
                            .arg(radius)
                            .arg(s.blur, 0, 'f', 3)
                            .arg(s.spread, 0, 'f', 3)
                            .arg(s.color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(dpr);
    if (now) {
        // A box that holds its pictures finds them with itself, or with another shown box of its size and look.
        const auto hold = [&] {
            now->keys.append(key);
            now->pixmaps.append(tile.pixmap);
            return tile;
        };
        if (const qsizetype i = before->keys.indexOf(key); i >= 0) {
            tile.pixmap = before->pixmaps.at(i);
            return hold();
        }
        if (const auto it = heldTiles().constFind(key); it != heldTiles().constEnd()) {
            tile.pixmap = *it;
            return hold();
        }
    } else if (QPixmap* hit = pixmapCache().object(key)) {
        tile.pixmap = *hit;
        return tile;
    }
    // The blurred shape does not depend on the colour: cards that differ only in their glow's colour (a row of
    // coloured figures) blur it once.
    const QString maskKey =
        QStringLiteral("%1x%2|r%3|p%4|b%5").arg(w).arg(h).arg(radius).arg(tile.pad).arg(s.blur * dpr, 0, 'f', 3);
    QImage mask;
    if (const QImage* known = maskCache().object(maskKey)) {
        mask = *known;
    } else {
        mask = QImage(w + 2 * tile.pad, h + 2 * tile.pad, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(tile.pad, tile.pad, w, h), radius, radius);
        }
        gaussianBlur(mask, blurSigma(s.blur * dpr));
        ++blurRenders();
        maskCache().insert(maskKey, new QImage(mask), std::max<qsizetype>(1, mask.sizeInBytes()));
    }
    tile.pixmap = QPixmap::fromImage(colorize(mask, s.color));
    if (now) {
        heldTiles().insert(key, tile.pixmap);
        now->keys.append(key);
        now->pixmaps.append(tile.pixmap);
    } else {
        insertCached(key, tile.pixmap);
    }
    return tile;
}

void drawTile(QPainter& p, const ShadowTile& tile, const QRectF& target, qreal dpr, bool hiddenCentre)
{
    const QPixmap& pm = tile.pixmap;
    const double tw = pm.width(), th = pm.height();
    // Source and target cuts along each axis: [0, a) corner, [a, b) stretched middle, [b, end) corner.
    auto cuts = [&](bool stretch, double srcLen, double dstStart, double dstLen, double* s, double* d) {
        if (!stretch || dstLen * dpr <= 2.0 * tile.slice) {
            s[0] = 0, s[1] = srcLen, s[2] = srcLen, s[3] = srcLen;
            d[0] = dstStart, d[1] = dstStart + dstLen, d[2] = d[1], d[3] = d[1];
            return;
        }
        const double c = tile.slice;
        s[0] = 0, s[1] = c, s[2] = srcLen - c, s[3] = srcLen;
        d[0] = dstStart, d[1] = dstStart + c / dpr, d[2] = dstStart + dstLen - c / dpr, d[3] = dstStart + dstLen;
    };
    double sx[4], dx[4], sy[4], dy[4];
    cuts(tile.stretchX, tw, target.left(), target.width(), sx, dx);
    cuts(tile.stretchY, th, target.top(), target.height(), sy, dy);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (sx[i + 1] <= sx[i] || sy[j + 1] <= sy[j] || dx[i + 1] <= dx[i] || dy[j + 1] <= dy[j])
                continue;
            // The middle lies a radius and a blur inside the shape, under the body.
            if (hiddenCentre && i == 1 && j == 1)
                continue;
            p.drawPixmap(QRectF(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]), pm,
                         QRectF(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]));
        }
    }
}

} // namespace

QList<BoxShadow> neonGlow(const QColor& color, qreal k)
{
    return {
        BoxShadow{withAlpha(color, 0.28 * k), 18 * k, -2, {}},
        BoxShadow{withAlpha(color, 0.12 * k), 36 * k, -4, {}},
    };
}

BoxDecoration hudPanel(const HudTheme& theme, qreal glow, std::optional<QColor> tint)
{
    const QColor t = tint.value_or(QColor::fromRgba(theme.palette.accent));
    const QColor surface = QColor::fromRgba(theme.palette.surface);
    BoxDecoration d;
    d.radius = 16;
    d.borderWidth = 1;
    d.gradientStart = {0, 0};
    d.gradientEnd = {1, 1};
    if (theme.isDark()) {
        d.gradientFrom = alphaBlend(withAlpha(t, 0.10), surface);
        d.gradientTo = withAlpha(surface, 0.92);
        d.border = withAlpha(t, 0.38);
        d.shadows = neonGlow(t, glow);
    } else {
        d.gradientFrom = alphaBlend(withAlpha(t, 0.06), surface);
        d.gradientTo = surface;
        d.border = withAlpha(t, 0.30);
        d.shadows = {BoxShadow{withAlpha(t, 0.10), 14, 0, {}}};
    }
    return d;
}

GlowTextStyle glowText(const QColor& color)
{
    GlowTextStyle s;
    s.text = HudTextStyle{22, 800, 0.3, color.rgba()};
    s.shadowColor = withAlpha(color, 0.55);
    s.shadowBlur = 12;
    return s;
}

int blurRenderCount()
{
    return blurRenders();
}

qreal blurSigma(qreal blurRadius)
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

QRectF shadowBounds(const QRectF& box, const QList<BoxShadow>& shadows)
{
    QRectF out = box;
    for (const BoxShadow& s : shadows) {
        if (s.color.alpha() == 0)
            continue;
        const qreal grow = s.spread + std::ceil(3.0 * blurSigma(s.blur));
        out = out.united(box.adjusted(-grow, -grow, grow, grow).translated(s.offset));
    }
    return out;
}

void paintShadows(QPainter& p, const QRectF& box, qreal radius, const QList<BoxShadow>& shadows, bool hiddenCentre,
                  HeldShadows* held)
{
    const qreal dpr = deviceRatio(p);
    HeldShadows now;
    for (const BoxShadow& s : shadows) {
        if (s.color.alpha() == 0)
            continue;
        const QRectF shape = box.adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(s.offset);
        const int w = qRound(shape.width() * dpr), h = qRound(shape.height() * dpr);
        if (w <= 0 || h <= 0)
            continue;
        const int r = qMax(0, qRound((radius + s.spread) * dpr));
        const ShadowTile tile = shadowTile(w, h, std::min({r, w / 2, h / 2}), s, dpr, held ? &now : nullptr, held);
        const qreal pad = tile.pad / dpr;
        drawTile(p, tile, shape.adjusted(-pad, -pad, pad, pad), dpr, hiddenCentre && s.spread <= 0);
    }
    if (held && now.keys != held->keys) {
        // The box's size or look changed: the pictures it painted before may go.
        std::swap(*held, now);
        now.pixmaps.clear();
        for (const QString& key : std::as_const(now.keys))
            if (!held->keys.contains(key))
                letGoShown(key);
    }
}

QPixmap shownPixmap(const QString& key)
{
    return heldTiles().value(key);
}

void holdShown(const QString& key, const QPixmap& pixmap)
{
    heldTiles().insert(key, pixmap);
}

void letGoShown(const QString& key)
{
    QHash<QString, QPixmap>& held = heldTiles();
    if (const auto it = held.find(key); it != held.end() && it->isDetached())
        held.erase(it);
}

void letGoShadows(HeldShadows& held)
{
    held.pixmaps.clear();
    for (const QString& key : std::as_const(held.keys))
        letGoShown(key);
    held.keys.clear();
}

namespace {

qreal borderWidthOf(const BoxDecoration& d)
{
    return d.border.isValid() && d.border.alpha() > 0 ? d.borderWidth : 0;
}

// The body's fill, its border, or both (in one drawing, as a fill and then a stroke of the same outline).
void paintBodyParts(QPainter& p, const QRectF& box, const BoxDecoration& d, bool fill, bool border)
{
    if (box.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal bw = borderWidthOf(d);
    const QRectF body = box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const qreal radius = std::max<qreal>(0, std::min({d.radius - bw / 2, body.width() / 2, body.height() / 2}));
    if (!fill) {
        p.setBrush(Qt::NoBrush);
    } else if (d.gradientFrom.isValid() && d.gradientTo.isValid()) {
        QLinearGradient g(box.left() + d.gradientStart.x() * box.width(),
                          box.top() + d.gradientStart.y() * box.height(), box.left() + d.gradientEnd.x() * box.width(),
                          box.top() + d.gradientEnd.y() * box.height());
        g.setColorAt(0, d.gradientFrom);
        g.setColorAt(1, d.gradientTo);
        p.setBrush(g);
    } else if (d.fill.isValid()) {
        p.setBrush(d.fill);
    } else {
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(border && bw > 0 ? QPen(d.border, bw) : QPen(Qt::NoPen));
    p.drawRoundedRect(body, radius, radius);
    p.restore();
}

// A part of a body drawn alone over transparency, in device pixels, with the box `offset` device pixels (under
// one) from the picture's corner.
QPixmap bodyPartPicture(const QSize& devicePixels, const QPointF& offset, qreal dpr, const QSizeF& box,
                        const BoxDecoration& d, bool fill)
{
    QImage image(devicePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.translate(offset);
        p.scale(dpr, dpr);
        paintBodyParts(p, QRectF(QPointF(0, 0), box), d, fill, !fill);
    }
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

} // namespace

void paintBoxBody(QPainter& p, const QRectF& box, const BoxDecoration& d)
{
    paintBodyParts(p, box, d, true, true);
}

// A fill or a border laid alone over transparency and then copied over a backdrop comes out as when drawn on it
// (a part is one pass of coverage over the backdrop), provided the picture sits on the same grid of device pixels.
// Only where the stroker touches a pixel twice (the joints of a corner's curve) does the copy differ: the corners
// are stroked in place, clipped to themselves.
void paintBoxBodyFromPictures(QPainter& p, const QRectF& box, const BoxDecoration& d)
{
    if (box.isEmpty())
        return;
    const QTransform t = p.deviceTransform();
    const qreal dpr = t.m11();
    const bool onGrid = t.type() <= QTransform::TxScale && t.m22() == dpr && dpr >= 1 && dpr == std::floor(dpr) &&
                        t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
    const QPointF at = t.map(box.topLeft());
    if (!onGrid || !std::isfinite(at.x()) || !std::isfinite(at.y()) || box.width() * dpr > 4096 ||
        box.height() * dpr > 4096) {
        paintBoxBody(p, box, d);
        return;
    }
    const QPoint origin(qFloor(at.x()), qFloor(at.y()));
    const QPointF offset = at - QPointF(origin);
    const QSize px(qCeil(offset.x() + box.width() * dpr), qCeil(offset.y() + box.height() * dpr));
    const QString where = QStringLiteral("%1x%2|%3,%4|%5")
                              .arg(box.width())
                              .arg(box.height())
                              .arg(offset.x())
                              .arg(offset.y())
                              .arg(dpr);
    const auto colour = [](const QColor& c) {
        return c.isValid() ? QString::number(c.rgba(), 16) : QStringLiteral("-");
    };
    const qreal bw = borderWidthOf(d);
    const auto picture = [&](const QString& key, bool fill) {
        if (const QPixmap* hit = pixmapCache().object(key))
            return *hit;
        const QPixmap pm = bodyPartPicture(px, offset, dpr, box.size(), d, fill);
        insertCached(key, pm);
        return pm;
    };
    const QTransform deviceToLogical = t.inverted();
    const auto copy = [&](const QPixmap& pm, const QRect& part) {
        if (part.isEmpty())
            return;
        p.drawPixmap(deviceToLogical.mapRect(QRectF(part.translated(origin))), pm, QRectF(part));
    };
    if (d.fill.isValid() || (d.gradientFrom.isValid() && d.gradientTo.isValid())) {
        const QString key = QStringLiteral("bodyfill|") + where +
                            QStringLiteral("|%1|%2|%3|%4,%5,%6,%7|%8|%9")
                                .arg(colour(d.fill), colour(d.gradientFrom), colour(d.gradientTo))
                                .arg(d.gradientStart.x())
                                .arg(d.gradientStart.y())
                                .arg(d.gradientEnd.x())
                                .arg(d.gradientEnd.y())
                                .arg(d.radius)
                                .arg(bw);
        copy(picture(key, true), QRect(QPoint(0, 0), px));
    }
    if (bw <= 0)
        return;
    const QString key =
        QStringLiteral("bodyrim|") + where + QStringLiteral("|%1|%2|%3").arg(colour(d.border)).arg(bw).arg(d.radius);
    const QPixmap rim = picture(key, false);
    // A corner reaches a radius and the pen along each side; the straight runs lie within the pen of the edge.
    const int corner = std::min({qCeil((std::max<qreal>(0, d.radius) + bw) * dpr) + 2, px.width() / 2, px.height() / 2});
    const int edge = std::min({qCeil(bw * dpr + offset.x() + offset.y()) + 2, px.width() / 2, px.height() / 2});
    const int w = px.width(), h = px.height();
    copy(rim, QRect(corner, 0, w - 2 * corner, edge));
    copy(rim, QRect(corner, h - edge, w - 2 * corner, edge));
    copy(rim, QRect(0, corner, edge, h - 2 * corner));
    copy(rim, QRect(w - edge, corner, edge, h - 2 * corner));
    const QRect corners[] = {QRect(0, 0, corner, corner), QRect(w - corner, 0, corner, corner),
                             QRect(0, h - corner, corner, corner), QRect(w - corner, h - corner, corner, corner)};
    for (const QRect& c : corners) {
        p.save();
        p.setClipRect(deviceToLogical.mapRect(QRectF(c.translated(origin))), Qt::IntersectClip);
        paintBodyParts(p, box, d, false, true);
        p.restore();
    }
}

void paintDecoration(QPainter& p, const QRectF& box, const BoxDecoration& d)
{
    paintShadows(p, box, d.radius, d.shadows);
    paintBoxBody(p, box, d);
}

Glow blurredGlow(const QString& key, const std::function<QImage()>& makeMask, qreal blurRadius, const QColor& color,
                 qreal dpr)
{
    const int pad = padFor(blurRadius * dpr);
    const QString full =
        QStringLiteral("glow|") + key +
        QStringLiteral("|%1|%2|%3").arg(blurRadius).arg(color.rgba(), 8, 16, QLatin1Char('0')).arg(dpr);
    if (QPixmap* hit = pixmapCache().object(full))
        return Glow{*hit, pad / dpr};
    QImage mask = makeMask();
    mask.setDevicePixelRatio(1);
    QImage alpha(mask.width() + 2 * pad, mask.height() + 2 * pad, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.drawImage(pad, pad, mask);
    }
    gaussianBlur(alpha, blurSigma(blurRadius * dpr));
    ++blurRenders();
    QPixmap pm = QPixmap::fromImage(colorize(alpha, color));
    insertCached(full, pm);
    return Glow{pm, pad / dpr};
}
