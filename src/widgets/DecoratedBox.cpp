#include "widgets/DecoratedBox.h"

#include "widgets/GlowSpill.h"

#include <QCache>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {

// The bodies of boxes up to a window's size, drawn once per size and look and shared by every box that has
// them: a long list of cards of a few sizes keeps a few pixmaps, not one per card. Bounded, so the bodies
// of a page left long ago make way.
QCache<QString, QPixmap>& bodyCache()
{
    static QCache<QString, QPixmap> cache(8 * 1024 * 1024);
    static const bool cleared = [] {
        // Pixmaps must go before the application object does, not with the static data after it.
        qAddPostRoutine([] { bodyCache().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return cache;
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
            paintShadows(p, r, m_decoration.radius, m_decoration.shadows, bodyIsOpaque());
        },
        [this] {
            const QRectF box(0, 0, 100, 100);
            const QRectF b = shadowBounds(box, m_decoration.shadows);
            return QMargins(qCeil(-b.left()), qCeil(-b.top()), qCeil(b.right() - 100), qCeil(b.bottom() - 100));
        });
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
        m_body = QPixmap(); // a box that was big once keeps nothing of it
        const QString key = bodyKey(size(), dpr, m_decoration);
        QPixmap body;
        if (const QPixmap* hit = bodyCache().object(key)) {
            body = *hit;
        } else {
            QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            {
                QPainter bp(&image);
                paintBoxBody(bp, QRectF(QPointF(0, 0), QSizeF(size())), m_decoration);
            }
            body = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
            body.setDevicePixelRatio(dpr);
            bodyCache().insert(key, new QPixmap(body), qsizetype(body.width()) * body.height() * 4);
        }
        p.drawPixmap(need.topLeft(), body, QRectF(QPointF(need.topLeft()) * dpr, QSizeF(need.size()) * dpr));
        GlowSpill::paintHosted(this, p, need);
        return;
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
