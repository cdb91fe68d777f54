/*
 * Draws the plain widgets of the link pages in the colours of the HUD theme, without its glow. The
 * card and the background are containers for other widgets, while the chip and the button handle a
 * label that may be wider than its place. Both measure the whole label for their size hint and cut
 * only what is shown. The chip cuts it anew at each paint; the button stores the cut label as its
 * text and so has to work it out again when its size or label changes.
 */
#include "screens/link/LinkWidgets.h"

#include "widgets/Theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

// Reads the theme at each call, so calling it again is enough to pick up changed colours.
BoxDecoration plainCard()
{
    const HudPalette& p = hudTheme().palette;
    BoxDecoration d;
    d.fill = QColor::fromRgba(p.surface);
    d.radius = hudTheme().radii.card;
    d.border = QColor::fromRgba(p.outline);
    d.borderWidth = 1;
    return d;
}

constexpr int kChipPadX = 10;
constexpr int kChipPadY = 5;

} // namespace

PlainBackground::PlainBackground(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    // It covers the page's HUD backdrop whole, so the backdrop under it is never drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the child a child widget of this one, which then owns it.
    layout->addWidget(child);
}

void PlainBackground::paintEvent(QPaintEvent*)
{
    // The whole rect has to be filled: with WA_OpaquePaintEvent Qt clears nothing beforehand, and
    // an unpainted part would show stale pixels.
    QPainter(this).fillRect(rect(), QColor::fromRgba(hudTheme().palette.scaffold));
}

PlainCard::PlainCard(QWidget* parent, int padding)
    : DecoratedBox(parent)
{
    setDecoration(plainCard());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(10);
}

void PlainCard::changeEvent(QEvent* event)
{
    DecoratedBox::changeEvent(event);
    // The decoration holds colours copied from the theme, so it is built again when the palette or
    // the style changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        setDecoration(plainCard());
}

// ---------------------------------------------------------------------------------------------------------

TextChip::TextChip(const QString& text, bool clickable, qreal fontSize, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_clickable(clickable)
    , m_fontSize(fontSize)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(text);
    setAccessibleName(text);
    // A chip that isn't clickable keeps the default focus policy and is passed over by the Tab
    // key.
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

// Used for measuring and for painting alike, so the hinted width matches the drawn text.
QFont TextChip::chipFont() const
{
    HudTextStyle style = hudTheme().text.bodySmall;
    style.size = m_fontSize;
    style.letterSpacing = 0;
    return fontForText(style.font(), m_text);
}

QSize TextChip::sizeHint() const
{
    const QFont f = chipFont();
    const QFontMetrics fm(f);
    // A text 50 wide gives 50 + 20 + 2 = 72; painting takes off the 20 of padding and leaves 52,
    // so at its hinted width the text isn't cut.
    return QSize(fm.horizontalAdvance(m_text) + 2 * kChipPadX + 2, lineHeightFor(f, m_text) + 2 * kChipPadY);
}

QSize TextChip::minimumSizeHint() const
{
    return QSize(2 * kChipPadX + 24, sizeHint().height());
}

void TextChip::paintEvent(QPaintEvent*)
{
    const HudPalette& pal = hudTheme().palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline lies on whole pixels and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor border = hasFocus() ? QColor::fromRgba(pal.accent) : QColor::fromRgba(pal.outline);
    p.setPen(QPen(border, 1));
    p.setBrush(QColor::fromRgba(pal.chip));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QFont f = chipFont();
    p.setFont(f);
    p.setPen(QColor::fromRgba(m_clickable ? pal.accent : pal.onSurface));
    const QRect inner = rect().adjusted(kChipPadX, 0, -kChipPadX, 0);
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(m_text, Qt::ElideRight, inner.width()));
}

void TextChip::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the chip doesn't click, so a press can be taken back by dragging away.
    if (m_clickable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void TextChip::keyPressEvent(QKeyEvent* event)
{
    if (m_clickable &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT clicked();
        // The event stays accepted, so the parent doesn't handle the same key too.
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------------

FitButton::FitButton(const QString& text, QWidget* parent)
    : QPushButton(parent)
{
    setFullText(text);
}

// Labels have to be set here and not through setText(): fit() replaces the button's text with
// m_full or a cut form of it.
void FitButton::setFullText(const QString& text)
{
    m_full = text;
    setAccessibleName(text);
    updateGeometry();
    fit();
}

QSize FitButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionButton option;
    initStyleOption(&option);
    // The option came with the text now shown, which may be cut; measured with that, the hint
    // would shrink along with the button.
    option.text = m_full;
    const QFontMetrics fm = fontMetrics();
    QSize content = fm.size(Qt::TextShowMnemonic, m_full);
    content.setHeight(std::max(content.height(), lineHeightFor(font(), m_full)));
    if (!icon().isNull()) {
        // The icon's width and a gap of 4 to the label.
        content.rwidth() += iconSize().width() + 4;
        content.setHeight(std::max(content.height(), iconSize().height()));
    }
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize FitButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // At most twice the height: a hint of 180 by 36 may shrink to 72, while one of 60 by 36 keeps
    // its 60.
    return QSize(std::min(hint.width(), hint.height() * 2), hint.height());
}

void FitButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    fit();
}

void FitButton::fit()
{
    const QFontMetrics fm = fontMetrics();
    // What the hint holds besides the label, such as padding and icon. With a hint of 180 and a
    // label of 140 it is 40; at a width of 120 the label gets 80 and is cut.
    const int chrome = sizeHint().width() - fm.horizontalAdvance(m_full);
    const int room = width() - chrome;
    const QString shown = room >= fm.horizontalAdvance(m_full) ? m_full : fm.elidedText(m_full, Qt::ElideRight, room);
    // setText() asks for a new layout, so it is called only for a real change; otherwise each
    // resize would set off another round.
    if (text() != shown)
        setText(shown);
    // The tooltip is there only while the label is cut.
    setToolTip(shown == m_full ? QString() : m_full);
}
