#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

enum class Brightness { Light, Dark };

// Signal colours, the same in both brightnesses.
namespace hud {
inline constexpr QRgb Accent = 0xFF34D399;  // default tint of cards, bars and charts
inline constexpr QRgb Good = 0xFF2BF0A0;    // good, within range
inline constexpr QRgb Warning = 0xFFFFB23F; // warning, caution
inline constexpr QRgb Alarm = 0xFFFF4D6D;   // alarm, too low
inline constexpr QRgb Pink = 0xFFF472B6;    // second accent
inline constexpr QRgb Gold = 0xFFFFC857;    // streaks, today's tile
} // namespace hud

// The colour roles of the HUD look (0xAARRGGBB).
struct HudPalette
{
    QRgb accent = 0;
    QRgb onAccent = 0;
    QRgb secondary = 0;
    QRgb surface = 0;   // cards, dialogs, sheets, menus
    QRgb onSurface = 0; // text on surfaces
    QRgb muted = 0;     // muted text and icons
    QRgb outline = 0;
    QRgb raised = 0;   // highest surface container; empty progress tracks
    QRgb scaffold = 0; // page background
    QRgb bar = 0;      // app bar, navigation rail and bar
    QRgb drawer = 0;
    QRgb fieldFill = 0;
    QRgb chip = 0;
    QRgb snackBackground = 0;
    QRgb snackText = 0;
    QRgb error = 0;
    QRgb onError = 0;

    bool operator==(const HudPalette&) const = default;
};

struct HudRadii
{
    int card = 16;
    int field = 12;
    int button = 12;
    int fab = 16;
    int chip = 20;
    int dialog = 18;
    int sheet = 22;
    int snack = 12;
    int menu = 12;

    bool operator==(const HudRadii&) const = default;
};

// One text style: size in logical pixels, weight on the 100..900 scale, letter spacing in pixels.
struct HudTextStyle
{
    qreal size = 14;
    int weight = 400;
    qreal letterSpacing = 0;
    QRgb color = 0;

    bool operator==(const HudTextStyle&) const = default;
    // The application font at this size, weight and spacing.
    QFont font() const;
};

struct HudTypeScale
{
    HudTextStyle displayLarge, displayMedium, displaySmall;
    HudTextStyle headlineLarge, headlineMedium, headlineSmall;
    HudTextStyle titleLarge, titleMedium, titleSmall;
    HudTextStyle labelLarge, labelMedium, labelSmall;
    HudTextStyle bodyLarge, bodyMedium, bodySmall;

    bool operator==(const HudTypeScale&) const = default;
};

// The whole look for one brightness, as a plain value.
struct HudTheme
{
    Brightness brightness = Brightness::Dark;
    HudPalette palette;
    HudRadii radii;
    HudTypeScale text;
    // Tried in order, so every script of the seventeen languages finds a face that shapes it.
    QStringList fontFamilies;

    bool isDark() const { return brightness == Brightness::Dark; }
    bool operator==(const HudTheme&) const = default;
};

// Pure: the same brightness always gives an equal theme.
HudTheme buildHudTheme(Brightness brightness);

// The theme the widgets draw with: the one last applied, the dark theme before that.
const HudTheme& hudTheme();

// Gives every standard widget of the application the theme: Fusion style, a palette, the application font
// and one style sheet.
void applyHudTheme(QApplication& app, const HudTheme& theme);

// The parts applyHudTheme installs, for tests and tools.
QPalette hudQPalette(const HudTheme& theme);
QString hudStyleSheet(const HudTheme& theme);

// Colour helpers: a colour at an opacity, and one colour composited over another.
QColor withAlpha(QColor color, qreal opacity);
QColor alphaBlend(const QColor& top, const QColor& bottom);

// Style-sheet variants of standard widgets. A plain QPushButton is a filled button.
enum class HudRole { Outlined, Text, Fab, Chip, Icon, Danger, Segment, Switch };
void setHudRole(QWidget* widget, HudRole role);
// Where a segment stands in its row, so that only the row's outer corners are rounded and neighbours share one
// border line.
enum class SegmentPlace { Only, First, Middle, Last };
void setSegmentPlace(QWidget* segment, SegmentPlace place);

// The font to draw a text in: letter spacing pulls apart the joined letters of the Indic scripts, so it is
// dropped for texts that use them.
QFont fontForText(QFont font, const QString& text);

// The height of one line of the text in the font. The first family's metrics are not enough: the fallback
// faces of the Indic scripts reach higher and lower than the Latin face.
int lineHeightFor(const QFont& font, const QString& text);

// Sets a widget's font and text colour from a style (colour: the style's own unless given).
void setTextStyle(QWidget* widget, const HudTextStyle& style, const QColor& color = QColor());
