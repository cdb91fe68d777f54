/*
 * Paints the round widgets of the practice pages: a disc that swells and shrinks with a scale, a
 * ring that fills with a value, and a round button showing a count. The setters store what they
 * are given and ask for a repaint; the paint events work out the geometry from that state, the
 * theme and the current size. The circle and the ring have their image object rendered first, copy
 * that image to the widget and then draw the texts over it. The circle also keeps its text layout
 * between paints, since measuring wrapped text at every frame would be wasted work.
 */
#include "screens/yoga/PlayerWidgets.h"

#include "screens/yoga/YogaKit.h"
#include "widgets/Access.h"
#include "widgets/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

void drawCentred(QPainter& p, const QRectF& rect, const QString& text, const HudTextStyle& style, const QColor& c)
{
    if (text.isEmpty())
        return;
    // The face is chosen for this very text, so the caller passes the finished string and not a
    // part of it.
    p.setFont(fontForText(style.font(), text));
    p.setPen(c);
    p.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// The lines of a text wrapped at a width, with the height they take in the faces that actually draw them.
struct Wrapped
{
    int lines = 0;
    qreal height = 0;
    // The natural width of the longest line, which can be well below the width the text was
    // wrapped at.
    qreal widest = 0;
};

// Measures by laying the text out line by line, so a line that falls back to a taller face counts
// with its real height. Empty text gives zero lines and zero height.
Wrapped wrap(const QFont& font, const QString& text, qreal width)
{
    Wrapped out;
    if (text.isEmpty())
        return out;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap); // as drawText wraps
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine() returns an invalid line once the text is used up, which ends the loop. The
    // width must be set before the height and natural width are read, because setting it is what
    // fills the line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++out.lines;
        // A line counts for at least the height of the font asked for, even if the face that draws
        // it is lower.
        out.height += std::max<qreal>(line.height(), QFontMetricsF(font).height());
        out.widest = std::max(out.widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return out;
}

} // namespace

// Returns the kept layout while the key still matches. The theme's fonts are part of the key, so a
// change in one of them leads to a new layout without any call to reset it.
BreathCircle::Texts BreathCircle::texts() const
{
    const HudTheme& theme = hudTheme();
    TextsKey key{size(),
                 diameter(),
                 m_label,
                 m_side,
                 m_counter,
                 theme.text.headlineMedium.font(),
                 theme.text.titleSmall.font(),
                 theme.text.displaySmall.font()};
    // Before the first call m_textsFor is empty and so differs from any key, which makes that call
    // lay the texts out.
    if (m_textsFor != key) {
        m_texts = layOutTexts();
        m_textsFor = std::move(key);
    }
    return m_texts;
}

// Stacks label, side and counter with gaps of 6 and centres the stack on the widget. With heights
// of 40, 20 and 50 the total is 40 + 26 + 6 + 50 = 122: the label starts 61 above the centre and
// the counter ends 61 below it.
BreathCircle::Texts BreathCircle::layOutTexts() const
{
    const HudTheme& theme = hudTheme();
    const qreal d = diameter();
    const QPointF c(width() / 2.0, height() / 2.0);
    const qreal w = std::max<qreal>(60, d * 0.9);
    Texts out;

    // The label takes the lines it needs; a label that needs more than two is set smaller, so the counter
    // keeps its place inside the circle.
    HudTextStyle big = theme.text.headlineMedium;
    big.weight = 700;
    Wrapped label;
    // The sizes are tried in this order until the label fits in two lines. If none does, the last
    // one, 18, stays and the label takes as many lines as it needs there.
    for (const qreal size : {big.size, theme.text.headlineSmall.size, theme.text.titleLarge.size, 18.0}) {
        big.size = size;
        out.labelFont = fontForText(big.font(), m_label);
        label = wrap(out.labelFont, m_label, w);
        if (label.lines <= 2)
            break;
    }
    out.sideFont = fontForText(theme.text.titleSmall.font(), m_side);
    HudTextStyle counter = theme.text.displaySmall;
    counter.weight = 700;
    out.counterFont = fontForText(counter.font(), m_counter);

    // Without a side its height is 0, which also drops its gap from the total and leaves its
    // rectangle null.
    const qreal sideH = m_side.isEmpty() ? 0 : wrap(out.sideFont, m_side, w).height;
    const qreal counterH = QFontMetricsF(out.counterFont).height();
    const qreal gap = 6;
    const qreal total = label.height + (sideH > 0 ? gap + sideH : 0) + gap + counterH;
    qreal y = c.y() - total / 2;
    out.label = QRectF(c.x() - w / 2, y, w, label.height);
    y += label.height + gap;
    if (sideH > 0) {
        out.side = QRectF(c.x() - w / 2, y, w, sideH);
        y += sideH + gap;
    }
    out.counter = QRectF(c.x() - w / 2, y, w, counterH);
    out.labelLines = label.lines;
    return out;
}

BreathCircle::BreathCircle(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void BreathCircle::setScale(double scale)
{
    if (scale == m_scale)
        return;
    // Only the disc and its glow move: the square that holds both the old and the new one is drawn again,
    // and the texts over it with it.
    const qreal before = std::clamp(m_scale, 0.0, 1.2), after = std::clamp(scale, 0.0, 1.2);
    m_scale = scale;
    // For a diameter of 200 and a step from scale 0.5 to 0.6 this is 100 × 0.6 + 25.2 + 2 = 87.2.
    // The scale is clamped to the range paintEvent() uses, because m_scale keeps the value as
    // given.
    const qreal reach = diameter() / 2 * std::max(before, after) + BreathDiscImage::kReach + 2;
    const QPointF c(width() / 2.0, height() / 2.0);
    update(QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect());
}

void BreathCircle::setTexts(const QString& label, const QString& side, const QString& counter)
{
    if (label == m_label && side == m_side && counter == m_counter)
        return;
    // A new phase is announced once with the seconds it lasts; the count that follows is left to be read.
    const bool phase = label != m_label || side != m_side;
    // Stored before the announcement, since accessibleText() reads these fields.
    m_label = label;
    m_side = side;
    m_counter = counter;
    updateCircle();
    if (phase)
        a11y::announce(this, accessibleText());
}

QString BreathCircle::accessibleText() const
{
    QStringList parts;
    for (const QString& part : {m_label, m_side, m_counter})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(", "));
}

void BreathCircle::updateCircle()
{
    // Only the ring and its glow change; the rest of the page stays as it was painted.
    const qreal reach = diameter() / 2 * 1.2 + BreathDiscImage::kReach + 2;
    const QPointF c(width() / 2.0, height() / 2.0);
    // The factor 1.2 is the upper clamp of the scale, so the square covers the disc and its glow
    // at whatever scale is set.
    update(QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect());
}

// A widget 400 wide and 500 high in a parent 600 high gives min(400, 330, 500) × 0.82 = 270.6. The
// parent's height can change this while the widget's own size stays the same. Without a parent the
// widget's own height is used.
qreal BreathCircle::diameter() const
{
    const QWidget* body = parentWidget() ? parentWidget() : this;
    return std::max<qreal>(0, std::min<qreal>({qreal(width()), 0.55 * body->height(), qreal(height())}) * 0.82);
}

void BreathCircle::paintEvent(QPaintEvent*)
{
    const qreal d = diameter();
    if (d < 8)
        return;
    const qreal dpr = devicePixelRatioF();
    const QPointF c(width() / 2.0, height() / 2.0);
    // The clamp at 1.2 keeps r within 0.6 × d, the limit render() sets for the disc.
    const qreal r = d / 2 * std::clamp(m_scale, 0.0, 1.2);
    m_disc.render(d, r, dpr);

    QPainter p(this);
    // The image's centre falls on the device pixel corner nearest the widget's centre.
    const QImage& image = m_disc.image();
    const QRect source = m_disc.source();
    const QPointF centre(std::round(c.x() * dpr) / dpr, std::round(c.y() * dpr) / dpr);
    // The image is measured in device pixels, so the offset of the source square from the image's
    // centre is divided by the ratio to place it in logical ones.
    p.drawImage(centre + (QPointF(source.topLeft()) - QPointF(image.width(), image.height()) / 2) / dpr, image, source);

    p.setRenderHint(QPainter::Antialiasing);
    const Texts box = texts();
    const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextDontClip;
    p.setFont(box.labelFont);
    p.setPen(Qt::white);
    p.drawText(box.label, flags, m_label);
    if (!m_side.isEmpty()) {
        p.setFont(box.sideFont);
        p.setPen(QColor(0xFFD1FAE5u));
        p.drawText(box.side, flags, m_side);
    }
    p.setFont(box.counterFont);
    p.setPen(Qt::white);
    p.drawText(box.counter, flags, m_counter);
}

PracticeRing::PracticeRing(int diameter, qreal textSize, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_textSize(textSize)
{
    setFixedSize(diameter, diameter);
}

void PracticeRing::setValue(double value)
{
    // std::clamp would pass NaN through, and NaN never equals m_value, so every call would
    // repaint. NaN and both infinities become 0.
    value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void PracticeRing::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void PracticeRing::paintEvent(QPaintEvent*)
{
    // A ring of 210 gets a stroke of about 9.5; below a diameter of 132 the minimum of 6 applies.
    const qreal stroke = std::max(6.0, m_diameter / 22.0);
    const HudTheme& theme = hudTheme();
    m_ring.render(m_diameter, stroke, theme.palette.raised, QColor(yogakit::Green).rgba(),
                  m_value > 0 ? int(std::lround(m_value * 360 * 16)) : 0, devicePixelRatioF());
    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_ring.image());
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(stroke / 2 + 1, stroke / 2 + 1, -stroke / 2 - 1, -stroke / 2 - 1);
    HudTextStyle style = theme.text.displaySmall;
    style.size = m_textSize;
    style.weight = 700;
    drawCentred(p, r, m_text, style, QColor::fromRgba(theme.palette.onSurface));
}

BeadButton::BeadButton(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    // Focus is needed for keyPressEvent() to receive the keys that count as a click.
    setFocusPolicy(Qt::StrongFocus);
    // The ring follows the bead's circle, not the square of its glow.
    a11y::setRingShape(this, -1, (sizeHint().width() - 190) / 2 - 4);
}

void BeadButton::setCount(int count, int mala)
{
    m_count = count;
    m_mala = mala;
    update();
}

// The circle is 190 wide, centred in the widget. Painting and hit testing both take it from here;
// the 95 in mousePressEvent() is half of it and must change with it.
QRectF BeadButton::circle() const
{
    return QRectF((width() - 190) / 2.0, (height() - 190) / 2.0, 190, 190);
}

void BeadButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = circle();
    QRadialGradient glow(c.center(), width() / 2.0);
    glow.setColorAt(0, withAlpha(QColor(yogakit::Green), 0.35));
    // The circle's edge lies at 95 / 115 of the gradient, about 0.83, so the halo seen outside it
    // is the last stretch of the fall from 0.12 to nothing.
    glow.setColorAt(0.75, withAlpha(QColor(yogakit::Green), 0.12));
    glow.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(rect());
    p.setBrush(withAlpha(QColor::fromRgba(hudTheme().palette.surface), 0.85));
    p.setPen(QPen(QColor(yogakit::Green), 2));
    p.drawEllipse(c);

    const HudTheme& theme = hudTheme();
    HudTextStyle big = theme.text.displayMedium;
    big.weight = 800;
    // The count is moved up by 20 to leave room for the line that starts 26 below the centre.
    drawCentred(p, c.adjusted(0, -20, 0, -20), QString::number(m_count), big,
                QColor::fromRgba(theme.palette.onSurface));
    drawCentred(p, QRectF(c.left(), c.center().y() + 26, c.width(), 24), QStringLiteral("/ ") + QString::number(m_mala),
                theme.text.titleSmall, QColor::fromRgba(theme.palette.muted));
}

void BeadButton::mousePressEvent(QMouseEvent* event)
{
    const QPointF d = event->position() - circle().center();
    // The distance from the centre decides, so a press on the glow or in a corner of the square
    // widget does not count.
    if (event->button() == Qt::LeftButton && std::hypot(d.x(), d.y()) <= 95)
        Q_EMIT clicked();
}

void BeadButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT clicked();
        return;
    }
    // Other keys go to the base class, which ignores them so that they reach the parent.
    QWidget::keyPressEvent(event);
}
