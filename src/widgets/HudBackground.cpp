#include "widgets/HudBackground.h"

#include "widgets/GlowSpill.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QtMath>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Every page and tab body has a backdrop of its own, mostly at the window's size: one rendered backdrop serves
// them all, so a page that opens copies pixels instead of filling its gradients and glows again.
struct Backdrop
{
    QPixmap pixmap;
    QRgb key[4];
};

QList<Backdrop>& backdrops()
{
    static QList<Backdrop> kept;
    static const bool cleared = [] {
        // Pixmaps must go before the application object does.
        qAddPostRoutine([] { backdrops().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return kept;
}

constexpr qsizetype kKeptBackdrops = 3;
// Rows of the device a grid column is filled in at a time (the painter splits a fill of 96 rows or more).
constexpr int kGridBandRows = 64;

QPixmap sharedBackdrop(const QSize& px, qreal dpr, const QRgb* key)
{
    QList<Backdrop>& kept = backdrops();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Backdrop& b = kept[i];
        if (b.pixmap.size() == px && b.pixmap.devicePixelRatio() == dpr && std::equal(key, key + 4, b.key)) {
            kept.move(i, 0);
            return kept.front().pixmap;
        }
    }
    return {};
}

void keepBackdrop(const QPixmap& pixmap, const QRgb* key)
{
    QList<Backdrop>& kept = backdrops();
    // A new size means the window or a page changed: a picture of another size that no backdrop shows any more
    // (the window's size at start-up, a page's that closed) is only memory now, a few megabytes each. One of this
    // size in the other theme stays for a switch back.
    kept.removeIf([&pixmap](const Backdrop& b) { return b.pixmap.size() != pixmap.size() && b.pixmap.isDetached(); });
    Backdrop b{pixmap, {}};
    std::copy(key, key + 4, b.key);
    kept.prepend(b);
    while (kept.size() > kKeptBackdrops)
        kept.removeLast();
}

} // namespace

HudBackground::HudBackground(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    GlowSpill::markSurface(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
}

void HudBackground::setChild(QWidget* child)
{
    if (child == m_child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

HudBackground::Geometry HudBackground::geometry(const QSize& size)
{
    Geometry g;
    const qreal w = size.width(), h = size.height();
    const qreal r = 0.55 * std::max(w, h);
    g.accentCenter = QPointF(0.08 * w, 0.02 * h);
    g.accentRadius = r;
    g.secondaryCenter = QPointF(0.95 * w, 0.92 * h);
    g.secondaryRadius = 0.9 * r;
    for (int x = 0; x < size.width(); x += 36)
        g.gridX << x;
    for (int y = 0; y < size.height(); y += 36)
        g.gridY << y;
    return g;
}

void HudBackground::paintBackdrop(QPainter& p, const QSize& size, const HudTheme& theme)
{
    if (size.isEmpty())
        return;
    const bool dark = theme.isDark();
    const QColor accent = QColor::fromRgba(theme.palette.accent);
    const QColor secondary = QColor::fromRgba(theme.palette.secondary);
    const QColor ground = QColor::fromRgba(theme.palette.scaffold);
    const qreal w = size.width(), h = size.height();
    const Geometry g = geometry(size);

    p.save();
    QLinearGradient wash(w / 2, 0, w / 2, h);
    wash.setColorAt(0, ground);
    wash.setColorAt(1, alphaBlend(withAlpha(accent, dark ? 0.05 : 0.04), ground));
    p.fillRect(QRectF(0, 0, w, h), wash);

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    auto glow = [&p](const QPointF& c, qreal r, const QColor& color, qreal strength) {
        if (r <= 0)
            return;
        QRadialGradient rg(c, r);
        rg.setColorAt(0, withAlpha(color, strength));
        rg.setColorAt(1, withAlpha(color, 0));
        p.setBrush(rg);
        p.drawEllipse(c, r, r);
    };
    glow(g.accentCenter, g.accentRadius, accent, dark ? 0.16 : 0.07);
    glow(g.secondaryCenter, g.secondaryRadius, secondary, dark ? 0.12 : 0.05);

    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor line = dark ? withAlpha(Qt::white, 0.035) : withAlpha(accent, 0.05);
    // A column as tall as the backdrop is a fill of one pixel on each of hundreds of rows, which the painter hands
    // to other threads in parts and waits for, line after line: it took more than half of a fresh backdrop's time.
    // Drawn in bands of fewer rows than that takes, each band is filled at once; the pixels are the same.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int rows = qCeil(h * dpr);
    for (int top = 0; top < rows; top += kGridBandRows) {
        const qreal y0 = top / dpr;
        const qreal y1 = std::min(h, (top + kGridBandRows) / dpr);
        for (int x : g.gridX)
            p.fillRect(QRectF(x, y0, 1, y1 - y0), line);
    }
    for (int y : g.gridY)
        p.fillRect(QRectF(0, y, w, 1), line);
    p.restore();
}

void HudBackground::hideEvent(QHideEvent* event)
{
    // A hidden tab or page would hold on to the picture of the size it last had; shown again, it takes the shared
    // one of its size, or renders it when the window has changed size meanwhile.
    m_cache = QPixmap();
    QWidget::hideEvent(event);
}

void HudBackground::paintEvent(QPaintEvent* event)
{
    const HudTheme& theme = hudTheme();
    const QRgb key[4] = {theme.palette.accent, theme.palette.secondary, theme.palette.scaffold,
                         theme.isDark() ? 1u : 0u};
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (m_cache.size() != px || m_cache.devicePixelRatio() != dpr || !std::equal(key, key + 4, m_cacheKey)) {
        m_cache = sharedBackdrop(px, dpr, key);
        if (m_cache.isNull()) {
            m_cache = QPixmap(px);
            m_cache.setDevicePixelRatio(dpr);
            QPainter cp(&m_cache);
            paintBackdrop(cp, size(), theme);
            cp.end();
            keepBackdrop(m_cache, key);
            ++m_renders;
        }
        std::copy(key, key + 4, m_cacheKey);
    }
    QPainter p(this);
    // One copy per exposed rectangle: a copy clipped to a region of several rectangles takes the painter's
    // general path, which splits it across threads, and players repaint a few small areas 20 times a second.
    for (const QRect& r : event->region()) {
        p.setClipRect(r);
        p.drawPixmap(r.topLeft(), m_cache, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toRect());
    }
    p.setClipping(false);
    GlowSpill::paintHosted(this, p, event->rect());
}
