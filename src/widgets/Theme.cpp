/*
 * Builds a complete look from a brightness, keeps the one in force, and turns it into what Qt
 * understands: fonts, a palette, an application style and dynamic properties. One theme value is
 * shared by the whole process; applyHudTheme replaces it, while hudTheme and, through it,
 * HudTextStyle::font read it. A font made from a style therefore depends on the theme applied at
 * that moment, and widgets keep the font they were given earlier. The line-height code further
 * down works apart from the theme, from a font and a text, with its own store of heights per font.
 */
#include "widgets/Theme.h"

#include "widgets/Access.h"
#include "widgets/KitManners.h"

#include <QApplication>
#include <QHash>
#include <QPalette>
#include <QRawFont>
#include <QStyle>
#include <QStyleFactory>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Built on first use, so a theme can be read before applyHudTheme has run. The reference is
// writable, and applyHudTheme assigns through it.
HudTheme& current()
{
    static HudTheme theme = buildHudTheme(Brightness::Dark);
    return theme;
}

// Scales each colour channel by 1 - t and leaves alpha alone; t belongs in 0..1. The accent
// 0xFF34D399 with t = 0.45 goes from (52, 211, 153) to (29, 116, 84), dark enough to stand on
// white surfaces.
QRgb towardBlack(QRgb c, double t)
{
    auto ch = [t](int v) { return static_cast<int>(std::lround(v * (1.0 - t))); };
    return qRgba(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)), qAlpha(c));
}

HudTextStyle style(qreal size, int weight, qreal spacing, QRgb color)
{
    return HudTextStyle{size, weight, spacing, color};
}

} // namespace

// The families come from the theme in force, not from the theme this style was taken from. Size
// and weight are clamped because QFont refuses a pixel size of zero or less and takes weights in a
// limited range: a size of 0.3 rounds to 0 and becomes 1.
QFont HudTextStyle::font() const
{
    QFont f = QApplication::font();
    f.setFamilies(hudTheme().fontFamilies);
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(QFont::Weight(qBound(100, weight, 900)));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// Corner radii are left at their struct defaults, so they are the same in both brightnesses.
HudTheme buildHudTheme(Brightness brightness)
{
    const bool dark = brightness == Brightness::Dark;
    HudTheme t;
    t.brightness = brightness;

    HudPalette& p = t.palette;
    p.accent = dark ? hud::Accent : towardBlack(hud::Accent, 0.45);
    p.onAccent = dark ? 0xFF04070D : 0xFFFFFFFF;
    p.secondary = hud::Pink;
    p.surface = dark ? 0xFF0E1424 : 0xFFFFFFFF;
    p.onSurface = dark ? 0xFFE7ECFA : 0xFF0B1020;
    p.muted = dark ? 0xFF93A0BE : 0xFF55607A;
    p.outline = dark ? 0xFF26324D : 0xFFD5DBEA;
    p.raised = dark ? 0xFF172036 : 0xFFE9EDF7;
    p.scaffold = dark ? 0xFF070A12 : 0xFFF3F5FB;
    p.bar = dark ? 0xFF090D18 : 0xFFFFFFFF;
    p.drawer = dark ? 0xFF0A0F1C : 0xFFFFFFFF;
    p.fieldFill = dark ? 0xFF111A2E : 0xFFF6F8FD;
    p.chip = dark ? 0xFF111A2E : 0xFFF1F4FB;
    p.snackBackground = dark ? 0xFF111A2E : 0xFF1A2236;
    p.snackText = 0xFFE7ECFA;
    // The tonal error roles of a green seed.
    p.error = dark ? 0xFFFFB4AB : 0xFFBA1A1A;
    p.onError = dark ? 0xFF690005 : 0xFFFFFFFF;

    // Text styles carry their own copy of a colour, so the palette has to be filled before this
    // point, and changing the palette of a finished theme does not recolour its text styles.
    const QRgb on = p.onSurface;
    HudTypeScale& s = t.text;
    s.displayLarge = style(57, 400, -0.25, on);
    s.displayMedium = style(45, 400, 0, on);
    s.displaySmall = style(36, 400, 0, on);
    s.headlineLarge = style(32, 400, 0, on);
    s.headlineMedium = style(28, 400, 0, on);
    s.headlineSmall = style(24, 400, 0, on);
    s.titleLarge = style(22, 800, 0.6, on);
    s.titleMedium = style(16, 700, 0.4, on);
    s.titleSmall = style(14, 500, 0.1, on);
    s.labelLarge = style(14, 500, 0.1, on);
    s.labelMedium = style(12, 700, 1.1, p.muted);
    s.labelSmall = style(11, 500, 0.5, on);
    s.bodyLarge = style(16, 400, 0.5, on);
    s.bodyMedium = style(14, 400, 0.25, on);
    s.bodySmall = style(12, 400, 0.4, on);

    t.fontFamilies = {
        QStringLiteral("Noto Sans"),
        QStringLiteral("Noto Sans Devanagari"),
        QStringLiteral("Noto Sans Bengali"),
        QStringLiteral("Noto Sans Gurmukhi"),
        QStringLiteral("Noto Sans Gujarati"),
        QStringLiteral("Noto Sans Oriya"),
        QStringLiteral("Noto Sans Tamil"),
        QStringLiteral("Noto Sans Telugu"),
        QStringLiteral("Noto Sans Kannada"),
        QStringLiteral("Noto Sans Malayalam"),
        // Colour emoji before the monochrome symbol faces, so that a sign such as "⛔" keeps its colour.
        QStringLiteral("Noto Color Emoji"),
        QStringLiteral("Noto Sans Symbols"),
        QStringLiteral("Noto Sans Symbols2"),
        QStringLiteral("DejaVu Sans"),
    };
    return t;
}

const HudTheme& hudTheme()
{
    return current();
}

// Multiplies the alpha the colour already has rather than replacing it: a colour at 0.5 with
// opacity 0.38 ends at 0.19.
QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(static_cast<float>(qBound(0.0, color.alphaF() * opacity, 1.0)));
    return color;
}

// Source-over compositing on colours that are not premultiplied, hence the division by the
// resulting alpha. White at 0.5 over black at 0.5 gives alpha 0.5 + 0.5 * 0.5 = 0.75 and channels
// of 0.5 / 0.75, about 0.67.
QColor alphaBlend(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    if (a >= 1.0)
        return top;
    const double b = bottom.alphaF();
    const double out = a + b * (1 - a);
    // Two fully transparent colours would otherwise divide by zero.
    if (out <= 0)
        return QColor(0, 0, 0, 0);
    auto mix = [&](double ct, double cb) { return (ct * a + cb * b * (1 - a)) / out; };
    QColor c;
    c.setRgbF(static_cast<float>(mix(top.redF(), bottom.redF())),
              static_cast<float>(mix(top.greenF(), bottom.greenF())),
              static_cast<float>(mix(top.blueF(), bottom.blueF())), static_cast<float>(out));
    return c;
}

QPalette hudQPalette(const HudTheme& theme)
{
    const HudPalette& p = theme.palette;
    auto c = [](QRgb v) { return QColor::fromRgba(v); };
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Window, c(p.scaffold));
        pal.setColor(group, QPalette::WindowText, c(p.onSurface));
        pal.setColor(group, QPalette::Base, c(p.fieldFill));
        pal.setColor(group, QPalette::AlternateBase, c(p.raised));
        pal.setColor(group, QPalette::Text, c(p.onSurface));
        pal.setColor(group, QPalette::PlaceholderText, c(p.muted));
        pal.setColor(group, QPalette::Button, c(p.raised));
        pal.setColor(group, QPalette::ButtonText, c(p.onSurface));
        pal.setColor(group, QPalette::BrightText, c(hud::Alarm));
        pal.setColor(group, QPalette::Highlight, c(p.accent));
        pal.setColor(group, QPalette::HighlightedText, c(p.onAccent));
        pal.setColor(group, QPalette::Link, c(p.accent));
        pal.setColor(group, QPalette::LinkVisited, c(p.secondary));
        pal.setColor(group, QPalette::ToolTipBase, c(p.surface));
        pal.setColor(group, QPalette::ToolTipText, c(p.onSurface));
        pal.setColor(group, QPalette::Light, c(p.outline).lighter(130));
        pal.setColor(group, QPalette::Midlight, c(p.outline));
        pal.setColor(group, QPalette::Mid, c(p.raised));
        pal.setColor(group, QPalette::Dark, c(p.bar));
        pal.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 160));
    }
    // Disabled text is the normal text colour at 38% opacity, so it follows the brightness without
    // colours of its own.
    const QColor dimText = withAlpha(c(p.onSurface), 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        pal.setColor(QPalette::Disabled, role, dimText);
    // These roles look the same when disabled; they are copied from the Active group, so the loop
    // above must have filled it first.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase,
                      QPalette::ToolTipBase, QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark,
                      QPalette::Shadow, QPalette::Link, QPalette::BrightText, QPalette::LinkVisited})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    pal.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(c(p.accent), 0.38));
    pal.setColor(QPalette::Disabled, QPalette::HighlightedText, c(p.onAccent));
    return pal;
}

void applyHudTheme(QApplication& app, const HudTheme& theme)
{
    // Stored before anything else, so that code reached from the calls below already reads the new
    // theme through hudTheme().
    current() = theme;
    // The factory returns null for a style it does not have; the current style then stays and the
    // rest of the theme is still applied.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(a11y::withOwnFocus(fusion));
    // Set after the style, because changing the application style can reset the palette.
    QApplication::setPalette(hudQPalette(theme));
    QFont font = QApplication::font();
    font.setFamilies(theme.fontFamilies);
    font.setPixelSize(qRound(theme.text.bodyMedium.size));
    font.setWeight(QFont::Normal);
    QApplication::setFont(font);
    app.setStyleSheet(hudStyleSheet(theme));
    a11y::install();
    kit::installManners();
}

QFont fontForText(QFont font, const QString& text)
{
    // Nothing to drop, so the text need not be scanned.
    if (font.letterSpacing() == 0)
        return font;
    for (QChar c : text) {
        // Devanagari to Malayalam, the scripts of the sixteen languages.
        if (c.unicode() >= 0x0900 && c.unicode() <= 0x0DFF) {
            // One such letter is enough: the whole text loses its spacing, including Latin words
            // mixed into it. The font is a copy, so the caller's keeps its spacing.
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
            break;
        }
    }
    return font;
}

namespace {

// The line of a text the font's own Latin face draws whole: its height is that face's, whatever the letters, so it
// is found once per font instead of shaping every text (a list of hundreds of rows asks for each of them).
struct PlainLine
{
    QRawFont face;
    int height = 0;
};

// Lays the sample out as a single line, which lets fallback faces count towards the height. The
// result is rounded up to whole pixels and is never below the font's own height, which also serves
// when no line could be made.
int shapedLineHeight(const QFont& font, const QString& sample, const QFontMetrics& fm)
{
    QTextLayout layout(sample, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return std::max(fm.height(), line.isValid() ? qCeil(line.height()) : 0);
}

// The returned reference points into the hash, so use it before the next call, which may insert or
// clear.
const PlainLine& plainLineOf(const QFont& font, const QFontMetrics& fm)
{
    static QHash<QFont, PlainLine> kept;
    auto it = kept.constFind(font);
    if (it == kept.cend()) {
        // Keeps the store bounded: at 256 fonts it is emptied and refills as fonts are asked for
        // again.
        if (kept.size() >= 256)
            kept.clear();
        it = kept.insert(font, PlainLine{QRawFont::fromFont(font), shapedLineHeight(font, QStringLiteral("x"), fm)});
    }
    return *it;
}

// Whether the font's first face for Latin and common characters draws every character of the text: then no
// fallback face, taller or deeper, takes part in its line.
bool inPlainFace(const QRawFont& face, const QString& text)
{
    // Without a usable face the text is measured by shaping instead.
    if (!face.isValid())
        return false;
    for (const QChar c : text) {
        // Script values up to Latin also cover common characters such as digits and punctuation. A
        // surrogate is only half a character, so it cannot be looked up alone and sends the text
        // to shaping.
        if (c.isSurrogate() || c.script() > QChar::Script_Latin || !face.supportsCharacter(c))
            return false;
    }
    return true;
}

} // namespace

// Takes the kept height when the plain face draws the whole text, and shapes the text otherwise.
int lineHeightFor(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    if (const PlainLine& plain = plainLineOf(font, fm); !text.isEmpty() && inPlainFace(plain.face, text))
        return plain.height;
    QString sample = text;
    // Joins the paragraphs into one line, so a tall face in any of them counts: "a\nक" is measured
    // as "a क".
    sample.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (sample.isEmpty())
        return fm.height();
    return shapedLineHeight(font, sample, fm);
}

void setHudRole(QWidget* widget, HudRole role)
{
    // Indexed by the enum's value, so the order must match HudRole: Danger is 5 and gives
    // "danger".
    static const char* names[] = {"outlined", "text", "fab", "chip", "icon", "danger", "segment", "switch"};
    widget->setProperty("hud", QString::fromLatin1(names[static_cast<int>(role)]));
    // Qt does not match style-sheet property selectors again when a dynamic property changes;
    // dropping the old look and polishing anew does that.
    widget->style()->unpolish(widget);
    // A widget not polished yet gets its look when it is first polished (before it is shown or measured);
    // polishing it here as well would match the style sheet twice for every new button.
    if (widget->testAttribute(Qt::WA_WState_Polished))
        widget->style()->polish(widget);
}

void setSegmentPlace(QWidget* segment, SegmentPlace place)
{
    // In the order of SegmentPlace, whose value is the index.
    static const char* names[] = {"only", "first", "middle", "last"};
    segment->setProperty("place", QString::fromLatin1(names[static_cast<int>(place)]));
    segment->style()->unpolish(segment);
    segment->style()->polish(segment);
}

void setTextStyle(QWidget* widget, const HudTextStyle& style, const QColor& color)
{
    widget->setFont(style.font());
    QPalette pal = widget->palette();
    const QColor c = color.isValid() ? color : QColor::fromRgba(style.color);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    QColor dim = c;
    dim.setAlphaF(c.alphaF() * 0.38f);
    // Must follow the two calls above, which set the colour for all groups, Disabled included.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, dim);
    widget->setPalette(pal);
}
