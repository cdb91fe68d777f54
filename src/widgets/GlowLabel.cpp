/*
 * Draws one line of text, elided to the width, and has its blurred shape painted on an ancestor
 * through a GlowSpill. Text and style changes pick the font again, ask the layout for new room and
 * repaint both the label and the glow's area on the host. The label and its glow use the same
 * shown text and font, both at the left and centred vertically, so that they stay aligned.
 */
#include "widgets/GlowLabel.h"

#include "widgets/GlowSpill.h"
#include "widgets/Internal.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

GlowLabel::GlowLabel(const QString& text, const GlowTextStyle& style, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    // The spill has to exist before setGlowStyle, which refreshes it. Its extent reads the style
    // at each call and so follows later changes; a sigma of 4.2 gives margins of ceil(12.6) = 13.
    m_spill = new GlowSpill(
        this, [this](QPainter& p, const QRectF& r) { paintGlow(p, r); },
        [this] {
            const int pad = qCeil(3.0 * blurSigma(m_style.shadowBlur));
            return QMargins(pad, pad, pad, pad);
        });
    setGlowStyle(style);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GlowLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_font = fontForText(m_style.text.font(), m_text);
    m_staticFor.clear();
    updateGeometry();
    update();
    m_spill->refresh();
}

void GlowLabel::setGlowStyle(const GlowTextStyle& style)
{
    m_style = style;
    m_font = fontForText(style.text.font(), m_text);
    // Forces a new layout in paintEvent even if the shown text is the same, since the font may
    // differ.
    m_staticFor.clear();
    updateGeometry();
    update();
    m_spill->refresh();
}

QSize GlowLabel::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return QSize(fm.horizontalAdvance(m_text) + 2, lineHeightFor(m_font, m_text));
}

QSize GlowLabel::minimumSizeHint() const
{
    const QFontMetrics fm(m_font);
    return QSize(std::min(sizeHint().width(), fm.horizontalAdvance(QStringLiteral("0…"))),
                 lineHeightFor(m_font, m_text));
}

QString GlowLabel::shownText() const
{
    return QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, width());
}

void GlowLabel::resizeEvent(QResizeEvent*)
{
    m_spill->refresh();
}

void GlowLabel::paintGlow(QPainter& p, const QRectF& rect) const
{
    const QString text = shownText();
    if (text.isEmpty() || rect.isEmpty() || m_style.shadowColor.alpha() == 0)
        return;
    const qreal dpr = deviceRatio(p);
    const QSize px = (rect.size() * dpr).toSize();
    if (px.isEmpty())
        return;
    // The size is part of the key because the text is centred vertically within the mask.
    const QString key =
        text + QLatin1Char('|') + m_font.key() + QStringLiteral("|%1x%2").arg(px.width()).arg(px.height());
    const Glow glow = blurredGlow(
        key,
        [&] {
            QImage mask(px, QImage::Format_Alpha8);
            mask.fill(0);
            QPainter mp(&mask);
            mp.scale(dpr, dpr);
            mp.setFont(m_font);
            mp.setPen(Qt::white);
            mp.drawText(QRectF(0, 0, rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
            return mask;
        },
        m_style.shadowBlur, m_style.shadowColor, dpr);
    p.drawPixmap(
        QRectF(rect.left() - glow.pad, rect.top() - glow.pad, glow.pixmap.width() / dpr, glow.pixmap.height() / dpr),
        glow.pixmap, QRectF(glow.pixmap.rect()));
}

void GlowLabel::paintEvent(QPaintEvent*)
{
    const QString text = shownText();
    // After a clear, an empty shown text equals m_staticFor while m_static may still hold "12";
    // the second test catches that.
    if (text != m_staticFor || m_static.text().isEmpty() != text.isEmpty()) {
        m_static = QStaticText(text);
        // Plain text keeps a "<b>" in the label from being read as markup.
        m_static.setTextFormat(Qt::PlainText);
        m_static.prepare(QTransform(), m_font);
        m_staticFor = text;
    }
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(QColor::fromRgba(m_style.text.color));
    const QSizeF s = m_static.size();
    p.drawStaticText(QPointF(0, (height() - s.height()) / 2), m_static);
}
