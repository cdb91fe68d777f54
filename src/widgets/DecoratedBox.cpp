#include "widgets/DecoratedBox.h"

#include "widgets/GlowSpill.h"

#include <QPainter>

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

void DecoratedBox::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (m_body.size() != px || m_body.devicePixelRatio() != dpr || !(m_bodyFor == m_decoration)) {
        m_body = QPixmap(px);
        m_body.setDevicePixelRatio(dpr);
        m_body.fill(Qt::transparent);
        QPainter bp(&m_body);
        paintBoxBody(bp, QRectF(QPointF(0, 0), QSizeF(size())), m_decoration);
        m_bodyFor = m_decoration;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_body);
    GlowSpill::paintHosted(this, p);
}
