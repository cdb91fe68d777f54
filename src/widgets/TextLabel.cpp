#include "widgets/TextLabel.h"

#include <QEvent>
#include <QHash>
#include <QLayout>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// Widest line a label asks for before it prefers to wrap.
constexpr int preferredMaxWidth = 560;

// The item that places `w` in `layout` or in a layout nested in it; null when there is none.
QLayoutItem* itemOf(QLayout* layout, const QWidget* w)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return item;
        if (QLayoutItem* inner = itemOf(item->layout(), w))
            return inner;
    }
    return nullptr;
}

} // namespace

namespace textlayout {

namespace {

// Both from one laying out of each paragraph on a line of its own: the shaped width can exceed the font metrics'
// whole-pixel advance by more than a pixel (Indic scripts above all), and a hint that short breaks the last word;
// the fallback faces of the Indic scripts reach higher and lower than the Latin face, and the line holds the
// tallest and the deepest of those the text uses.
Measured measureNow(const QString& text, const QFont& font)
{
    const QFontMetrics fm(font);
    int natural = 0;
    qreal ascent = 0, descent = 0;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(para, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1e6);
        layout.endLayout();
        const int shaped = line.isValid() ? int(std::ceil(line.naturalTextWidth())) : 0;
        // The metrics' advance (rounded) is never wider than the shaped line (rounded up) that holds the whole
        // paragraph; only trailing spaces, which the line leaves out, or a break inside it make it so, and only
        // then is the paragraph shaped a second time for it.
        const bool whole = line.isValid() && line.textLength() == para.size() && !para.isEmpty() &&
                           !para.back().isSpace() && !para.contains(QLatin1Char('\t'));
        natural = std::max({natural, whole ? shaped : fm.horizontalAdvance(para), shaped});
        if (line.isValid()) {
            ascent = std::max(ascent, line.ascent());
            descent = std::max(descent, line.descent());
        }
    }
    const int height = text.isEmpty() ? fm.height() : std::max(fm.height(), int(std::ceil(ascent + descent)));
    return {natural + 1, height};
}

// What a measure is kept by: the text and the font itself. Two fonts are one key only when they compare equal
// (the same request: families, sizes, weight, style, spacing and the rest), so they shape alike; building a text key
// from the font's description on every lookup cost more than the lookup.
struct TextKey
{
    QString text;
    QFont font;
    int width = 0;
    int maxLines = 0;
    bool wholeWords = false;

    bool operator==(const TextKey& o) const
    {
        return width == o.width && maxLines == o.maxLines && wholeWords == o.wholeWords && text == o.text &&
               font == o.font;
    }
};

size_t qHash(const TextKey& k, size_t seed = 0) noexcept
{
    return qHashMulti(seed, k.text, k.font, k.width, k.maxLines, k.wholeWords);
}

} // namespace

// Shaping a label's text is most of what measuring it costs, and pages repeat texts (the line under each row of a
// list, the same label in every card) and are built again with the same texts: the answers are kept by text and
// font for the process.
Measured measure(const QString& text, const QFont& font)
{
    static QHash<TextKey, Measured> kept;
    const TextKey key{text, font};
    if (auto it = kept.constFind(key); it != kept.cend())
        return *it;
    if (kept.size() >= 8192)
        kept.clear();
    const Measured m = measureNow(text, font);
    kept.insert(key, m);
    return m;
}

// The lines of a text at a width: each paragraph wrapped, the last allowed line elided. Wrapping a long paragraph
// shapes it again at every width, and a page asks at the same few widths each time it is built (and every row of
// a list asks with the same texts): the answers are kept for the process.
QStringList wrapped(const QString& text, const QFont& font, int w, int maxLines, bool wholeWords)
{
    static QHash<TextKey, QStringList> kept;
    const TextKey key{text, font, w, maxLines, wholeWords};
    if (auto it = kept.constFind(key); it != kept.cend())
        return *it;
    if (kept.size() >= 8192)
        kept.clear();
    QStringList lines;
    const QFontMetrics fm(font);
    if (maxLines == 1) {
        QString flat = text;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (!flat.isEmpty())
            lines << fm.elidedText(flat, Qt::ElideRight, w);
    } else {
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        bool cut = false;
        for (int pi = 0; pi < paragraphs.size() && !cut; ++pi) {
            const QString& para = paragraphs[pi];
            if (text.isEmpty())
                break;
            QTextLayout layout(para, font);
            QTextOption option;
            option.setWrapMode(wholeWords ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            QList<QPair<int, int>> spans;
            QList<bool> over; // a whole word wider than the line
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(w);
                spans << qMakePair(line.textStart(), line.textLength());
                over << (line.naturalTextWidth() > w);
            }
            layout.endLayout();
            if (spans.isEmpty())
                spans << qMakePair(0, 0);
            for (int i = 0; i < spans.size(); ++i) {
                if (maxLines > 0 && lines.size() == maxLines - 1 &&
                    (i < spans.size() - 1 || pi < paragraphs.size() - 1)) {
                    // The last allowed line takes the rest of the text, elided.
                    QString rest = para.mid(spans[i].first);
                    for (int more = pi + 1; more < paragraphs.size(); ++more)
                        rest += QLatin1Char(' ') + paragraphs[more];
                    lines << fm.elidedText(rest.trimmed(), Qt::ElideRight, w);
                    cut = true;
                    break;
                }
                const QString line = para.mid(spans[i].first, spans[i].second).trimmed();
                lines << (over.value(i) ? fm.elidedText(line, Qt::ElideRight, w) : line);
            }
        }
    }
    kept.insert(key, lines);
    return lines;
}

QList<QStaticText> shaped(const QStringList& lines, const QFont& font)
{
    QList<QStaticText> out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        QStaticText st(line);
        st.setTextFormat(Qt::PlainText);
        st.prepare(QTransform(), font);
        out << st;
    }
    return out;
}

void drawLines(QPainter& p, const QRect& box, const QList<QStaticText>& lines, int step, Qt::Alignment alignment)
{
    const int total = static_cast<int>(lines.size()) * step;
    int y = 0;
    if (alignment & Qt::AlignVCenter)
        y = (box.height() - total) / 2;
    else if (alignment & Qt::AlignBottom)
        y = box.height() - total;
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    for (const QStaticText& line : lines) {
        if (y >= box.height())
            break;
        const qreal w = line.size().width();
        qreal x = 0;
        if (h & Qt::AlignHCenter)
            x = (box.width() - w) / 2;
        else if (h & Qt::AlignRight)
            x = box.width() - w;
        p.drawStaticText(QPointF(box.x() + std::max<qreal>(0, x), box.y() + y + (step - line.size().height()) / 2),
                         line);
        y += step;
    }
}

} // namespace textlayout

using textlayout::Measured;
using textlayout::measure;
using textlayout::wrapped;

void TextBlock::setText(const QString& text)
{
    m_text = text;
    forget();
}

void TextBlock::setFont(const QFont& font)
{
    m_font = font;
    forget();
}

void TextBlock::setMaxLines(int lines)
{
    m_maxLines = std::max(0, lines);
    forget();
}

void TextBlock::setWholeWords(bool whole)
{
    m_wholeWords = whole;
    forget();
}

void TextBlock::forget()
{
    m_lineHeight = -1;
    m_naturalWidth = -1;
    m_cachedWidth = -1;
    m_paintedWidth = -1;
}

void TextBlock::measure() const
{
    const Measured m = textlayout::measure(m_text, shownFont());
    m_lineHeight = m.lineHeight;
    m_naturalWidth = m.natural;
}

int TextBlock::naturalWidth() const
{
    if (m_naturalWidth < 0)
        measure();
    return m_naturalWidth;
}

int TextBlock::lineHeight() const
{
    if (m_lineHeight < 0)
        measure();
    return m_lineHeight;
}

QStringList TextBlock::linesFor(int width) const
{
    // From the natural width on, each paragraph takes one line whatever the width, unless the line limit cuts the
    // text (the cut line is elided to the width): a layout pass asks at many widths, and those are one answer.
    const qsizetype paras = m_text.count(QLatin1Char('\n')) + 1;
    if (paras == 1 || m_maxLines == 0 || (m_maxLines > 1 && paras <= m_maxLines))
        width = std::min(width, naturalWidth());
    if (width == m_cachedWidth)
        return m_cachedLines;
    QStringList lines;
    const int w = std::max(1, width);
    // One paragraph at its natural width or wider is its one line: laying it out again to find that out shaped
    // every label of a page twice. (A line or paragraph separator inside it would still break it.)
    if (paras == 1 && w >= naturalWidth() && naturalWidth() > 0 && !m_text.contains(QChar::LineSeparator) &&
        !m_text.contains(QChar::ParagraphSeparator)) {
        if (!m_text.isEmpty())
            lines << (m_maxLines == 1 ? m_text : m_text.trimmed());
        m_cachedWidth = width;
        m_cachedLines = lines;
        return lines;
    }
    lines = wrapped(m_text, shownFont(), w, m_maxLines, m_wholeWords);
    m_cachedWidth = width;
    m_cachedLines = lines;
    return lines;
}

void TextBlock::paint(QPainter& p, const QRect& box, const QColor& color, Qt::Alignment alignment)
{
    if (m_text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    const QFont f = shownFont();
    if (m_paintedWidth != box.width()) {
        m_painted = textlayout::shaped(linesFor(box.width()), f);
        m_paintedWidth = box.width();
    }
    p.save();
    p.setFont(f);
    p.setPen(color);
    textlayout::drawLines(p, box, m_painted, lineHeight(), alignment);
    p.restore();
}

// ---------------------------------------------------------------------------------------------------------

TextLabel::TextLabel(const QString& text, QWidget* parent)
    : TextLabel(text, hudTheme().text.bodyMedium, parent)
{}

TextLabel::TextLabel(const QString& text, const HudTextStyle& style, QWidget* parent)
    : QWidget(parent)
{
    m_block.setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setTextStyle(style);
}

void TextLabel::setText(const QString& text)
{
    if (text == m_block.text())
        return;
    // A clock or counter changes its text every second without changing its size: the layout of the whole page
    // is asked again only when the label's own hints moved, as that pass measures every label on the page.
    const bool laidOut = isVisible() && width() > 0;
    const QSize hint = laidOut ? sizeHint() : QSize();
    const QSize least = laidOut ? minimumSizeHint() : QSize();
    const int height = laidOut ? heightForWidth(width()) : -1;
    m_block.setText(text);
    m_hint = QSize();
    if (laidOut && sizeHint() == hint && minimumSizeHint() == least && heightForWidth(width()) == height)
        update();
    else
        invalidate();
}

void TextLabel::setTextStyle(const HudTextStyle& style, const QColor& color)
{
    setFont(style.font());
    m_color = color.isValid() ? color : QColor::fromRgba(style.color);
    invalidate();
}

void TextLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TextLabel::setMaxLines(int lines)
{
    m_block.setMaxLines(lines);
    invalidate();
}

void TextLabel::setWholeWords(bool whole)
{
    m_block.setWholeWords(whole);
    invalidate();
}

void TextLabel::invalidate()
{
    m_hint = QSize();
    m_block.setFont(font());
    updateGeometry();
    update();
}

void TextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(event);
}

QStringList TextLabel::linesFor(int width) const
{
    return m_block.linesFor(width);
}

int TextLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // A layout asks for the width it offers, which can exceed the label's maximum; the label is drawn at most
    // that wide, so its height must hold the lines of that width.
    width = std::min(width, maximumWidth()) - m.left() - m.right();
    // A label aligned in its layout is drawn no wider than its size hint, whatever width the layout offers.
    if (QLayoutItem* item = parentWidget() ? itemOf(parentWidget()->layout(), this) : nullptr;
        item && (item->alignment() & Qt::AlignHorizontal_Mask))
        width = std::min(width, hintWidth());
    return m_block.heightFor(std::max(0, width)) + m.top() + m.bottom();
}

int TextLabel::hintWidth() const
{
    const QMargins m = contentsMargins();
    return std::min({m_block.naturalWidth(), preferredMaxWidth, maximumWidth() - m.left() - m.right()});
}

QSize TextLabel::sizeHint() const
{
    // Kept until the text, font, line limit or maximum width changes: a layout pass asks for it many times.
    if (!m_hint.isValid() || m_hintMaxWidth != maximumWidth() || m_hintMargins != contentsMargins()) {
        const QMargins m = contentsMargins();
        const int w = hintWidth() + m.left() + m.right();
        m_hint = QSize(w, heightForWidth(w));
        m_hintMaxWidth = maximumWidth();
        m_hintMargins = m;
    }
    return m_hint;
}

QSize TextLabel::minimumSizeHint() const
{
    const QFontMetrics fm(m_block.shownFont());
    const QMargins m = contentsMargins();
    const int w = std::min(sizeHint().width(), fm.averageCharWidth() * 4 + m.left() + m.right());
    return QSize(w, (text().isEmpty() ? 0 : m_block.lineHeight()) + m.top() + m.bottom());
}

void TextLabel::paintEvent(QPaintEvent*)
{
    if (text().isEmpty())
        return;
    QPainter p(this);
    // The text is drawn inside the contents margins (room a caller keeps above or beside a heading).
    m_block.paint(p, contentsRect(), isEnabled() ? m_color : withAlpha(m_color, 0.38), m_alignment);
}
