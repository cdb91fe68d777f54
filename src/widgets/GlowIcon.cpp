/*
 * Paints an icon in a fixed square and hands the blurred shape behind it to a GlowSpill, which
 * draws it on an ancestor, outside the square.
 */
#include "widgets/GlowIcon.h"

#include "widgets/BoxDecoration.h"
#include "widgets/GlowSpill.h"
#include "widgets/Icons.h"
#include "widgets/Internal.h"

#include <QPainter>

GlowIcon::GlowIcon(const QString& icon, const QColor& color, int size, const QColor& glowColor, qreal blur,
                   QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_glowColor(glowColor)
    , m_size(size)
    , m_blur(blur)
{
    setFixedSize(size, size);
    new GlowSpill(
        this,
        [this](QPainter& p, const QRectF& r) {
            const qreal dpr = deviceRatio(p);
            const QString key = QStringLiteral("icon|%1|%2").arg(m_icon).arg(m_size);
            const Glow glow = blurredGlow(
                key,
                [&] {
                    // Only the coverage is kept in the Alpha8 mask, so the white does not show;
                    // the tint is given to blurredGlow apart.
                    return iconPixmap(m_icon, Qt::white, m_size, dpr).toImage().convertToFormat(QImage::Format_Alpha8);
                },
                m_blur, m_glowColor, dpr);
            // The pixmap is measured in device pixels: 96 of them at a ratio of 2 fill 48 logical
            // units, begun one pad outside the icon.
            p.drawPixmap(
                QRectF(r.left() - glow.pad, r.top() - glow.pad, glow.pixmap.width() / dpr, glow.pixmap.height() / dpr),
                glow.pixmap, QRectF(glow.pixmap.rect()));
        },
        [this] {
            const int pad = qCeil(3.0 * blurSigma(m_blur));
            return QMargins(pad, pad, pad, pad);
        });
}

QSize GlowIcon::sizeHint() const
{
    return QSize(m_size, m_size);
}

void GlowIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, iconPixmap(m_icon, m_color, m_size, devicePixelRatioF()));
}
