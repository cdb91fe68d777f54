#include "screens/records/PaintedRow.h"

#include "widgets/Icons.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QPixmap>
#include <QStaticText>
#include <algorithm>
#include <array>
#include <functional>

namespace recordsui {

namespace {

// Widest line a label asks for before it prefers to wrap (as TextLabel).
constexpr int preferredMaxWidth = 560;

// Where an item of size `s` (at most) and the given alignment goes in the rectangle its layout gives it, as a
// widget's layout item places its widget.
QRect placed(const QRect& r, QSize s, Qt::Alignment align, const std::function<int(int)>& heightFor)
{
    if (align & Qt::AlignVertical_Mask)
        s.setHeight(std::min(s.height(), heightFor(s.width())));
    int x = r.x();
    int y = r.y();
    if (align & Qt::AlignRight)
        x += r.width() - s.width();
    else if (!(align & Qt::AlignLeft))
        x += (r.width() - s.width()) / 2;
    if (align & Qt::AlignBottom)
        y += r.height() - s.height();
    else if (!(align & Qt::AlignTop))
        y += (r.height() - s.height()) / 2;
    return QRect(QPoint(x, y), s);
}

// One text of the row, measured, wrapped and drawn as a TextLabel holding it would be, in the place the row's
// layout gives a label of that size.
class TextItem final : public QLayoutItem
{
public:
    TextItem(const QString& text, const QFont& font, const QColor& color, int maxLines, int maxWidth,
             Qt::Alignment textAlignment, Qt::Alignment alignment = {})
        : QLayoutItem(alignment)
        , m_text(text)
        , m_font(fontForText(font, text))
        , m_color(color)
        , m_maxLines(std::max(0, maxLines))
        , m_maxWidth(maxWidth)
        , m_textAlignment(textAlignment)
    {}

    const QString& text() const { return m_text; }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return labelHeight(width); }

    QSize sizeHint() const override
    {
        const int w = hintWidth();
        return QSize(w, labelHeight(w)).expandedTo(minimumHint()).boundedTo(QSize(m_maxWidth, QWIDGETSIZE_MAX));
    }

    QSize minimumSize() const override { return minimumHint().boundedTo(QSize(m_maxWidth, QWIDGETSIZE_MAX)); }

    QSize maximumSize() const override
    {
        if ((alignment() & Qt::AlignHorizontal_Mask) && (alignment() & Qt::AlignVertical_Mask))
            return QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX);
        QSize s(m_maxWidth, QWIDGETSIZE_MAX);
        if (alignment() & Qt::AlignHorizontal_Mask)
            s.setWidth(QLAYOUTSIZE_MAX);
        if (alignment() & Qt::AlignVertical_Mask)
            s.setHeight(QLAYOUTSIZE_MAX);
        return s;
    }

    void setGeometry(const QRect& r) override
    {
        QSize s = r.size().boundedTo(maximumSize());
        if (alignment() & Qt::AlignHorizontal_Mask)
            s.setWidth(std::min(s.width(), sizeHint().width()));
        m_rect = placed(r, s, alignment(), [this](int w) { return labelHeight(w); });
    }

    QRect geometry() const override { return m_rect; }

    void paint(QPainter& p)
    {
        if (m_text.isEmpty() || m_rect.width() <= 0 || m_rect.height() <= 0)
            return;
        if (m_paintedWidth != m_rect.width()) {
            m_painted = textlayout::shaped(linesFor(m_rect.width()), m_font);
            m_paintedWidth = m_rect.width();
        }
        // Clipped to its place, as a label is to its widget: a text cut short at a narrow width stays in it.
        p.save();
        p.setClipRect(m_rect);
        p.setFont(m_font);
        p.setPen(m_color);
        textlayout::drawLines(p, m_rect, m_painted, lineHeight(), m_textAlignment);
        p.restore();
    }

private:
    int lineHeight() const
    {
        measure();
        return m_lineHeight;
    }

    int labelHeight(int width) const
    {
        width = std::min(width, m_maxWidth);
        if (alignment() & Qt::AlignHorizontal_Mask)
            width = std::min(width, hintWidth());
        return static_cast<int>(linesFor(width).size()) * lineHeight();
    }

    int hintWidth() const
    {
        measure();
        return std::min({m_naturalWidth, preferredMaxWidth, m_maxWidth});
    }

    // The widest paragraph and the height of a line, as a label measures them (kept for the process).
    void measure() const
    {
        if (m_naturalWidth >= 0)
            return;
        const QFontMetrics fm(m_font);
        const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
        const textlayout::Measured measured = textlayout::measure(m_text, m_font);
        m_naturalWidth = measured.natural;
        m_lineHeight = measured.lineHeight;
        // From the natural width on, every paragraph takes one line, and the lines no longer change with the
        // width unless the line limit cuts the text (the cut line is elided to the width).
        m_sameWhenWide =
            paragraphs.size() == 1 || m_maxLines == 0 || (m_maxLines > 1 && paragraphs.size() <= m_maxLines);
        m_minimumHint = QSize(std::min(hintWidth(), fm.averageCharWidth() * 4), m_text.isEmpty() ? 0 : m_lineHeight);
    }

    QSize minimumHint() const
    {
        measure();
        return m_minimumHint;
    }

    // The lines at a width; a layout pass asks at a few widths in turn, so the last few are kept.
    QStringList linesFor(int width) const
    {
        measure();
        if (m_sameWhenWide && width > m_naturalWidth)
            width = m_naturalWidth;
        for (const Lines& c : m_cache)
            if (c.width == width)
                return c.lines;
        const QStringList lines = textlayout::wrapped(m_text, m_font, std::max(1, width), m_maxLines);
        m_cache[m_next] = Lines{width, lines};
        m_next = (m_next + 1) % m_cache.size();
        return lines;
    }

    struct Lines
    {
        int width = -1;
        QStringList lines;
    };

    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_maxLines;
    int m_maxWidth;
    Qt::Alignment m_textAlignment;
    QRect m_rect;
    mutable int m_lineHeight = -1;
    mutable int m_naturalWidth = -1; // the widest paragraph's advance, plus one
    mutable bool m_sameWhenWide = false;
    mutable QSize m_minimumHint;
    mutable std::array<Lines, 4> m_cache;
    mutable size_t m_next = 0;
    QList<QStaticText> m_painted;
    int m_paintedWidth = -1;
};

// The leading mark: a fixed square centred across the row.
class MarkItem final : public QLayoutItem
{
public:
    explicit MarkItem(int size)
        : QLayoutItem(Qt::AlignVCenter)
        , m_size(size)
    {}

    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }
    QSize minimumSize() const override { return QSize(m_size, m_size); }
    QSize maximumSize() const override { return QSize(m_size, QLAYOUTSIZE_MAX); }
    void setGeometry(const QRect& r) override
    {
        m_rect = placed(r, r.size().boundedTo(maximumSize()), alignment(), [this](int) { return m_size; });
    }
    QRect geometry() const override { return m_rect; }

private:
    int m_size;
    QRect m_rect;
};

} // namespace

struct PaintedRow::Parts
{
    PaintedRow::Leading leading;
    MarkItem* mark = nullptr;
    TextItem* title = nullptr;
    TextItem* sub = nullptr;
    TextItem* trailing = nullptr;
    QPixmap icon;
};

PaintedRow::PaintedRow(const Leading& leading, const QString& title, const QString& sub,
                       const std::optional<Trailing>& trailing, QWidget* parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    const HudTheme& theme = hudTheme();
    m_parts->leading = leading;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    if (leading.size > 0) {
        m_parts->mark = new MarkItem(leading.size);
        row->addItem(m_parts->mark);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const HudTextStyle& body = theme.text.bodyMedium;
    const HudTextStyle& small = theme.text.bodySmall;
    m_parts->title = new TextItem(title, body.font(), QColor::fromRgba(body.color), 2, QWIDGETSIZE_MAX,
                                  Qt::AlignLeft | Qt::AlignTop);
    texts->addItem(m_parts->title);
    // An empty line under the title takes no room, as a hidden label takes none.
    if (!sub.isEmpty()) {
        m_parts->sub = new TextItem(sub, small.font(), QColor::fromRgba(theme.palette.muted), 2, QWIDGETSIZE_MAX,
                                    Qt::AlignLeft | Qt::AlignTop);
        texts->addItem(m_parts->sub);
    }
    row->addLayout(texts, 1);
    if (trailing) {
        m_parts->trailing = new TextItem(trailing->text, trailing->font, trailing->color, trailing->maxLines,
                                         trailing->maxWidth, trailing->alignment, Qt::AlignVCenter);
        row->addItem(m_parts->trailing);
    }
}

PaintedRow::~PaintedRow() = default;

QString PaintedRow::title() const
{
    return m_parts->title->text();
}

QString PaintedRow::sub() const
{
    return m_parts->sub ? m_parts->sub->text() : QString();
}

QString PaintedRow::trailingText() const
{
    return m_parts->trailing ? m_parts->trailing->text() : QString();
}

QColor PaintedRow::leadingColor() const
{
    return m_parts->leading.color;
}

QString PaintedRow::spoken() const
{
    QStringList parts{title()};
    if (!sub().isEmpty())
        parts << sub();
    if (!trailingText().isEmpty())
        parts << trailingText();
    return parts.join(QStringLiteral(", "));
}

void PaintedRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_parts->mark) {
        const QRect r = m_parts->mark->geometry();
        const Leading& leading = m_parts->leading;
        if (leading.icon.isEmpty()) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(leading.color);
            p.drawEllipse(QRectF(r));
            p.restore();
        } else {
            const qreal dpr = devicePixelRatioF();
            if (m_parts->icon.isNull() || m_parts->icon.devicePixelRatio() != dpr)
                m_parts->icon = iconPixmap(leading.icon, leading.color, leading.size, dpr);
            p.drawPixmap(r.topLeft(), m_parts->icon);
        }
    }
    for (TextItem* item : {m_parts->title, m_parts->sub, m_parts->trailing})
        if (item)
            item->paint(p);
}

PaintedRow::Trailing trailingText(const QString& text, const HudTextStyle& style, int maxLines, const QColor& color)
{
    PaintedRow::Trailing t;
    t.text = text;
    t.font = style.font();
    t.color = color.isValid() ? color : QColor::fromRgba(style.color);
    t.maxLines = maxLines;
    return t;
}

} // namespace recordsui
