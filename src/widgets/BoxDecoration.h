#pragma once

#include "widgets/Theme.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPainter;

// One shadow of a box: blur is the blur radius (sigma = 0.57735 * blur + 0.5), spread grows or shrinks the box.
struct BoxShadow
{
    QColor color;
    qreal blur = 0;
    qreal spread = 0;
    QPointF offset;

    bool operator==(const BoxShadow&) const = default;
};

// How a box is drawn: a fill (plain, or a linear gradient between two points given as fractions of the box),
// rounded corners, an optional border, and shadows painted under it.
struct BoxDecoration
{
    QColor fill;
    QColor gradientFrom, gradientTo; // used when both are valid
    QPointF gradientStart{0, 0}, gradientEnd{1, 1};
    qreal radius = 0;
    QColor border;
    qreal borderWidth = 0;
    QList<BoxShadow> shadows;

    bool operator==(const BoxDecoration&) const = default;
};

// The glow of a colour at strength k: two shadows without offset.
QList<BoxShadow> neonGlow(const QColor& color, qreal k);

// The decoration of a glowing HUD panel; tint defaults to the theme's accent.
BoxDecoration hudPanel(const HudTheme& theme, qreal glow = 0.6, std::optional<QColor> tint = std::nullopt);
inline BoxDecoration hudPanel(qreal glow = 0.6, std::optional<QColor> tint = std::nullopt)
{
    return hudPanel(hudTheme(), glow, tint);
}

// The glowing style of large figures and titles.
struct GlowTextStyle
{
    HudTextStyle text;
    QColor shadowColor;
    qreal shadowBlur = 12;
};
GlowTextStyle glowText(const QColor& color);

// Painting. Shadows come from pre-blurred pixmaps cached by size, radius, blur, spread and colour, so a
// repaint only copies pixels.
qreal blurSigma(qreal blurRadius);
// How many blurred pixmaps were rendered so far (each cache miss renders one).
int blurRenderCount();
QRectF shadowBounds(const QRectF& box, const QList<BoxShadow>& shadows);
// The shadow pictures a shown box paints, held by the box: they stay while it is shown and go once no shown box
// paints them, when only the blurred shapes they are coloured from stay cached.
struct HeldShadows
{
    QStringList keys;
    QList<QPixmap> pixmaps;
};
// hiddenCentre: the box's own body will cover its middle, so the shadow's middle is not painted. held: where the
// box keeps the pictures it paints (without one, they stay in a shared cache).
void paintShadows(QPainter& p, const QRectF& box, qreal radius, const QList<BoxShadow>& shadows,
                  bool hiddenCentre = false, HeldShadows* held = nullptr);
// The box no longer shows its shadows.
void letGoShadows(HeldShadows& held);
// Pictures shown boxes paint, by a key that names what they draw ("shadow|…" for the shadows above), shared by the
// boxes of one size and look: one stays while a box holds a copy and goes at letGoShown once no box does.
QPixmap shownPixmap(const QString& key);
void holdShown(const QString& key, const QPixmap& pixmap);
void letGoShown(const QString& key);
void paintBoxBody(QPainter& p, const QRectF& box, const BoxDecoration& d);    // fill and border
// The same pixels as paintBoxBody, for boxes painted again and again (the cards of a long list): the fill and the
// border's straight runs are copied from pictures drawn once per size and look, only the border's corners are
// stroked in place. A painter that is not at a whole device pixel ratio and offset paints the box in place.
void paintBoxBodyFromPictures(QPainter& p, const QRectF& box, const BoxDecoration& d);
void paintDecoration(QPainter& p, const QRectF& box, const BoxDecoration& d); // shadows, fill, border
// A blurred, tinted copy of a mask's alpha (for text and icon glows), cached under the caller's key; the mask
// (device pixels) is only made on a miss. The pixmap reaches pad logical pixels beyond the mask on each side.
struct Glow
{
    QPixmap pixmap;
    qreal pad = 0;
};
Glow blurredGlow(const QString& key, const std::function<QImage()>& makeMask, qreal blurRadius, const QColor& color,
                 qreal dpr);
