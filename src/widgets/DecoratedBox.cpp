#include "widgets/DecoratedBox.h"

#include "widgets/GlowSpill.h"

#include <QCache>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A body kept for later, as indices into the colours it has: a body is one fill or a gradient between two colours
// with its antialiased rim, a few hundred colours at most, so a byte a pixel holds it exactly, a quarter of the
// pixmap it is drawn from. A body of more colours than a byte can name is kept whole.
struct KeptBody
{
    QSize size; // device pixels
    qreal dpr = 1;
    QList<QRgb> colours; // premultiplied, as the pixmap holds them
    QByteArray indices;  // a byte a pixel, row after row; empty when `whole` holds the body
    QPixmap whole;

    qsizetype cost() const
    {
        return indices.isEmpty() ? qsizetype(size.width()) * size.height() * 4 : indices.size() + colours.size() * 4;
    }
};

KeptBody keep(const QImage& image, const QPixmap& pixmap)
{
    KeptBody kept;
    kept.size = image.size();
    kept.dpr = image.devicePixelRatio();
    const int w = image.width(), h = image.height();
    // The colours met so far, by an open-addressed table of twice the most a byte can name.
    constexpr int kSlots = 512;
    QRgb keys[kSlots];
    int slotOf[kSlots];
    std::fill(std::begin(slotOf), std::end(slotOf), -1);
    const auto slot = [&keys, &slotOf](QRgb c) {
        int i = int((c * 2654435761u) >> 23);
        while (slotOf[i] >= 0 && keys[i] != c)
            i = (i + 1) & (kSlots - 1);
        return i;
    };
    QByteArray indices(qsizetype(w) * h, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(indices.data());
    QRgb last = 0;
    int lastIndex = -1;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            if (c != last || lastIndex < 0) {
                const int i = slot(c);
                if (slotOf[i] < 0) {
                    if (kept.colours.size() == 256) {
                        kept.colours.clear();
                        kept.whole = pixmap;
                        return kept;
                    }
                    keys[i] = c;
                    slotOf[i] = int(kept.colours.size());
                    kept.colours.append(c);
                }
                last = c;
                lastIndex = slotOf[i];
            }
            *out++ = uchar(lastIndex);
        }
    }
    kept.indices = std::move(indices);
    return kept;
}

QPixmap drawn(const KeptBody& kept)
{
    if (kept.indices.isEmpty())
        return kept.whole;
    QImage image(kept.size, QImage::Format_ARGB32_Premultiplied);
    const auto* in = reinterpret_cast<const uchar*>(kept.indices.constData());
    const QRgb* colours = kept.colours.constData();
    for (int y = 0; y < kept.size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kept.size.width(); ++x)
            line[x] = colours[*in++];
    }
    image.setDevicePixelRatio(kept.dpr);
    QPixmap pixmap = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
    pixmap.setDevicePixelRatio(kept.dpr);
    return pixmap;
}

// The bodies of boxes up to a window's size, drawn once per size and look and shared by every box that has
// them: a long list of cards of a few sizes keeps a few pixmaps, not one per card. A body is a pixmap while a
// shown box draws it, and is kept in its compact form, bounded, so the bodies of a tab left for another take
// little and those of a page left long ago make way.
QCache<QString, KeptBody>& keptBodies()
{
    static QCache<QString, KeptBody> cache(8 * 1024 * 1024);
    return cache;
}

// Kept bodies hold pixmaps, which must go before the application object does, not with the static data after it.
void clearKeptBodiesFirst()
{
    static const bool cleared = [] {
        qAddPostRoutine([] { keptBodies().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
}

// A box no longer draws the body of `key`: once no box does, only its compact form stays.
void letGo(const QString& key)
{
    if (!key.isEmpty())
        letGoShown(key);
}

QString bodyKey(const QSize& size, qreal dpr, const BoxDecoration& d)
{
    const auto colour = [](const QColor& c) {
        return c.isValid() ? QString::number(c.rgba(), 16) : QStringLiteral("-");
    };
    return QStringLiteral("%1x%2@%3|%4|%5|%6|%7,%8,%9,%10|%11|%12|%13")
        .arg(size.width())
        .arg(size.height())
        .arg(dpr)
        .arg(colour(d.fill), colour(d.gradientFrom), colour(d.gradientTo))
        .arg(d.gradientStart.x())
        .arg(d.gradientStart.y())
        .arg(d.gradientEnd.x())
        .arg(d.gradientEnd.y())
        .arg(d.radius)
        .arg(colour(d.border))
        .arg(d.borderWidth);
}

} // namespace

DecoratedBox::DecoratedBox(QWidget* parent)
    : QWidget(parent)
{
    GlowSpill::markSurface(this);
    m_spill = new GlowSpill(
        this,
        [this](QPainter& p, const QRectF& r) {
            paintShadows(p, r, m_decoration.radius, m_decoration.shadows, bodyIsOpaque(), &m_shadows);
        },
        [this] {
            const QRectF box(0, 0, 100, 100);
            const QRectF b = shadowBounds(box, m_decoration.shadows);
            return QMargins(qCeil(-b.left()), qCeil(-b.top()), qCeil(b.right() - 100), qCeil(b.bottom() - 100));
        });
}

DecoratedBox::~DecoratedBox()
{
    m_body = QPixmap();
    letGo(m_bodyKey);
    letGoShadows(m_shadows);
}

void DecoratedBox::setDecoration(const BoxDecoration& d)
{
    if (d == m_decoration)
        return;
    m_spill->refresh(); // the old glow's area
    m_decoration = d;
    m_spill->refresh();
    update();
}

bool DecoratedBox::bodyIsOpaque() const
{
    const BoxDecoration& d = m_decoration;
    if (d.gradientFrom.isValid() && d.gradientTo.isValid())
        return d.gradientFrom.alphaF() >= 0.9f && d.gradientTo.alphaF() >= 0.9f;
    return d.fill.isValid() && d.fill.alphaF() >= 0.9f;
}

void DecoratedBox::hideEvent(QHideEvent* event)
{
    // A tab left for another keeps nothing of a long card's body: it is drawn again, the shown part, on return.
    m_body = QPixmap();
    m_bodySize = QSize();
    letGo(std::exchange(m_bodyKey, QString()));
    letGoShadows(m_shadows);
    QWidget::hideEvent(event);
}

void DecoratedBox::paintEvent(QPaintEvent* event)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QRect all = rect();
    const QRect need = event->rect() & all;
    if (need.isEmpty())
        return;
    // Filling a body of millions of pixels to show a window's worth of it was most of the cost of drawing a long
    // page. A big box fills only the part that is shown and a margin for scrolling, in place in an image of the
    // whole size that is left uninitialised elsewhere: gradients and edges come out exactly as in the whole body.
    constexpr qint64 kWholeBodyPixels = 400'000;
    constexpr int kScrollMargin = 256;
    const bool big = qint64(width()) * height() * dpr * dpr > kWholeBodyPixels && dpr == std::floor(dpr);
    QPainter p(this);
    if (!big) {
        const bool held = !m_bodyKey.isEmpty() && m_bodySize == size() && m_body.devicePixelRatio() == dpr &&
                          m_bodyFor == m_decoration;
        if (!held) {
            QString key = bodyKey(size(), dpr, m_decoration);
            QPixmap body = shownPixmap(key);
            if (body.isNull()) {
                if (const KeptBody* known = keptBodies().object(key)) {
                    body = drawn(*known);
                } else {
                    QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(dpr);
                    image.fill(Qt::transparent);
                    {
                        QPainter bp(&image);
                        paintBoxBody(bp, QRectF(QPointF(0, 0), QSizeF(size())), m_decoration);
                    }
                    body = QPixmap::fromImage(image, Qt::NoFormatConversion);
                    body.setDevicePixelRatio(dpr);
                    clearKeptBodiesFirst();
                    auto* kept = new KeptBody(keep(image, body));
                    keptBodies().insert(key, kept, std::max<qsizetype>(1, kept->cost()));
                }
                holdShown(key, body);
            }
            m_body = body;
            m_bodyRect = all;
            m_bodySize = size();
            m_bodyFor = m_decoration;
            if (const QString was = std::exchange(m_bodyKey, std::move(key)); was != m_bodyKey)
                letGo(was);
        }
        p.drawPixmap(need.topLeft(), m_body, QRectF(QPointF(need.topLeft()) * dpr, QSizeF(need.size()) * dpr));
        GlowSpill::paintHosted(this, p, need);
        return;
    }
    if (!m_bodyKey.isEmpty()) { // a box that was small keeps nothing of it
        m_body = QPixmap();
        m_bodySize = QSize();
        letGo(std::exchange(m_bodyKey, QString()));
    }
    const bool valid = m_bodySize == size() && m_body.devicePixelRatio() == dpr && m_bodyFor == m_decoration &&
                       !m_body.isNull() && m_bodyRect.contains(need);
    if (!valid) {
        const QRect shown = visibleRegion().boundingRect();
        const QRect part =
            need.united(shown).adjusted(-kScrollMargin, -kScrollMargin, kScrollMargin, kScrollMargin) & all;
        if (m_body.size() != (QSizeF(size()) * dpr).toSize() || m_body.devicePixelRatio() != dpr) {
            // An image with alpha, left as allocated: the parts are cleared as they are drawn.
            QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            m_body = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
            m_body.setDevicePixelRatio(dpr);
        }
        QPainter bp(&m_body);
        bp.setClipRect(part);
        bp.setCompositionMode(QPainter::CompositionMode_Source);
        bp.fillRect(part, Qt::transparent);
        bp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintBoxBody(bp, QRectF(QPointF(0, 0), QSizeF(size())), m_decoration);
        m_bodyRect = part;
        m_bodySize = size();
        m_bodyFor = m_decoration;
    }
    p.drawPixmap(m_bodyRect.topLeft(), m_body,
                 QRectF(QPointF(m_bodyRect.topLeft()) * dpr, QSizeF(m_bodyRect.size()) * dpr));
    GlowSpill::paintHosted(this, p, need);
}
