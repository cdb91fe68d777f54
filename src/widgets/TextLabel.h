#pragma once

#include "widgets/Theme.h"

#include <QFont>
#include <QList>
#include <QStaticText>
#include <QStringList>
#include <QWidget>

class QPainter;

// How the kit measures and wraps a plain text (TextLabel, and the rows that paint their texts as it would): the
// answers are kept for the process by text and font, as pages repeat texts and are built again.
class QPainter;

namespace textlayout {

struct Measured
{
    int natural;    // the widest paragraph's advance, plus one
    int lineHeight; // the tallest and deepest of the faces the text uses
};
Measured measure(const QString& text, const QFont& font);
// The lines at a width (at least 1): each paragraph wrapped at word boundaries, or anywhere inside a word longer
// than the line (with wholeWords, such a word keeps its line and ends in "…" there); with maxLines, the last
// allowed line takes the rest, elided (1: the whole text on one line).
QStringList wrapped(const QString& text, const QFont& font, int width, int maxLines, bool wholeWords = false);
// The lines shaped for drawing in a font.
QList<QStaticText> shaped(const QStringList& lines, const QFont& font);
// Draws shaped lines in a box, one line box of `step` each, placed by `alignment`, each centred in its line box
// (whose height allows for the tallest face the text uses); the painter's font and pen are the caller's.
void drawLines(QPainter& painter, const QRect& box, const QList<QStaticText>& lines, int step,
               Qt::Alignment alignment);

} // namespace textlayout

// A plain text's lines and sizes in a font and under a line limit, as a TextLabel shows it, kept until one of them
// changes: the part of a label that is no widget, shared with the texts a widget paints in its own layout.
class TextBlock
{
public:
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // The font the widget has; the text is drawn in fontForText of it.
    void setFont(const QFont& font);
    QFont shownFont() const { return fontForText(m_font, m_text); }
    // 0: as many lines as the text needs. 1: one line, elided.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // Breaks lines between words only (see TextLabel::setWholeWords).
    void setWholeWords(bool whole);

    // The widest paragraph's advance, plus one.
    int naturalWidth() const;
    int lineHeight() const;
    // The lines shown at a width, after wrapping and the line limit.
    QStringList linesFor(int width) const;
    // The height of the lines at a width.
    int heightFor(int width) const { return static_cast<int>(linesFor(width).size()) * lineHeight(); }
    // Draws the lines of the box's width inside the box, each centred in its line.
    void paint(QPainter& painter, const QRect& box, const QColor& color, Qt::Alignment alignment);

private:
    void forget();
    void measure() const;

    QString m_text;
    QFont m_font;
    int m_maxLines = 0;
    bool m_wholeWords = false;
    mutable int m_lineHeight = -1;
    mutable int m_naturalWidth = -1;
    mutable int m_cachedWidth = -1;
    mutable QStringList m_cachedLines;
    // Shaped lines for painting at the width last painted.
    QList<QStaticText> m_painted;
    int m_paintedWidth = -1;
};

// Plain text (never rich text) in a text style. It wraps at word boundaries, and anywhere inside a word that
// is longer than the line, so no text can push its container wider than it is; with a line limit the last
// shown line ends in an ellipsis.
class TextLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextLabel)
    // What a screen reader reads (see widgets/Access.h).
    Q_PROPERTY(QString a11yText READ text)

public:
    explicit TextLabel(const QString& text = {}, QWidget* parent = nullptr);
    TextLabel(const QString& text, const HudTextStyle& style, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_block.text(); }
    // The style's font and colour; a valid colour replaces the style's.
    void setTextStyle(const HudTextStyle& style, const QColor& color = QColor());
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setAlignment(Qt::Alignment alignment);
    // 0: as many lines as the text needs. 1: one line, elided.
    void setMaxLines(int lines);
    // Breaks lines between words only: a word longer than the line is shortened with "…" rather than split, for
    // short labels (a tile's title) where half a word on a line of its own reads as another word.
    void setWholeWords(bool whole);

    // The lines shown at a width, after wrapping and the line limit.
    QStringList linesFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void invalidate();
    int hintWidth() const; // the width of the size hint

    TextBlock m_block;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    mutable QSize m_hint;            // sizeHint(), until the text, font, line limit or maximum width changes
    mutable int m_hintMaxWidth = -1; // the maximum width m_hint was worked out for
    mutable QMargins m_hintMargins;  // and the contents margins
};
